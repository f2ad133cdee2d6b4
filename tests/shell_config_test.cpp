// The configuration file: reading tokens into the settings and writing them
// back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "main.h"
#include "support/headless.h"

namespace {

struct ConfigCase {
  const char *name;
  const char *content;
  SettingsRecord expected;  // filter, vsync, fullscreen, sound, music, joystick
};

const SettingsRecord kDefaults = {FILTER_NORMAL, 0, 1, 1, 1, 1};

const ConfigCase kConfigCases[] = {
    {"empty file keeps the defaults", "", {1, 0, 1, 1, 1, 1}},
    {"the file the program writes",
     "[FILTER] = DOUBLE\n[VSYNC] = YES\n[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n"
     "[JOYSTICK] = NO\n",
     {4, 1, 0, 0, 0, 0}},
    {"a file without the joystick line reads as YES",
     "[FILTER] = DOUBLE\n[VSYNC] = YES\n[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n",
     {4, 1, 0, 0, 0, 1}},
    {"the joystick alone", "[JOYSTICK] = NO", {1, 0, 1, 1, 1, 0}},
    {"lower-case joystick value is ignored", "[JOYSTICK] = no", {1, 0, 1, 1, 1, 1}},
    {"lower-case value is ignored", "[VSYNC] = yes\n[SOUND] = no\n", {1, 0, 1, 1, 1, 1}},
    {"YES before any section changes nothing", "YES [VSYNC] NO", {1, 0, 1, 1, 1, 1}},
    {"YES under the filter section changes nothing", "[FILTER] YES", {1, 0, 1, 1, 1, 1}},
    {"filter word under another section changes nothing", "[MUSIC] = EAGLE", {1, 0, 1, 1, 1, 1}},
    {"the last filter wins", "[FILTER] = EAGLE\n[SOUND] = NO\n[FILTER] = NORMAL\n",
     {1, 0, 1, 0, 1, 1}},
    {"one line without equals signs", "[FILTER] SAIX2 [MUSIC] NO [JOYSTICK] NO",
     {2, 0, 1, 1, 0, 0}},
    {"a section stays current for several values", "[FULLSCREEN] NO YES NO", {1, 0, 0, 1, 1, 1}},
    {"unknown words are skipped", "hello [FILTER] = = DOUBLESLOW world [SOUND] maybe NO",
     {5, 0, 1, 0, 1, 1}},
    {"keywords are case-sensitive", "[filter] = EAGLE [Music] = NO [joystick] = NO",
     {1, 0, 1, 1, 1, 1}},
    {"tabs, carriage returns and blank lines separate tokens", "\n\t[VSYNC]\t=\tYES\r\n\n",
     {1, 1, 1, 1, 1, 1}},
    {"keyword glued to its value is one unknown token", "[VSYNC]=YES", {1, 0, 1, 1, 1, 1}},
};

void ExpectSettings(const SettingsRecord &expected, const char *label) {
  EXPECT_EQ(Settings.filter, expected.filter) << label;
  EXPECT_EQ(Settings.vsync, expected.vsync) << label;
  EXPECT_EQ(Settings.fullscreen, expected.fullscreen) << label;
  EXPECT_EQ(Settings.sound, expected.sound) << label;
  EXPECT_EQ(Settings.music, expected.music) << label;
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
  ExpectSettings({1, 0, 1, 0, 1, 1}, "overlong tokens");
}

// A token of exactly 255 characters still fits the buffer and still matches
// nothing; the value after it is taken.
TEST_F(ConfigFile, TokenOfMaximumLengthDoesNotSwallowTheNext) {
  ReadConfigText("[VSYNC] " + std::string(255, 'Y') + " YES");
  EXPECT_EQ(Settings.vsync, 1);
}

TEST_F(ConfigFile, WritesOneLineASetting) {
  struct WriteCase {
    SettingsRecord settings;
    const char *text;
  };
  const WriteCase cases[] = {
      {{1, 0, 1, 1, 1, 1},
       "[FILTER] = NORMAL\n[VSYNC] = NO\n[FULLSCREEN] = YES\n[SOUND] = YES\n[MUSIC] = YES\n"
       "[JOYSTICK] = YES\n"},
      {{2, 1, 0, 0, 0, 0},
       "[FILTER] = SAIX2\n[VSYNC] = YES\n[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n"
       "[JOYSTICK] = NO\n"},
      {{3, 0, 1, 0, 1, 1},
       "[FILTER] = EAGLE\n[VSYNC] = NO\n[FULLSCREEN] = YES\n[SOUND] = NO\n[MUSIC] = YES\n"
       "[JOYSTICK] = YES\n"},
      {{5, 2, 7, 1, -1, 3},
       "[FILTER] = DOUBLESLOW\n[VSYNC] = NO\n[FULLSCREEN] = NO\n[SOUND] = YES\n[MUSIC] = NO\n"
       "[JOYSTICK] = NO\n"},
      {{9, 1, 1, 1, 1, 1},
       "[VSYNC] = YES\n[FULLSCREEN] = YES\n[SOUND] = YES\n[MUSIC] = YES\n[JOYSTICK] = YES\n"},
  };
  for (const WriteCase &c : cases) {
    Settings = c.settings;
    WriteCFG();
    EXPECT_EQ(ReadFileBytes("vortana.cfg"), c.text);
  }
}

TEST_F(ConfigFile, WrittenFileReadsBack) {
  Settings = {FILTER_DOUBLE, 1, 0, 0, 1, 0};
  WriteCFG();
  Settings = kDefaults;
  ReadCFG();
  ExpectSettings({FILTER_DOUBLE, 1, 0, 0, 1, 0}, "round trip");
}

// When the new file cannot be created the old one stays whole.
TEST_F(ConfigFile, FailedWriteKeepsTheOldFile) {
  const std::string old = "[FILTER] = EAGLE\n";
  ASSERT_TRUE(WriteFileBytes("vortana.cfg", old));
  ASSERT_EQ(mkdir("vortana.cfg.new", 0755), 0);
  Settings = kDefaults;
  WriteCFG();
  EXPECT_EQ(ReadFileBytes("vortana.cfg"), old);
}

}  // namespace
