// vortana_soak: the autopilot flies whole levels, and each game is flown
// again from its run with every tick's events turned into effects and cues
// (PresentEvents) and every tick drawn and presented into memory bitmaps
// (DrawGame, RenderScreen), the filters taken in turn with the smoothing
// pass on and off and the in-game keys pressed now and then; after each
// game a demonstration is drawn. Built under AddressSanitizer and
// LeakSanitizer, it shows that none of this reads or writes out of bounds
// or leaks; after every game it prints the heap in use, which must not grow
// from game to game. The drawn flight must end as the autopilot's did, with
// the same world at every checkpoint: drawing never changes the world.
//
//   vortana_soak [--dir DIR] [--map FILE] [--games N] [--ticks N]
//
// Game g flies level g mod 4 at gravity (g / 4) mod 3 with seed g + 1. The
// status is 0 when the heap did not grow and every drawn flight ended as
// its run, 1 otherwise, 2 on a usage error or a level that cannot be loaded
// (a sanitizer's finding ends the program with its own status).
#include <allegro.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/gamekeys.h"
#include "app/gameloop.h"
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

// One tick's events turned into effects; the cues go nowhere.
void Present(const Events &events) {
  SoundCues cues;
  PresentEvents(events, gWorld, &cues);
}

void DrawFrame(void) {
  TurnFilters();
  PressFrameKeys();
  DrawGame(gWorld);
  if (gDemoMode) DrawDemoOverlay(GameSeconds(gWorld));
  RenderScreen();
  GameKeys();
  frame += 1;
}

// Flies the autopilot's run again on the loaded level, every tick shown and
// drawn; "" when the flight ends as the run did, else what differs.
std::string DrawRun(const RunRecord &run) {
  std::string why;
  if (StartRun(&gWorld, run, gLevel, &why) != 0) return why;
  ResetEffects();
  RunRecord drawn = run;
  drawn.inputs.clear();
  drawn.checkpoints.clear();
  int result = TICK_GOING;
  for (size_t tick = 0; tick < run.inputs.size() && result == TICK_GOING; tick++) {
    Events events;
    result = PlayTick(gWorld, run.inputs[tick], &events);
    drawn.inputs.push_back(run.inputs[tick]);
    RecordCheckpoint(&drawn, gWorld);
    Present(events);
    DrawFrame();
  }
  EndRun(&drawn, gWorld, result);
  return RunDifferences(run, drawn);
}

// What Demo does, without its timer: the level scrolls by itself behind an
// overlay for 31 seconds.
void DrawDemonstration(int hiscores) {
  WorldSettings settings;
  settings.demo = 1;
  std::string why;
  if (InitWorld(&gWorld, gLevel, settings, FreshSeed(), CarriedState{}, &why) != 0) return;
  StartDemo(gWorld);
  gDemoMode = 1;
  gHiScoreMode = hiscores;
  for (int tick = 0; tick < kDemoTicks; tick++) {
    Events events;
    DemoTick(gWorld, key[KEY_5] ? INPUT_HAND : 0, &events);
    Present(events);
    DrawFrame();
  }
  rendershake = 0;
  gDemoMode = 0;
  gHiScoreMode = 0;
}

// Flies, draws and checks one game on the level with its pictures, loaded
// anew after the autopilot's flight; 0, 1 when the drawn flight did not end
// as the run, 2 when the game could not be flown or drawn.
int SoakGame(const Options &o, long g) {
  pilot::RunSetup setup;
  setup.level = static_cast<int>(g % 4);
  setup.gravity = static_cast<int>((g / 4) % 3);
  setup.seed = static_cast<unsigned>(g + 1);
  setup.levelfile = o.map.c_str();
  setup.ticklimit = static_cast<int>(o.ticks);
  RunRecord run;
  setup.record = &run;
  pilot::RunResult result;
  if (pilot::FlyGame(setup, &result) != 0) return 2;
  pilot::PrintRun(stdout, setup, result);
  gLevelFile = o.map.c_str();
  if (LoadGameLevel() != 0) {
    std::fprintf(stderr, "vortana_soak: cannot load the level %s: %s\n", o.map.c_str(), LevelError());
    return 2;
  }
  std::string differs = DrawRun(run);
  if (!differs.empty()) std::printf("  the drawn flight parted from the run: %s\n", differs.c_str());
  DrawDemonstration(static_cast<int>(g % 2));
  // The effects still going belong to no game: the next one drops them.
  ResetEffects();
  return differs.empty() ? 0 : 1;
}

// Flies and draws the games; 0 when the heap did not grow from the first game
// to the last and every drawn flight ended as its run.
int Soak(const Options &o) {
  long first = 0;
  int status = 0;
  for (long g = 0; g < o.games; g++) {
    int game = SoakGame(o, g);
    if (game == 2) return 2;
    if (game != 0) status = 1;
    long heap = HeapInUse();
    if (g == 0) first = heap;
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
  MakeParticleDots();
  Settings.vsync = 0;
  int status = Soak(options);
  for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
  FreeParticleDots();
  ReleaseTextScratch();
  pilot::CloseSession();
  return status;
}
