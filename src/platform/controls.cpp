// The player's controls: the keyboard and any gamepad, read as meanings.
#include "platform/controls.h"

#include <allegro.h>

#include "core/run/run.h"
#include "platform/settings.h"

namespace {

enum PadButton { PAD_FIRST = 0, PAD_SECOND = 1, PAD_BACK = 6, PAD_START = 7 };
enum Direction { DIR_LEFT, DIR_RIGHT, DIR_UP, DIR_DOWN };

// The d-pad of Xbox-style and PlayStation-style pads: axes 6 and 7, after
// two sticks and two triggers.
const int kDPadFirstAxis = 6;

bool ButtonHeld(const JOYSTICK_INFO &pad, int button) {
  return button < pad.num_buttons && pad.button[button].b;
}

bool StickPointsTo(const JOYSTICK_STICK_INFO &stick, Direction d) {
  if (stick.num_axis < 2) return false;
  const JOYSTICK_AXIS_INFO &x = stick.axis[0];
  const JOYSTICK_AXIS_INFO &y = stick.axis[1];
  switch (d) {
    case DIR_LEFT: return x.d1;
    case DIR_RIGHT: return x.d2;
    case DIR_UP: return y.d1;
    case DIR_DOWN: return y.d2;
  }
  return false;
}

// The stick made of axes 6 and 7, or null. The driver groups the axes into
// sticks in order, two at a time, and a lone last axis into a throttle.
const JOYSTICK_STICK_INFO *DPad(const JOYSTICK_INFO &pad) {
  int axis = 0;
  for (int s = 0; s < pad.num_sticks && axis <= kDPadFirstAxis; s++) {
    if (axis == kDPadFirstAxis && pad.stick[s].num_axis == 2) return &pad.stick[s];
    axis += pad.stick[s].num_axis;
  }
  return nullptr;
}

bool PadPointsTo(Direction d) {
  for (int i = 0; i < num_joysticks; i++) {
    const JOYSTICK_INFO &pad = joy[i];
    if (pad.num_sticks > 0 && StickPointsTo(pad.stick[0], d)) return true;
    const JOYSTICK_STICK_INFO *dpad = DPad(pad);
    if (dpad && StickPointsTo(*dpad, d)) return true;
  }
  return false;
}

bool PadButtonHeld(int button) {
  for (int i = 0; i < num_joysticks; i++)
    if (ButtonHeld(joy[i], button)) return true;
  return false;
}

}  // namespace

// Without a pad the driver still leaves its message in allegro_error; no pad
// is no fault, and its message must not stand for the reason of a later one.
void InstallControls(void) {
  if (!Settings.joystick) return;
  if (install_joystick(JOY_TYPE_AUTODETECT) != 0 || num_joysticks == 0) allegro_error[0] = '\0';
}

void PollControls(void) {
  if (num_joysticks > 0) poll_joystick();
}

bool ThrustHeld(void) {
  return key[KEY_SPACE] || key[KEY_UP] || PadPointsTo(DIR_UP) || PadButtonHeld(PAD_FIRST);
}

bool SlowerHeld(void) { return key[KEY_LEFT] || PadPointsTo(DIR_LEFT); }

bool FasterHeld(void) { return key[KEY_RIGHT] || PadPointsTo(DIR_RIGHT); }

bool DownHeld(void) { return key[KEY_DOWN] || PadPointsTo(DIR_DOWN); }

bool HandHeld(void) { return key[KEY_5]; }

bool FastHeld(void) { return key[KEY_F] || PadButtonHeld(PAD_FIRST); }

bool PauseHeld(void) { return key[KEY_P] || PadButtonHeld(PAD_START); }

bool ResumeHeld(void) { return PauseHeld() || ThrustHeld(); }

bool BackHeld(void) {
  return key[KEY_ESC] || PadButtonHeld(PAD_SECOND) || PadButtonHeld(PAD_BACK);
}

bool SelectUpHeld(void) { return key[KEY_UP] || PadPointsTo(DIR_UP); }

bool SelectDownHeld(void) { return key[KEY_DOWN] || PadPointsTo(DIR_DOWN); }

bool ChooseHeld(void) {
  return key[KEY_SPACE] || key[KEY_RIGHT] || PadButtonHeld(PAD_FIRST) || PadPointsTo(DIR_RIGHT);
}

bool ChangeBackHeld(void) { return key[KEY_LEFT] || PadPointsTo(DIR_LEFT); }

bool MenuControlHeld(void) {
  return SelectUpHeld() || SelectDownHeld() || ChooseHeld() || ChangeBackHeld();
}

bool PadAcceptHeld(void) { return PadButtonHeld(PAD_FIRST); }

int TickInput(void) {
  return (ThrustHeld() ? INPUT_THRUST : 0) | (SlowerHeld() ? INPUT_SLOWER : 0) |
         (FasterHeld() ? INPUT_FASTER : 0) | (DownHeld() ? INPUT_DOWN : 0) |
         (HandHeld() ? INPUT_HAND : 0);
}
