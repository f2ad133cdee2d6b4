// The configuration file: reading tokens into the settings and writing them
// back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "app/main.h"
#include "platform/controls.h"
#include "support/headless.h"

namespace {

// One row of the reading table. ReadConfigText writes content to the file and reads it, then
// ExpectSettings compares the global Settings with expected, printing name when a field differs.
struct ConfigCase {
  const char *name;
  // Becomes a std::string when handed to ReadConfigText, so the text ends at its first NUL byte; a
  // row cannot hold one in the middle.
  const char *content;
  // filter, vsync, fullscreen, sound, music, windowscale, joystick, volume
  // (VOLUME_DEFAULT when not given)
  SettingsRecord expected;
};

// The starting point of the reading tests, in the member order filter, vsync, fullscreen, sound,
// music, windowscale, joystick, volume. The flight hint is left to the record's own default.
const SettingsRecord kDefaults = {FILTER_NORMAL, 0, 1, 1, 1, 1, 1, VOLUME_DEFAULT};

// The first number of each record is the filter: 1 NORMAL, 2 SAIX2, 3 EAGLE, 4 DOUBLE, 5
// DOUBLESLOW. A row differs from the defaults only where its text sets something: "[FILTER] SAIX2
// [MUSIC] NO [JOYSTICK] NO" turns 1, 0, 1, 1, 1, 1, 1 into 2, 0, 1, 1, 0, 1, 0. Members are
// matched by position, so a new one inserted in the middle of SettingsRecord would shift the
// meaning of every row.
const ConfigCase kConfigCases[] = {
    {"empty file keeps the defaults", "", {1, 0, 1, 1, 1, 1, 1, 5}},
    {"the file the program writes",
     "[FILTER] = DOUBLE\n[VSYNC] = YES\n[FULLSCREEN] = NO\n[WINDOWSCALE] = 2\n[SOUND] = NO\n"
     "[MUSIC] = NO\n[VOLUME] = 8\n[JOYSTICK] = NO\n",
     {4, 1, 0, 0, 0, 2, 0, 8}},
    {"a file without the window scale, volume and joystick lines reads as 1, 5 and YES",
     "[FILTER] = DOUBLE\n[VSYNC] = YES\n[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n",
     {4, 1, 0, 0, 0, 1, 1, 5}},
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
    {"a key and its value without spaces", "[VSYNC]=YES\n[FILTER]=EAGLE\n[SOUND]= NO [MUSIC] =NO",
     {3, 1, 1, 0, 0, 1, 1}},
    {"equals signs anywhere only separate", "[FULLSCREEN]==NO=[JOYSTICK]===NO", {1, 0, 0, 1, 1, 1, 0}},
    {"a UTF-8 byte-order mark before the first key", "\xEF\xBB\xBF[FILTER] = DOUBLE\n",
     {4, 0, 1, 1, 1, 1, 1}},
    {"a byte-order mark before a blank line", "\xEF\xBB\xBF\n[VSYNC] = YES", {1, 1, 1, 1, 1, 1, 1}},
    {"only the mark", "\xEF\xBB\xBF", {1, 0, 1, 1, 1, 1, 1}},
    {"a part of a mark is part of the first word", "\xEF\xBB[FILTER] = DOUBLE", {1, 0, 1, 1, 1, 1, 1}},
    {"a mark after the start is a word", "[SOUND] = NO \xEF\xBB\xBF[FILTER] = DOUBLE",
     {1, 0, 1, 0, 1, 1, 1}},
    {"window scales 1 to 8", "[WINDOWSCALE] = 8", {1, 0, 1, 1, 1, 8, 1}},
    {"window scale AUTO", "[WINDOWSCALE] = AUTO [SOUND] NO", {1, 0, 1, 0, 1, WINDOWSCALE_AUTO, 1}},
    {"the last window scale wins", "[WINDOWSCALE] 3 2", {1, 0, 1, 1, 1, 2, 1}},
    {"window scales out of range or misspelt are ignored", "[WINDOWSCALE] 0 9 10 auto 2.5 -1 03",
     {1, 0, 1, 1, 1, 1, 1}},
    {"a window scale under another section changes nothing", "[VSYNC] 4", {1, 0, 1, 1, 1, 1, 1}},
    {"volume 0, silence", "[VOLUME] = 0", {1, 0, 1, 1, 1, 1, 1, 0}},
    {"volume 10 and the last volume wins", "[VOLUME] = 3 [VOLUME] 10", {1, 0, 1, 1, 1, 1, 1, 10}},
    {"volumes out of range or misspelt are ignored", "[VOLUME] 11 -1 05 five 5.0 1O",
     {1, 0, 1, 1, 1, 1, 1, 5}},
    {"a volume under another section changes nothing", "[WINDOWSCALE] = 2 9", {1, 0, 1, 1, 1, 2, 1, 5}},
    // A key of another version: its value is not taken for the key before.
    {"the value of an unknown key is not the previous key's",
     "[VOLUME] = 3 [CAVE] = 7 [JOYSTICK] = NO [NEWKEY] = YES", {1, 0, 1, 1, 1, 1, 0, 3}},
    {"a known key after an unknown one is read", "[CAVE] SEED [FILTER] EAGLE", {3, 0, 1, 1, 1, 1, 1}},
    {"the lines of the controls take no setting's values",
     "[KEY_PAUSE] NO [SOUND] NO [PAD_PAUSE] 2 [VOLUME] 2", {1, 0, 1, 0, 1, 1, 1, 2}},
    {"the hint of the first flight, once flown", "[FLIGHTHINT] = NO", {1, 0, 1, 1, 1, 1, 1, 5, 0}},
};

// Compares field by field with EXPECT, so one run reports every wrong field, and the label tells
// which case it belongs to. A member added to SettingsRecord stays unchecked until it gets a line
// here.
void ExpectSettings(const SettingsRecord &expected, const char *label) {
  EXPECT_EQ(Settings.filter, expected.filter) << label;
  EXPECT_EQ(Settings.vsync, expected.vsync) << label;
  EXPECT_EQ(Settings.fullscreen, expected.fullscreen) << label;
  EXPECT_EQ(Settings.sound, expected.sound) << label;
  EXPECT_EQ(Settings.music, expected.music) << label;
  EXPECT_EQ(Settings.windowscale, expected.windowscale) << label;
  EXPECT_EQ(Settings.joystick, expected.joystick) << label;
  EXPECT_EQ(Settings.volume, expected.volume) << label;
  EXPECT_EQ(Settings.flighthint, expected.flighthint) << label;
}

// Runs ReadCFG over a file holding content, starting from the defaults;
// returns what it wrote on stderr.
std::string ReadConfigText(const std::string &content) {
  // EXPECT rather than ASSERT, because a fatal assertion can only return from a function of type
  // void and this one returns a string.
  EXPECT_TRUE(WriteFileBytes("vortana.cfg", content));
  // ReadCFG leaves alone whatever the file does not mention, so without this reset the values of
  // the previous case would show through in the next one.
  Settings = kDefaults;
  gControls = DefaultControls();
  // Capturing starts only after the file is written, so the returned text holds nothing but what
  // ReadCFG printed. GetCapturedStderr ends the capture, which must happen before the next one
  // starts.
  testing::internal::CaptureStderr();
  ReadCFG();
  return testing::internal::GetCapturedStderr();
}

// GoogleTest builds a new fixture for each test, so no vortana.cfg is carried from one test to
// another.
class ConfigFile : public ::testing::Test {
 protected:
  // Settings and gControls are globals that outlive the fixture; they are put back here so that a
  // later test in the same program does not start from values read or set by this one.
  void TearDown() override {
    Settings = kDefaults;
    gControls = DefaultControls();
  }
  // As a member it lives until after TearDown, and so covers the whole test body.
  TempDirGuard dir;
};

TEST_F(ConfigFile, ReadsTokensIntoSettings) {
  for (const ConfigCase &c : kConfigCases) {
    ReadConfigText(c.content);
    ExpectSettings(c.expected, c.name);
  }
}

// Calls ReadCFG directly, since ReadConfigText would create the very file that has to be absent.
TEST_F(ConfigFile, MissingFileKeepsTheDefaults) {
  Settings = kDefaults;
  ReadCFG();
  ExpectSettings(kDefaults, "no file");
}

TEST_F(ConfigFile, OverlongTokensAreSkipped) {
  // Three tokens of 300, 255 and 260 characters. The last is built to catch a reader that cuts
  // long tokens into pieces: after 255 letters E the rest would be "EAGLE", a valid filter. Only
  // the NO after the second token may count, so sound alone becomes 0.
  std::string text = "[MUSIC] " + std::string(300, 'N') + " [SOUND] " + std::string(255, 'x') +
                     " NO [FILTER] " + std::string(256, 'E') + "AGLE";
  ReadConfigText(text);
  ExpectSettings({1, 0, 1, 0, 1, 1, 1}, "overlong tokens");
}

// Every word that is neither a key nor a value of its key gets one line on
// stderr, after the whole file is read: the value with its key and the
// setting then in force, a word under no key, a key of another version.
TEST_F(ConfigFile, UnknownWordsAreNamedWithWhatIsUsedInstead) {
  const std::string prefix = "vortana: vortana.cfg: ";
  // Here told is the message without the common prefix but with its newline; an empty one means
  // that nothing at all may be printed. The setting named after "using" is the final one: in
  // "[SOUND] maybe NO" the bad word comes first, yet the line says NO. Long words are cut to 40
  // characters and "...", and the control bytes 1b and 7f are shown as question marks.
  const struct {
    std::string content;
    std::string told;
  } cases[] = {
      {"[FILTER] = EAGLE\n[VSYNC] = NO\n[VOLUME] = 0 = =\n", ""},
      {"[VSYNC] = yes", "unknown value \"yes\" for [VSYNC], using NO\n"},
      {"[FILTER] = EAGLE [FILTER] = BOGUS", "unknown value \"BOGUS\" for [FILTER], using EAGLE\n"},
      {"[SOUND] maybe NO", "unknown value \"maybe\" for [SOUND], using NO\n"},
      {"[VOLUME] = 11", "unknown value \"11\" for [VOLUME], using 5\n"},
      {"[WINDOWSCALE] = auto", "unknown value \"auto\" for [WINDOWSCALE], using 1\n"},
      {"hello [VSYNC] YES", "\"hello\" stands under no key, ignored\n"},
      {"[VSYNC]=YES", ""},
      {"[VSYNC]=yes", "unknown value \"yes\" for [VSYNC], using NO\n"},
      {"\xEF\xBB\xBF[SOUND] = NO", ""},
      {"[CAVE] = SEED 42 [VOLUME] 3", "unknown key \"[CAVE]\", ignored with its value\n"},
      {"[SOUND] " + std::string(300, 'x'),
       "unknown value \"" + std::string(40, 'x') + "...\" for [SOUND], using YES\n"},
      {"[MUSIC] \x1b[2Jred\x7f", "unknown value \"?[2Jred?\" for [MUSIC], using YES\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.content);
    // The whole output is compared, so a second message or a stray line fails the case too.
    EXPECT_EQ(ReadConfigText(c.content), c.told.empty() ? "" : prefix + c.told);
  }
}

// A file of nothing but unknown words names the first few and counts the
// rest, so that a wrong file cannot flood the terminal.
TEST_F(ConfigFile, ManyUnknownWordsAreCounted) {
  std::string content = "[VSYNC]";
  for (int i = 0; i < 1000; i++) content += " w" + std::to_string(i);
  std::string told = ReadConfigText(content);
  // Eight words, w0 to w7, get a line each and one more line gives the count of the rest: 8 + 1 =
  // 9 lines, and 1000 - 8 = 992 words left over.
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 9);
  EXPECT_NE(told.find("\"w7\" for [VSYNC]"), std::string::npos);
  EXPECT_NE(told.find("vortana: vortana.cfg: 992 more unknown words ignored\n"), std::string::npos);
}

// A token of exactly 255 characters still fits the buffer and still matches
// nothing; the value after it is taken.
TEST_F(ConfigFile, TokenOfMaximumLengthDoesNotSwallowTheNext) {
  ReadConfigText("[VSYNC] " + std::string(255, 'Y') + " YES");
  // The default is 0, so a 1 can only come from the YES that follows the long token.
  EXPECT_EQ(Settings.vsync, 1);
}

// The lines of the default controls, which follow the settings.
const char kDefaultControlLines[] =
    "[KEY_THRUST] = SPACE UP\n[PAD_THRUST] = A\n[KEY_SLOWER] = LEFT\n[PAD_SLOWER] = NONE\n"
    "[KEY_FASTER] = RIGHT\n[PAD_FASTER] = NONE\n[KEY_DOWN] = DOWN\n[PAD_DOWN] = NONE\n"
    "[KEY_HAND] = 5\n[PAD_HAND] = NONE\n[KEY_PAUSE] = P\n[PAD_PAUSE] = START\n"
    "[KEY_SCREENSHOT] = F3\n[PAD_SCREENSHOT] = NONE\n[KEY_FASTREPLAY] = F\n"
    "[PAD_FASTREPLAY] = A\n";

// A setting that has no word in the file (none is read from one) is not
// written, so that it reads back as its default.
TEST_F(ConfigFile, WritesOneLineASetting) {
  struct WriteCase {
    SettingsRecord settings;
    const char *text;
  };
  // The last two rows hold values without a word. In the fourth only filter 5 and sound 1 can be
  // written, so the other six lines are missing; in the fifth filter 9, window scale 0 and volume
  // -1 drop out.
  const WriteCase cases[] = {
      {{1, 0, 1, 1, 1, 1, 1, 5},
       "[FILTER] = NORMAL\n[VSYNC] = NO\n[FULLSCREEN] = YES\n[WINDOWSCALE] = 1\n[SOUND] = YES\n"
       "[MUSIC] = YES\n[VOLUME] = 5\n[JOYSTICK] = YES\n"},
      {{2, 1, 0, 0, 0, 8, 0, 0},
       "[FILTER] = SAIX2\n[VSYNC] = YES\n[FULLSCREEN] = NO\n[WINDOWSCALE] = 8\n[SOUND] = NO\n"
       "[MUSIC] = NO\n[VOLUME] = 0\n[JOYSTICK] = NO\n"},
      {{3, 0, 1, 0, 1, WINDOWSCALE_AUTO, 1, 10},
       "[FILTER] = EAGLE\n[VSYNC] = NO\n[FULLSCREEN] = YES\n[WINDOWSCALE] = AUTO\n[SOUND] = NO\n"
       "[MUSIC] = YES\n[VOLUME] = 10\n[JOYSTICK] = YES\n"},
      {{5, 2, 7, 1, -1, 9, 3, 11}, "[FILTER] = DOUBLESLOW\n[SOUND] = YES\n"},
      {{9, 1, 1, 0, 1, 0, 1, -1},
       "[VSYNC] = YES\n[FULLSCREEN] = YES\n[SOUND] = NO\n[MUSIC] = YES\n[JOYSTICK] = YES\n"},
  };
  for (const WriteCase &c : cases) {
    Settings = c.settings;
    WriteCFG();
    // Compares the complete file, so the order of the lines counts as well. The control lines
    // match only while gControls holds the defaults, which this test does not set itself.
    EXPECT_EQ(ReadFileBytes("vortana.cfg"),
              std::string(c.text) + "[GHOST] = OFF\n[FLIGHTHINT] = YES\n" + kDefaultControlLines);
  }
  // The other settings are still those of the last row. The newline before and the key after the
  // searched text pin the line to its place directly ahead of the controls.
  Settings.flighthint = 0;
  WriteCFG();
  EXPECT_NE(ReadFileBytes("vortana.cfg").find("\n[FLIGHTHINT] = NO\n[KEY_THRUST]"),
            std::string::npos);
}

TEST_F(ConfigFile, WrittenFileReadsBack) {
  // Both ends of the scale range, one value inside it and AUTO; with two joystick and four volume
  // values that makes 32 round trips. The cast gives the braced list a single element type, which
  // the loop needs.
  for (int scale : {1, 3, 8, static_cast<int>(WINDOWSCALE_AUTO)}) {
    for (int joystick : {0, 1}) {
      for (int volume : {0, 1, 9, 10}) {
        Settings = {FILTER_DOUBLE, 1, 0, 0, 1, scale, joystick, volume};
        WriteCFG();
        // Without this reset the values just written would still be in memory, and the comparison
        // would pass even if ReadCFG read nothing.
        Settings = kDefaults;
        ReadCFG();
        ExpectSettings({FILTER_DOUBLE, 1, 0, 0, 1, scale, joystick, volume}, "round trip");
      }
    }
  }
}

// A full disk: the old file stays whole, and the failure is told.
TEST_F(ConfigFile, FailedWriteKeepsTheOldFile) {
  const std::string old = "[FILTER] = EAGLE\n";
  ASSERT_TRUE(WriteFileBytes("vortana.cfg", old));
  Settings = kDefaults;
  testing::internal::CaptureStderr();
  // Declared outside the block so that it can be checked once the guard is gone.
  int error;
  {
    // GoogleTest captures stderr in a file, so the limit applies to the message as well. That
    // message is 65 bytes long; a limit below this would cut it short and fail the comparison that
    // follows.
    FileSizeLimitGuard full(70);  // room for the line on stderr, not for the 126-byte file
    error = WriteCFG();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vortana: cannot save the settings to vortana.cfg: File too large\n");
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(ReadFileBytes("vortana.cfg"), old);
}

TEST_F(ConfigFile, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
  ASSERT_TRUE(WriteFileBytes("victim", "not to be touched"));
  // Occupies the temporary name with a link, so that a writer which simply opened that name would
  // overwrite the file it points to.
  ASSERT_EQ(symlink("victim", "vortana.cfg.new"), 0);
  // Filter, full screen and window scale differ from the defaults, so reading them back after the
  // reset proves that vortana.cfg itself was written, not merely that the link was left alone.
  Settings = {FILTER_EAGLE, 0, 0, 1, 1, 2, 1};
  EXPECT_EQ(WriteCFG(), 0);
  EXPECT_EQ(ReadFileBytes("victim"), "not to be touched");
  Settings = kDefaults;
  ReadCFG();
  ExpectSettings({FILTER_EAGLE, 0, 0, 1, 1, 2, 1}, "through the next free name");
}

}  // namespace
