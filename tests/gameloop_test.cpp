// The played game, the demonstration and a watched run as whole loops over
// the world on screen: how each ends, the result and victory screens that
// follow, the pause, what the frame shows besides the world, and what goes
// on from one game to the next.
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "app/cave.h"
#include "app/gameloop.h"
#include "app/hiscore.h"
#include "app/level.h"
#include "app/overlays.h"
#include "app/runs.h"
#include "core/run/run.h"
#include "core/world/gamerun.h"
#include "gamedraw_testutil.h"
#include "platform/controls.h"
#include "platform/music.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/gamedraw.h"

namespace {

using playtest::CountColour;
using playtest::Tick;

class LoopTest : public playtest::WorldScreen {
 protected:
  void SetUp() override {
    WorldScreen::SetUp();
    savedmusic = musicenabled;
    musicenabled = 0;
    FillHiScores();
    SaveLevel();
  }
  void TearDown() override {
    musicenabled = savedmusic;
    Settings.flighthint = 1;
    FillHiScores();
    WorldScreen::TearDown();
  }
  playtest::Scripts &scripts() { return harness.scripts(); }
  // Whether the frame being presented shows a data-file picture as its
  // background (its body colour at the point).
  static bool Shows(int picture, int x, int y) {
    return getpixel(buffer, x, y) == getpixel(DataBitmap(picture), x, y);
  }
  // A wall of 10 solid columns from column 40 (640 pixels) on a level 3
  // game: the level scrolls 4 pixels a tick and the ship, its nose 52
  // pixels from the left edge, meets it after 2.45 seconds.
  void BuildWall() {
    for (int column = 40; column < 50; column++)
      for (int row = 0; row < LEVEL_ROWS; row++)
        worldtest::SetCell(level, column, row, worldtest::TEST_SOLID);
    SaveLevel();
    gPlayer.level = 3;
  }
  playtest::ScreenHarness harness;
  int savedmusic = 1;
};

TEST_F(LoopTest, EscapeWhileTheShipFliesReturnsWithoutAResult) {
  key[KEY_ESC] = 1;
  scripts().frame = [](int f) {
    if (f == 0) rendershake = 4;
    key[KEY_ESC] = f == 0 || f == 5;  // f == 5 would end a result screen
  };
  EXPECT_EQ(Game(), 0);
  EXPECT_EQ(scripts().frames, 1);
  EXPECT_EQ(gWorld.Ship.deathtime, 0);
  EXPECT_EQ(rendershake, 0);
}

// What a game leaves for the next is its carried state alone: the hand
// still turning goes on turning, but a bomb wave, the effects and the
// shaking end with the game.
TEST_F(LoopTest, OnlyTheCarriedStateGoesOnToTheNextGame) {
  scripts().frame = [](int f) {
    if (f == 0) {
      CreateHand(gWorld);
      gWorld.bombwave = 1;
      gWorld.bombwavestart = 0;
      AddCircle(100, 100, 2, 255, 0, 0, 30, 1);
      rendershake = 1;
    }
    Tick(5);
    key[KEY_ESC] = f == 3;
  };
  ASSERT_EQ(Game(), 0);
  CarriedState left = CarryOut(gWorld);
  EXPECT_EQ(gCarried, left);
  EXPECT_EQ(gCarried[0], 1) << "the hand was still turning";
  EXPECT_EQ(rendershake, 0);
  std::vector<int> seen;
  scripts().frames = 0;
  scripts().frame = [&](int f) {
    if (f == 0)
      seen = {gWorld.vicioushand, gWorld.bombwave, firstcircle != nullptr, rendershake};
    key[KEY_ESC] = 1;
  };
  ASSERT_EQ(Game(), 0);
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 0}));
}

// The first frame follows the first tick: one step of 3 pixels (level 2's
// slowest speed) from the level's beginning.
TEST_F(LoopTest, TheGameStartsFromTheLevelsBeginningWithoutTheFrameRate) {
  gDemoMode = 1;
  gHiScoreMode = 1;
  fpson = -1;
  std::vector<int> seen;
  scripts().frame = [&](int f) {
    if (f == 0) seen = {gWorld.Map.scrollx, gDemoMode, gHiScoreMode, fpson, gWorld.Map.speed};
    key[KEY_ESC] = 1;
  };
  gPlayer.level = 2;
  Game();
  EXPECT_EQ(seen, (std::vector<int>{3, 0, 0, 0, 3}));
}

// A game, a demonstration and a watched run of a seeded cave name it in the
// playfield's top right corner, in the HUD's gold; the classic cave's show
// nothing there.
TEST_F(LoopTest, TheFrameNamesASeededCave) {
  const int gold = makecol(230, 190, 70);
  std::string bytes = ReadFileBytes("Map.FMP");
  RunRecord run;  // a run of no tick on the level
  run.levelhash = HashBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  for (bool seeded : {true, false}) {
    if (seeded)
      ChooseSeededCave(31337);
    else
      ChooseClassicCave();
    for (int loop = 0; loop < 3; loop++) {
      SCOPED_TRACE(std::string(seeded ? "seeded, " : "classic, ") + "loop " + std::to_string(loop));
      int shown = -1;
      scripts().frames = 0;
      scripts().frame = [&](int f) {
        if (f == 0) shown = CountColour(buffer, 200, 0, RESX - 1, 12, gold);
        key[KEY_ESC] = 1;
      };
      gDemoMode = loop == 1;
      if (loop == 0) Game();
      if (loop == 1) Demo();
      if (loop == 2) WatchRun(run);
      EXPECT_EQ(shown > 20, seeded) << shown;
      ClearKeys();
    }
  }
  ChooseClassicCave();
}

// The frame rate shown (F11) is that of the frames presented in the last
// second.
TEST_F(LoopTest, TheFrameRateShownIsThatOfThePresentedFrames) {
  bool shown = false;
  scripts().frame = [&](int f) {
    key[KEY_F11] = f == 1;
    fps_actual = 42;
    FONT *f8 = DataFont();
    if (f == 3)
      shown = playtest::TextAt(buffer, font, "fps: 42", RESX - text_length(f8, "fps: 42"), 0,
                               makecol(255, 255, 0));
    key[KEY_ESC] = f == 3;
  };
  EXPECT_EQ(Game(), 0);
  EXPECT_TRUE(shown);
}

// The ship meets the wall and the result screen follows once three more
// whole seconds have passed.
TEST_F(LoopTest, ACrashEndsOnTheResultScreen) {
  BuildWall();
  int resultframe = -1;
  int flyingframes = 0;
  scripts().frame = [&](int f) {
    if (resultframe < 0 && Shows(OBJ_GAMEOVER_BG, 3, 3)) resultframe = f;
    if (resultframe < 0) {
      flyingframes++;
      Tick(10);
    }
    key[KEY_ESC] = resultframe >= 0 && f >= resultframe + 5;
  };
  EXPECT_EQ(Game(), 0);
  EXPECT_EQ(gWorld.Ship.alive, 0);
  EXPECT_EQ(gWorld.Ship.deathtime, 2);
  EXPECT_GE(gWorld.Ship.deathdistance, 588);
  EXPECT_LT(gWorld.Ship.deathdistance, 640 + 160);
  EXPECT_EQ(gWorld.Ship.score, gWorld.Ship.deathdistance + gWorld.Ship.deathdistance / 2);
  EXPECT_GT(resultframe, 0);
  // The flight ends once the clock's seconds - 3 > 2: 360 ticks, 36 frames
  // of 10.
  EXPECT_GE(flyingframes, 36);
  EXPECT_LE(flyingframes, 37);
  EXPECT_EQ(iHiScores[0], gWorld.Ship.score) << "Escape stores the score under the name PLAYER";
  EXPECT_STREQ(sHiScorers[0], "PLAYER   ");
}

// Escape in the seconds after the loss ends the wait; the loss is recorded,
// so the result screen still follows.
TEST_F(LoopTest, EscapeAfterTheLossGoesStraightToTheResult) {
  BuildWall();
  int lossframe = -1;
  int resultframe = -1;
  scripts().frame = [&](int f) {
    if (lossframe < 0 && gWorld.Ship.alive == 0) lossframe = f;
    if (resultframe < 0 && Shows(OBJ_GAMEOVER_BG, 3, 3)) resultframe = f;
    if (lossframe < 0) Tick(10);
    key[KEY_ESC] = (lossframe >= 0 && resultframe < 0) || (resultframe >= 0 && f >= resultframe + 5);
  };
  EXPECT_EQ(Game(), 0);
  EXPECT_EQ(gWorld.Ship.deathtime, 2);
  EXPECT_EQ(resultframe, lossframe + 1) << "no waiting for the three seconds";
}

// The tick that completes the level ends the game loop; the victory scene
// follows, then the result screen with the winning score.
TEST_F(LoopTest, CompletingTheLevelShowsTheVictoryThenTheResult) {
  gPlayer.level = 3;
  int victoryframe = -1;
  int resultframe = -1;
  scripts().frame = [&](int f) {
    if (f == 1) gWorld.Map.scrollx = 72790;  // the 61 ticks before make a second
    if (victoryframe < 0 && Shows(OBJ_VICTORY_BG, 2, 2)) victoryframe = f;
    if (resultframe < 0 && Shows(OBJ_GAMEOVER_BG, 3, 3)) resultframe = f;
    if (victoryframe < 0) Tick(60);
    bool leave_victory = victoryframe >= 0 && resultframe < 0 && f >= victoryframe + 10;
    bool leave_result = resultframe >= 0 && f >= resultframe + 10;
    key[KEY_ESC] = leave_victory || leave_result;
  };
  EXPECT_EQ(Game(), 0);
  EXPECT_GT(victoryframe, 0);
  EXPECT_GT(resultframe, victoryframe);
  EXPECT_EQ(gWorld.Ship.deathtime, 1);
  EXPECT_GT(gWorld.Ship.deathdistance, 72799);
  EXPECT_EQ(gWorld.Ship.score, 2 * gWorld.Ship.deathdistance + 1500);
  EXPECT_EQ(iHiScores[0], gWorld.Ship.score);
}

// P in play, held for any length: "PAUSE" zooms in over the frozen picture
// in 21 steps, one a tick (every sleep of the pause is one tick), waits for
// P to be let go and then for a new press of P, Space or Up, and zooms out
// in 18 steps. The press that resumed, held on, does not pause again. (A
// tick every frame keeps the game loop from sleeping: every sleep is the
// pause's.)
TEST_F(LoopTest, APressOfAnyLengthPausesAndTheNextResumes) {
  int orange = makecol(255, 128, 64);
  // Ticks P is held: about 80, 150, 300 and 600 ms, the first two within
  // the zoom, the others past it.
  for (int held : {5, 9, 18, 36}) {
    SCOPED_TRACE(held);
    BITMAP *frozen = create_bitmap(SCREEN_W, SCREEN_H);
    bool label = false;
    bool picturekept = true;
    int resume = std::max(held, 21) + 5;
    scripts().frames = scripts().waits = 0;
    scripts().frame = [&](int f) {
      if (f == 0) {
        blit(buffer, frozen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);  // about to be presented
        key[KEY_P] = 1;
      }
      if (f == 3) key[KEY_ESC] = 1;
      Tick(1);
    };
    scripts().wait = [&]() {
      int w = scripts().waits;
      if (w == held) key[KEY_P] = 0;
      if (w == resume) key[KEY_P] = 1;
      if (w != 22) return;
      // The n = 2 step, shown after the 21st: the 80 x 16 label doubled,
      // centred at (80, 104).
      label = CountColour(screen, 80, 104, 239, 135, orange) > 0;
      for (int y = 0; y < SCREEN_H; y += 3)
        for (int x = 0; x < SCREEN_W; x += 3)
          if ((x < 80 || x > 239 || y < 104 || y > 135) &&
              getpixel(screen, x, y) != getpixel(frozen, x, y))
            picturekept = false;
    };
    Tick(1);
    Game();
    EXPECT_EQ(scripts().waits, resume + 18) << "one pause only";
    EXPECT_EQ(scripts().frames, 4);
    EXPECT_TRUE(label);
    EXPECT_TRUE(picturekept);
    destroy_bitmap(frozen);
    ClearKeys();
  }
}

// A thrust held while P is pressed does not resume at once: the pause waits
// until it too is let go, and resumes at the next press.
TEST_F(LoopTest, AThrustHeldThroughThePauseIsLetGoBeforeItResumes) {
  scripts().frame = [](int f) {
    if (f == 0) key[KEY_P] = key[KEY_SPACE] = 1;
    if (f == 1) key[KEY_ESC] = 1;
    Tick(1);
  };
  scripts().wait = [this]() {
    if (scripts().waits == 3) key[KEY_P] = 0;
    if (scripts().waits == 30) key[KEY_SPACE] = 0;
    if (scripts().waits == 40) key[KEY_SPACE] = 1;
  };
  Tick(1);
  Game();
  EXPECT_EQ(scripts().waits, 40 + 18);
  EXPECT_EQ(scripts().frames, 2);
}

// The clock stands still while paused: five seconds of waiting later the
// game goes on at the second it had, with no ticks to catch up.
TEST_F(LoopTest, ThePauseOwesNoTicksAndAddsNoSeconds) {
  int paused = -1;
  std::vector<int> resumed;
  scripts().frame = [&](int f) {
    if (f == 0) Tick(70);
    if (f == 1) key[KEY_P] = 1;
    if (f == 2) {
      resumed = {GameSeconds(gWorld), speed_counter};
      key[KEY_ESC] = 1;
    }
  };
  scripts().wait = [&]() {
    if (paused < 0 && key[KEY_P]) paused = GameSeconds(gWorld);
    if (scripts().waits == 3) key[KEY_P] = 0;
    if (scripts().waits == 1 + 300) key[KEY_SPACE] = 1;
  };
  Game();
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(resumed, (std::vector<int>{1, 0}));
}

// Start pauses; Start, A, the stick or the d-pad up resumes, as P, Space
// or Up do, once Start was let go. Start held on after it resumed does not
// pause again; B leaves.
TEST_F(LoopTest, ThePadPausesAndResumes) {
  FakePadGuard pad;
  for (Pad resume : {Pad::Start, Pad::A, Pad::Up, Pad::DPadUp}) {
    SCOPED_TRACE(static_cast<int>(resume));
    scripts().frames = scripts().waits = 0;
    scripts().frame = [resume](int f) {
      if (f == 0) HoldPad(Pad::Start);
      if (f == 2) HoldPad(resume, false);
      if (f == 3) HoldPad(Pad::B);
    };
    scripts().wait = [this, resume]() {
      if (scripts().waits == 10) HoldPad(Pad::Start, false);
      if (scripts().waits == 30) HoldPad(resume);
    };
    Game();
    // One sleep of the game before each of its four frames, 21 of the
    // zoom-in, the wait until the resume at the 30th and 18 of the zoom-out.
    EXPECT_EQ(scripts().waits, 30 + 18 + 3);
    EXPECT_EQ(scripts().frames, 4);
    ClearKeys();
  }
}

// Whether the frame tells how to thrust, in that line at row y.
bool HintSays(const char *text, int y) {
  FONT *f = DataFont();
  return playtest::TextAt(buffer, f, text, (RESX - text_length(f, text)) / 2, y,
                          makecol(250, 200, 60));
}

// Until the player has flown a game for a second, the first four seconds
// of a game tell how to thrust, with the thrust's own keys and, with a pad,
// its button; a game left before its first second keeps the hint for the
// next, and a longer one ends it.
TEST_F(LoopTest, TheFirstGamesTellHowToThrust) {
  const char kKeys[] = "hold SPACE or UP to thrust";
  Settings.flighthint = 1;
  std::vector<int> shown;
  scripts().frame = [&](int f) {
    if (HintSays(kKeys, 84)) shown.push_back(f);
    key[KEY_ESC] = f == 40;
    Tick(1);
  };
  Game();
  EXPECT_EQ(shown.size(), 41u) << "every frame of the game's first second";
  EXPECT_EQ(Settings.flighthint, 1) << "a game left before its first second";

  shown.clear();
  scripts().frames = 0;
  scripts().frame = [&](int f) {
    if (HintSays(kKeys, 84)) shown.push_back(f);
    key[KEY_ESC] = f == 6;
    Tick(60);
  };
  Game();
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3})) << "frames after 1, 61, 121 and 181 ticks";
  EXPECT_EQ(Settings.flighthint, 0) << "a game flown for six seconds";
  scripts().frames = 0;
  bool any = false;
  scripts().frame = [&](int f) {
    any = any || HintSays(kKeys, 84);
    key[KEY_ESC] = f == 3;
    Tick(1);
  };
  Game();
  EXPECT_FALSE(any) << "no hint once a game was flown";
}

TEST_F(LoopTest, TheHintNamesTheThrustsOwnKeysAndThePad) {
  FakePadGuard pad;
  Settings.flighthint = 1;
  gControls[CONTROL_THRUST] = {{KEY_W, NO_KEY}, 2};
  bool keys = false, button = false;
  scripts().frame = [&](int f) {
    keys = keys || HintSays("hold W to thrust", 84);
    button = button || HintSays("or hold X or up on the pad", 98);
    key[KEY_ESC] = f == 3;
    Tick(1);
  };
  Game();
  gControls = DefaultControls();
  EXPECT_TRUE(keys);
  EXPECT_TRUE(button);
}

// B or Back leaves a flying game without a result, and ends a
// demonstration; Start does not pause a demonstration.
TEST_F(LoopTest, ThePadLeavesTheGameAndTheDemonstration) {
  FakePadGuard pad;
  for (Pad back : {Pad::B, Pad::Back}) {
    SCOPED_TRACE(static_cast<int>(back));
    scripts().frames = 0;
    scripts().frame = [back](int f) { HoldPad(back, f == 3); };
    EXPECT_EQ(Game(), 0);
    EXPECT_EQ(scripts().frames, 4);
    EXPECT_EQ(gWorld.Ship.deathtime, 0);
    ClearKeys();
    gDemoMode = 1;
    scripts().frames = scripts().waits = 0;
    scripts().frame = [back](int f) {
      HoldPad(Pad::Start);
      HoldPad(back, f == 3);
    };
    EXPECT_EQ(Demo(), 0);
    EXPECT_EQ(scripts().frames, 4);
    EXPECT_EQ(scripts().waits, 4) << "one sleep a frame, none of a pause";
    gDemoMode = 0;
    ClearKeys();
  }
}

TEST_F(LoopTest, ADemonstrationWithEscapeHeldShowsOneFrameAndIgnoresP) {
  gDemoMode = 1;
  key[KEY_ESC] = 1;
  key[KEY_P] = 1;
  Tick(1);
  EXPECT_EQ(Demo(), 0);
  EXPECT_EQ(scripts().frames, 1);
  EXPECT_EQ(scripts().waits, 0) << "no pause";
}

// A demonstration scrolls 4 pixels a tick from somewhere in the first 4000
// pixels and ends after its 31st second: frame f follows 1 + 60 f ticks, so
// frame 31 is the first drawn after 31 seconds of ticks.
TEST_F(LoopTest, ADemonstrationRunsThirtyOneSeconds) {
  gDemoMode = 1;
  gHiScoreMode = 1;
  std::vector<int> scroll;
  scripts().frame = [&](int f) {
    if (f < 2) scroll.push_back(gWorld.Map.scrollx);
    if (f == 10) rendershake = 9;
    Tick(60);
  };
  EXPECT_EQ(Demo(), 0);
  EXPECT_EQ(scripts().frames, 32);
  ASSERT_EQ(scroll.size(), 2u);
  EXPECT_GE(scroll[0], 0);
  EXPECT_LT(scroll[0], 4000);
  EXPECT_EQ(scroll[1] - scroll[0], 60 * 4);
  EXPECT_EQ(gWorld.demo, 1);
  EXPECT_EQ(gWorld.Ship.alive, 1) << "nothing touches the ship in a demonstration";
  EXPECT_EQ(rendershake, 0);
}

TEST_F(LoopTest, WithoutALevelNeitherLoopRuns) {
  gLevelFile = "missing.FMP";
  EXPECT_EQ(Game(), 1);
  gDemoMode = 1;
  EXPECT_EQ(Demo(), 1);
  EXPECT_EQ(scripts().frames, 0);
}

}  // namespace

namespace {

// A game flown through the loop with the keyboard: thrust about the middle,
// faster now and then, the hand set off, the ticks coming in batches of one
// to four between frames, until the ship meets a wall at column 200; Escape
// on the result screen keeps the score under nine spaces.
class RunLoopTest : public LoopTest {
 protected:
  // A floor, a ceiling and objects of every kind up to column 1200.
  void FurnishLevel() {
    using worldtest::SetCell;
    for (int column = 0; column < LEVEL_COLUMNS; column++) {
      SetCell(level, column, 0, worldtest::TEST_SOLID);
      SetCell(level, column, 13, worldtest::TEST_SOLID);
    }
    for (int column = 30; column < 1200; column += 23) {
      int code = SPAWN_PLATFORM_DOWN + (column / 23) % 5;
      SetCell(level, column, 2 + column % 10, worldtest::SpawnBlock(code));
      SetCell(level, column + 11, 4 + column % 7, worldtest::BonusBlock(1 + column % 5));
    }
  }
  void FlyAGame() {
    FurnishLevel();
    for (int row = 0; row < LEVEL_ROWS; row++) worldtest::SetCell(level, 200, row, worldtest::TEST_SOLID);
    SaveLevel();
    int resultframe = -1;
    scripts().frame = [&](int f) {
      key[KEY_SPACE] = gWorld.Ship.y > 110;
      key[KEY_RIGHT] = (f / 40) % 3 == 0;
      key[KEY_5] = f % 97 == 0;
      if (resultframe < 0 && Shows(OBJ_GAMEOVER_BG, 3, 3)) resultframe = f;
      if (resultframe < 0) Tick(f % 4);
      key[KEY_ESC] = resultframe >= 0 && f >= resultframe + 5;
    };
    ASSERT_EQ(Game(), 0);
    ClearKeys();
  }
};

TEST_F(RunLoopTest, ThePlayedGameIsRecordedAndFliesAgainTheSame) {
  FlyAGame();
  RunRecord run;
  std::string why;
  ASSERT_TRUE(LoadRun(RUN_LAST_PATH, &run, &why)) << why;
  EXPECT_EQ(run.end, RUN_CRASHED);
  EXPECT_EQ(run.score, gWorld.Ship.score);
  EXPECT_EQ(run.distance, gWorld.Ship.deathdistance);
  EXPECT_EQ(run.seconds, gWorld.Ship.deathtime);
  EXPECT_EQ(run.version, GameVersion());
  EXPECT_EQ(run.level, gPlayer.level);
  EXPECT_EQ(run.levelhash, gLevelHash);
  EXPECT_EQ(run.checkpoints.size(), run.inputs.size() / 600);
  int held = 0;
  for (uint8_t input : run.inputs) held |= input;
  EXPECT_EQ(held, INPUT_THRUST | INPUT_FASTER | INPUT_HAND);
  RunRecord flown;
  ASSERT_EQ(SimulateRun(run, gLevel, &flown, &why), 0) << why;
  EXPECT_EQ(flown, run);
  EXPECT_EQ(RunDifferences(run, flown), "");
  // The same run with no control held ever is flown to another end.
  std::fill(run.inputs.begin(), run.inputs.end(), 0);
  ASSERT_EQ(SimulateRun(run, gLevel, &flown, &why), 0) << why;
  EXPECT_NE(flown, run);
}

// The new entry of the table keeps its run.
TEST_F(RunLoopTest, TheNewHighScoreKeepsItsRun) {
  FlyAGame();
  ASSERT_EQ(iHiScores[0], gWorld.Ship.score);
  RunRecord last, kept;
  std::string why;
  ASSERT_TRUE(LoadRun(RUN_LAST_PATH, &last, &why)) << why;
  ASSERT_TRUE(LoadRun(EntryRunPath("classic", 0).c_str(), &kept, &why)) << why;
  EXPECT_EQ(kept, last);
  EXPECT_EQ(PruneEntryRuns("classic"), 0);
}

// Watching the run shows it to its end with the REPLAY mark and the ship,
// and leaves the player's settings and the carried state as they were; a
// run watched from the high-score demonstration shows its ship too.
TEST_F(RunLoopTest, WatchingARunShowsItToItsEndAndChangesNoSetting) {
  FlyAGame();
  RunRecord run;
  std::string why;
  ASSERT_TRUE(LoadRun(RUN_LAST_PATH, &run, &why)) << why;
  for (int demo : {0, 1}) {
    SCOPED_TRACE(demo ? "from the demonstration" : "from the menu");
    gPlayer = WorldSettings{3, 2, SHIP_STEADY, 0};
    CarriedState carried{};
    carried[9] = 7;
    gCarried = carried;
    gDemoMode = demo;
    int marks = 0;
    int ships = 0;
    scripts().frames = 0;
    scripts().frame = [&](int f) {
      FONT *font = DataFont();
      if (playtest::TextAt(buffer, font, "REPLAY", (RESX - text_length(font, "REPLAY")) / 2, 4,
                           makecol(255, 80, 60)))
        marks++;
      int body = getpixel(DataBitmap(OBJ_SHIP_TILTING), 16, 8);
      int x = static_cast<int>(gWorld.Ship.x), y = static_cast<int>(gWorld.Ship.y);
      if (gWorld.Ship.alive && gWorld.Ship.tilt == 0 && gWorld.Ship.bonus == EFFECT_NONE &&
          CountColour(buffer, x + 1, y + 1, x + 30, y + 14, body) == 30 * 14)
        ships++;
      Tick(f % 3);
    };
    ASSERT_EQ(WatchRun(run), 0);
    EXPECT_EQ(gWorld.Ship.deathdistance, run.distance);
    EXPECT_EQ(gWorld.Ship.score, run.score);
    EXPECT_GT(marks, scripts().frames / 2);
    EXPECT_GT(ships, 0) << "the ship of the run is drawn";
    EXPECT_EQ(gPlayer.level, 3);
    EXPECT_EQ(gPlayer.gravity, 2);
    EXPECT_EQ(gPlayer.ship, SHIP_STEADY);
    EXPECT_EQ(gCarried, carried);
    EXPECT_EQ(gReplayMode, 0);
    EXPECT_EQ(gDemoMode, demo);
  }
}

// A run flown to the end of the open level at level 3, all the way with
// the faster control held: its inputs as far as the tick that completed
// it, and its result.
RunRecord CompletedRun(void) {
  EXPECT_EQ(LoadGameLevel(), 0) << LevelError();
  WorldSettings settings;
  settings.level = 3;
  World w{};
  std::string why;
  EXPECT_EQ(InitWorld(&w, gLevel, settings, 7, CarriedState{}, &why), 0) << why;
  RunRecord run;
  BeginGameRun(&run, w, 7);
  run.inputs.assign(40000, INPUT_FASTER);
  RunRecord flown;
  EXPECT_EQ(SimulateRun(run, gLevel, &flown, &why), 0) << why;
  EXPECT_EQ(flown.end, RUN_COMPLETED);
  return flown;
}

// A watched run that completes the cave ends as the game did: the victory
// scene, left with Escape, and no result screen after it.
TEST_F(RunLoopTest, AWatchedRunThatCompletesTheCaveShowsTheVictory) {
  RunRecord run = CompletedRun();
  int victoryframe = -1;
  bool result = false;
  scripts().frames = 0;
  scripts().frame = [&](int f) {
    if (victoryframe < 0 && Shows(OBJ_VICTORY_BG, 2, 2)) victoryframe = f;
    if (Shows(OBJ_GAMEOVER_BG, 3, 3)) result = true;
    if (victoryframe < 0) Tick(60);
    key[KEY_ESC] = victoryframe >= 0 && f >= victoryframe + 10;
  };
  ASSERT_EQ(WatchRun(run), 0);
  EXPECT_GT(victoryframe, 0);
  EXPECT_EQ(scripts().frames, victoryframe + 11);
  EXPECT_FALSE(result);
  EXPECT_EQ(gReplayMode, 0);
  EXPECT_EQ(gWorld.Ship.score, run.score);
}

// Whether the high-score table's notice says the title.
bool NoticeShown(void) {
  FONT *f = DataFont();
  const char *title = "This run cannot be watched";
  return CountColour(buffer, 0, 0, RESX - 1, RESY - 1, makecol(255, 80, 60)) > 0 &&
         playtest::TextAt(buffer, f, title, (RESX - text_length(f, title)) / 2,
                          (RESY - 26 - 12) / 2 + 6, makecol(255, 80, 60));
}

// A kept run that cannot be read says so on the screen, with the reason, for
// two seconds; then the table comes back with the bar on that entry, and
// Escape leaves it. A run that can be watched returns to the table too, and
// an Escape still held from leaving the run does not end it.
TEST_F(RunLoopTest, TheTableComesBackAfterARunWithTheBarOnIt) {
  gDemoMode = 1;
  gHiScoreMode = 1;
  ASSERT_EQ(mkdir("runs", 0755), 0);
  ASSERT_TRUE(WriteFileBytes(EntryRunPath("classic", 0), "not a run at all"));
  int noticeframes = 0;
  std::vector<int> picks;
  scripts().frame = [&](int f) {
    bool notice = NoticeShown();
    if (notice) noticeframes++;
    if (!notice && (picks.empty() || picks.back() != gHiScorePick)) picks.push_back(gHiScorePick);
    key[KEY_DOWN] = f == 2;
    key[KEY_ENTER] = f == 5;
    key[KEY_ESC] = f >= 300;
    Tick(1);
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(Demo(), 0);
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, "vortana: cannot watch the run of place 1: not a run file\n");
  EXPECT_EQ(noticeframes, 120) << "a frame a tick for two seconds";
  EXPECT_EQ(picks, (std::vector<int>{-1, 0})) << "the bar stays on place 1 when the table returns";

  // The game's own run, watched from the table, and left with Escape.
  FlyAGame();
  gDemoMode = 1;
  gHiScoreMode = 1;
  int replays = 0;
  scripts().frames = 0;
  scripts().frame = [&](int f) {
    if (gReplayMode) replays++;
    key[KEY_DOWN] = f == 2;
    key[KEY_ENTER] = f == 5;
    key[KEY_ESC] = (f >= 20 && f < 40) || f >= 60;
    Tick(1);
  };
  EXPECT_EQ(Demo(), 0);
  EXPECT_GT(replays, 5);
  EXPECT_EQ(scripts().frames, 61) << "the table came back after the run and stayed until Escape";
}

}  // namespace
