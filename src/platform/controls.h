// What the player asks for, read from the keyboard and from any gamepad.
//
// Each control is one meaning read from both devices; the loops ask for the
// meaning, never for a key or a button. Every meaning is the state held at
// the moment of asking: a held control acts again on every tick or frame
// unless the screen latches it (the menus and the end screens do).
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
// the pause's wait (PollControls), the game and demonstration loops (the flight's thrust,
// slower, faster, down and the hand, read once per tick; back, pause,
// resume), the menus
// (select, choose, change, back), the end screens (back, accept name).
#ifndef VORTANA_CONTROLS_H
#define VORTANA_CONTROLS_H

// Installs the joystick driver with autodetection when Settings.joystick is
// on. Without a pad, or when the driver cannot be installed, the game is
// keyboard-only and says nothing.
void InstallControls(void);
// Takes the pads' new state into joy[]; once per presented frame, right
// after it is presented, and in loops that wait without presenting.
void PollControls(void);

// Flight, once per tick.
bool ThrustHeld(void);  // Space or Up; pad up or the first button
bool SlowerHeld(void);  // Left; pad left
bool FasterHeld(void);  // Right; pad right
bool DownHeld(void);    // Down; pad down (moves the ship only while gravity is off)

// What the controls held now ask of the world: one tick's input, INPUT_*
// bits (core/run/run.h). The game loop reads it once per tick.
int TickInput(void);

// In a game or a demonstration.
bool HandHeld(void);    // 5: sets off the giant hand (the keyboard only)
bool PauseHeld(void);   // P; Start
bool ResumeHeld(void);  // what pauses, or thrust (P, Space, Up; Start, pad up, first button)
// Leave the game, end a demonstration, go back in a menu or quit it, leave
// an end screen: Escape; the second button or Back.
bool BackHeld(void);

// Watching a run: F; the pad's first button. Held, the run plays four times
// as fast.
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

#endif
