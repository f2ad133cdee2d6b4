// The played game and the attract demonstration as fixed-step loops, the
// pause screen and the silencing of the game's samples.
#include <initializer_list>

#include "controls.h"
#include "display.h"
#include "game.h"
#include "gamedraw.h"
#include "global.h"
#include "main.h"
#include "music.h"

namespace {

// Runs the owed ticks of a played game, each with the controls as they are
// when it runs; stops at the tick that ends the game and returns what it
// ended in (TICK_*).
int PlayTicks(void) {
  while (speed_counter > 0) {
    speed_counter -= 1;
    int result = PlayTick(TickInput());
    if (result != TICK_GOING) return result;
  }
  return TICK_GOING;
}

// The owed ticks of a demonstration: only the hand can be set off.
void DemoTicks(void) {
  while (speed_counter > 0) {
    speed_counter -= 1;
    ProcessGame(TickInput() & INPUT_HAND);
  }
}

void StartEngine(void) {
  if (!Settings.sound) return;
  play_sample(DataSample(OBJ_SND_ENGINE), 64, 128, 1000 + 100 * (Map.speed - Map.minspeed), 1);
}

// The pause label drawn over the frozen picture at n times its size. The
// picture is the presented one at its own size, enlarged to the screen as
// the frames are.
void ZoomFrame(BITMAP *saved, BITMAP *work, BITMAP *label, int n) {
  int w = n * label->w;
  int h = n * label->h;
  stretch_sprite(work, label, (work->w - w) / 2, (work->h - h) / 2, w, h);
  vsync();
  ShowPicture(work);
  blit(saved, work, 0, 0, 0, 0, work->w, work->h);
}

// The presentation effects and the bomb wave end with every game and
// demonstration, so that none carries into the menu or the next game.
void EndEffects(void) {
  rendershake = 0;
  bombwave = 0;
  bombwavecounter = 0;
}

}  // namespace

// One played game; 0 when it ran, 1 when the level could not be loaded. The
// loop ends at the tick that ends the game or at Back; a won level shows the
// victory scene, and a game that lasted a second or more the result screen.
int Game(void) {
  if (InitGame(FreshSeed()) != 0) return 1;
  gDemoMode = 0;
  gHiScoreMode = 0;
  InstallGameTimer();
  StartEngine();
  int result = TICK_GOING;
  while (result == TICK_GOING) {
    WaitForTick();
    result = PlayTicks();
    DrawGame();
    RenderScreen();
    PollControls();
    if (result != TICK_GOING) break;
    GameKeys();
    if (BackHeld() || quitrequested) break;
  }
  EndEffects();
  StopGameTimer();
  StopSamples();
  if (result == TICK_WON) GameWon();
  if (Ship.deathtime > 0) GameOver();
  return 0;
}

// One demonstration of at most 31 seconds, from somewhere in the first 4000
// pixels of the level; 0 when it ran, 1 when the level could not be loaded.
int Demo(void) {
  if (InitGame(FreshSeed()) != 0) return 1;
  Map.speed = 4;
  Map.scrollx = WorldRandom() % 4000;
  InstallGameTimer();
  do {
    WaitForTick();
    DemoTicks();
    DrawGame();
    RenderScreen();
    PollControls();
    PollMusic();
    GameKeys();
  } while (!BackHeld() && !quitrequested && GameSeconds() <= 30);
  EndEffects();
  StopGameTimer();
  return 0;
}

// The pause: the clock stands still, "PAUSE" zooms in over the frozen
// picture, waits for the pause control or thrust (looking once a tick) and
// zooms out again.
void PauseGame(void) {
  HoldGameClock();
  FONT *f = DataFont();
  int tw = 2 * text_length(f, "PAUSE");
  int th = 2 * text_height(f);
  BitmapPtr saved(create_bitmap(PictureWidth(), PictureHeight()));
  BitmapPtr work(create_bitmap(PictureWidth(), PictureHeight()));
  BitmapPtr label(create_bitmap(tw, th));
  bool zoom = saved && work && label;
  if (zoom) {
    clear_to_color(label.get(), makecol(255, 0, 255));
    GrabPicture(saved.get());
    blit(saved.get(), work.get(), 0, 0, 0, 0, work->w, work->h);
    DrawText("PAUSE", label.get(), f, 0, 0, 2, 0, nullptr, makecol(255, 128, 64));
  }
  clear_keybuf();
  for (int n = 22; zoom && n >= 2; n--) ZoomFrame(saved.get(), work.get(), label.get(), n);
  // The pads were last read before the zoom: the control that paused may
  // have been let go since.
  PollControls();
  while (!ResumeHeld() && !quitrequested) {
    speed_counter = 0;
    WaitForTick();
    PollControls();
  }
  for (int n = 1; zoom && n <= 18; n++) ZoomFrame(saved.get(), work.get(), label.get(), n);
  clear_keybuf();
  ReleaseGameClock();
}

// Stops the engine, the explosions and the five bonus sounds.
void StopSamples(void) {
  if (!Settings.sound) return;
  for (int index : {OBJ_SND_ENGINE, OBJ_SND_SHIP_EXPLODE, OBJ_SND_BOMB, OBJ_SND_BLAST,
                    OBJ_SND_REVGRAVITY, OBJ_SND_NOGRAVITY, OBJ_SND_INVINCIBILITY, OBJ_SND_SHIELD,
                    OBJ_SND_TRANSPARENCY})
    stop_sample(DataSample(index));
}
