// What the player asks for, read from the keyboard and from any gamepad.
//
// Each control is one meaning read from both devices; the loops ask for the
// meaning, never for a key or a button. Every meaning is the state held at
// the moment of asking: a held control acts again on every tick or frame
// unless the screen latches it (the menus and the end screens do).
//
// The player's own controls (thrust, slower, faster, down, the hand, pause,
// screenshot and fast replay) are a map from each meaning to its keys and
// its pad button, which the player may change (the options' controls
// screen, vortana.cfg). The pad's directions always steer besides (up
// thrusts, left is slower, right faster, down moves down), and the menus,
// Back and the name entry keep their fixed keys, so that a map gone wrong
// can always be put right.
//
// Pads are read through Allegro's joystick driver with the numbering the
// Linux joystick API gives Xbox-style pads (the xpad driver, most pads in
// their XInput mode, handhelds): button 0 (A) is the first button, 1 (B) the
// second, 6 Back, 7 Start. Directions come from stick 0 (the left stick, or
// the d-pad of a pad without sticks) and from the d-pad of pads with eight
// or more axes, which the API gives as axes 6 and 7; the triggers (axes 2
// and 5) rest at one end and never steer.
//
// Callers: Init (InstallControls), every loop after it presents a frame and
// the pause's wait (PollControls), the game and demonstration loops (the
// flight's thrust, slower, faster, down and the hand, read once per tick;
// back, pause, resume), the menus (select, choose, change, back), the end
// screens (back, accept name, the pad's letters), the controls screen and
// the configuration file (the map, the names of keys and buttons).
#ifndef VORTANA_CONTROLS_H
#define VORTANA_CONTROLS_H

#include <allegro.h>

#include <array>
#include <string>

// Installs the joystick driver with autodetection when Settings.joystick is
// on. Without a pad, or when the driver cannot be installed, the game is
// keyboard-only and says nothing.
void InstallControls(void);
// Takes the pads' new state into joy[]; once per presented frame, right
// after it is presented, and in loops that wait without presenting.
void PollControls(void);
// Whether a pad was found: what the screens tell the player of it.
bool PadConnected(void);

// The controls the player may map, in the order the controls screen lists
// them.
enum Control {
  CONTROL_THRUST,
  CONTROL_SLOWER,
  CONTROL_FASTER,
  CONTROL_DOWN,
  CONTROL_HAND,
  CONTROL_PAUSE,
  CONTROL_SCREENSHOT,
  CONTROL_FASTREPLAY,
  CONTROL_COUNT
};
enum { CONTROL_KEYS = 2, NO_KEY = 0, NO_BUTTON = -1 };

// One control's keys (Allegro scancodes, the first always set, the second
// NO_KEY when there is one only) and its pad button (NO_BUTTON for none).
struct Binding {
  std::array<int, CONTROL_KEYS> keys;
  int button;
};
typedef std::array<Binding, CONTROL_COUNT> ControlMap;

// The map in force; DefaultControls until the configuration or the player
// changes it.
extern ControlMap gControls;
// Space or Up thrusts, with A; Left slower, Right faster, Down down; 5 the
// hand; P pauses, with Start; F3 a screenshot; F fast replay, with A.
const ControlMap &DefaultControls(void);

// "thrust", "slower", ... "fast replay": the control's name on screen.
const char *ControlName(int control);
// "THRUST", ... "FASTREPLAY": its word in the configuration file.
const char *ControlWord(int control);

// The name of a key as the screens show it and the configuration file
// keeps it ("SPACE", "UP", "W", "PAD5", "LCONTROL"); nullptr for a scancode
// without one. KeyByName is its inverse, NO_KEY for a word that names none
// (names are upper case, exactly).
const char *KeyName(int scancode);
int KeyByName(const char *name);
// The name of a pad button ("A", "B", "X", "Y", "LB", "RB", "BACK",
// "START", "GUIDE", "LS", "RS", then "BUTTON11" on); nullptr out of range.
// ButtonByName is its inverse, NO_BUTTON for a word that names none.
const char *ButtonName(int button);
int ButtonByName(const char *name);
// The control's keys for the player: "SPACE or UP", "LEFT"; with another
// separator, as the configuration file lists them ("SPACE UP").
std::string KeysText(const Binding &binding, const char *separator = " or ");

// What already uses the key or the button where the control is read: the
// name of another control read on the same screen (fast replay is read
// only while a run is watched, the flight only in a game), or of a fixed
// key of the game ("leaving", "smoothing", "the frame rate"). nullptr when
// the control may have it.
const char *KeyTakenBy(const ControlMap &map, int control, int scancode);
const char *ButtonTakenBy(const ControlMap &map, int control, int button);
// The pad's buttons that mean Back (B and Back): on the controls screen
// they keep a control's old button, as Escape keeps its keys.
bool IsBackButton(int button);
// Whether one of the control's keys or its button is taken (KeyTakenBy,
// ButtonTakenBy), or it names one key twice.
bool ControlClashes(const ControlMap &map, int control);

// Watches every key and pad button for a new press, so that the controls
// screen can take whatever the player presses next: what is held when the
// watch starts counts only once it has been let go.
struct PressWatch {
  std::array<bool, KEY_MAX> keys;
  std::array<bool, MAX_JOYSTICK_BUTTONS> buttons;
};
void StartPressWatch(PressWatch *watch);
// A key or a button pressed since the last look: true with *scancode set
// (and *button NO_BUTTON) or *button set (and *scancode NO_KEY).
bool NextPress(PressWatch *watch, int *scancode, int *button);

// Flight, once per tick.
bool ThrustHeld(void);  // thrust's keys and button; pad up
bool SlowerHeld(void);  // slower's; pad left
bool FasterHeld(void);  // faster's; pad right
bool DownHeld(void);    // down's; pad down (moves the ship only while gravity is off)

// What the controls held now ask of the world: one tick's input, INPUT_*
// bits (core/run/run.h). The game loop reads it once per tick.
int TickInput(void);

// In a game or a demonstration.
bool HandHeld(void);        // sets off the giant hand
bool PauseHeld(void);       // pause's keys and button
bool ResumeHeld(void);      // what pauses, or thrust
bool ScreenshotHeld(void);  // screenshot's keys and button (also in the menus)
// The speed readout: Q, unless one of the player's controls has it.
bool SpeedReadoutHeld(void);
// Leave the game, end a demonstration, go back in a menu or quit it, leave
// an end screen: Escape; the second button or Back.
bool BackHeld(void);

// Watching a run: held, the run plays four times as fast.
bool FastHeld(void);

// Menus.
bool SelectUpHeld(void);    // Up; pad up
bool SelectDownHeld(void);  // Down; pad down
bool ChooseHeld(void);      // Space or Right; the first button or pad right
bool ChangeBackHeld(void);  // Left; pad left (an option one step back)
// Any menu control but Back: what keeps a menu's latch set.
bool MenuControlHeld(void);

// The result screen: the pad's first button takes the name as it stands.
// The keyboard's Enter is read by the name entry with the typed characters.
bool PadAcceptHeld(void);
// The name entry letter by letter: up and down step the letter of the
// cursor's place, right and left move the cursor (the pad and the arrow
// keys).
bool LetterUpHeld(void);
bool LetterDownHeld(void);
bool NextPlaceHeld(void);
bool PreviousPlaceHeld(void);

#endif
