// The player's settings of the display, the sound and the controls, kept in
// "vortana.cfg" by the application (app/main.h ReadCFG, WriteCFG) and read
// by the platform that acts on them.
#ifndef VORTANA_PLATFORM_SETTINGS_H
#define VORTANA_PLATFORM_SETTINGS_H

// Presentation filters, the values of Settings.filter: the picture they
// make, which is then enlarged by a whole factor to the window or the
// desktop. DOUBLE and DOUBLESLOW make the same picture; with vsync on a
// display that has a retrace, DOUBLESLOW waits for it before the smoothing
// pass and DOUBLE after it.
enum {
  FILTER_NORMAL = 1,      // 320 x 240, the frame itself
  FILTER_SAIX2 = 2,       // 640 x 480, Super2xSaI
  FILTER_EAGLE = 3,       // 640 x 480, SuperEagle
  FILTER_DOUBLE = 4,      // 640 x 480, each pixel doubled
  FILTER_DOUBLESLOW = 5,  // 640 x 480, each pixel doubled
};

// The window's multiple of 320 x 240 that the configuration asks for: 1 to
// WINDOWSCALE_MAX, or WINDOWSCALE_AUTO for the largest that fits the desktop.
enum { WINDOWSCALE_AUTO = -1, WINDOWSCALE_MAX = 8 };

// The loudness of effects and music together, 0 (silent) to VOLUME_MAX; the
// default is the loudness the game always had.
enum { VOLUME_DEFAULT = 5, VOLUME_MAX = 10 };

// The user settings kept in "vortana.cfg".
struct SettingsRecord {
  int filter;       // FILTER_NORMAL .. FILTER_DOUBLESLOW
  int vsync;        // 1: wait for the retrace before presenting (where there is one)
  int fullscreen;   // 1: full screen, 0: window
  int sound;        // 1: play sound effects
  int music;        // 1: play music (followed by musicenabled)
  int windowscale;  // 1 .. WINDOWSCALE_MAX or WINDOWSCALE_AUTO
  int joystick;     // 1: read a gamepad as well as the keyboard (taken at start-up)
  // 0 .. VOLUME_MAX. Its own default, so that a record set from a list of the
  // fields before it keeps the usual loudness instead of silence.
  int volume = VOLUME_DEFAULT;
  // 1 until the player has flown a game for a second: the first seconds of
  // a game tell how to thrust.
  int flighthint = 1;
  // The ghost raced in a game (the application's GHOST_* choices): 0, none.
  int ghost = 0;
};
extern SettingsRecord Settings;

#endif
