// vortana_soak: the autopilot flies whole levels while every tick's events
// are presented (PresentEvents) and every tick is drawn and presented into
// memory bitmaps (DrawGame, RenderScreen), the filters taken in turn with
// the smoothing pass on and off and the in-game keys pressed now and then;
// after each game a demonstration is drawn with its overlay. Built under
// AddressSanitizer and LeakSanitizer, it shows that none of this reads or
// writes out of bounds or leaks; after every game it prints the heap in
// use, which must not grow from game to game. Each game's run, flown again
// undrawn, must end as the drawn flight did with the same world at every
// checkpoint: drawing never changes the world.
//
//   vortana_soak [--dir DIR] [--map FILE] [--games N] [--ticks N]
//
// Game g flies level g mod 4 at gravity (g / 4) mod 3 with seed g + 1,
// each carrying on what the game before left. The level is loaded with its
// pictures as the game loads it; the flights themselves are the autopilot's.
// The status is 0 when the heap did not grow and every run flew again as it
// was drawn, 1 otherwise, 2 on a usage error or a level that cannot be
// loaded (a sanitizer's finding ends the program with its own status).
#include <allegro.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/gamekeys.h"
#include "app/level.h"
#include "app/overlays.h"
#include "core/run/run.h"
#include "core/world/game.h"
#include "core/world/gamerun.h"
#include "options.h"
#include "pilot.h"
#include "platform/display.h"
#include "platform/global.h"
#include "platform/settings.h"
#include "presentation/datafile.h"
#include "presentation/explosion.h"
#include "presentation/frame.h"
#include "presentation/gamedraw.h"
#include "presentation/text.h"
#include "session.h"
#include "support/headless.h"

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer's own count (GCC ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

struct Options {
  std::string dir = VORTANA_GAME_DIR;
  std::string map;
  long games = 12;
  long ticks = 80000;
};

const int kFrames = 600;         // frames drawn through one filter before the next
const int kDemoTicks = 31 * 60;  // a demonstration's length
const long kGrowthAllowed = 64 * 1024;

int frame = 0;

int Usage(void) {
  std::fprintf(stderr, "usage: vortana_soak [--dir DIR] [--map FILE] [--games N] [--ticks N]\n");
  return 2;
}

bool ParseOptions(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return false;
    const char *value = argv[i + 1];
    bool ok = true;
    if (std::strcmp(argv[i], "--dir") == 0) o.dir = value;
    else if (std::strcmp(argv[i], "--map") == 0) o.map = value;
    else if (std::strcmp(argv[i], "--games") == 0) ok = pilot::ReadNumber(value, 1, 1000, &o.games);
    else if (std::strcmp(argv[i], "--ticks") == 0) ok = pilot::ReadNumber(value, 1, 10000000, &o.ticks);
    else return false;
    if (!ok) return false;
  }
  if (o.map.empty()) o.map = o.dir + "/Map.FMP";
  return true;
}

// Bytes the program holds on the heap now.
long HeapInUse(void) {
#ifdef __SANITIZE_ADDRESS__
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long>(mallinfo2().uordblks);
#endif
}

// Every kFrames frames the next filter, with the screen of its size; every
// second round of the five with the smoothing pass.
void TurnFilters(void) {
  if (frame % kFrames != 0) return;
  int turn = frame / kFrames;
  Settings.filter = FILTER_NORMAL + turn % 5;
  filtering = (turn / 5) % 2;
  if (Settings.filter == FILTER_NORMAL)
    SetHeadlessScreen(RESX, RESY);
  else
    SetHeadlessScreen(2 * RESX, 2 * RESY);
}

// Now and then one frame with an in-game key held: the frame rate on and off,
// the smoothing messages, the hand, the speed readout.
void PressFrameKeys(void) {
  const int keys[] = {KEY_F11, KEY_F9, KEY_5, KEY_Q, KEY_F10, KEY_F8};
  for (int k : keys) key[k] = 0;
  if (frame % 97 == 0) key[keys[(frame / 97) % 6]] = 1;
}

// One tick's events presented as the game presents them (the sounds are
// not played), the frame drawn and shown.
void DrawFrame(const World &w, const Events &events) {
  SoundCues cues;
  PresentEvents(events, w, &cues);
  TurnFilters();
  PressFrameKeys();
  DrawGame(w);
  if (gDemoMode) DrawDemoOverlay(GameSeconds(w));
  RenderScreen();
  GameKeys();
  frame += 1;
}

// What Demo does, without its timer: the level scrolls by itself behind an
// overlay for 31 seconds.
void DrawDemonstration(World &w, CarriedState *carry, int hiscores) {
  WorldSettings settings;
  settings.demo = 1;
  std::string why;
  if (InitWorld(&w, gLevel, settings, FreshSeed(), *carry, &why) != 0) return;
  StartDemo(w);
  ResetEffects();
  gDemoMode = 1;
  gHiScoreMode = hiscores;
  for (int tick = 0; tick < kDemoTicks; tick++) {
    Events events;
    DemoTick(w, key[KEY_5] ? INPUT_HAND : 0, &events);
    DrawFrame(w, events);
  }
  *carry = CarryOut(w);
  rendershake = 0;
  gDemoMode = 0;
  gHiScoreMode = 0;
}

// The drawn game's run flown again without a picture: "" when it ends as
// the drawn flight did, with the same world at every checkpoint.
std::string FlownUndrawn(const RunRecord &run, const pilot::Level &level) {
  RunRecord outcome;
  std::string why;
  if (SimulateRun(run, level.store, &outcome, &why) != 0) return why;
  return RunDifferences(run, outcome);
}

// Flies and draws the games; 0 when the heap did not grow from the first game
// to the last and every run flew again undrawn as it was drawn.
int Soak(const Options &o, const pilot::Level &level) {
  long first = 0;
  int status = 0;
  std::unique_ptr<World> world(new World);
  CarriedState carry{};
  for (long g = 0; g < o.games; g++) {
    pilot::RunSetup setup;
    setup.level = static_cast<int>(g % 4);
    setup.gravity = static_cast<int>((g / 4) % 3);
    setup.seed = static_cast<uint64_t>(g + 1);
    setup.map = &level;
    setup.carry = carry;
    setup.ticklimit = static_cast<int>(o.ticks);
    setup.frame = DrawFrame;
    RunRecord run;
    setup.record = &run;
    pilot::RunResult result;
    ResetEffects();
    if (pilot::FlyGame(setup, &result, world.get()) != 0) return 2;
    std::string differs = FlownUndrawn(run, level);
    if (!differs.empty()) {
      std::printf("  flown undrawn, the run parts from its drawn flight: %s\n", differs.c_str());
      status = 1;
    }
    carry = CarryOut(*world);
    rendershake = 0;
    DrawDemonstration(*world, &carry, static_cast<int>(g % 2));
    // The particles still flying belong to no game: the next one drops them.
    InitParticles();
    InitParticleGenerators();
    long heap = HeapInUse();
    if (g == 0) first = heap;
    pilot::PrintRun(stdout, setup, result);
    std::printf("  frames drawn %d, heap in use %ld bytes (%+ld since the first game)\n", frame, heap,
                heap - first);
    std::fflush(stdout);
    if (heap - first > kGrowthAllowed) status = 1;
  }
  return status;
}

}  // namespace

int SoakMain(int argc, char **argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  pilot::OpenSession(options.dir);
  gLevelFile = options.map.c_str();
  if (LoadGameLevel() != 0) {
    std::fprintf(stderr, "vortana_soak: cannot load the level %s: %s\n", gLevelFile, LevelError());
    pilot::CloseSession();
    return 2;
  }
  std::unique_ptr<pilot::Level> level(new pilot::Level);
  level->store = gLevel;
  level->hash = gLevelHash;
  MakeParticleDots();
  Settings.vsync = 0;
  Settings.sound = 0;
  int status = Soak(options, *level);
  for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
  FreeParticleDots();
  ReleaseTextScratch();
  UnloadGameLevel();
  pilot::CloseSession();
  return status;
}
