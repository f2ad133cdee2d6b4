// The game frame: the in-game keys, the status message, the HUD, the attract
// overlays, the mini-map mark and screenshots.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/gamekeys.h"
#include "app/gameloop.h"
#include "app/hiscore.h"
#include "app/overlays.h"
#include "gamedraw_testutil.h"
#include "platform/display.h"
#include "presentation/datafile.h"
#include "presentation/gamedraw.h"
#include "presentation/race.h"

namespace {

using playtest::CountColour;
using playtest::TextAt;

// The frame of gWorld, the world on screen, whose clock the in-game keys
// read too.
void DrawGame(void) { DrawGame(gWorld); }

// A demonstration's frame: the world, then the overlay of its second.
void DrawDemoFrame(void) {
  DrawGame(gWorld);
  DrawDemoOverlay(GameSeconds(gWorld));
}

class GameFrame : public playtest::WorldScreen {
 protected:
  void SetUp() override {
    WorldScreen::SetUp();
    StartWorld();
    savedsettings = Settings;
    Settings.filter = FILTER_NORMAL;
    filtering = 0;
    fps_actual = 0;
    FillHiScores();
    FlushMessage();
    gWorld.gameticks = 0 * 60;
  }
  void TearDown() override {
    ClearKeys();
    FlushMessage();
    Settings = savedsettings;
    filtering = 0;
    WorldScreen::TearDown();
  }
  // A frame long after any message was set clears it; its keys are read
  // after it, as the loops read them.
  void FlushMessage() {
    gWorld.gameticks = 100000 * 60;
    DrawGame();
    GameKeys();
  }
  // One frame whose keys were read with the key held, as the game loop
  // reads them after each frame; the key is let go again by the next read.
  void FrameWithKey(int scancode) {
    key[scancode] = 1;
    GameKeys();
    DrawGame();
    key[scancode] = 0;
    GameKeys();
  }
  bool MessageShown(const char *text) {
    return TextAt(buffer, DataFont(), text, 0, 0, makecol(255, 255, 128));
  }
  SettingsRecord savedsettings;
};

// F9 and F8 switch the smoothing pass only where the frame is shown 1:1 or
// plainly doubled; the message appears from the next frame on.
TEST_F(GameFrame, SmoothingKeysWorkOnlyForNormalAndDouble) {
  const struct {
    int filter;
    bool works;
  } cases[] = {{FILTER_NORMAL, true},
               {FILTER_SAIX2, false},
               {FILTER_EAGLE, false},
               {FILTER_DOUBLE, true},
               {FILTER_DOUBLESLOW, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.filter);
    FlushMessage();
    gWorld.gameticks = 0 * 60;
    Settings.filter = c.filter;
    filtering = 0;
    FrameWithKey(KEY_F9);
    EXPECT_EQ(filtering, c.works ? 1 : 0);
    DrawGame();
    EXPECT_EQ(MessageShown("Smoothing enabled"), c.works);
    FrameWithKey(KEY_F8);
    EXPECT_EQ(filtering, 0);
    DrawGame();
    EXPECT_EQ(MessageShown("Smoothing disabled"), c.works);
    if (!c.works) {
      filtering = 1;
      FrameWithKey(KEY_F8);
      EXPECT_EQ(filtering, 1) << "F8 leaves the pass alone";
    }
  }
}

// Set in second 5, the message shows in seconds 5, 6 and 7; the first frame
// of second 8 draws it a last time and clears it.
TEST_F(GameFrame, TheMessageLivesThroughTwoMoreSeconds) {
  gWorld.gameticks = 5 * 60;
  FrameWithKey(KEY_F9);
  for (int t : {5, 6, 7}) {
    gWorld.gameticks = t * 60;
    DrawGame();
    EXPECT_TRUE(MessageShown("Smoothing enabled")) << t;
  }
  gWorld.gameticks = 8 * 60;
  DrawGame();
  DrawGame();
  EXPECT_FALSE(MessageShown("Smoothing enabled"));
}

TEST_F(GameFrame, HoldingTheKeyRenewsTheMessage) {
  key[KEY_F9] = 1;
  for (int t = 3; t <= 12; t++) {
    gWorld.gameticks = t * 60;
    DrawGame();
    GameKeys();
  }
  key[KEY_F9] = 0;
  gWorld.gameticks = 14 * 60;
  DrawGame();
  EXPECT_TRUE(MessageShown("Smoothing enabled"));
  gWorld.gameticks = 15 * 60;
  DrawGame();
  DrawGame();
  EXPECT_FALSE(MessageShown("Smoothing enabled"));
}

// A clock started again (a new game) clears a message set before it.
TEST_F(GameFrame, AMessageFromBeforeTheClockWasResetIsCleared) {
  gWorld.gameticks = 20 * 60;
  FrameWithKey(KEY_F9);
  gWorld.gameticks = 0 * 60;
  DrawGame();
  DrawGame();
  EXPECT_FALSE(MessageShown("Smoothing enabled"));
}

TEST_F(GameFrame, F11ShowsTheFrameRateAndF10HidesIt) {
  framerate = 57;
  int yellow = makecol(255, 255, 0);
  int x = RESX - text_length(DataFont(), "fps: 57");
  FrameWithKey(KEY_F11);
  EXPECT_EQ(fpson, -1);
  EXPECT_TRUE(TextAt(buffer, font, "fps: 57", x, 0, yellow));
  DrawGame();
  EXPECT_TRUE(TextAt(buffer, font, "fps: 57", x, 0, yellow)) << "it stays on";
  FrameWithKey(KEY_F10);
  EXPECT_EQ(fpson, 0);
  EXPECT_EQ(CountColour(buffer, x, 0, RESX - 1, 7, yellow), 0);
}

TEST_F(GameFrame, QShowsTheVerticalSpeed) {
  gWorld.Ship.vy = -1.25;
  FrameWithKey(KEY_Q);
  EXPECT_TRUE(TextAt(buffer, font, "-1.250000", 0, 30, makecol(255, 0, 0)));
  DrawGame();
  EXPECT_FALSE(TextAt(buffer, font, "-1.250000", 0, 30, makecol(255, 0, 0)));
}

struct HudCase {
  int scrollx;
  const char *progress;
};

TEST_F(GameFrame, ProgressIsTheDistanceIn720PixelSteps) {
  const HudCase cases[] = {{0, " 0%"},       {719, " 0%"},      {720, " 1%"},
                           {35999, "49%"},   {72000, "100%"},   {72799, "101%"},
                           {72800, "101%"}};
  int value = makecol(230, 190, 70);
  for (const HudCase &c : cases) {
    gWorld.Map.scrollx = c.scrollx;
    DrawGame();
    EXPECT_TRUE(TextAt(buffer, DataFont(), c.progress, 170, RESY - 12, value)) << c.scrollx;
  }
  int label = makecol(220, 180, 60);
  EXPECT_TRUE(TextAt(buffer, DataFont(), "TIME", 12, RESY - 12, label));
  EXPECT_TRUE(TextAt(buffer, DataFont(), "PROGRESS", 102, RESY - 12, label));
}

TEST_F(GameFrame, TimeRunsWhileTheShipFliesAndStopsAtItsLoss) {
  int value = makecol(230, 190, 70);
  gWorld.gameticks = 7 * 60;
  DrawGame();
  EXPECT_TRUE(TextAt(buffer, DataFont(), "  7", 48, RESY - 12, value));
  gWorld.gameticks = 123 * 60;
  DrawGame();
  EXPECT_TRUE(TextAt(buffer, DataFont(), "123", 48, RESY - 12, value));
  gWorld.Ship.alive = 0;
  gWorld.Ship.deathtime = 4;
  gWorld.gameticks = 9 * 60;
  DrawGame();
  EXPECT_TRUE(TextAt(buffer, DataFont(), "  4", 48, RESY - 12, value));
}

// The mark is the ship's position at 1/16 over the mini-map: 20 * 0.0625 +
// 228 = 229.25 and 88 * 0.0625 + 225 = 230.5.
TEST_F(GameFrame, TheMiniMapMarksTheLivingShipOnly) {
  int red = makecol(255, 0, 0);
  DrawGame();
  EXPECT_EQ(getpixel(buffer, 229, 230), red);
  gWorld.Ship.y = 200.0;
  DrawGame();
  EXPECT_EQ(getpixel(buffer, 229, 237), red);
  gWorld.Ship.alive = 0;
  DrawGame();
  EXPECT_NE(getpixel(buffer, 229, 237), red);
  gWorld.Ship.alive = 1;
  gDemoMode = 1;
  DrawGame();
  EXPECT_NE(getpixel(buffer, 229, 237), red);
}

TEST_F(GameFrame, TheDemonstrationShowsNoShip) {
  int body = getpixel(DataBitmap(OBJ_SHIP_TILTING), 16, 8);
  DrawGame();
  EXPECT_EQ(CountColour(buffer, 21, 89, 50, 102, body), 30 * 14);
  gDemoMode = 1;
  DrawGame();
  EXPECT_EQ(CountColour(buffer, 21, 89, 50, 102, body), 0);
}

// The high-score table grows from rank 10 at the bottom, one row a second
// from second 4, after the panel (second 2) and the title (second 3).
TEST_F(GameFrame, TheHighScoreOverlayBuildsUpSecondBySecond) {
  gDemoMode = 1;
  gHiScoreMode = 1;
  sHiScorers[0][0] = 'A';  // rank 1 differs from the rest
  iHiScores[0] = 98765;
  gWorld.gameticks = 0 * 60;
  DrawDemoFrame();
  int plain = getpixel(buffer, 41, 31);
  int gold = makecol(230, 190, 70);
  int white = makecol(250, 240, 230);
  for (int t = 0; t <= 15; t++) {
    SCOPED_TRACE(t);
    gWorld.gameticks = t * 60;
    DrawDemoFrame();
    EXPECT_EQ(getpixel(buffer, 41, 31) != plain, t >= 2) << "panel";
    EXPECT_EQ(CountColour(buffer, 72, 40, 247, 55, gold) > 0, t >= 3) << "title";
    int rows = t < 4 ? 0 : std::min(10, t - 3);
    for (int i = 0; i < 10; i++) {
      char left[32];
      char right[16];
      std::snprintf(left, sizeof left, "%2d %s", 10 - i, sHiScorers[9 - i]);
      std::snprintf(right, sizeof right, "%d", iHiScores[9 - i]);
      int rx = RESX - text_length(DataFont(), right) - 51;
      EXPECT_EQ(TextAt(buffer, DataFont(), left, 49, 190 - 14 * i, white), i < rows) << i;
      EXPECT_EQ(TextAt(buffer, DataFont(), right, rx, 190 - 14 * i, white), i < rows) << i;
    }
  }
  EXPECT_TRUE(TextAt(buffer, DataFont(), " 1 ALY1", 49, 64, white));
  EXPECT_TRUE(TextAt(buffer, DataFont(), "98765", RESX - 40 - 51, 64, white));
}

// The bonus guide: panel at second 3, title at 4, then one bonus a second.
TEST_F(GameFrame, TheBonusGuideShowsOneBonusASecond) {
  gDemoMode = 1;
  gHiScoreMode = 0;
  gWorld.gameticks = 0 * 60;
  DrawDemoFrame();
  int plain = getpixel(buffer, 41, 41);
  int gold = makecol(230, 190, 70);
  int red = makecol(190, 0, 30);
  const struct {
    int icon, y;
  } entries[] = {{OBJ_BONUS_INVINCIBILITY, 73},
                 {OBJ_BONUS_TRANSPARENCY, 98},
                 {OBJ_BONUS_SHIELD, 123},
                 {OBJ_BONUS_NOGRAVITY, 148},
                 {OBJ_BONUS_REVGRAVITY, 173}};
  for (int t = 0; t <= 12; t++) {
    SCOPED_TRACE(t);
    gWorld.gameticks = t * 60;
    DrawDemoFrame();
    EXPECT_EQ(getpixel(buffer, 41, 41) != plain, t >= 3) << "panel";
    EXPECT_EQ(CountColour(buffer, 72, 50, 247, 65, gold) > 0, t >= 4) << "title";
    for (int e = 0; e < 5; e++) {
      bool shown = t >= 5 + e;
      int body = getpixel(DataBitmap(entries[e].icon), 8, 8);
      EXPECT_EQ(getpixel(buffer, 58, entries[e].y + 8) == body, shown) << "icon " << e;
      int labely = entries[e].y + 2;
      EXPECT_EQ(CountColour(buffer, 150, labely, RESX - 40, labely + 9, red) > 0, shown)
          << "label " << e;
    }
  }
}

// The overlays are the demonstration loop's: the frame of the world carries
// none, in play or in a demonstration, whichever overlay is chosen.
TEST_F(GameFrame, TheWorldsFrameHasNoOverlay) {
  gWorld.gameticks = 0 * 60;
  DrawGame();
  int plain = getpixel(buffer, 41, 41);
  for (int demo : {0, 1}) {
    for (int mode : {0, 1}) {
      gDemoMode = demo;
      gHiScoreMode = mode;
      gWorld.gameticks = 12 * 60;
      DrawGame();
      EXPECT_EQ(getpixel(buffer, 41, 41), plain) << demo << " " << mode;
    }
  }
}

// A ghost of three other settings has the longest label: it stays on the
// screen, broken after a comma, clear of the watch hint's row.
TEST_F(GameFrame, TheGhostsLongestLabelStaysOnTheScreen) {
  GhostSight ghost;
  ghost.x = -1000;  // far behind: only its mark at the left edge, low down
  ghost.y = 180;
  ghost.alpha = 255;
  ghost.ahead = -500;
  ghost.label = "ghost: medium, medium gravity, tilting ship";
  clear_to_color(buffer, 0);
  DrawGhost(ghost);
  auto drawn = [](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) n += getpixel(buffer, x, y) != 0;
    return n;
  };
  EXPECT_EQ(drawn(RESX - 3, RESX - 1, 0, 60), 0) << "the label runs off the right edge";
  EXPECT_EQ(drawn(0, RESX - 1, 14, 26), 0) << "the label covers the watch hint's row";
  EXPECT_GT(drawn(0, RESX / 2, 28, 37), 0) << "no first line";
  EXPECT_GT(drawn(0, RESX / 2, 38, 47), 0) << "no second line";
}

// Screenshots take the first number from gScreenshotNo on that no file or
// folder has: those of earlier runs stay as they were.
class Screenshots : public GameFrame {
 protected:
  playtest::ScreenHarness harness;
};

TEST_F(Screenshots, NumberedFilesHoldThePresentedFrame) {
  gScreenshotNo = 0;
  ASSERT_TRUE(WriteFileBytes("dump0.bmp", "an earlier run's"));
  ASSERT_EQ(mkdir("dump2.bmp", 0700), 0);
  clear_to_color(screen, makecol(10, 200, 30));
  EXPECT_EQ(ScreenShot(), 0);
  EXPECT_EQ(ScreenShot(), 0);
  EXPECT_EQ(gScreenshotNo, 4);
  EXPECT_EQ(ReadFileBytes("dump0.bmp"), "an earlier run's");
  PALETTE palette;
  for (const char *name : {"dump1.bmp", "dump3.bmp"}) {
    BITMAP *shot = load_bitmap(name, palette);
    ASSERT_NE(shot, nullptr) << name;
    EXPECT_EQ(shot->w, SCREEN_W);
    EXPECT_EQ(shot->h, SCREEN_H);
    EXPECT_EQ(CountColour(shot, 0, 0, shot->w - 1, shot->h - 1, makecol(10, 200, 30)),
              SCREEN_W * SCREEN_H);
    destroy_bitmap(shot);
  }
  gScreenshotNo = 0;
}

// F3 held over several frames takes one screenshot, of the last presented
// frame; each new press takes one more.
TEST_F(Screenshots, F3TakesOneScreenshotAPress) {
  gScreenshotNo = 4;
  clear_to_color(screen, makecol(200, 10, 30));
  key[KEY_F3] = 1;
  for (int f = 0; f < 5; f++) {
    DrawGame();
    GameKeys();
  }
  EXPECT_EQ(gScreenshotNo, 5);
  PALETTE palette;
  BITMAP *shot = load_bitmap("dump4.bmp", palette);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(getpixel(shot, 5, 5), makecol(200, 10, 30)) << "not the frame being composed";
  destroy_bitmap(shot);
  key[KEY_F3] = 0;
  GameKeys();
  FrameWithKey(KEY_F3);
  DrawGame();
  FrameWithKey(KEY_F3);
  EXPECT_EQ(gScreenshotNo, 7);
  EXPECT_TRUE(std::filesystem::exists("dump6.bmp"));
  gScreenshotNo = 0;
}

// A screenshot that cannot be written (the disk full) leaves no file and
// takes no number; it says why in one line on stderr and, taken in a game,
// on the game's status line. One that fails in the menu (no game frame
// drawn before it) does not show up in the next game.
TEST_F(Screenshots, AFailedScreenshotIsTold) {
  const char kShown[] = "Screenshot not saved: File too large";
  for (bool ingame : {true, false}) {
    SCOPED_TRACE(ingame ? "in a game" : "in the menu");
    FlushMessage();
    gScreenshotNo = 2;
    gWorld.gameticks = 5 * 60;
    testing::internal::CaptureStderr();
    {
      FileSizeLimitGuard full(4096);  // room for the line on stderr, not for the picture
      key[KEY_F3] = 1;
      if (ingame) {
        DrawGame();
        GameKeys();
      } else {
        ScreenShotKey();
      }
      key[KEY_F3] = 0;
      ScreenShotKey();  // the key let go
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vortana: cannot save the screenshot dump2.bmp: File too large\n");
    EXPECT_EQ(gScreenshotNo, 2);
    for (const auto &entry : std::filesystem::directory_iterator("."))
      EXPECT_EQ(entry.path().filename().string().rfind("dump", 0), std::string::npos)
          << entry.path() << " is left";
    DrawGame();
    EXPECT_EQ(MessageShown(kShown), ingame);
    gWorld.gameticks = 8 * 60;
    DrawGame();
    DrawGame();
    EXPECT_FALSE(MessageShown(kShown));
  }
  gScreenshotNo = 0;
}

// Full screen on a 32-bit desktop, the file holds the picture at its own
// size (the frame for NORMAL, the doubled picture for the other filters),
// without the black around it.
TEST_F(Screenshots, ADesktopScreenshotHoldsThePictureAtItsOwnSize) {
  const int colour = makecol(200, 10, 30);
  for (int filter : {FILTER_NORMAL, FILTER_DOUBLE}) {
    Settings.filter = filter;
    SetHeadlessScreen(1366, 768, 32);
    clear_to_color(buffer, colour);
    putpixel(buffer, 319, 239, makecol(0, 0, 255));
    RenderScreen();
    gScreenshotNo = 7;
    ASSERT_EQ(ScreenShot(), 0);
    std::string name = "dump" + std::to_string(gScreenshotNo - 1) + ".bmp";
    PALETTE palette;
    BITMAP *shot = load_bitmap(name.c_str(), palette);
    ASSERT_NE(shot, nullptr);
    int zoom = filter == FILTER_NORMAL ? 1 : 2;
    EXPECT_EQ(shot->w, 320 * zoom);
    EXPECT_EQ(shot->h, 240 * zoom);
    EXPECT_EQ(CountColour(shot, 0, 0, shot->w - 1, shot->h - 1, colour),
              320 * 240 * zoom * zoom - zoom * zoom);
    EXPECT_EQ(getpixel(shot, shot->w - 1, shot->h - 1), makecol(0, 0, 255));
    destroy_bitmap(shot);
  }
  SetHeadlessScreen(320, 240);
  gScreenshotNo = 0;
}

}  // namespace
