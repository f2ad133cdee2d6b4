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
#include "core/world/game.h"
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
  void SetUp() override {
    ClearKeys();
    gControls = DefaultControls();
  }
  void TearDown() override {
    ClearKeys();
    gControls = DefaultControls();
  }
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

// The player's map decides what the keys and the buttons of the flight,
// the hand, the pause, the screenshot and fast replay mean; the pad's
// directions steer whatever the map, and the menus keep their keys.
TEST_F(Controls, TheMapDecidesWhatTheFlightKeysMean) {
  FakePadGuard pad;
  gControls[CONTROL_THRUST] = {{KEY_W, NO_KEY}, 2};
  gControls[CONTROL_SLOWER] = {{KEY_Q, KEY_A}, NO_BUTTON};
  gControls[CONTROL_PAUSE] = {{KEY_ENTER, NO_KEY}, 3};
  gControls[CONTROL_SCREENSHOT] = {{KEY_F12, NO_KEY}, 4};
  gControls[CONTROL_FASTREPLAY] = {{KEY_TAB, NO_KEY}, 5};
  gControls[CONTROL_HAND] = {{KEY_H, NO_KEY}, 8};
  const struct {
    const char *input;
    std::function<void(void)> hold;
    bool (*held)(void);
    bool expected;
  } cases[] = {
      {"W thrusts", [] { Key(KEY_W); }, ThrustHeld, true},
      {"W is the thrust of the tick", [] { Key(KEY_W); },
       [] { return TickInput() == INPUT_THRUST; }, true},
      {"Space no longer thrusts", [] { Key(KEY_SPACE); }, ThrustHeld, false},
      {"Up no longer thrusts", [] { Key(KEY_UP); }, ThrustHeld, false},
      {"Space still chooses in the menus", [] { Key(KEY_SPACE); }, ChooseHeld, true},
      {"Up still selects", [] { Key(KEY_UP); }, SelectUpHeld, true},
      {"X thrusts", [] { HoldPad(Pad::X); }, ThrustHeld, true},
      {"A no longer thrusts", [] { HoldPad(Pad::A); }, ThrustHeld, false},
      {"the stick up still thrusts", [] { HoldPad(Pad::Up); }, ThrustHeld, true},
      {"the d-pad left is still slower", [] { HoldPad(Pad::DPadLeft); }, SlowerHeld, true},
      {"either key of two", [] { Key(KEY_A); }, SlowerHeld, true},
      {"Left no longer slows", [] { Key(KEY_LEFT); }, SlowerHeld, false},
      {"Q has no speed readout while it is a control's", [] { Key(KEY_Q); }, SpeedReadoutHeld,
       false},
      {"Enter pauses", [] { Key(KEY_ENTER); }, PauseHeld, true},
      {"and resumes", [] { Key(KEY_ENTER); }, ResumeHeld, true},
      {"P no longer pauses", [] { Key(KEY_P); }, PauseHeld, false},
      {"Start no longer pauses", [] { HoldPad(Pad::Start); }, PauseHeld, false},
      {"Y pauses", [] { HoldPad(Pad::Y); }, PauseHeld, true},
      {"F12 takes screenshots", [] { Key(KEY_F12); }, ScreenshotHeld, true},
      {"F3 no longer does", [] { Key(KEY_F3); }, ScreenshotHeld, false},
      {"LB takes screenshots", [] { HoldPad(Pad::LB); }, ScreenshotHeld, true},
      {"Tab plays fast", [] { Key(KEY_TAB); }, FastHeld, true},
      {"RB plays fast", [] { HoldPad(Pad::RB); }, FastHeld, true},
      {"H sets off the hand", [] { Key(KEY_H); }, HandHeld, true},
      {"Guide sets off the hand", [] { HoldPad(Pad::Guide); }, HandHeld, true},
      {"5 no longer does", [] { Key(KEY_5); }, HandHeld, false},
      {"Escape still goes back", [] { Key(KEY_ESC); }, BackHeld, true},
  };
  for (const auto &c : cases) {
    c.hold();
    PollControls();
    EXPECT_EQ(c.held(), c.expected) << c.input;
    ClearKeys();
  }
  gControls = DefaultControls();
  Key(KEY_Q);
  EXPECT_TRUE(SpeedReadoutHeld()) << "Q is the speed readout while no control has it";
  ClearKeys();
}

// Every key and button with a name reads back from it; the names are the
// file's, upper case and exact.
TEST_F(Controls, KeysAndButtonsHaveNamesThatReadBack) {
  int named = 0;
  for (int scancode = 0; scancode < KEY_MAX; scancode++) {
    const char *name = KeyName(scancode);
    if (!name) continue;
    named++;
    EXPECT_EQ(KeyByName(name), scancode) << name;
  }
  EXPECT_EQ(named, KEY_MAX - 1 - 8) << "every key but the scancode 0 and the eight unknown ones";
  EXPECT_STREQ(KeyName(KEY_SPACE), "SPACE");
  EXPECT_STREQ(KeyName(KEY_UP), "UP");
  EXPECT_STREQ(KeyName(KEY_5), "5");
  EXPECT_STREQ(KeyName(KEY_5_PAD), "PAD5");
  EXPECT_STREQ(KeyName(KEY_F3), "F3");
  EXPECT_STREQ(KeyName(KEY_SEMICOLON), "SEMICOLON");
  EXPECT_STREQ(KeyName(KEY_CAPSLOCK), "CAPSLOCK");
  EXPECT_EQ(KeyName(KEY_UNKNOWN1), nullptr);
  EXPECT_EQ(KeyName(KEY_MAX), nullptr);
  EXPECT_EQ(KeyName(-1), nullptr);
  for (const char *word : {"", "space", "NONE", "KEY_SPACE", "SPACE "})
    EXPECT_EQ(KeyByName(word), NO_KEY) << word;
  for (int button = 0; button < MAX_JOYSTICK_BUTTONS; button++)
    EXPECT_EQ(ButtonByName(ButtonName(button)), button);
  EXPECT_STREQ(ButtonName(0), "A");
  EXPECT_STREQ(ButtonName(7), "START");
  EXPECT_STREQ(ButtonName(10), "RS");
  EXPECT_STREQ(ButtonName(11), "BUTTON11");
  EXPECT_EQ(ButtonName(NO_BUTTON), nullptr);
  EXPECT_EQ(ButtonName(MAX_JOYSTICK_BUTTONS), nullptr);
  for (const char *word : {"", "a", "NONE", "BUTTON32", "BUTTON"})
    EXPECT_EQ(ButtonByName(word), NO_BUTTON) << word;
  EXPECT_EQ(KeysText(DefaultControls()[CONTROL_THRUST]), "SPACE or UP");
  EXPECT_EQ(KeysText(DefaultControls()[CONTROL_FASTREPLAY]), "F");
}

// A key or a button is another control's where both are read on one
// screen, or the game's own; fast replay, read only while a run is
// watched, may share the flight's.
TEST_F(Controls, WhatAKeyOrButtonIsTakenBy) {
  const ControlMap &map = DefaultControls();
  const struct {
    int control, scancode;
    const char *taken;
  } keys[] = {
      {CONTROL_THRUST, KEY_P, "pause"},        {CONTROL_THRUST, KEY_F, nullptr},
      {CONTROL_THRUST, KEY_UP, nullptr},       {CONTROL_THRUST, KEY_W, nullptr},
      {CONTROL_FASTREPLAY, KEY_P, "pause"},    {CONTROL_FASTREPLAY, KEY_SPACE, nullptr},
      {CONTROL_SCREENSHOT, KEY_F, "fast replay"}, {CONTROL_PAUSE, KEY_F3, "screenshot"},
      {CONTROL_HAND, KEY_F9, "smoothing"},     {CONTROL_HAND, KEY_F10, "the frame rate"},
      {CONTROL_DOWN, KEY_ESC, "leaving"},      {CONTROL_DOWN, KEY_LEFT, "slower"},
      {CONTROL_DOWN, KEY_Q, nullptr},          {CONTROL_DOWN, KEY_ENTER, nullptr},
  };
  for (const auto &k : keys) {
    const char *taken = KeyTakenBy(map, k.control, k.scancode);
    EXPECT_STREQ(taken ? taken : "(free)", k.taken ? k.taken : "(free)")
        << ControlName(k.control) << " " << KeyName(k.scancode);
  }
  const struct {
    int control, button;
    const char *taken;
  } buttons[] = {
      {CONTROL_PAUSE, 0, "thrust"},        {CONTROL_FASTREPLAY, 7, "pause"},
      {CONTROL_THRUST, 1, "leaving"},      {CONTROL_HAND, 6, "leaving"},
      {CONTROL_HAND, 2, nullptr},          {CONTROL_FASTREPLAY, 0, nullptr},
      {CONTROL_SCREENSHOT, 0, "thrust"},   {CONTROL_HAND, NO_BUTTON, nullptr},
  };
  for (const auto &b : buttons) {
    const char *taken = ButtonTakenBy(map, b.control, b.button);
    EXPECT_STREQ(taken ? taken : "(free)", b.taken ? b.taken : "(free)")
        << ControlName(b.control) << " " << b.button;
  }
  for (int control = 0; control < CONTROL_COUNT; control++)
    EXPECT_FALSE(ControlClashes(map, control)) << ControlName(control);
}

// The watch of the controls screen takes the next key or button pressed;
// what was held when it started counts once let go and pressed again.
TEST_F(Controls, ThePressWatchTakesTheNextNewPress) {
  FakePadGuard pad;
  Key(KEY_SPACE);
  HoldPad(Pad::A);
  PollControls();
  PressWatch watch;
  StartPressWatch(&watch);
  int scancode, button;
  EXPECT_FALSE(NextPress(&watch, &scancode, &button)) << "held from before";
  key[KEY_SPACE] = 0;
  EXPECT_FALSE(NextPress(&watch, &scancode, &button));
  Key(KEY_SPACE);
  ASSERT_TRUE(NextPress(&watch, &scancode, &button));
  EXPECT_EQ(scancode, KEY_SPACE);
  EXPECT_EQ(button, NO_BUTTON);
  EXPECT_FALSE(NextPress(&watch, &scancode, &button)) << "still held";
  HoldPad(Pad::A, false);
  PollControls();
  EXPECT_FALSE(NextPress(&watch, &scancode, &button));
  HoldPad(Pad::Y);
  PollControls();
  ASSERT_TRUE(NextPress(&watch, &scancode, &button));
  EXPECT_EQ(scancode, NO_KEY);
  EXPECT_EQ(button, 3);
  Key(KEY_LCONTROL);
  Key(KEY_W);
  ASSERT_TRUE(NextPress(&watch, &scancode, &button));
  EXPECT_EQ(scancode, KEY_W) << "the first of two in scancode order";
  EXPECT_FALSE(NextPress(&watch, &scancode, &button)) << "the other one is taken as seen";
}

}  // namespace
