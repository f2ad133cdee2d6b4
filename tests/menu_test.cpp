// The main menu and the options menu, run frame by frame with the keys a
// script holds.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "app/cave.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "core/world/game.h"
#include "gamedraw_testutil.h"
#include "platform/global.h"
#include "app/hiscore.h"
#include "app/main.h"
#include "app/menu.h"
#include "app/menu_internal.h"
#include "app/gameloop.h"
#include "presentation/datafile.h"
#include "platform/music.h"
#include "support/headless.h"

namespace {

using playtest::CountColour;
using playtest::TextAt;
using playtest::Tick;

// A key pressed at one frame and released a few frames later.
struct Press {
  int frame;
  int scancode;
};

// The same for a control of the stand-in gamepad.
struct PadPress {
  int frame;
  Pad control;
};

// Each press holds its control for three frames; one tick passes per frame.
void PadScript(playtest::Scripts &s, std::vector<PadPress> presses,
               std::function<void(int)> also = nullptr) {
  s.frames = 0;
  s.frame = [presses, also](int f) {
    for (const PadPress &p : presses) {
      if (f == p.frame) HoldPad(p.control);
      if (f == p.frame + 3) HoldPad(p.control, false);
    }
    if (also) also(f);
    Tick(1);
  };
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearKeys();
    set_add_blender(255, 128, 64, 128);  // the bar's blender, as start-up leaves it
    gPlayer = WorldSettings{};
  }
  void TearDown() override {
    ClearKeys();
    gPlayer = WorldSettings{};
  }
  playtest::Scripts &scripts() { return harness.scripts(); }
  // Each press holds its key for three frames; one tick passes per frame.
  void Script(std::vector<Press> presses, std::function<void(int)> also = nullptr) {
    scripts().frames = 0;
    scripts().frame = [presses, also](int f) {
      for (const Press &p : presses) {
        if (f == p.frame) key[p.scancode] = 1;
        if (f == p.frame + 3) key[p.scancode] = 0;
      }
      if (also) also(f);
      Tick(1);
    };
  }
  FakeDataGuard fake;
  TempDirGuard dir;
  playtest::ScreenHarness harness;
};

TEST_F(MenuTest, TheItemsAndTheirKeys) {
  const struct {
    std::vector<Press> presses;
    int result;
  } cases[] = {
      {{{5, KEY_SPACE}}, MENU_PLAY},
      {{{5, KEY_RIGHT}}, MENU_PLAY},
      {{{5, KEY_DOWN}, {10, KEY_SPACE}}, MENU_OPTIONS},
      {{{5, KEY_DOWN}, {10, KEY_DOWN}, {15, KEY_DOWN}, {20, KEY_SPACE}}, MENU_QUIT},
      {{{5, KEY_DOWN}, {10, KEY_DOWN}, {15, KEY_DOWN}, {20, KEY_DOWN}, {25, KEY_UP}, {30, KEY_UP},
        {35, KEY_SPACE}},
       MENU_OPTIONS},
      {{{5, KEY_UP}, {10, KEY_SPACE}}, MENU_PLAY},
      {{{5, KEY_ESC}}, MENU_QUIT},
      {{{5, KEY_ENTER}, {10, KEY_LEFT}, {15, KEY_SPACE}}, MENU_PLAY},
      {{{5, KEY_D}}, MENU_BONUS_GUIDE},
      {{{5, KEY_H}}, MENU_HIGH_SCORES},
      {{{5, KEY_D}, {5, KEY_H}}, MENU_HIGH_SCORES},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(n++);
    Script(c.presses);
    EXPECT_EQ(MainMenu(), c.result);
    ClearKeys();
  }
}

// The pad as the keys: the menu ends in the pass after the frame of the
// last press, so that a control that acts too early shows in the count.
TEST_F(MenuTest, ThePadDrivesTheMainMenu) {
  FakePadGuard pad;
  const struct {
    std::vector<PadPress> presses;
    int result;
  } cases[] = {
      {{{5, Pad::A}}, MENU_PLAY},
      {{{5, Pad::Right}}, MENU_PLAY},
      {{{5, Pad::DPadRight}}, MENU_PLAY},
      {{{5, Pad::Down}, {10, Pad::A}}, MENU_OPTIONS},
      {{{5, Pad::DPadDown}, {10, Pad::DPadDown}, {15, Pad::DPadDown}, {20, Pad::A}}, MENU_QUIT},
      {{{5, Pad::Down}, {10, Pad::Down}, {15, Pad::Down}, {20, Pad::Down}, {25, Pad::Up},
        {30, Pad::Up}, {35, Pad::A}},
       MENU_OPTIONS},
      {{{5, Pad::DPadDown}, {10, Pad::DPadUp}, {15, Pad::A}}, MENU_PLAY},
      {{{5, Pad::B}}, MENU_QUIT},
      {{{5, Pad::Back}}, MENU_QUIT},
      {{{5, Pad::Start}, {10, Pad::Left}, {15, Pad::X}, {20, Pad::RightDown}, {25, Pad::A}},
       MENU_PLAY},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(n++);
    PadScript(scripts(), c.presses);
    EXPECT_EQ(MainMenu(), c.result);
    EXPECT_EQ(scripts().frames, c.presses.back().frame + 2);
    ClearKeys();
  }
}

TEST_F(MenuTest, HoldingAPadControlMovesTheSelectionOnce) {
  FakePadGuard pad;
  scripts().frame = [](int f) {
    HoldPad(Pad::Down, f >= 2 && f < 40);
    HoldPad(Pad::A, (f >= 30 && f < 35) || f >= 50);  // ignored while Down is held
    Tick(1);
  };
  EXPECT_EQ(MainMenu(), MENU_OPTIONS);
  EXPECT_EQ(scripts().frames, 52);
}

TEST_F(MenuTest, APadControlHeldFromThePreviousScreenActsOnlyAfterItsRelease) {
  FakePadGuard pad;
  for (Pad held : {Pad::B, Pad::Back, Pad::A, Pad::DPadDown, Pad::Left}) {
    SCOPED_TRACE(static_cast<int>(held));
    HoldPad(held);
    PollControls();
    PadScript(scripts(), {{30, Pad::B}}, [held](int f) {
      if (f == 20) HoldPad(held, false);
    });
    EXPECT_EQ(MainMenu(), MENU_QUIT);
    EXPECT_EQ(scripts().frames, 32);
    ClearKeys();
  }
}

// The demonstration keys act in the logic steps: a press seen at one frame
// ends the menu in the next pass, after its tick (Escape acts in the same
// pass's key test instead).
TEST_F(MenuTest, DemonstrationKeysActOnLogicTicksOnly) {
  scripts().frame = [](int f) { key[KEY_D] = f >= 2; };
  EXPECT_EQ(MainMenu(), MENU_BONUS_GUIDE);
  EXPECT_EQ(scripts().frames, 4);
  EXPECT_EQ(scripts().waits, 4) << "one sleep for the tick of each pass";
}

// Ten idle seconds start the bonus guide, however the selection moves.
TEST_F(MenuTest, TenIdleSecondsStartTheBonusGuide) {
  scripts().frame = [](int f) {
    key[KEY_DOWN] = f % 20 < 3;
    Tick(6);  // a tenth of a second a frame
  };
  EXPECT_EQ(MainMenu(), MENU_BONUS_GUIDE);
  EXPECT_EQ(scripts().frames, 101);
}

TEST_F(MenuTest, HoldingAKeyMovesTheSelectionOnce) {
  scripts().frame = [](int f) {
    key[KEY_DOWN] = f >= 2 && f < 40;
    key[KEY_SPACE] = (f >= 30 && f < 35) || f >= 50;  // ignored while Down is held
    Tick(1);
  };
  EXPECT_EQ(MainMenu(), MENU_OPTIONS);
  EXPECT_EQ(scripts().frames, 52);
}

TEST_F(MenuTest, AKeyHeldFromThePreviousScreenActsOnlyAfterItsRelease) {
  for (int scancode : {KEY_ESC, KEY_SPACE, KEY_DOWN, KEY_LEFT}) {
    SCOPED_TRACE(scancode);
    key[scancode] = 1;
    Script({{30, KEY_ESC}}, [scancode](int f) {
      if (f == 20) key[scancode] = 0;
    });
    EXPECT_EQ(MainMenu(), MENU_QUIT);
    EXPECT_EQ(scripts().frames, 32);
    ClearKeys();
  }
}

TEST_F(MenuTest, TheMenuShowsItsTextsAndTheBarOnTheSelection) {
  set_add_blender(255, 128, 64, 128);
  int green = makecol(64, 192, 64);
  std::vector<int> bar_rows;
  scripts().frame = [&](int f) {
    if (f == 1) {
      EXPECT_TRUE(TextAt(buffer, DataFont(), "v1.01", RESX - 40, 0, green));
      EXPECT_GT(CountColour(buffer, 0, 0, 100, 7, green), 0) << "the credit line";
      EXPECT_GT(CountColour(buffer, 16, 230, 304, 239, makecol(128, 224, 92)), 0)
          << "the help line";
    }
    if (f == 1 || f == 10) {
      // Beside the items, inside the bar: the background blended with grey.
      int bg = getpixel(DataBitmap(OBJ_MENU_BG), 25, 100);
      int rows = 0;
      for (int y = 110; y < 215; y++)
        if (getpixel(buffer, 25, y) != bg) rows++;
      bar_rows.push_back(rows);
      bar_rows.push_back(getpixel(buffer, 25, 115 + 30 * (f == 10)) != bg);
    }
    key[KEY_DOWN] = f >= 5 && f < 8;
    key[KEY_ESC] = f >= 12;
  };
  EXPECT_EQ(MainMenu(), MENU_QUIT);
  EXPECT_EQ(bar_rows, (std::vector<int>{31, 1, 31, 1}));
}

// The bar is a translucent rectangle (20, y) - (300, y + 30) over the frame,
// with the blender in force; solid drawing is back afterwards.
TEST_F(MenuTest, TheSelectionBarBlendsWithTheBlenderInForce) {
  int under = makecol(40, 40, 40);
  clear_to_color(buffer, under);
  set_trans_blender(0, 0, 0, 64);
  DrawTransBar(2, 25, 90);
  BITMAP *one = create_bitmap(1, 1);
  putpixel(one, 0, 0, under);
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  putpixel(one, 0, 0, makecol(128, 128, 128));
  solid_mode();
  int blended = getpixel(one, 0, 0);
  destroy_bitmap(one);
  EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, blended), 281 * 31);
  EXPECT_EQ(CountColour(buffer, 20, 140, 300, 170, blended), 281 * 31);
  putpixel(buffer, 0, 0, makecol(200, 0, 0));
  EXPECT_EQ(getpixel(buffer, 0, 0), makecol(200, 0, 0));
  set_add_blender(255, 128, 64, 128);
}

TEST_F(MenuTest, F3SavesAScreenshotOfThePresentedMenu) {
  gScreenshotNo = 0;
  Script({{5, KEY_F3}, {20, KEY_ESC}});
  EXPECT_EQ(MainMenu(), MENU_QUIT);
  EXPECT_EQ(gScreenshotNo, 1) << "one for the press, however many passes it is held";
  PALETTE palette;
  BITMAP *shot = load_bitmap("dump0.bmp", palette);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(getpixel(shot, 25, 120), getpixel(screen, 25, 120));
  destroy_bitmap(shot);
  gScreenshotNo = 0;
}

// Options: the level, the gravity and the ship, by Right and Left.
//
// The items in order: 0 fullscreen, 1 level, 2 gravity, 3 ship, 4 cave,
// 5 filter, 6 window, 7 sound, 8 music, 9 volume, 10 controls, 11 ghost,
// 12 return; five rows show at a time.
// The display is opened anew through a stand-in that records the setting it
// was asked for and can fail.
class OptionsTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    reopens().clear();
    failures() = 0;
    SetDisplayReopen(RecordReopen);
    savedmusic_ = musicenabled;
  }
  void TearDown() override {
    SetDisplayReopen(nullptr);
    CleanUpMusic();  // what switching the music on set up
    musicenabled = savedmusic_;
    SetVolume(VOLUME_DEFAULT);
    MenuTest::TearDown();
  }
  // The display settings at each reopening, and how many of the next ones fail.
  struct Reopen {
    int filter, fullscreen, windowscale;
  };
  static std::vector<Reopen> &reopens() {
    static std::vector<Reopen> r;
    return r;
  }
  static int &failures() {
    static int n = 0;
    return n;
  }
  static int RecordReopen(void) {
    reopens().push_back({Settings.filter, Settings.fullscreen, Settings.windowscale});
    if (failures() == 0) return 0;
    failures()--;
    return 1;
  }
  // Down n times from frame `from`, five frames apart.
  static std::vector<Press> Downs(int from, int n) {
    std::vector<Press> presses;
    for (int i = 0; i < n; i++) presses.push_back({from + 5 * i, KEY_DOWN});
    return presses;
  }
  static std::vector<Press> Then(std::vector<Press> a, const std::vector<Press> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  int Dot(void) { return makecol(160, 160, 32); }
  // The item's text in big dots, not selected (no shimmer), at its row.
  bool ItemShows(const char *text, int y) {
    BITMAP *ref = create_bitmap(RESX, 20);
    clear_to_color(ref, 0);
    BITMAP *dot = create_bitmap(4, 4);
    clear_to_color(dot, 0);
    rect(dot, 0, 0, 3, 3, makecol(32, 0, 0));
    rect(dot, 1, 1, 2, 2, Dot());
    DrawText(text, ref, DataFont(), (RESX - 2 * text_length(DataFont(), text)) / 2, 0, 2, 0,
             dot, 0);
    bool same = true;
    for (int j = 0; j < 20 && same; j++)
      for (int i = 0; i < 305 && same; i++)  // the scroll arrows stand right of it
        same = (getpixel(ref, i, j) == Dot()) == (getpixel(buffer, i, y + j) == Dot());
    destroy_bitmap(dot);
    destroy_bitmap(ref);
    return same;
  }
  // The scroll arrows at the right edge, in the dots' colour.
  bool ArrowUp(void) { return CountColour(buffer, 304, 95, 319, 107, Dot()) > 20; }
  bool ArrowDown(void) { return CountColour(buffer, 304, 205, 319, 217, Dot()) > 20; }

 private:
  int savedmusic_ = 1;
};

TEST_F(OptionsTest, RightMovesTheLevelForwardAndWraps) {
  std::vector<int> levels;
  std::vector<bool> shown;
  const char *names[] = {"level: yawn", "level: easy", "level: medium", "level: hard"};
  Script({{2, KEY_DOWN}, {10, KEY_RIGHT}, {20, KEY_RIGHT}, {30, KEY_RIGHT}, {40, KEY_RIGHT},
          {50, KEY_DOWN}, {60, KEY_ESC}},
         [&](int f) {
           if (f % 10 == 8 && f < 50) levels.push_back(gPlayer.level);
           if (f == 55) shown.push_back(ItemShows(names[gPlayer.level], 120));
         });
  OptionsMenu();
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 0, 1}));
  EXPECT_EQ(shown, std::vector<bool>{true});
  EXPECT_EQ(gPlayer.level, 1);
}

TEST_F(OptionsTest, LeftMovesTheGravityBackFromLightToStrong) {
  bool shown = false;
  Script({{2, KEY_DOWN}, {7, KEY_DOWN}, {12, KEY_LEFT}, {20, KEY_UP}, {30, KEY_ESC}},
         [&](int f) {
           if (f == 25) shown = ItemShows("gravity: strong", 145);
         });
  OptionsMenu();
  EXPECT_EQ(gPlayer.gravity, 2);
  EXPECT_TRUE(shown);
}

TEST_F(OptionsTest, ThreeStepsOfGravityAndLevelBothWays) {
  Script({{2, KEY_DOWN},   {7, KEY_LEFT},   {12, KEY_LEFT},  {17, KEY_RIGHT},
          {22, KEY_DOWN},  {27, KEY_RIGHT}, {32, KEY_RIGHT}, {37, KEY_RIGHT},
          {42, KEY_LEFT},  {50, KEY_ESC}});
  OptionsMenu();
  EXPECT_EQ(gPlayer.level, 0) << "easy, back to yawn and hard, forward to yawn";
  EXPECT_EQ(gPlayer.gravity, 2) << "light, three forward to light, back to strong";
}

// The ship is selected in the middle row (y 145), its picture after "ship: ".
TEST_F(OptionsTest, SwappingTheShipTwiceRestoresTheFirst) {
  std::vector<int> ships;
  std::vector<bool> pictured;
  Script({{2, KEY_DOWN}, {7, KEY_DOWN}, {12, KEY_DOWN}, {20, KEY_RIGHT}, {30, KEY_LEFT},
          {40, KEY_ESC}},
         [&](int f) {
           if (f == 18 || f == 28 || f == 38) {
             ships.push_back(gPlayer.ship);
             // The picture stands at ((320 - 128) / 2 + 48 + 48, 155 - 16 / 2).
             int body = getpixel(DataBitmap(ShipPicture(gPlayer.ship)), 16, 8);
             pictured.push_back(CountColour(buffer, 193, 148, 222, 161, body) == 30 * 14);
           }
         });
  OptionsMenu();
  EXPECT_EQ(ships, (std::vector<int>{SHIP_TILTING, SHIP_STEADY, SHIP_TILTING}));
  EXPECT_EQ(pictured, (std::vector<bool>{true, true, true}));
}

TEST_F(OptionsTest, HoldingRightChangesTheLevelOnce) {
  scripts().frame = [](int f) {
    key[KEY_DOWN] = f >= 2 && f < 5;
    key[KEY_RIGHT] = f >= 10 && f < 80;
    key[KEY_ESC] = f >= 90;
  };
  OptionsMenu();
  EXPECT_EQ(gPlayer.level, 2);
}

TEST_F(OptionsTest, RightBeforeLeftWhenBothAreHeld) {
  scripts().frame = [](int f) {
    key[KEY_DOWN] = f >= 2 && f < 5;
    key[KEY_RIGHT] = key[KEY_LEFT] = f >= 10 && f < 20;
    key[KEY_ESC] = f >= 30;
  };
  OptionsMenu();
  EXPECT_EQ(gPlayer.level, 2);
}

// "return", the last item, by Space or Right leaves; Left on it does
// nothing, and Down there goes no further.
TEST_F(OptionsTest, ReturnLeavesOnSpaceOrRightOnly) {
  for (int leave : {KEY_SPACE, KEY_RIGHT}) {
    SCOPED_TRACE(leave);
    Script(Then(Downs(2, 12), {{60, KEY_LEFT}, {70, leave}}));
    OptionsMenu();
    EXPECT_EQ(scripts().frames, 72);
    ClearKeys();
  }
}

// Five rows at a time; the selection keeps to the middle row where the list
// allows, and arrows tell of the items above and below.
TEST_F(OptionsTest, TheListScrollsWithTheSelection) {
  const struct {
    int selected;
    std::vector<const char *> rows;
    int barrow;  // the row of the selection, which shimmers
    bool up, down;
  } cases[] = {
      {0, {"fullscreen", "level: easy", "gravity: light", "ship:   ", "cave: classic"}, 0, false, true},
      {2, {"fullscreen", "level: easy", "gravity: light", "ship:   ", "cave: classic"}, 2, false, true},
      {3, {"level: easy", "gravity: light", "ship:   ", "cave: classic", "filter: normal"}, 2, true, true},
      {7, {"filter: normal", "window: 1x", "sound: off", "music: on", "volume: 5"}, 2, true, true},
      {8, {"window: 1x", "sound: off", "music: on", "volume: 5", "controls"}, 2, true, true},
      {9, {"sound: off", "music: on", "volume: 5", "controls", "ghost: off"}, 2, true, true},
      {10, {"music: on", "volume: 5", "controls", "ghost: off", "return"}, 2, true, false},
      {12, {"music: on", "volume: 5", "controls", "ghost: off", "return"}, 4, true, false},
  };
  Settings.fullscreen = 1;
  Settings.windowscale = 1;
  Settings.music = 1;
  Settings.volume = 5;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.selected);
    std::vector<bool> shown;
    bool up = false, down = false;
    int bar = -1;
    // Escape comes after the last Down is let go: the menu takes no key
    // while one taken before is held.
    Script(Then(Downs(2, c.selected), {{70, KEY_ESC}}), [&](int f) {
      if (f != 68) return;
      for (int row = 0; row < 5; row++)
        if (row != c.barrow) shown.push_back(ItemShows(c.rows[row], 95 + 25 * row));
      up = ArrowUp();
      down = ArrowDown();
      // The bar's lowest row, below the logo that its top may overlap.
      int bg = getpixel(DataBitmap(OBJ_MENU_BG), 25, 200);
      for (int y = RESY - 2; y > 110 && bar < 0; y--)
        if (getpixel(buffer, 25, y) != bg) bar = y;
    });
    OptionsMenu();
    EXPECT_EQ(shown, std::vector<bool>(4, true));
    EXPECT_EQ(up, c.up);
    EXPECT_EQ(down, c.down);
    EXPECT_EQ(bar, 120 + 25 * c.barrow);
    ClearKeys();
  }
}

// The new settings, each stepped by Right (or Space) and Left from a known
// start: the filter and the window scale wrap, the switches flip, the volume
// stops at its ends.
TEST_F(OptionsTest, EachSettingStepsBothWays) {
  const struct {
    const char *name;
    int item;
    std::vector<int> keys;
    int SettingsRecord::*field;
    int start;
    std::vector<int> seen;  // the setting after each key
  } cases[] = {
      {"filter forward", 5, {KEY_RIGHT, KEY_SPACE, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT},
       &SettingsRecord::filter, FILTER_NORMAL, {2, 3, 4, 5, 1}},
      {"filter back", 5, {KEY_LEFT, KEY_LEFT}, &SettingsRecord::filter, FILTER_NORMAL, {5, 4}},
      {"scale forward to AUTO and round", 6, {KEY_RIGHT, KEY_RIGHT}, &SettingsRecord::windowscale, 8,
       {WINDOWSCALE_AUTO, 1}},
      {"scale back", 6, {KEY_LEFT, KEY_LEFT, KEY_RIGHT}, &SettingsRecord::windowscale, 2,
       {1, WINDOWSCALE_AUTO, 1}},
      {"sound", 7, {KEY_RIGHT, KEY_LEFT, KEY_SPACE}, &SettingsRecord::sound, 0, {1, 0, 1}},
      {"music", 8, {KEY_RIGHT, KEY_LEFT, KEY_SPACE}, &SettingsRecord::music, 1, {0, 1, 0}},
      {"volume up to its end", 9, {KEY_RIGHT, KEY_RIGHT, KEY_SPACE}, &SettingsRecord::volume, 9,
       {10, 10, 10}},
      {"volume down to silence", 9, {KEY_LEFT, KEY_LEFT, KEY_RIGHT}, &SettingsRecord::volume, 1,
       {0, 0, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Settings.fullscreen = 0;
    Settings.*c.field = c.start;
    musicenabled = Settings.music;
    std::vector<Press> presses = Downs(2, c.item);
    int at = 5 * c.item + 10;
    std::vector<int> frames;
    for (int k : c.keys) {
      presses.push_back({at, k});
      frames.push_back(at + 4);
      at += 10;
    }
    presses.push_back({at + 5, KEY_ESC});
    std::vector<int> seen;
    Script(presses, [&](int f) {
      for (int when : frames)
        if (f == when) seen.push_back(Settings.*c.field);
    });
    OptionsMenu();
    EXPECT_EQ(seen, c.seen);
    if (c.field == &SettingsRecord::music) {
      EXPECT_EQ(musicenabled, Settings.music);
    }
    if (c.field == &SettingsRecord::volume) {
      int digital = -1;
      get_volume(&digital, nullptr);
      EXPECT_EQ(digital, Settings.volume == 10 ? 255 : 25) << "the volume applied at once";
    }
    ClearKeys();
  }
}

// Full screen, the filter, and the window scale in a window open the display
// anew with the new setting, once a change; in full screen the scale is
// only noted. What the new item shows follows at once.
TEST_F(OptionsTest, DisplayChangesOpenTheDisplayAnew) {
  Settings.fullscreen = 0;
  Settings.windowscale = 1;
  bool shown = false;
  Script(Then(Downs(2, 5), {{30, KEY_RIGHT},  // filter: saix2
                            {40, KEY_DOWN},
                            {50, KEY_RIGHT},  // window: 2x
                            {60, KEY_UP},
                            {65, KEY_UP},
                            {70, KEY_UP},
                            {75, KEY_UP},
                            {80, KEY_UP},
                            {85, KEY_UP},
                            {95, KEY_LEFT},  // fullscreen
                            {105, KEY_DOWN},
                            {110, KEY_DOWN},
                            {115, KEY_DOWN},
                            {120, KEY_DOWN},
                            {125, KEY_DOWN},
                            {130, KEY_DOWN},
                            {140, KEY_RIGHT},  // window: 3x, not opened
                            {150, KEY_ESC}}),
         [&](int f) {
           if (f == 36) shown = ItemShows("window: 1x", 170);
         });
  OptionsMenu();
  EXPECT_TRUE(shown);
  ASSERT_EQ(reopens().size(), 3u);
  EXPECT_EQ(reopens()[0].filter, FILTER_SAIX2);
  EXPECT_EQ(reopens()[0].windowscale, 1);
  EXPECT_EQ(reopens()[1].windowscale, 2);
  EXPECT_EQ(reopens()[1].fullscreen, 0);
  EXPECT_EQ(reopens()[2].fullscreen, 1);
  EXPECT_EQ(reopens()[2].filter, FILTER_SAIX2);
  EXPECT_EQ(Settings.windowscale, 3);
}

// A mode that cannot be had: the setting goes back, the display is opened
// with it again and stderr says so; the menu goes on. When not even the old
// mode can be set again, no screen is left and the menu leaves at once.
TEST_F(OptionsTest, AFailedDisplayChangeKeepsTheOneBefore) {
  Settings.fullscreen = 0;
  Settings.windowscale = 2;
  failures() = 1;
  Script(Then(Downs(2, 6), {{40, KEY_RIGHT}, {50, KEY_DOWN}, {60, KEY_ESC}}));
  testing::internal::CaptureStderr();
  OptionsMenu();
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Settings.windowscale, 2);
  ASSERT_EQ(reopens().size(), 2u);
  EXPECT_EQ(reopens()[0].windowscale, 3);
  EXPECT_EQ(reopens()[1].windowscale, 2);
  EXPECT_NE(told.find("vortana: cannot change the display"), std::string::npos) << told;
  EXPECT_EQ(scripts().frames, 62) << "the menu went on";

  ClearKeys();
  reopens().clear();
  failures() = 2;
  BITMAP *kept = screen;
  SetDisplayReopen([](void) {
    RecordReopen();
    screen = nullptr;  // as a failed mode leaves it
    return 1;
  });
  Script(Then(Downs(2, 5), {{30, KEY_RIGHT}, {90, KEY_ESC}}));
  testing::internal::CaptureStderr();
  OptionsMenu();
  told = testing::internal::GetCapturedStderr();
  screen = kept;
  EXPECT_EQ(reopens().size(), 2u);
  EXPECT_EQ(Settings.filter, FILTER_NORMAL);
  EXPECT_NE(told.find("vortana: cannot set a display mode any more"), std::string::npos) << told;
  EXPECT_EQ(scripts().frames, 31) << "no frame drawn without a screen";
}

// Right and A step an option forward, Left back; B leaves, as does A on
// "return".
TEST_F(OptionsTest, ThePadChangesTheOptions) {
  FakePadGuard pad;
  Settings.music = 1;
  Settings.volume = 5;
  musicenabled = 1;
  PadScript(scripts(), {{2, Pad::Down},   // the level: easy
                        {7, Pad::Right},  // medium
                        {12, Pad::A},     // hard
                        {17, Pad::Left},  // medium
                        {22, Pad::DPadDown},
                        {27, Pad::DPadLeft},  // gravity: light back to strong
                        {32, Pad::Down},
                        {37, Pad::Down},
                        {42, Pad::Down},
                        {47, Pad::DPadLeft},  // filter: doubleslow
                        {52, Pad::Down},
                        {57, Pad::Down},
                        {62, Pad::Down},
                        {67, Pad::A},  // music: off
                        {72, Pad::Down},
                        {77, Pad::Left},  // volume: 4
                        {82, Pad::Down},  // "controls"
                        {87, Pad::Down},  // "ghost: off"
                        {92, Pad::Down},
                        {97, Pad::A}});  // "return"
  OptionsMenu();
  EXPECT_EQ(scripts().frames, 99);
  EXPECT_EQ(gPlayer.level, 2);
  EXPECT_EQ(gPlayer.gravity, 2);
  EXPECT_EQ(Settings.filter, FILTER_DOUBLESLOW);
  EXPECT_EQ(Settings.music, 0);
  EXPECT_EQ(musicenabled, 0);
  EXPECT_EQ(Settings.volume, 4);
  for (Pad back : {Pad::B, Pad::Back}) {
    ClearKeys();
    PadScript(scripts(), {{5, back}});
    OptionsMenu();
    EXPECT_EQ(scripts().frames, 7);
  }
}

// From the main menu into the options and back: a fresh main menu with
// "start game" selected; the options chosen stay. The main menu leaves
// after the pass following a press, the options menu likewise.
TEST_F(OptionsTest, MenuReturnsToAFreshMainMenu) {
  Script({{2, KEY_DOWN},  // main menu: "options"
          {7, KEY_SPACE},
          {15, KEY_DOWN},  // options from frame 9: the level
          {20, KEY_RIGHT},
          {25, KEY_ESC},
          {35, KEY_SPACE},  // main menu again from frame 27
          {60, KEY_ESC},
          {70, KEY_ESC}});
  EXPECT_EQ(Menu(), MENU_PLAY);
  EXPECT_EQ(scripts().frames, 37);
  EXPECT_EQ(gPlayer.level, 2);
}

// The cave item, the fifth: Right and Left step through the classic cave,
// today's and a new seed; digits typed on it make a seed, chosen with Enter
// or the choose control. The chosen cave's table is the one in use at once.
class CaveItemTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    ChooseClassicCave();
    SelectScoreTable("classic");
  }
  void TearDown() override {
    ChooseClassicCave();
    SelectScoreTable("classic");
    OptionsTest::TearDown();
  }
  // What the choice is now, as the item names it.
  static std::string Kind(void) {
    if (!CaveIsSeeded()) return "classic";
    return CaveSeed() == CaveSeedOfDay(std::time(nullptr)) ? "today" : "seed";
  }
  static std::string TableFile(void) {
    return CaveIsSeeded() ? std::string("scores-") + CaveTableId() + ".dat" : "scores.dat";
  }
  static std::string ItemText(void) {
    char line[32];
    CaveText(line, sizeof line);
    return line;
  }
  // The cave item's hint line, as the menu draws it, in the help's green.
  static bool HintShows(const char *text) {
    FONT *f = DataFont();
    return playtest::DotTextAt(buffer, f, text, (RESX - text_length(f, text)) / 2,
                               RESY - text_height(f) - 2, 1, makecol(128, 224, 92));
  }
};

TEST_F(CaveItemTest, RightAndLeftStepThroughClassicTodayAndANewSeed) {
  const struct {
    std::vector<int> keys;
    std::vector<std::string> kinds;  // after each key
  } cases[] = {
      {{KEY_RIGHT, KEY_SPACE, KEY_RIGHT, KEY_RIGHT}, {"today", "seed", "classic", "today"}},
      {{KEY_LEFT, KEY_LEFT, KEY_LEFT}, {"seed", "today", "classic"}},
  };
  for (const auto &c : cases) {
    ChooseClassicCave();
    SelectScoreTable("classic");
    std::vector<Press> presses = Downs(2, 4);
    std::vector<int> frames;
    int at = 30;
    for (int k : c.keys) {
      presses.push_back({at, k});
      frames.push_back(at + 4);
      at += 10;
    }
    presses.push_back({at, KEY_ESC});
    std::vector<std::string> kinds;
    std::vector<uint32_t> seeds;
    Script(presses, [&](int f) {
      for (int when : frames) {
        if (f != when) continue;
        kinds.push_back(Kind());
        seeds.push_back(CaveSeed());
        EXPECT_STREQ(ScoreFileName(), TableFile().c_str()) << "after key " << kinds.size();
        EXPECT_LE(CaveSeed(), static_cast<uint32_t>(CAVE_SEED_MAX));
      }
    });
    OptionsMenu();
    EXPECT_EQ(kinds, c.kinds);
    ClearKeys();
  }
}

// The item shows the choice; a new seed is shown whole, with the command
// that flies it again in the hint line, so that it can be shared.
TEST_F(CaveItemTest, TheItemAndItsHintShowTheChoice) {
  std::vector<bool> shown;
  std::string seedtext, sharetext;
  // At frame 40 the selection is on the filter, the cave one row up (120).
  Script(Then(Downs(2, 4), {{25, KEY_RIGHT}, {35, KEY_DOWN}, {45, KEY_UP}, {50, KEY_RIGHT},
                            {60, KEY_DOWN}, {70, KEY_ESC}}),
         [&](int f) {
           if (f == 22) shown.push_back(HintShows("the shipped cave, or type a seed"));
           if (f == 32) {
             char hint[48];
             std::snprintf(hint, sizeof hint, "today's cave for everyone: %u",
                           static_cast<unsigned>(CaveSeed()));
             shown.push_back(HintShows(hint));
           }
           if (f == 40) {
             shown.push_back(ItemShows("cave: today", 120));
             shown.push_back(!HintShows("the shipped cave, or type a seed"));
           }
           if (f == 56) {
             seedtext = "cave: " + std::to_string(CaveSeed());
             sharetext = "share it: vortana --cave " + std::to_string(CaveSeed());
             shown.push_back(HintShows(sharetext.c_str()));
           }
           if (f == 66) shown.push_back(ItemShows(seedtext.c_str(), 120));
         });
  OptionsMenu();
  EXPECT_EQ(shown, std::vector<bool>(6, true)) << seedtext;
}

// Typing a seed: each case types its characters on an item (the cave, or
// the level to show that typing elsewhere does nothing), then holds a
// control. '\b' is Backspace, '\n' Enter, 'E' the keypad's Enter.
TEST_F(CaveItemTest, TypingASeed) {
  const struct {
    int item;
    const char *typed;
    std::vector<int> then;  // controls held after the typing, in order
    const char *shown;      // the item after the typing, before the controls
    int64_t seed;           // the seed chosen at the end, -1 for the classic cave
  } cases[] = {
      {4, "4242\n", {}, "cave: 4242", 4242},
      {4, "4242E", {}, "cave: 4242", 4242},
      {4, "123456789", {KEY_SPACE}, "cave: 12345678_", 12345678},
      {4, "99999999\n", {}, "cave: 99999999", 99999999},
      {4, "007\n", {}, "cave: 7", 7},
      {4, "0\n", {}, "cave: 0", 0},
      {4, "12\b3", {KEY_RIGHT}, "cave: 13_", 13},
      {4, "4a2", {KEY_LEFT, KEY_SPACE}, "cave: 42_", 42},
      {4, "5\b\n", {}, "cave: classic", -1},
      {4, "42", {KEY_ESC}, "cave: 42_", -1},
      {4, "42", {KEY_DOWN, KEY_UP, KEY_LEFT}, "cave: 42_", -1},  // Left: to a new seed
      {1, "42\n", {KEY_DOWN, KEY_DOWN, KEY_DOWN}, "cave: classic", -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    ChooseClassicCave();
    SelectScoreTable("classic");
    std::vector<Press> presses = Downs(2, c.item);
    int typedat = 30;
    int at = typedat + 2 * static_cast<int>(std::strlen(c.typed)) + 6;
    int shownat = at - 2;
    for (int k : c.then) {
      presses.push_back({at, k});
      at += 10;
    }
    int end = at + 10;
    presses.push_back({end, KEY_ESC});
    std::string shown;
    bool typing = true;
    Script(presses, [&](int f) {
      int i = (f - typedat) / 2;
      if (f >= typedat && (f - typedat) % 2 == 0 && i < static_cast<int>(std::strlen(c.typed))) {
        char t = c.typed[i];
        if (t == '\n') playtest::Type(13, KEY_ENTER);
        else if (t == 'E') playtest::Type(13, KEY_ENTER_PAD);
        else if (t == '\b') playtest::Type(8, KEY_BACKSPACE);
        else if (t == 'a') playtest::Type('a', KEY_A);
        else playtest::Type(t, KEY_0 + (t - '0'));
      }
      if (f == shownat) shown = ItemText();
      if (f == end - 2) typing = CaveTyping();
    });
    OptionsMenu();
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(typing);
    EXPECT_EQ(scripts().frames, end + 2) << "Escape while typing left the menu";
    if (c.then.size() == 3 && c.then[2] == KEY_LEFT) {
      EXPECT_EQ(Kind(), "seed") << "Left, after the typing was dropped, steps the cave";
    } else if (c.seed < 0) {
      EXPECT_FALSE(CaveIsSeeded());
    } else {
      EXPECT_TRUE(CaveIsSeeded());
      EXPECT_EQ(CaveSeed(), static_cast<uint32_t>(c.seed));
    }
    EXPECT_STREQ(ScoreFileName(), TableFile().c_str());
    ClearKeys();
  }
}

// The pad cannot type: right and A step forward, left back, B leaves.
TEST_F(CaveItemTest, ThePadStepsTheCave) {
  FakePadGuard pad;
  std::vector<std::string> kinds;
  PadScript(scripts(),
            {{2, Pad::Down}, {7, Pad::Down}, {12, Pad::DPadDown}, {17, Pad::Down},
             {22, Pad::Right}, {32, Pad::A}, {42, Pad::DPadLeft}, {52, Pad::Left}, {62, Pad::B}},
            [&](int f) {
              if (f == 28 || f == 38 || f == 48 || f == 58) kinds.push_back(Kind());
            });
  OptionsMenu();
  EXPECT_EQ(kinds, (std::vector<std::string>{"today", "seed", "today", "classic"}));
  EXPECT_EQ(scripts().frames, 64);
}

// The new cave's table is read at once; the old one is written only when
// it holds an entry not yet saved (a save that failed at the name entry).
TEST_F(CaveItemTest, TheChosenCavesTableIsTheOneInUse) {
  namespace fs = std::filesystem;
  ChooseSeededCave(CaveSeedOfDay(std::time(nullptr)));
  SelectScoreTable(CaveTableId());
  AddScore("TODAY", 999);
  ASSERT_EQ(WriteScores(), 0);
  std::string today = ScoreFileName();
  std::string todaybytes = ReadFileBytes(today);
  ChooseClassicCave();
  SelectScoreTable("classic");

  std::vector<std::string> leaders;
  Script(Then(Downs(2, 4), {{25, KEY_RIGHT}, {35, KEY_LEFT}, {45, KEY_RIGHT}, {55, KEY_LEFT},
                            {65, KEY_ESC}}),
         [&](int f) {
           if (f == 31 || f == 41 || f == 51 || f == 61) leaders.push_back(sHiScorers[0]);
           if (f == 31) {
             EXPECT_FALSE(fs::exists("scores.dat")) << "the classic table written unchanged";
          }
           if (f == 43) AddScore("LOST", 500);  // as if its save had failed
         });
  OptionsMenu();
  EXPECT_EQ(leaders, (std::vector<std::string>{"TODAY", "PLY1", "TODAY", "LOST"}));
  EXPECT_TRUE(ReadFileBytes(today) == todaybytes) << "today's table was written";
}

// The controls screen, opened from the options' "controls" item.
class ControlsScreenTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    gControls = DefaultControls();
  }
  void TearDown() override {
    gControls = DefaultControls();
    OptionsTest::TearDown();
  }
  // The line under the rows, as the screen says it.
  static bool Says(const char *text) {
    FONT *f = DataFont();
    return TextAt(buffer, f, text, (RESX - text_length(f, text)) / 2, 200, makecol(250, 200, 60));
  }
};

// Choosing a control waits for the next key and takes it; its pad button
// stays. The options menu reaches the screen through "controls".
TEST_F(ControlsScreenTest, AChosenControlTakesTheNextKey) {
  bool said = false;
  Script(Then(Downs(2, 10), {{60, KEY_SPACE},  // "controls"
                             {70, KEY_SPACE},  // thrust
                             {80, KEY_W},
                             {90, KEY_ESC},
                             {100, KEY_ESC}}),
         [&](int f) {
           if (f > 80 && f < 90 && Says("thrust: W")) said = true;
         });
  OptionsMenu();
  EXPECT_EQ(scripts().frames, 102) << "the options menu leaves after the pass after Escape";
  EXPECT_TRUE(said);
  EXPECT_EQ(gControls[CONTROL_THRUST].keys[0], KEY_W);
  EXPECT_EQ(gControls[CONTROL_THRUST].keys[1], NO_KEY);
  EXPECT_EQ(gControls[CONTROL_THRUST].button, 0);
}

// A key another control has, or one of the game's own, is refused with a
// line saying so and the screen goes on waiting; Escape then keeps the old
// key, and only a fresh Escape leaves.
TEST_F(ControlsScreenTest, AKeyUsedTwiceIsRefused) {
  std::vector<std::string> said;
  auto note = [&said](const char *text) {
    if (Says(text) && (said.empty() || said.back() != text)) said.push_back(text);
  };
  Script({{2, KEY_DOWN},
          {7, KEY_DOWN},
          {12, KEY_DOWN},
          {17, KEY_DOWN},
          {22, KEY_DOWN},  // pause
          {27, KEY_SPACE},
          {35, KEY_SPACE},
          {45, KEY_F9},
          {55, KEY_ESC},
          {65, KEY_ESC}},
         [&](int) {
           note("SPACE is already used for thrust");
           note("F9 is already used for smoothing");
           note("pause keeps P");
         });
  ControlsMenu();
  EXPECT_EQ(scripts().frames, 66);
  EXPECT_EQ(said, (std::vector<std::string>{"SPACE is already used for thrust",
                                            "F9 is already used for smoothing", "pause keeps P"}));
  EXPECT_EQ(gControls[CONTROL_PAUSE].keys[0], KEY_P);
}

// The pad sets a button: A chooses the control, the next button is its;
// B keeps the old one; a button another control has is refused.
TEST_F(ControlsScreenTest, ThePadSetsAButton) {
  FakePadGuard pad;
  PadScript(scripts(), {{2, Pad::Down},
                        {7, Pad::Down},
                        {12, Pad::Down},
                        {17, Pad::Down},  // hand
                        {22, Pad::A},
                        {30, Pad::Start},  // pause's: refused
                        {40, Pad::X},
                        {50, Pad::Down},  // pause
                        {55, Pad::A},
                        {63, Pad::B},  // keeps Start
                        {73, Pad::B}});
  ControlsMenu();
  EXPECT_EQ(scripts().frames, 74);
  EXPECT_EQ(gControls[CONTROL_HAND].button, 2);
  EXPECT_EQ(gControls[CONTROL_HAND].keys[0], KEY_5);
  EXPECT_EQ(gControls[CONTROL_PAUSE].button, 7);
}

// "defaults" puts back every key and button; "return" leaves.
TEST_F(ControlsScreenTest, DefaultsPutTheGamesOwnBack) {
  gControls[CONTROL_THRUST] = {{KEY_W, NO_KEY}, 2};
  gControls[CONTROL_HAND] = {{KEY_H, NO_KEY}, 3};
  std::vector<Press> presses = Downs(2, 8);
  presses.push_back({50, KEY_SPACE});  // "defaults"
  presses.push_back({60, KEY_DOWN});
  presses.push_back({70, KEY_SPACE});  // "return"
  Script(presses);
  ControlsMenu();
  EXPECT_EQ(scripts().frames, 71);
  for (int c = 0; c < CONTROL_COUNT; c++) {
    EXPECT_EQ(gControls[c].keys, DefaultControls()[c].keys) << ControlName(c);
    EXPECT_EQ(gControls[c].button, DefaultControls()[c].button) << ControlName(c);
  }
}

}  // namespace
