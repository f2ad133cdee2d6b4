// The meanings of the controls, read from the keys and from the stand-in
// gamepad's joy[] state: every meaning is checked for every input, so that a
// control that means too much shows as clearly as one that means too little.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "app/main.h"
#include "support/headless.h"

namespace {

struct Meaning {
  const char *name;
  bool (*held)(void);
};

const Meaning kMeanings[] = {
    {"thrust", ThrustHeld},        {"slower", SlowerHeld},         {"faster", FasterHeld},
    {"down", DownHeld},            {"pause", PauseHeld},           {"resume", ResumeHeld},
    {"back", BackHeld},            {"select up", SelectUpHeld},    {"select down", SelectDownHeld},
    {"choose", ChooseHeld},        {"change back", ChangeBackHeld}, {"menu control", MenuControlHeld},
    {"accept name", PadAcceptHeld},
};

// The meanings held now, by name, in the order of the table.
std::string HeldMeanings(void) {
  std::string held;
  for (const Meaning &m : kMeanings) {
    if (!m.held()) continue;
    if (!held.empty()) held += ", ";
    held += m.name;
  }
  return held;
}

struct InputCase {
  const char *input;
  std::function<void(void)> hold;
  const char *meanings;
};

void Key(int scancode) { key[scancode] = 1; }

const char kThrustUp[] = "thrust, resume, select up, menu control";
const char kDown[] = "down, select down, menu control";
const char kLeft[] = "slower, change back, menu control";
const char kRight[] = "faster, choose, menu control";

const std::vector<InputCase> &InputCases(void) {
  static const std::vector<InputCase> cases = {
      {"nothing", [] {}, ""},
      {"Space", [] { Key(KEY_SPACE); }, "thrust, resume, choose, menu control"},
      {"Up", [] { Key(KEY_UP); }, kThrustUp},
      {"Down", [] { Key(KEY_DOWN); }, kDown},
      {"Left", [] { Key(KEY_LEFT); }, kLeft},
      {"Right", [] { Key(KEY_RIGHT); }, kRight},
      {"P", [] { Key(KEY_P); }, "pause, resume"},
      {"Escape", [] { Key(KEY_ESC); }, "back"},
      {"Enter (read by the name entry itself)", [] { Key(KEY_ENTER); }, ""},
      {"A", [] { HoldPad(Pad::A); }, "thrust, resume, choose, menu control, accept name"},
      {"B", [] { HoldPad(Pad::B); }, "back"},
      {"Back", [] { HoldPad(Pad::Back); }, "back"},
      {"Start", [] { HoldPad(Pad::Start); }, "pause, resume"},
      {"X, Y, the shoulders, Guide and the stick clicks",
       [] {
         for (Pad p : {Pad::X, Pad::Y, Pad::LB, Pad::RB, Pad::Guide, Pad::LeftClick,
                       Pad::RightClick})
           HoldPad(p);
       },
       ""},
      {"left stick up", [] { HoldPad(Pad::Up); }, kThrustUp},
      {"left stick down", [] { HoldPad(Pad::Down); }, kDown},
      {"left stick left", [] { HoldPad(Pad::Left); }, kLeft},
      {"left stick right", [] { HoldPad(Pad::Right); }, kRight},
      {"d-pad up", [] { HoldPad(Pad::DPadUp); }, kThrustUp},
      {"d-pad down", [] { HoldPad(Pad::DPadDown); }, kDown},
      {"d-pad left", [] { HoldPad(Pad::DPadLeft); }, kLeft},
      {"d-pad right", [] { HoldPad(Pad::DPadRight); }, kRight},
      {"the right stick every way",
       [] {
         HoldPad(Pad::RightUp);
         HoldPad(Pad::RightLeft);
       },
       ""},
      {"the right stick the other way",
       [] {
         HoldPad(Pad::RightDown);
         HoldPad(Pad::RightRight);
       },
       ""},
      {"both triggers pulled", [] {
         HoldPad(Pad::LeftTrigger);
         HoldPad(Pad::RightTrigger);
       },
       ""},
      {"the second pad's A", [] { HoldPad(Pad::A, true, 1); },
       "thrust, resume, choose, menu control, accept name"},
      {"the second pad's d-pad down", [] { HoldPad(Pad::DPadDown, true, 1); }, kDown},
  };
  return cases;
}

class Controls : public ::testing::Test {
 protected:
  void SetUp() override { ClearKeys(); }
  void TearDown() override { ClearKeys(); }
};

TEST_F(Controls, EachInputMeansWhatItShould) {
  FakePadGuard pads(2);
  ASSERT_EQ(HeldMeanings(), "") << "triggers at rest steer nothing";
  for (const InputCase &c : InputCases()) {
    c.hold();
    PollControls();
    EXPECT_EQ(HeldMeanings(), c.meanings) << c.input;
    ClearKeys();
  }
}

// With the joystick switched off (or no pad found) the driver reports no
// pad; whatever joy[] holds is not read.
TEST_F(Controls, WithoutAPadOnlyTheKeysCount) {
  FakePadGuard pad;
  for (Pad p : {Pad::A, Pad::B, Pad::Start, Pad::Up}) HoldPad(p);
  PollControls();
  num_joysticks = 0;
  EXPECT_EQ(HeldMeanings(), "");
  key[KEY_ESC] = 1;
  EXPECT_EQ(HeldMeanings(), "back");
  num_joysticks = 1;
}

// Pads of other shapes: a d-pad-only pad steers with its two axes; a pad of
// seven axes has no d-pad stick (its last axis is a lone throttle) and one
// of two buttons has no Start, whatever joy[] holds beyond them.
TEST_F(Controls, SmallerPadsReadOnlyWhatTheyHave) {
  FakePadGuard pad;
  JOYSTICK_INFO &device = PadDevice();
  auto held = [](Pad p) {
    HoldPad(p);
    PollControls();
    return HeldMeanings();
  };

  device.num_sticks = 1;
  EXPECT_EQ(held(Pad::Up), kThrustUp) << "two axes";
  ClearKeys();
  EXPECT_EQ(held(Pad::DPadUp), "") << "two axes: there is no fourth stick";
  ClearKeys();

  device.num_sticks = 4;
  device.stick[3].num_axis = 1;
  EXPECT_EQ(held(Pad::DPadLeft), "") << "seven axes: the last one is a throttle";
  ClearKeys();
  device.stick[3].num_axis = 2;

  device.num_buttons = 2;
  HoldPad(Pad::Start);
  EXPECT_EQ(held(Pad::Back), "") << "two buttons";
  EXPECT_EQ(held(Pad::B), "back") << "two buttons";
}

// Finding no pad (the device named here does not exist), the start-up says
// nothing and leaves nothing in allegro_error for a later failure's message
// to show; with [JOYSTICK] = NO it does not even look.
TEST_F(Controls, AMissingPadLeavesNoMessage) {
  SettingsRecord saved = Settings;
  // A configuration in memory: Allegro would write one set on its file,
  // allegro.cfg in the working folder that every test runner shares.
  push_config_state();
  set_config_data("", 0);
  set_config_string("joystick", "joystick_device", "/nonexistent/js0");
  std::strcpy(allegro_error, "earlier");
  Settings.joystick = 0;
  InstallControls();
  EXPECT_STREQ(allegro_error, "earlier");
  Settings.joystick = 1;
  InstallControls();
  EXPECT_EQ(num_joysticks, 0);
  EXPECT_STREQ(allegro_error, "");
  remove_joystick();
  pop_config_state();
  Settings = saved;
}

}  // namespace
