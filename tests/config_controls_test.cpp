// The player's controls in the configuration file: names read into the
// map, what falls back to the default with a line on stderr, and the lines
// written back.
#include <gtest/gtest.h>

#include <string>

#include "app/main.h"
#include "platform/controls.h"
#include "support/headless.h"

namespace {

// Checks how key and pad bindings travel between the text of vortana.cfg and the global map
// gControls. In the reading tests a file is written, ReadCFG fills the map from it, and both the
// resulting map and the exact text on stderr are compared with what is expected. The last test
// goes the other way round: WriteCFG saves a map, the map is reset, and ReadCFG has to bring it
// back. The tests share the globals gControls and Settings, so the fixture resets the one and
// restores the other around each test.
const char kPrefix[] = "vortana: vortana.cfg: ";

class ControlsConfig : public ::testing::Test {
 protected:
  void SetUp() override { gControls = DefaultControls(); }
  void TearDown() override {
    gControls = DefaultControls();
    Settings = saved;
  }
  // Reads a file holding content over the default map; what went to stderr.
  std::string Read(const std::string &content) {
    EXPECT_TRUE(WriteFileBytes("vortana.cfg", content));
    // ReadCFG leaves controls the file does not name as they were, so without this reset a binding
    // from the previous case of a table would carry over into the next.
    gControls = DefaultControls();
    testing::internal::CaptureStderr();
    ReadCFG();
    return testing::internal::GetCapturedStderr();
  }
  TempDirGuard dir;
  // Copied when the fixture is built, before the test body runs. ReadCFG takes ordinary settings
  // from the same file, such as [SOUND] NO, and TearDown puts them back from here.
  SettingsRecord saved = Settings;
};

// The map with one control changed.
ControlMap With(int control, Binding b) {
  // The whole binding is replaced, keys and button together. A case that changes only the keys
  // must therefore repeat the default button, as {{KEY_W, NO_KEY}, 0} does for thrust.
  ControlMap map = DefaultControls();
  map[control] = b;
  return map;
}

ControlMap With(int control, Binding b, int other, Binding c) {
  ControlMap map = With(control, b);
  map[other] = c;
  return map;
}

std::string MapText(const ControlMap &map) {
  std::string text;
  for (int c = 0; c < CONTROL_COUNT; c++) {
    text += std::string(ControlName(c)) + ": " + KeysText(map[c]) + " / ";
    // ButtonName can give null, and appending a null pointer to a string is undefined, so such a
    // button is shown as "-".
    text += ButtonName(map[c].button) ? ButtonName(map[c].button) : "-";
    text += "\n";
  }
  return text;
}

struct ReadCase {
  const char *what;
  std::string content;
  ControlMap map;
  // Only the first line's prefix is left out. A case that expects two lines, such as "no name at
  // all", spells out the second prefix itself.
  std::string told;  // after the prefix; "" for nothing
};

const Binding kThrust = DefaultControls()[CONTROL_THRUST];
const Binding kPause = DefaultControls()[CONTROL_PAUSE];

TEST_F(ControlsConfig, NamesAreReadAndWhatCannotBeTakenFallsBack) {
  // Fallback works per control: "W FOO" drops W too and gives SPACE UP, while a third key is
  // merely cut off, so "W A S" gives W A. Clashes are judged on the finished map, not line by
  // line: thrust on P is refused while pause still holds P, but accepted when the same file moves
  // pause to SPACE. Fast replay may share SPACE with thrust, but not START with pause.
  const ReadCase cases[] = {
      {"a key of its own", "[KEY_THRUST] = W", With(CONTROL_THRUST, {{KEY_W, NO_KEY}, 0}), ""},
      {"two keys and a button", "[KEY_THRUST] = W UP\n[PAD_THRUST] = X",
       With(CONTROL_THRUST, {{KEY_W, KEY_UP}, 2}), ""},
      {"no button", "[PAD_THRUST] = NONE", With(CONTROL_THRUST, {kThrust.keys, NO_BUTTON}), ""},
      {"buttons past the named ones", "[PAD_HAND] = BUTTON12",
       With(CONTROL_HAND, {{KEY_5, NO_KEY}, 12}), ""},
      {"without equals signs, among settings", "[SOUND] NO [KEY_DOWN] S [MUSIC] NO",
       With(CONTROL_DOWN, {{KEY_S, NO_KEY}, NO_BUTTON}), ""},
      {"the last line of a control wins", "[KEY_THRUST] = W\n[KEY_THRUST] = LCONTROL",
       With(CONTROL_THRUST, {{KEY_LCONTROL, NO_KEY}, 0}), ""},
      {"two controls swap their keys", "[KEY_THRUST] = P\n[KEY_PAUSE] = SPACE",
       With(CONTROL_THRUST, {{KEY_P, NO_KEY}, 0}, CONTROL_PAUSE, {{KEY_SPACE, NO_KEY}, 7}), ""},
      {"fast replay may share the flight's keys", "[KEY_FASTREPLAY] = SPACE",
       With(CONTROL_FASTREPLAY, {{KEY_SPACE, NO_KEY}, 0}), ""},
      {"an unknown key name", "[KEY_THRUST] = FOO", DefaultControls(),
       "unknown key \"FOO\" for [KEY_THRUST], using SPACE UP\n"},
      {"names are upper case", "[KEY_THRUST] = space", DefaultControls(),
       "unknown key \"space\" for [KEY_THRUST], using SPACE UP\n"},
      {"one unknown name of two", "[KEY_THRUST] = W FOO", DefaultControls(),
       "unknown key \"FOO\" for [KEY_THRUST], using SPACE UP\n"},
      {"an unknown button", "[PAD_PAUSE] = Z", DefaultControls(),
       "unknown button \"Z\" for [PAD_PAUSE], using START\n"},
      {"a key name is no button", "[PAD_PAUSE] = SPACE", DefaultControls(),
       "unknown button \"SPACE\" for [PAD_PAUSE], using START\n"},
      {"no name at all", "[KEY_THRUST] =\n[PAD_PAUSE] =", DefaultControls(),
       "no key named for [KEY_THRUST], using SPACE UP\n"
       "vortana: vortana.cfg: no button named for [PAD_PAUSE], using START\n"},
      {"no name before the next setting", "[KEY_SLOWER] = [SOUND] = NO", DefaultControls(),
       "no key named for [KEY_SLOWER], using LEFT\n"},
      {"three keys", "[KEY_THRUST] = W A S", With(CONTROL_THRUST, {{KEY_W, KEY_A}, 0}),
       "more than two keys for [KEY_THRUST], using W A\n"},
      {"a key of another control", "[KEY_PAUSE] = SPACE", DefaultControls(),
       "the keys or button of pause are another control's or the game's own, using P and "
       "START\n"},
      {"a default key taken by the file", "[KEY_THRUST] = P", DefaultControls(),
       "the keys or button of thrust are another control's or the game's own, using SPACE UP "
       "and A\n"},
      {"one key twice", "[KEY_HAND] = H H", DefaultControls(),
       "the keys or button of hand are another control's or the game's own, using 5 and NONE\n"},
      {"a key of the game's own", "[KEY_HAND] = F9", DefaultControls(),
       "the keys or button of hand are another control's or the game's own, using 5 and NONE\n"},
      {"Escape", "[KEY_DOWN] = ESC", DefaultControls(),
       "the keys or button of down are another control's or the game's own, using DOWN and "
       "NONE\n"},
      {"the pad's B", "[PAD_PAUSE] = B", DefaultControls(),
       "the keys or button of pause are another control's or the game's own, using P and "
       "START\n"},
      {"fast replay and pause are read together", "[PAD_FASTREPLAY] = START", DefaultControls(),
       "the keys or button of fast replay are another control's or the game's own, using F and "
       "A\n"},
      {"an overlong name", "[KEY_THRUST] " + std::string(300, 'W'), DefaultControls(),
       "unknown key \"" + std::string(40, 'W') + "...\" for [KEY_THRUST], using SPACE UP\n"},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.what);
    std::string told = Read(c.content);
    EXPECT_EQ(MapText(gControls), MapText(c.map));
    // The whole output is compared, so an extra line fails the case, and an empty told demands
    // complete silence.
    EXPECT_EQ(told, c.told.empty() ? "" : kPrefix + c.told);
  }
}

// A control's key word the game does not know is an unknown key, and its
// value is not taken for the control before it.
TEST_F(ControlsConfig, AControlKeyOfAnotherVersionIsAnUnknownKey) {
  // W stands after both words. Thrust still gets it without a complaint, which shows that the
  // value of the ignored word does not count as a use of the key.
  EXPECT_EQ(Read("[KEY_JUMP] = W [KEY_THRUST] = W"),
            std::string(kPrefix) + "unknown key \"[KEY_JUMP]\", ignored with its value\n");
  EXPECT_EQ(MapText(gControls), MapText(With(CONTROL_THRUST, {{KEY_W, NO_KEY}, 0})));
}

// A file that does not name the controls leaves the map as it is.
TEST_F(ControlsConfig, AFileWithoutControlsKeepsTheMap) {
  // Set to something other than the default, and read with ReadCFG directly because Read would
  // reset the map first. A ReadCFG that restored defaults would otherwise go unnoticed.
  gControls[CONTROL_HAND] = {{KEY_H, NO_KEY}, 3};
  ControlMap before = gControls;
  ASSERT_TRUE(WriteFileBytes("vortana.cfg", "[FILTER] = EAGLE\n"));
  ReadCFG();
  EXPECT_EQ(MapText(gControls), MapText(before));
}

// Every key and button that has a name is written under it and read back.
TEST_F(ControlsConfig, WrittenControlsReadBack) {
  ControlMap map = DefaultControls();
  map[CONTROL_THRUST] = {{KEY_W, KEY_LCONTROL}, 2};
  map[CONTROL_SLOWER] = {{KEY_A, NO_KEY}, 4};
  map[CONTROL_FASTER] = {{KEY_D, NO_KEY}, 5};
  map[CONTROL_DOWN] = {{KEY_S, NO_KEY}, NO_BUTTON};
  map[CONTROL_HAND] = {{KEY_0_PAD, NO_KEY}, 31};
  map[CONTROL_PAUSE] = {{KEY_PAUSE, KEY_P}, 7};
  map[CONTROL_SCREENSHOT] = {{KEY_PRTSCR, NO_KEY}, 8};
  // Button 2 is thrust's as well, a sharing that fast replay is allowed.
  map[CONTROL_FASTREPLAY] = {{KEY_TAB, NO_KEY}, 2};
  gControls = map;
  ASSERT_EQ(WriteCFG(), 0);
  std::string text = ReadFileBytes("vortana.cfg");
  EXPECT_NE(text.find("[KEY_THRUST] = W LCONTROL\n[PAD_THRUST] = X\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[PAD_DOWN] = NONE\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[PAD_HAND] = BUTTON31\n"), std::string::npos) << text;
  // Without this reset the comparison below would pass even if ReadCFG read nothing.
  gControls = DefaultControls();
  testing::internal::CaptureStderr();
  ReadCFG();
  // Silence means that each written name was recognised and no binding was refused as a clash.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(MapText(gControls), MapText(map));
}

}  // namespace
