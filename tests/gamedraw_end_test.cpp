// The result screen with its name entry, and the victory scene, run frame by
// frame with the keys a script holds and types.
#include <allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/endscreens.h"
#include "app/hiscore.h"
#include "app/main.h"
#include "core/world/game.h"
#include "gamedraw_testutil.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"
#include "platform/music.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/text.h"
#include "support/headless.h"

namespace {

using playtest::CountColour;
using playtest::TextAt;
using playtest::Tick;
using playtest::Type;

const char kPrompt[] = "A high score! Please enter your name";

class EndScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearKeys();
    FillHiScores();
    savedmusic = musicenabled;
    musicenabled = 0;
    w.Ship.alive = 0;
    w.Ship.score = 50;
    w.Ship.deathtime = 10;
    w.Ship.deathdistance = 1234;
  }
  void TearDown() override {
    musicenabled = savedmusic;
    rendershake = 0;
    FillHiScores();
    ClearKeys();
  }
  playtest::Scripts &scripts() { return harness.scripts(); }
  // Presses the key at frame `at` (held from then on) and releases it at
  // frame `until`, if given.
  static void Hold(int frame, int scancode, int at, int until = -1) {
    if (frame == at) key[scancode] = 1;
    if (frame == until) key[scancode] = 0;
  }
  bool PromptShown() {
    return TextAt(buffer, DataFont(), kPrompt, (RESX - 288) / 2, 140, makecol(255, 255, 255));
  }
  // The result screen of the ended game w.
  void GameOver(const RunRecord *run = nullptr, bool runlost = false) { ::GameOver(w, run, runlost); }
  TempDirGuard dir;  // where the result screen saves the table
  FakeDataGuard fake;
  playtest::ScreenHarness harness;
  int savedmusic = 1;
  World w{};  // the ended game
};

// The lines rise one pixel every fifth tick from 40 to 10 when the score
// takes a place; a frame follows every tick of the simulated clock, so the
// name entry opens on frame 150.
enum { ENTRY_FRAME = 149 };

// "GAME OVER" in 3-pixel dots lies between rows y and y + 23.
bool GameOverAt(int y) {
  return CountColour(buffer, 50, y, 270, y + 23, makecol(255, 32, 32)) > 0 &&
         CountColour(buffer, 0, 0, RESX - 1, y - 2, makecol(255, 32, 32)) == 0;
}

TEST_F(EndScreen, WithoutATablePlaceOnlyEscapeLeaves) {
  bool static_lines = true;
  scripts().frame = [&](int f) {
    Hold(f, KEY_ENTER, 0, 40);
    if (f == 39) Type(13, KEY_ENTER);
    static_lines = static_lines && GameOverAt(40) && !PromptShown();
    Hold(f, KEY_ESC, 200);
  };
  GameOver();
  EXPECT_EQ(scripts().frames, 201);
  EXPECT_TRUE(static_lines);
  for (int i = 0; i < 10; i++) EXPECT_EQ(iHiScores[i], 200 - 10 * i);
  EXPECT_FALSE(std::filesystem::exists("scores.dat")) << "nothing new to save";
}

// A game whose run could not be kept as the last run says so at the foot of
// the screen, through the rise and the name entry; any other game does not.
TEST_F(EndScreen, ARunNotSavedIsSaidAtTheFoot) {
  const char *lost = "This game's run was not saved";
  for (bool runlost : {false, true}) {
    SCOPED_TRACE(runlost);
    std::remove("scores.dat");
    FillHiScores();
    w.Ship.score = 1000;
    int said = 0;
    scripts().frames = 0;
    scripts().frame = [&](int f) {
      int x = (RESX - text_length(DataFont(), lost)) / 2;
      if (TextAt(buffer, DataFont(), lost, x, RESY - 14, makecol(255, 255, 255))) said++;
      if (f == ENTRY_FRAME + 5) Type(13, KEY_ENTER);
    };
    GameOver(nullptr, runlost);
    EXPECT_EQ(said, runlost ? scripts().frames : 0) << "of " << scripts().frames << " frames";
  }
}

TEST_F(EndScreen, TheResultLinesShowDistanceSpeedAndScore) {
  w.Ship.deathdistance = 1234;
  w.Ship.deathtime = 10;
  w.Ship.score = 77;
  const struct {
    const char *text;
    int y;
  } lines[] = {{"distance = 1234m", 80}, {"speed = 123m/s", 100}, {"score = 77", 120}};
  int orange = makecol(255, 128, 64);
  scripts().frame = [&](int f) {
    if (f != 3) return;
    for (const auto &line : lines) {
      int x = (RESX - 2 * text_length(DataFont(), line.text)) / 2;
      EXPECT_TRUE(playtest::DotTextAt(buffer, DataFont(), line.text, x, line.y, 2, orange))
          << line.text;
    }
    key[KEY_ESC] = 1;
  };
  GameOver();
  EXPECT_EQ(scripts().frames, 4);
}

TEST_F(EndScreen, AnEscapeOrEnterHeldFromTheGameWaitsForItsRelease) {
  key[KEY_ESC] = 1;
  scripts().frame = [](int f) { Hold(f, KEY_ESC, 40, 30); };
  GameOver();
  EXPECT_EQ(scripts().frames, 41);

  ClearKeys();
  key[KEY_ENTER] = 1;
  scripts().frames = 0;
  scripts().frame = [](int f) {
    Hold(f, KEY_ESC, 10, 25);
    Hold(f, KEY_ENTER, -1, 20);
    Hold(f, KEY_ESC, 30);
  };
  GameOver();
  EXPECT_EQ(scripts().frames, 31) << "Escape acts once both keys were let go";
}

TEST_F(EndScreen, AHighScoreRaisesTheLinesThenAsksForTheName) {
  w.Ship.score = 500;
  int prompt_from = -1;
  scripts().frame = [&](int f) {
    if (f == 0) {
      EXPECT_TRUE(GameOverAt(40));
    }
    if (f == 4) {
      EXPECT_TRUE(GameOverAt(40));
    }
    if (f == 5) {
      EXPECT_TRUE(GameOverAt(39));
    }
    if (f == 75) {
      EXPECT_TRUE(GameOverAt(25));
    }
    if (prompt_from < 0 && PromptShown()) prompt_from = f;
    if (f == 300) {
      EXPECT_TRUE(GameOverAt(10));
    }
    Hold(f, KEY_ESC, 300);
  };
  GameOver();
  EXPECT_EQ(prompt_from, ENTRY_FRAME);
  EXPECT_STREQ(sHiScorers[0], "PLAYER   ") << "Escape with nothing typed stores PLAYER";
  EXPECT_EQ(iHiScores[0], 500);
}

// The rise is timed by ticks, not by frames: with four more ticks owed at
// every frame the 150 ticks of the rise have passed by frame 38 (1 + 4 x 37
// = 149 ticks before it, 153 with it).
TEST_F(EndScreen, TheRiseCountsTicksNotFrames) {
  w.Ship.score = 500;
  int prompt_from = -1;
  scripts().frame = [&](int f) {
    if (prompt_from < 0 && PromptShown()) prompt_from = f;
    Hold(f, KEY_ESC, 60);
    Tick(4);
  };
  GameOver();
  EXPECT_EQ(prompt_from, 38);
}

// Types one character a frame from the first frame of the entry, then ends
// with Enter (or Escape), and returns the stored name.
std::string EnterName(playtest::Scripts &s, World &w, const std::vector<std::pair<int, int>> &keys,
                      int endkey) {
  s.frames = 0;
  s.frame = [&keys, endkey](int f) {
    int n = f - ENTRY_FRAME;
    key[KEY_BACKSPACE] = 0;
    if (n >= 0 && n < static_cast<int>(keys.size())) {
      key[KEY_BACKSPACE] = keys[n].second == KEY_BACKSPACE;
      Type(keys[n].first, keys[n].second);
    }
    if (n == static_cast<int>(keys.size()) + 1) {
      key[endkey] = 1;
      if (endkey == KEY_ENTER) Type(13, KEY_ENTER);
    }
  };
  w.Ship.score = 1000;
  GameOver(w);
  ClearKeys();
  EXPECT_EQ(iHiScores[0], 1000);
  return sHiScorers[0];
}

std::vector<std::pair<int, int>> Letters(const char *text) {
  std::vector<std::pair<int, int>> keys;
  for (const char *c = text; *c; c++) keys.push_back({*c, KEY_A});
  return keys;
}

// The table reaches the disk when the screen ends, not only at the
// program's end: a crash or a kill later on cannot lose the score.
TEST_F(EndScreen, TheScoreIsSavedAsSoonAsTheNameIsEntered) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(EnterName(scripts(), w, Letters("SAVED"), KEY_ENTER), "SAVED    ");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  FillHiScores();
  ReadScores();
  EXPECT_STREQ(sHiScorers[0], "SAVED    ");
  EXPECT_EQ(iHiScores[0], 1000);
}

const char kNotSaved[] = "Score not saved: Is a directory";

bool NotSavedShown(void) {
  int x = (RESX - text_length(DataFont(), kNotSaved)) / 2;
  return TextAt(buffer, DataFont(), kNotSaved, x, 160, makecol(255, 255, 255));
}

// A save that fails keeps the results, the name and one line saying why on
// the screen until Escape or Enter is pressed anew; stderr says it too. The
// score stays in the table for the save at the program's end.
TEST_F(EndScreen, AFailedSaveIsShownUntilEnterIsPressedAgain) {
  ASSERT_EQ(mkdir("scores.dat", 0755), 0);
  w.Ship.score = 1000;
  int shown = 0;
  scripts().frame = [&](int f) {
    int n = f - ENTRY_FRAME;
    if (n == 0) Type('A', KEY_A);
    if (n == 2) {
      key[KEY_ENTER] = 1;
      Type(13, KEY_ENTER);
    }
    if (n >= 4 && n < 40 && NotSavedShown() && GameOverAt(10) &&
        playtest::DotTextAt(buffer, DataFont(), "A        ", 124, 180, 2, makecol(255, 0, 0)))
      shown += 1;
    Hold(f, KEY_ENTER, -1, ENTRY_FRAME + 20);
    Hold(f, KEY_ENTER, ENTRY_FRAME + 40);
  };
  testing::internal::CaptureStderr();
  GameOver();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vortana: cannot save the high scores to scores.dat: Is a directory\n");
  EXPECT_EQ(scripts().frames, ENTRY_FRAME + 41) << "the held Enter did not end the screen";
  EXPECT_EQ(shown, 36);
  EXPECT_STREQ(sHiScorers[0], "A        ");
  EXPECT_EQ(iHiScores[0], 1000);
}

// Escape during the rise enters the score without a name: the failure shows
// under the results, and a fresh Escape leaves.
TEST_F(EndScreen, AFailedSaveAfterEscapeDuringTheRise) {
  ASSERT_EQ(mkdir("scores.dat", 0755), 0);
  w.Ship.score = 1000;
  int shown = 0;
  scripts().frame = [&](int f) {
    Hold(f, KEY_ESC, 20, 30);
    if (f > 20 && f < 50 && NotSavedShown() && GameOverAt(36) &&
        CountColour(buffer, 0, 180, RESX - 1, 200, makecol(255, 0, 0)) == 0)
      shown += 1;
    Hold(f, KEY_ESC, 50);
  };
  testing::internal::CaptureStderr();
  GameOver();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(scripts().frames, 51);
  EXPECT_EQ(shown, 29);
}

TEST_F(EndScreen, TypedNamesAreStoredWithTrailingSpaces) {
  EXPECT_EQ(EnterName(scripts(), w, Letters("Ab%"), KEY_ENTER), "Ab%      ");
}

// Space thrusts in flight and fills the key buffer; none of it reaches the
// name, nor do keys typed while the lines still rise.
TEST_F(EndScreen, KeysFromBeforeTheEntryAreNotTaken) {
  for (int i = 0; i < 5; i++) Type(' ', KEY_SPACE);
  scripts().frames = 0;
  scripts().frame = [](int f) {
    if (f == 100) Type('q', KEY_Q);
    if (f == ENTRY_FRAME + 1) Type('A', KEY_A);
    if (f == ENTRY_FRAME + 3) Type('B', KEY_B);
    if (f == ENTRY_FRAME + 5) key[KEY_ESC] = 1;
  };
  w.Ship.score = 1000;
  GameOver();
  EXPECT_STREQ(sHiScorers[0], "AB       ");
}

TEST_F(EndScreen, OnlySpaceToLowerZIsAccepted) {
  std::vector<std::pair<int, int>> keys = {
      {' ', KEY_SPACE}, {'z', KEY_Z},      {'{', KEY_OPENBRACE}, {'|', KEY_BACKSLASH},
      {'}', KEY_CLOSEBRACE}, {'~', KEY_TILDE}, {127, KEY_DEL},   {3, KEY_C},
      {0, KEY_LEFT},    {'!', KEY_1},      {'0', KEY_0},         {'Z', KEY_Z}};
  EXPECT_EQ(EnterName(scripts(), w, keys, KEY_ENTER), " z!0Z    ");
}

TEST_F(EndScreen, NinePlacesAreKept) {
  EXPECT_EQ(EnterName(scripts(), w, Letters("ABCDEFGHIJK"), KEY_ENTER), "ABCDEFGHI");
}

TEST_F(EndScreen, BackspaceTakesBackTheLastPlaceButNotBeforeTheFirst) {
  std::vector<std::pair<int, int>> keys = {{8, KEY_BACKSPACE}, {'A', KEY_A}, {'B', KEY_B},
                                           {8, KEY_BACKSPACE}, {'C', KEY_C}};
  EXPECT_EQ(EnterName(scripts(), w, keys, KEY_ENTER), "AC       ");
}

TEST_F(EndScreen, EscapeKeepsWhatWasTyped) {
  EXPECT_EQ(EnterName(scripts(), w, Letters("XY"), KEY_ESC), "XY       ");
}

TEST_F(EndScreen, TheTenthCharacterShowsOnTheLastPlace) {
  w.Ship.score = 1000;
  bool shown = false;
  scripts().frame = [&](int f) {
    int n = f - ENTRY_FRAME;
    if (n >= 0 && n < 10) Type("ABCDEFGHIJ"[n], KEY_A);
    if (n == 12) {
      // Ten characters centre at (320 - 80) / 2; place 9 is 144 further on.
      BITMAP *ref = create_bitmap(20, 16);
      clear_to_color(ref, 0);
      DrawText("J", ref, DataFont(), 0, 0, 2, 0, nullptr, makecol(255, 0, 0));
      shown = true;
      for (int y = 0; y < 14; y++)  // the cursor mark lies on the rows below
        for (int x = 0; x < 16; x++)
          if ((getpixel(ref, x, y) != 0) != (getpixel(buffer, 264 + x, 180 + y) == makecol(255, 0, 0)))
            shown = false;
      destroy_bitmap(ref);
      key[KEY_ESC] = 1;
    }
  };
  GameOver();
  EXPECT_TRUE(shown);
  EXPECT_STREQ(sHiScorers[0], "ABCDEFGHI");
}

// Every key typed since the last frame is taken, in the order typed: a
// quick typist's letters, a Backspace among them and Enter after them, all
// typed between the entry's first two frames, end it on the second.
TEST_F(EndScreen, EveryKeyTypedInAFrameIsTakenInOrder) {
  const struct {
    const char *what;
    std::vector<std::pair<int, int>> keys;
    const char *stored;
  } cases[] = {
      {"a name and Enter",
       {{'Q', KEY_Q}, {'u', KEY_U}, {'i', KEY_I}, {'c', KEY_C}, {'k', KEY_K}, {13, KEY_ENTER}},
       "Quick    "},
      {"Backspace among them",
       {{'A', KEY_A}, {'B', KEY_B}, {8, KEY_BACKSPACE}, {'C', KEY_C}, {13, KEY_ENTER}},
       "AC       "},
      {"Enter of the numeric pad", {{'Z', KEY_Z}, {13, KEY_ENTER_PAD}}, "Z        "},
      {"keys after Enter are left", {{'X', KEY_X}, {13, KEY_ENTER}, {'Y', KEY_Y}}, "X        "},
      {"twelve letters keep nine",
       {{'A', KEY_A}, {'B', KEY_B}, {'C', KEY_C}, {'D', KEY_D}, {'E', KEY_E}, {'F', KEY_F},
        {'G', KEY_G}, {'H', KEY_H}, {'I', KEY_I}, {'J', KEY_J}, {'K', KEY_K}, {'L', KEY_L},
        {13, KEY_ENTER}},
       "ABCDEFGHI"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("scores.dat");  // each case enters its name into a table of its own
    FillHiScores();
    ClearKeys();
    w.Ship.score = 1000;
    scripts().frames = 0;
    scripts().frame = [&c](int f) {
      if (f == ENTRY_FRAME)
        for (const auto &k : c.keys) Type(k.first, k.second);
    };
    GameOver();
    EXPECT_EQ(scripts().frames, ENTRY_FRAME + 2);
    EXPECT_STREQ(sHiScorers[0], c.stored);
  }
}

// Enter still held from the game, and its repeats, do not end the entry;
// once let go, a new Enter does.
TEST_F(EndScreen, AnEnterHeldFromTheGameDoesNotEndTheEntry) {
  key[KEY_ENTER] = 1;
  w.Ship.score = 1000;
  scripts().frame = [](int f) {
    int n = f - ENTRY_FRAME;
    if (n == 0) Type('W', KEY_W);
    if (n >= 0 && n < 3) Type(13, KEY_ENTER);  // the held key repeating
    Hold(f, KEY_ENTER, -1, ENTRY_FRAME + 3);
    if (n == 5) {
      key[KEY_ENTER] = 1;
      Type(13, KEY_ENTER);
    }
  };
  GameOver();
  EXPECT_EQ(scripts().frames, ENTRY_FRAME + 7);
  EXPECT_STREQ(sHiScorers[0], "W        ");
}

// Enter ends the entry only with a key waiting in the buffer.
TEST_F(EndScreen, EnterNeedsAKeyPress) {
  w.Ship.score = 1000;
  scripts().frame = [](int f) {
    Hold(f, KEY_ENTER, ENTRY_FRAME + 1);
    if (f == ENTRY_FRAME + 30) Type(13, KEY_ENTER);
  };
  GameOver();
  EXPECT_EQ(scripts().frames, ENTRY_FRAME + 32);
}

TEST_F(EndScreen, EscapeDuringTheRiseStoresPlayer) {
  w.Ship.score = 150;  // equal to place 5's: place 6
  scripts().frame = [](int f) { Hold(f, KEY_ESC, 20); };
  GameOver();
  EXPECT_EQ(scripts().frames, 21);
  EXPECT_STREQ(sHiScorers[5], "PLY1");
  EXPECT_STREQ(sHiScorers[6], "PLAYER   ");
  EXPECT_EQ(iHiScores[6], 150);
  EXPECT_EQ(iHiScores[7], 140);
}

// The result screen stops the shaking and leaves the world it shows as the
// game ended it.
TEST_F(EndScreen, TheResultScreenEndsTheShakingAndLeavesTheWorld) {
  w.bombwave = 1;
  w.Map.scrollx = 777;
  uint64_t before = WorldHash(w);
  rendershake = 5;
  scripts().frame = [](int f) { Hold(f, KEY_ESC, 1); };
  GameOver();
  EXPECT_EQ(rendershake, 0);
  EXPECT_EQ(WorldHash(w), before);
}

// The pad's first button takes the name as it stands; with nothing typed
// (or only spaces) the name is "PLAYER". B and Back leave as Escape does,
// keeping what was typed, or "PLAYER" too.
TEST_F(EndScreen, ThePadAcceptsTheNameOrLeaves) {
  FakePadGuard pad;
  const struct {
    const char *typed;
    Pad end;
    const char *stored;
  } cases[] = {
      {"", Pad::A, "PLAYER   "},     {"Ab", Pad::A, "Ab       "},
      {"  ", Pad::A, "PLAYER   "},   {" x", Pad::A, " x       "},
      {"ABCDEFGHIJ", Pad::A, "ABCDEFGHI"}, {"", Pad::B, "PLAYER   "},
      {"Zz", Pad::B, "Zz       "},   {"", Pad::Back, "PLAYER   "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    std::remove("scores.dat");  // each case enters its name into a table of its own
    FillHiScores();
    int typed = static_cast<int>(std::strlen(c.typed));
    scripts().frames = 0;
    scripts().frame = [&](int f) {
      int n = f - ENTRY_FRAME;
      if (n >= 0 && n < typed) Type(c.typed[n], KEY_A);
      if (n == typed + 1) HoldPad(c.end);
    };
    w.Ship.score = 1000;
    GameOver();
    EXPECT_EQ(scripts().frames, ENTRY_FRAME + typed + 2);
    EXPECT_STREQ(sHiScorers[0], c.stored);
    EXPECT_EQ(iHiScores[0], 1000);
    ClearKeys();
  }
}

// A stop signal (a logout, kill, Ctrl+C) at the name entry enters the name
// as typed so far, or "PLAYER" when nothing was, and ends the screen.
TEST_F(EndScreen, AStopSignalKeepsTheTypedName) {
  for (const char *typed : {"SIG", ""}) {
    SCOPED_TRACE(typed);
    std::remove("scores.dat");  // each entry goes into a table of its own
    FillHiScores();
    int n = static_cast<int>(std::strlen(typed));
    scripts().frames = 0;
    scripts().frame = [typed, n](int f) {
      int i = f - ENTRY_FRAME;
      if (i >= 0 && i < n) Type(typed[i], KEY_A);
      if (i == n + 1) quitrequested = 1;
    };
    w.Ship.score = 1000;
    GameOver();
    quitrequested = 0;
    EXPECT_EQ(scripts().frames, ENTRY_FRAME + n + 2);
    EXPECT_STREQ(sHiScorers[0], n ? "SIG      " : "PLAYER   ");
    EXPECT_EQ(iHiScores[0], 1000);
  }
}

// A press on the pad: the control held for a number of frames (one tick
// each), then let go for a frame.
struct PadPress {
  Pad control;
  int frames;
};

// The name the pad enters letter by letter with the presses from the first
// frame of the entry, taken with A.
std::string PadName(playtest::Scripts &s, World &w, const std::vector<PadPress> &presses) {
  std::vector<std::pair<int, Pad>> held;  // from frame, what
  int at = ENTRY_FRAME;
  for (const PadPress &p : presses) {
    for (int i = 0; i < p.frames; i++) held.push_back({at + i, p.control});
    at += p.frames + 1;
  }
  s.frames = 0;
  s.frame = [held, at](int f) {
    ClearKeys();
    for (const auto &h : held)
      if (h.first == f) HoldPad(h.second);
    if (f == at) HoldPad(Pad::A);
  };
  w.Ship.score = 1000;
  GameOver(w);
  EXPECT_EQ(s.frames, at + 1);
  ClearKeys();
  return sHiScorers[0];
}

// Up and down step the letter of the cursor's place around blank, A to Z,
// 0 to 9, "-", "." and "!"; right and left move the cursor over the nine
// places kept; held, a step repeats after 24 ticks and then every 6.
TEST_F(EndScreen, ThePadEntersANameLetterByLetter) {
  FakePadGuard pad;
  const struct {
    const char *what;
    std::vector<PadPress> presses;
    const char *stored;
  } cases[] = {
      {"nothing but A", {}, "PLAYER   "},
      {"up twice", {{Pad::Up, 1}, {Pad::Up, 1}}, "B        "},
      {"the d-pad", {{Pad::DPadUp, 1}, {Pad::DPadRight, 1}, {Pad::DPadUp, 1}}, "AA       "},
      {"down from blank wraps to the last", {{Pad::Down, 1}}, "!        "},
      {"up and down", {{Pad::Up, 1}, {Pad::Up, 1}, {Pad::Down, 1}}, "A        "},
      {"right keeps the place and moves on",
       {{Pad::Up, 1}, {Pad::Right, 1}, {Pad::Down, 1}, {Pad::Down, 1}}, "A.       "},
      {"left goes back to change a letter",
       {{Pad::Up, 1}, {Pad::Right, 1}, {Pad::Up, 1}, {Pad::Left, 1}, {Pad::Up, 1}}, "BA       "},
      {"left on the first place stays", {{Pad::Left, 1}, {Pad::Up, 1}}, "A        "},
      {"held 24 ticks steps once more", {{Pad::Up, 24}}, "A        "},
      {"held 25 frames repeats once", {{Pad::Up, 25}}, "B        "},
      {"held 31 frames repeats twice", {{Pad::Up, 31}}, "C        "},
      {"held right runs to the ninth place and stays",
       {{Pad::Right, 80}, {Pad::Up, 1}}, "        A"},
      {"down from blank through the punctuation to the digits",
       {{Pad::Down, 1}, {Pad::Down, 1}, {Pad::Down, 1}, {Pad::Down, 1}, {Pad::Down, 1}},
       "8        "},
      {"past Z come the digits", {{Pad::Down, 1}, {Pad::Down, 1}, {Pad::Down, 1},
                                  {Pad::Down, 1}, {Pad::Down, 1}, {Pad::Down, 1},
                                  {Pad::Down, 1}, {Pad::Down, 1}, {Pad::Down, 1},
                                  {Pad::Down, 1}, {Pad::Down, 1}, {Pad::Down, 1},
                                  {Pad::Down, 1}, {Pad::Down, 1}, {Pad::Up, 1}},
       "0        "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("scores.dat");  // each entry goes into a table of its own
    FillHiScores();
    EXPECT_EQ(PadName(scripts(), w, c.presses), c.stored);
  }
}

// A letter typed on the keyboard steps from its capital; the cursor the
// keyboard moved to the tenth place comes back to the ninth.
TEST_F(EndScreen, ThePadStepsTypedLetters) {
  FakePadGuard pad;
  w.Ship.score = 1000;
  scripts().frame = [](int f) {
    int n = f - ENTRY_FRAME;
    ClearKeys();
    if (n == 0) Type('q', KEY_Q);
    if (n == 2) HoldPad(Pad::Left);
    if (n == 4) HoldPad(Pad::Up);
    if (n == 6) HoldPad(Pad::A);
  };
  GameOver();
  EXPECT_STREQ(sHiScorers[0], "R        ");
  std::remove("scores.dat");  // each entry goes into a table of its own
  FillHiScores();
  scripts().frames = 0;
  scripts().frame = [](int f) {
    int n = f - ENTRY_FRAME;
    ClearKeys();
    if (n >= 0 && n < 10) Type("ABCDEFGHIJ"[n], KEY_A);
    if (n == 12) HoldPad(Pad::Up);
    if (n == 14) HoldPad(Pad::A);
  };
  GameOver();
  EXPECT_STREQ(sHiScorers[0], "ABCDEFGHJ");
}

// A direction held from the flight (thrust with the stick up) steps no
// letter until it has been let go; the next press does.
TEST_F(EndScreen, APadDirectionHeldFromTheFlightWaitsForItsRelease) {
  FakePadGuard pad;
  HoldPad(Pad::Up);
  PollControls();
  w.Ship.score = 1000;
  scripts().frame = [](int f) {
    if (f == ENTRY_FRAME + 40) HoldPad(Pad::Up, false);
    if (f == ENTRY_FRAME + 42) HoldPad(Pad::Up);
    if (f == ENTRY_FRAME + 43) HoldPad(Pad::Up, false);
    if (f == ENTRY_FRAME + 45) HoldPad(Pad::A);
  };
  GameOver();
  EXPECT_STREQ(sHiScorers[0], "A        ");
}

// A press of the first button begun before the name was asked for (thrust
// held from the flight, or a press during the rise) does not accept it; the
// next one does.
TEST_F(EndScreen, APadButtonHeldFromBeforeTheEntryWaitsForItsRelease) {
  FakePadGuard pad;
  for (int pressed : {-1, 100}) {
    SCOPED_TRACE(pressed);
    std::remove("scores.dat");  // each entry goes into a table of its own
    FillHiScores();
    ClearKeys();
    if (pressed < 0) HoldPad(Pad::A);
    PollControls();
    scripts().frames = 0;
    scripts().frame = [pressed](int f) {
      if (f == pressed) HoldPad(Pad::A);
      if (f == ENTRY_FRAME + 10) HoldPad(Pad::A, false);
      if (f == ENTRY_FRAME + 20) HoldPad(Pad::A);
    };
    w.Ship.score = 1000;
    GameOver();
    EXPECT_EQ(scripts().frames, ENTRY_FRAME + 21);
    EXPECT_STREQ(sHiScorers[0], "PLAYER   ");
  }
}

// Without a table place the first button does nothing; B leaves, though
// not while it is still held from the game.
TEST_F(EndScreen, WithoutATablePlaceThePadLeavesWithB) {
  FakePadGuard pad;
  HoldPad(Pad::B);
  PollControls();
  scripts().frame = [](int f) {
    HoldPad(Pad::B, f < 20 || f >= 200);
    HoldPad(Pad::A, f >= 30 && f < 190);
  };
  GameOver();
  EXPECT_EQ(scripts().frames, 201);
  for (int i = 0; i < 10; i++) EXPECT_EQ(iHiScores[i], 200 - 10 * i);
}

// B leaves the victory scene as Escape does, once a B held from the game
// was let go; the first button, like Enter, never ends it.
TEST_F(EndScreen, ThePadLeavesTheVictorySceneWithB) {
  FakePadGuard pad;
  HoldPad(Pad::B);
  PollControls();
  scripts().frame = [](int f) {
    HoldPad(Pad::B, f < 10 || f >= 300);
    HoldPad(Pad::A, f >= 20 && f < 290);
    HoldPad(Pad::Start, f >= 20 && f < 290);
  };
  GameWon();
  EXPECT_EQ(scripts().frames, 301);
}

// The scene stops the screen's shaking.
TEST_F(EndScreen, TheVictorySceneEndsTheShake) {
  rendershake = 3;
  scripts().frame = [](int f) { Hold(f, KEY_ESC, 2); };
  GameWon();
  EXPECT_EQ(rendershake, 0);
  EXPECT_EQ(scripts().frames, 3);
}

TEST_F(EndScreen, EnterNeverEndsTheVictoryScene) {
  scripts().frame = [](int f) {
    Hold(f, KEY_ENTER, 0, 300);
    Hold(f, KEY_ESC, 400);
  };
  GameWon();
  EXPECT_EQ(scripts().frames, 401);
}

TEST_F(EndScreen, AnEscapeHeldFromTheGameDoesNotEndTheVictoryScene) {
  key[KEY_ESC] = 1;
  scripts().frame = [](int f) { Hold(f, KEY_ESC, 20, 10); };
  GameWon();
  EXPECT_EQ(scripts().frames, 21);
}

// The text rises a pixel every third tick, reaching y = 80 after 480 ticks;
// every tile is home after at most 639 ticks. Frame f follows tick f + 1.
TEST_F(EndScreen, ThePictureAssemblesAndTheTextRises) {
  const char *first = "nobody knows how...";
  int x = (RESX - text_length(DataFont(), first)) / 2;
  int white = makecol(255, 255, 255);
  BITMAP *picture = DataBitmap(OBJ_VICTORY_PICTURE);
  bool home = false;
  scripts().frame = [&](int f) {
    if (f == 478) {
      EXPECT_TRUE(TextAt(buffer, DataFont(), first, x, 81, white));
    }
    if (f == 479) {
      EXPECT_TRUE(TextAt(buffer, DataFont(), first, x, 80, white));
    }
    if (f == 700) {
      EXPECT_TRUE(TextAt(buffer, DataFont(), first, x, 80, white));
      EXPECT_TRUE(TextAt(buffer, DataFont(), "Congratulations!", (RESX - 128) / 2, 200, white));
      home = true;
      for (int y = 1; y < 59; y++)
        for (int px = 1; px < 249; px++)
          if (getpixel(buffer, 35 + px, 15 + y) != getpixel(picture, px, y)) home = false;
      key[KEY_ESC] = 1;
    }
  };
  GameWon();
  EXPECT_TRUE(home);
}

}  // namespace
