// Running the game's screens headless: a simulated game clock that gives a
// loop one tick each time it sleeps for one, a keyboard driver so that the
// key buffer can be read, and a frame script that the test runs at every
// presented frame (through the retrace wait, which RenderScreen calls once
// per frame while vsync is on); and a world on screen on the open test
// level.
#ifndef VORTANA_TEST_GAMEDRAW_TESTUTIL_H
#define VORTANA_TEST_GAMEDRAW_TESTUTIL_H

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app/gameloop.h"
#include "app/level.h"
#include "app/overlays.h"
#include "app/main.h"
#include "core/level/fmpwriter.h"
#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "platform/settings.h"
#include "presentation/explosion.h"
#include "presentation/gamedraw.h"
#include "presentation/text.h"
#include "support/headless.h"
#include "support/testlevel.h"

namespace playtest {

// Installed while a ScreenHarness lives; the test's scripts.
struct Scripts {
  std::function<void(int)> frame;  // called with the frame's number, from 0
  std::function<void(void)> wait;  // called for every sleep of a waiting loop
  int frames = 0;
  int waits = 0;
  int limit = 20000;  // a loop that runs longer than this never ends
};

inline Scripts &ActiveScripts(void) {
  static Scripts scripts;
  return scripts;
}

inline void RunawayLoop(const char *what) {
  std::fprintf(stderr, "a screen loop did not end after %s; the test is stopped\n", what);
  std::abort();
}

inline void FrameHook(void) {
  Scripts &s = ActiveScripts();
  if (++s.frames > s.limit) RunawayLoop("its frame limit");
  if (s.frame) s.frame(s.frames - 1);
}

// The counters as the game clock would leave them after n ticks.
inline void Tick(int n) {
  for (int i = 0; i < n; i++) increment_speed_counter();
}

// A loop sleeps: the script sees it, and on the simulated clock the sleep
// lasts until the next tick (one tick passes while the game clock runs).
inline void SleepHook(void) {
  Scripts &s = ActiveScripts();
  if (++s.waits > s.limit) RunawayLoop("its wait limit");
  if (s.wait) s.wait();
}

// Simulated clock, fake keyboard and retrace for the lifetime of the
// harness; the frame is presented 1:1 with vsync on, so that every frame
// reaches the script.
class ScreenHarness {
 public:
  ScreenHarness() {
    std::memset(&keyboard_, 0, sizeof keyboard_);
    keyboard_.name = keyboard_.desc = keyboard_.ascii_name = "test keyboard";
    oldkeyboard_ = keyboard_driver;
    oldgfx_ = gfx_driver;
    gfx_ = *gfx_driver;
    gfx_.vsync = FrameHook;
    keyboard_driver = &keyboard_;
    gfx_driver = &gfx_;
    oldsettings_ = Settings;
    Settings.filter = FILTER_NORMAL;
    Settings.vsync = 1;
    Settings.sound = 0;
    ActiveScripts() = Scripts();
    SetTickSleep(SleepHook);
    speed_counter = 0;
    clear_keybuf();
  }

  ~ScreenHarness() {
    StopGameTimer();
    SetTickSleep(nullptr);
    ActiveScripts() = Scripts();
    clear_keybuf();
    Settings = oldsettings_;
    gfx_driver = oldgfx_;
    keyboard_driver = oldkeyboard_;
    speed_counter = 0;
    time_lapsed = 0;
    time_counter = 0;
  }

  ScreenHarness(const ScreenHarness &) = delete;
  ScreenHarness &operator=(const ScreenHarness &) = delete;

  Scripts &scripts() { return ActiveScripts(); }

 private:
  KEYBOARD_DRIVER keyboard_;
  GFX_DRIVER gfx_;
  KEYBOARD_DRIVER *oldkeyboard_;
  GFX_DRIVER *oldgfx_;
  SettingsRecord oldsettings_;
};

// Pixels of colour c in the rectangle (x1, y1) - (x2, y2), corners included.
inline int CountColour(BITMAP *bmp, int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++)
      if (x >= 0 && y >= 0 && x < bmp->w && y < bmp->h && getpixel(bmp, x, y) == c) n++;
  return n;
}

// Whether two bitmaps of the same size hold the same pixels everywhere.
inline bool SameBitmap(BITMAP *a, BITMAP *b) {
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++)
      if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
  return true;
}

// Whether text in colour c stands at (x, y) of bmp exactly as the font draws
// it: every glyph pixel has the colour and no other pixel of its box has.
inline bool TextAt(BITMAP *bmp, FONT *f, const char *text, int x, int y, int c) {
  int w = text_length(f, text);
  int h = text_height(f);
  BITMAP *ref = create_bitmap(w, h);
  clear_to_color(ref, makecol(0, 0, 0));
  int mark = makecol(255, 255, 255);
  textout_ex(ref, f, text, 0, 0, mark, -1);
  bool same = true;
  for (int j = 0; j < h && same; j++)
    for (int i = 0; i < w && same; i++)
      same = (getpixel(ref, i, j) == mark) == (getpixel(bmp, x + i, y + j) == c);
  destroy_bitmap(ref);
  return same;
}

// Whether text drawn in big dots (DrawText, scale, no jitter, no sprite) in
// colour c stands at (x, y) of bmp: the band of its rows holds that colour
// exactly where the dots are.
inline bool DotTextAt(BITMAP *bmp, FONT *f, const char *text, int x, int y, int scale, int c) {
  int h = scale * text_height(f) + scale;
  BITMAP *ref = create_bitmap(bmp->w, h);
  clear_to_color(ref, makecol(0, 0, 0));
  int mark = makecol(255, 255, 255);
  DrawText(text, ref, f, x, 0, scale, 0, nullptr, mark);
  bool same = true;
  for (int j = 0; j < h && same; j++)
    for (int i = 0; i < bmp->w && same; i++)
      same = (getpixel(ref, i, j) == mark) == (getpixel(bmp, i, y + j) == c);
  destroy_bitmap(ref);
  return same;
}

// Queues a typed character as the keyboard driver would.
inline void Type(int c, int scancode) { simulate_ukeypress(c, scancode); }

// The level the build ships, read with the given MAPLOAD_* flags; empty
// (with the reason as a failure) when it cannot be read.
inline MapStore ShippedLevel(int flags) {
  MapStore store;
  MapError error;
  EXPECT_EQ(MapLoad(VORTANA_GAME_DIR "/Map.FMP", flags, &store, &error), 0) << MapErrorText(error);
  return store;
}

// A golden run of the tests (tests/data/runs/NAME.vrun).
inline RunRecord GoldenRun(const std::string &name) {
  RunRecord run;
  std::string why;
  std::string path = VORTANA_SOURCE_DIR "/tests/data/runs/" + name + ".vrun";
  EXPECT_TRUE(LoadRun(path.c_str(), &run, &why)) << name << ": " << why;
  return run;
}

// The world on screen (gWorld) on the open test level, as the game loop sets
// it up: the stand-in data file, a temporary folder holding the level as
// "Map.FMP" (a test may change `level` before it is saved), sound off, the
// player's settings, the carried state and the presentation's flags at
// rest before and after.
class WorldScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearKeys();
    savedsound = Settings.sound;
    Settings.sound = 0;
    Rest();
  }
  void TearDown() override {
    ClearKeys();
    UnloadGameLevel();
    gWorld = World{};
    Rest();
    Settings.sound = savedsound;
    gLevelFile = "Map.FMP";
  }
  // Writes the level where the game looks for it.
  void SaveLevel() { ASSERT_TRUE(fmp::SaveMap(level, dir.path + "/Map.FMP")); }
  // Saves and loads the level with its pictures and sets gWorld up on it
  // from the player's settings, nothing carried in.
  void StartWorld(uint64_t seed = 1) {
    SaveLevel();
    ASSERT_EQ(LoadGameLevel(), 0) << LevelError();
    std::string why;
    ASSERT_EQ(InitWorld(&gWorld, gLevel, gPlayer, seed, CarriedState{}, &why), 0) << why;
  }
  FakeDataGuard fake;
  TempDirGuard dir;
  fmp::Map level = worldtest::MakeLevel();

 private:
  static void Rest() {
    gPlayer = WorldSettings{};
    gCarried = CarriedState{};
    gDemoMode = 0;
    gReplayMode = 0;
    gHiScoreMode = 0;
    fpson = 0;
    framerate = 0;
    speedreadout = 0;
    ResetEffects();
  }
  int savedsound = 1;
};

}  // namespace playtest

#endif
