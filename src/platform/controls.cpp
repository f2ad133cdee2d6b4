// The player's controls: the keyboard and any gamepad, read as meanings
// through the map of the player's own keys and buttons.
#include "platform/controls.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "core/run/run.h"
#include "platform/settings.h"

ControlMap gControls = DefaultControls();

namespace {

enum PadButton { PAD_FIRST = 0, PAD_SECOND = 1, PAD_BACK = 6, PAD_START = 7 };
enum Direction { DIR_LEFT, DIR_RIGHT, DIR_UP, DIR_DOWN };

// The d-pad of Xbox-style and PlayStation-style pads: axes 6 and 7, after
// two sticks and two triggers.
const int kDPadFirstAxis = 6;

bool ButtonHeld(const JOYSTICK_INFO &pad, int button) {
  return button >= 0 && button < pad.num_buttons && pad.button[button].b;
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

bool ControlHeld(int control) {
  const Binding &b = gControls[control];
  for (int scancode : b.keys)
    if (scancode != NO_KEY && key[scancode]) return true;
  return PadButtonHeld(b.button);
}

// The keys by scancode, in Allegro's order; nullptr where a scancode has no
// key of its own.
const char *const kKeyNames[KEY_MAX] = {
    nullptr,
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "PAD0", "PAD1", "PAD2", "PAD3", "PAD4", "PAD5", "PAD6", "PAD7", "PAD8", "PAD9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "ESC", "TILDE", "MINUS", "EQUALS", "BACKSPACE", "TAB", "OPENBRACE", "CLOSEBRACE",
    "ENTER", "COLON", "QUOTE", "BACKSLASH", "BACKSLASH2", "COMMA", "STOP", "SLASH",
    "SPACE", "INSERT", "DEL", "HOME", "END", "PGUP", "PGDN",
    "LEFT", "RIGHT", "UP", "DOWN",
    "PADSLASH", "PADASTERISK", "PADMINUS", "PADPLUS", "PADDEL", "PADENTER",
    "PRTSCR", "PAUSE", "ABNT_C1", "YEN", "KANA", "CONVERT", "NOCONVERT", "AT",
    "CIRCUMFLEX", "COLON2", "KANJI", "PADEQUALS", "BACKQUOTE", "SEMICOLON", "COMMAND",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "LSHIFT", "RSHIFT", "LCONTROL", "RCONTROL", "ALT", "ALTGR", "LWIN", "RWIN",
    "MENU", "SCRLOCK", "NUMLOCK", "CAPSLOCK",
};
static_assert(KEY_CAPSLOCK == KEY_MAX - 1, "the last key of the table is Caps Lock");

// The buttons of an Xbox-style pad under the Linux joystick API; the rest
// by number.
const char *const kButtonNames[] = {"A",  "B",     "X",     "Y",  "LB", "RB",
                                    "BACK", "START", "GUIDE", "LS", "RS"};
const int kNamedButtons = sizeof kButtonNames / sizeof *kButtonNames;

struct Fixed {
  int code;
  const char *use;
};
// The game's own keys and buttons, which no control can have. Escape and
// the pad's Back controls keep the old key on the controls screen.
const Fixed kFixedKeys[] = {{KEY_ESC, "leaving"},
                            {KEY_F8, "smoothing"},
                            {KEY_F9, "smoothing"},
                            {KEY_F10, "the frame rate"},
                            {KEY_F11, "the frame rate"}};
const Fixed kFixedButtons[] = {{PAD_SECOND, "leaving"}, {PAD_BACK, "leaving"}};

const char *FixedUse(const Fixed *table, size_t count, int code) {
  for (size_t i = 0; i < count; i++)
    if (table[i].code == code) return table[i].use;
  return nullptr;
}

// The flight is read only in a game and fast replay only while a run is
// watched: the two may share a key or a button. Every other pair is read
// on one screen.
bool ReadTogether(int a, int b) {
  auto flight = [](int c) { return c <= CONTROL_HAND; };
  if (a == CONTROL_FASTREPLAY) return !flight(b);
  if (b == CONTROL_FASTREPLAY) return !flight(a);
  return true;
}

bool KeyMapped(int scancode) {
  for (const Binding &b : gControls)
    for (int k : b.keys)
      if (k == scancode) return true;
  return false;
}

}  // namespace

const ControlMap &DefaultControls(void) {
  static const ControlMap kDefaults = {{
      {{KEY_SPACE, KEY_UP}, PAD_FIRST},
      {{KEY_LEFT, NO_KEY}, NO_BUTTON},
      {{KEY_RIGHT, NO_KEY}, NO_BUTTON},
      {{KEY_DOWN, NO_KEY}, NO_BUTTON},
      {{KEY_5, NO_KEY}, NO_BUTTON},
      {{KEY_P, NO_KEY}, PAD_START},
      {{KEY_F3, NO_KEY}, NO_BUTTON},
      {{KEY_F, NO_KEY}, PAD_FIRST},
  }};
  return kDefaults;
}

const char *ControlName(int control) {
  static const char *const kNames[CONTROL_COUNT] = {
      "thrust", "slower", "faster", "down", "hand", "pause", "screenshot", "fast replay"};
  return control >= 0 && control < CONTROL_COUNT ? kNames[control] : "?";
}

const char *ControlWord(int control) {
  static const char *const kWords[CONTROL_COUNT] = {
      "THRUST", "SLOWER", "FASTER", "DOWN", "HAND", "PAUSE", "SCREENSHOT", "FASTREPLAY"};
  return control >= 0 && control < CONTROL_COUNT ? kWords[control] : "?";
}

const char *KeyName(int scancode) {
  return scancode > 0 && scancode < KEY_MAX ? kKeyNames[scancode] : nullptr;
}

int KeyByName(const char *name) {
  for (int scancode = 1; scancode < KEY_MAX; scancode++)
    if (kKeyNames[scancode] && std::strcmp(kKeyNames[scancode], name) == 0) return scancode;
  return NO_KEY;
}

const char *ButtonName(int button) {
  static char numbered[MAX_JOYSTICK_BUTTONS][12];
  if (button < 0 || button >= MAX_JOYSTICK_BUTTONS) return nullptr;
  if (button < kNamedButtons) return kButtonNames[button];
  if (!numbered[button][0])
    std::snprintf(numbered[button], sizeof numbered[button], "BUTTON%d", button);
  return numbered[button];
}

int ButtonByName(const char *name) {
  for (int button = 0; button < MAX_JOYSTICK_BUTTONS; button++)
    if (std::strcmp(ButtonName(button), name) == 0) return button;
  return NO_BUTTON;
}

std::string KeysText(const Binding &binding, const char *separator) {
  std::string text;
  for (int scancode : binding.keys) {
    const char *name = KeyName(scancode);
    if (!name) continue;
    if (!text.empty()) text += separator;
    text += name;
  }
  return text;
}

const char *KeyTakenBy(const ControlMap &map, int control, int scancode) {
  if (const char *use = FixedUse(kFixedKeys, sizeof kFixedKeys / sizeof *kFixedKeys, scancode))
    return use;
  for (int other = 0; other < CONTROL_COUNT; other++) {
    if (other == control || !ReadTogether(control, other)) continue;
    for (int k : map[other].keys)
      if (k != NO_KEY && k == scancode) return ControlName(other);
  }
  return nullptr;
}

const char *ButtonTakenBy(const ControlMap &map, int control, int button) {
  if (button == NO_BUTTON) return nullptr;
  const size_t count = sizeof kFixedButtons / sizeof *kFixedButtons;
  if (const char *use = FixedUse(kFixedButtons, count, button)) return use;
  for (int other = 0; other < CONTROL_COUNT; other++)
    if (other != control && ReadTogether(control, other) && map[other].button == button)
      return ControlName(other);
  return nullptr;
}

bool IsBackButton(int button) { return button == PAD_SECOND || button == PAD_BACK; }

bool ControlClashes(const ControlMap &map, int control) {
  const Binding &b = map[control];
  if (b.keys[0] == b.keys[1]) return true;
  for (int scancode : b.keys)
    if (scancode != NO_KEY && KeyTakenBy(map, control, scancode)) return true;
  return ButtonTakenBy(map, control, b.button) != nullptr;
}

void StartPressWatch(PressWatch *watch) {
  watch->keys.fill(true);
  watch->buttons.fill(true);
  // With everything taken as held before, nothing is a new press: the one
  // call only records what is held now.
  int scancode, button;
  NextPress(watch, &scancode, &button);
}

// A key held now and not at the last look; every key's state is taken
// before it returns, so that one look never loses a release.
bool NextPress(PressWatch *watch, int *scancode, int *button) {
  *scancode = NO_KEY;
  *button = NO_BUTTON;
  for (int k = 1; k < KEY_MAX; k++) {
    bool held = key[k];
    if (held && !watch->keys[k] && *scancode == NO_KEY && *button == NO_BUTTON) *scancode = k;
    watch->keys[k] = held;
  }
  for (int b = 0; b < MAX_JOYSTICK_BUTTONS; b++) {
    bool held = PadButtonHeld(b);
    if (held && !watch->buttons[b] && *scancode == NO_KEY && *button == NO_BUTTON) *button = b;
    watch->buttons[b] = held;
  }
  return *scancode != NO_KEY || *button != NO_BUTTON;
}

// Without a pad the driver still leaves its message in allegro_error; no pad
// is no fault, and its message must not stand for the reason of a later one.
void InstallControls(void) {
  if (!Settings.joystick) return;
  if (install_joystick(JOY_TYPE_AUTODETECT) != 0 || num_joysticks == 0) allegro_error[0] = '\0';
}

void PollControls(void) {
  if (num_joysticks > 0) poll_joystick();
}

bool PadConnected(void) { return num_joysticks > 0; }

bool ThrustHeld(void) { return ControlHeld(CONTROL_THRUST) || PadPointsTo(DIR_UP); }

bool SlowerHeld(void) { return ControlHeld(CONTROL_SLOWER) || PadPointsTo(DIR_LEFT); }

bool FasterHeld(void) { return ControlHeld(CONTROL_FASTER) || PadPointsTo(DIR_RIGHT); }

bool DownHeld(void) { return ControlHeld(CONTROL_DOWN) || PadPointsTo(DIR_DOWN); }

bool HandHeld(void) { return ControlHeld(CONTROL_HAND); }

bool FastHeld(void) { return ControlHeld(CONTROL_FASTREPLAY); }

bool PauseHeld(void) { return ControlHeld(CONTROL_PAUSE); }

bool ResumeHeld(void) { return PauseHeld() || ThrustHeld(); }

bool ScreenshotHeld(void) { return ControlHeld(CONTROL_SCREENSHOT); }

bool SpeedReadoutHeld(void) { return key[KEY_Q] && !KeyMapped(KEY_Q); }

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

bool LetterUpHeld(void) { return SelectUpHeld(); }

bool LetterDownHeld(void) { return SelectDownHeld(); }

bool NextPlaceHeld(void) { return key[KEY_RIGHT] || PadPointsTo(DIR_RIGHT); }

bool PreviousPlaceHeld(void) { return ChangeBackHeld(); }

int TickInput(void) {
  return (ThrustHeld() ? INPUT_THRUST : 0) | (SlowerHeld() ? INPUT_SLOWER : 0) |
         (FasterHeld() ? INPUT_FASTER : 0) | (DownHeld() ? INPUT_DOWN : 0) |
         (HandHeld() ? INPUT_HAND : 0);
}
