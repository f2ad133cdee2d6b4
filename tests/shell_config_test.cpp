// The configuration file: reading tokens into the settings and writing them
// back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

#include "main.h"
#include "support/headless.h"

namespace {

struct ConfigCase {
  const char *name;
  const char *content;
  SettingsRecord expected;  // filter, vsync, fullscreen, sound, music, windowscale, joystick
};

const SettingsRecord kDefaults = {FILTER_NORMAL, 0, 1, 1, 1, 1, 1};

const ConfigCase kConfigCases[] = {
    {"empty file keeps the defaults", "", {1, 0, 1, 1, 1, 1, 1}},
    {"the file the program writes",
     "[FILTER] = DOUBLE\n[VSYNC] = YES\n[FULLSCREEN] = NO\n[WINDOWSCALE] = 2\n[SOUND] = NO\n"
     "[MUSIC] = NO\n[JOYSTICK] = NO\n",
     {4, 1, 0, 0, 0, 2, 0}},
    {"a file without the window scale and joystick lines reads as 1 and YES",
     "[FILTER] = DOUBLE\n[VSYNC] = YES\n[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n",
     {4, 1, 0, 0, 0, 1, 1}},
    {"the joystick alone", "[JOYSTICK] = NO", {1, 0, 1, 1, 1, 1, 0}},
    {"lower-case joystick value is ignored", "[JOYSTICK] = no", {1, 0, 1, 1, 1, 1, 1}},
    {"lower-case value is ignored", "[VSYNC] = yes\n[SOUND] = no\n", {1, 0, 1, 1, 1, 1, 1}},
    {"YES before any section changes nothing", "YES [VSYNC] NO", {1, 0, 1, 1, 1, 1, 1}},
    {"YES under the filter section changes nothing", "[FILTER] YES", {1, 0, 1, 1, 1, 1, 1}},
    {"filter word under another section changes nothing", "[MUSIC] = EAGLE", {1, 0, 1, 1, 1, 1, 1}},
    {"the last filter wins", "[FILTER] = EAGLE\n[SOUND] = NO\n[FILTER] = NORMAL\n", {1, 0, 1, 0, 1, 1, 1}},
    {"one line without equals signs", "[FILTER] SAIX2 [MUSIC] NO [JOYSTICK] NO", {2, 0, 1, 1, 0, 1, 0}},
    {"a section stays current for several values", "[FULLSCREEN] NO YES NO", {1, 0, 0, 1, 1, 1, 1}},
    {"unknown words are skipped", "hello [FILTER] = = DOUBLESLOW world [SOUND] maybe NO",
     {5, 0, 1, 0, 1, 1, 1}},
    {"keywords are case-sensitive", "[filter] = EAGLE [Music] = NO [joystick] = NO", {1, 0, 1, 1, 1, 1, 1}},
    {"tabs, carriage returns and blank lines separate tokens", "\n\t[VSYNC]\t=\tYES\r\n\n",
     {1, 1, 1, 1, 1, 1, 1}},
    {"keyword glued to its value is one unknown token", "[VSYNC]=YES", {1, 0, 1, 1, 1, 1, 1}},
    {"window scales 1 to 8", "[WINDOWSCALE] = 8", {1, 0, 1, 1, 1, 8, 1}},
    {"window scale AUTO", "[WINDOWSCALE] = AUTO [SOUND] NO", {1, 0, 1, 0, 1, WINDOWSCALE_AUTO, 1}},
    {"the last window scale wins", "[WINDOWSCALE] 3 2", {1, 0, 1, 1, 1, 2, 1}},
    {"window scales out of range or misspelt are ignored", "[WINDOWSCALE] 0 9 10 auto 2.5 -1 03",
     {1, 0, 1, 1, 1, 1, 1}},
    {"a window scale under another section changes nothing", "[VSYNC] 4", {1, 0, 1, 1, 1, 1, 1}},
};

void ExpectSettings(const SettingsRecord &expected, const char *label) {
  EXPECT_EQ(Settings.filter, expected.filter) << label;
  EXPECT_EQ(Settings.vsync, expected.vsync) << label;
  EXPECT_EQ(Settings.fullscreen, expected.fullscreen) << label;
  EXPECT_EQ(Settings.sound, expected.sound) << label;
  EXPECT_EQ(Settings.music, expected.music) << label;
  EXPECT_EQ(Settings.windowscale, expected.windowscale) << label;
  EXPECT_EQ(Settings.joystick, expected.joystick) << label;
}

// Runs ReadCFG over a file holding content, starting from the defaults.
void ReadConfigText(const std::string &content) {
  ASSERT_TRUE(WriteFileBytes("vortana.cfg", content));
  Settings = kDefaults;
  ReadCFG();
}

class ConfigFile : public ::testing::Test {
 protected:
  void TearDown() override { Settings = kDefaults; }
  TempDirGuard dir;
};

TEST_F(ConfigFile, ReadsTokensIntoSettings) {
  for (const ConfigCase &c : kConfigCases) {
    ReadConfigText(c.content);
    ExpectSettings(c.expected, c.name);
  }
}

TEST_F(ConfigFile, MissingFileKeepsTheDefaults) {
  Settings = kDefaults;
  ReadCFG();
  ExpectSettings(kDefaults, "no file");
}

TEST_F(ConfigFile, OverlongTokensAreSkipped) {
  std::string text = "[MUSIC] " + std::string(300, 'N') + " [SOUND] " + std::string(255, 'x') +
                     " NO [FILTER] " + std::string(256, 'E') + "AGLE";
  ReadConfigText(text);
  ExpectSettings({1, 0, 1, 0, 1, 1, 1}, "overlong tokens");
}

// A token of exactly 255 characters still fits the buffer and still matches
// nothing; the value after it is taken.
TEST_F(ConfigFile, TokenOfMaximumLengthDoesNotSwallowTheNext) {
  ReadConfigText("[VSYNC] " + std::string(255, 'Y') + " YES");
  EXPECT_EQ(Settings.vsync, 1);
}

// Values out of range are written as NO, or not at all for the filter and
// the window scale (which then read back as their defaults).
TEST_F(ConfigFile, WritesOneLineASetting) {
  struct WriteCase {
    SettingsRecord settings;
    const char *text;
  };
  const WriteCase cases[] = {
      {{1, 0, 1, 1, 1, 1, 1},
       "[FILTER] = NORMAL\n[VSYNC] = NO\n[FULLSCREEN] = YES\n[WINDOWSCALE] = 1\n[SOUND] = YES\n"
       "[MUSIC] = YES\n[JOYSTICK] = YES\n"},
      {{2, 1, 0, 0, 0, 8, 0},
       "[FILTER] = SAIX2\n[VSYNC] = YES\n[FULLSCREEN] = NO\n[WINDOWSCALE] = 8\n[SOUND] = NO\n"
       "[MUSIC] = NO\n[JOYSTICK] = NO\n"},
      {{3, 0, 1, 0, 1, WINDOWSCALE_AUTO, 1},
       "[FILTER] = EAGLE\n[VSYNC] = NO\n[FULLSCREEN] = YES\n[WINDOWSCALE] = AUTO\n[SOUND] = NO\n"
       "[MUSIC] = YES\n[JOYSTICK] = YES\n"},
      {{5, 2, 7, 1, -1, 9, 3},
       "[FILTER] = DOUBLESLOW\n[VSYNC] = NO\n[FULLSCREEN] = NO\n[SOUND] = YES\n[MUSIC] = NO\n"
       "[JOYSTICK] = NO\n"},
      {{9, 1, 1, 1, 1, 0, 1},
       "[VSYNC] = YES\n[FULLSCREEN] = YES\n[SOUND] = YES\n[MUSIC] = YES\n[JOYSTICK] = YES\n"},
  };
  for (const WriteCase &c : cases) {
    Settings = c.settings;
    WriteCFG();
    EXPECT_EQ(ReadFileBytes("vortana.cfg"), c.text);
  }
}

TEST_F(ConfigFile, WrittenFileReadsBack) {
  for (int scale : {1, 3, 8, static_cast<int>(WINDOWSCALE_AUTO)}) {
    for (int joystick : {0, 1}) {
      Settings = {FILTER_DOUBLE, 1, 0, 0, 1, scale, joystick};
      WriteCFG();
      Settings = kDefaults;
      ReadCFG();
      ExpectSettings({FILTER_DOUBLE, 1, 0, 0, 1, scale, joystick}, "round trip");
    }
  }
}

// A full disk: the old file stays whole, and the failure is told.
TEST_F(ConfigFile, FailedWriteKeepsTheOldFile) {
  const std::string old = "[FILTER] = EAGLE\n";
  ASSERT_TRUE(WriteFileBytes("vortana.cfg", old));
  Settings = kDefaults;
  testing::internal::CaptureStderr();
  int error;
  {
    FileSizeLimitGuard full(70);  // room for the line on stderr, not for the 78-byte file
    error = WriteCFG();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vortana: cannot save the settings to vortana.cfg: File too large\n");
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(ReadFileBytes("vortana.cfg"), old);
}

TEST_F(ConfigFile, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
  ASSERT_TRUE(WriteFileBytes("victim", "not to be touched"));
  ASSERT_EQ(symlink("victim", "vortana.cfg.new"), 0);
  Settings = {FILTER_EAGLE, 0, 0, 1, 1, 2, 1};
  EXPECT_EQ(WriteCFG(), 0);
  EXPECT_EQ(ReadFileBytes("victim"), "not to be touched");
  Settings = kDefaults;
  ReadCFG();
  ExpectSettings({FILTER_EAGLE, 0, 0, 1, 1, 2, 1}, "through the next free name");
}

}  // namespace
