// The application shell: start-up, the main loop, shutdown, the configuration
// file and the resource data file.
#ifndef VORTANA_MAIN_H
#define VORTANA_MAIN_H

#include <allegro.h>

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
};
extern SettingsRecord Settings;

// Objects of "data.dat" by index: data[N].dat is data-file object N.
enum DataObject {
  OBJ_FONT = 0,
  OBJ_SND_BOMB = 1,            // explosion of the bomb waves
  OBJ_SND_BLAST = 2,           // pod hits a wall, some bombs and crashes
  OBJ_SND_SHIP_EXPLODE = 3,    // ship explosion, crash, platform hit
  OBJ_SND_ENGINE = 4,          // engine, looped
  OBJ_SND_TRANSPARENCY = 5,    // bonus pickups, 5..9
  OBJ_SND_INVINCIBILITY = 6,
  OBJ_SND_NOGRAVITY = 7,
  OBJ_SND_SHIELD = 8,
  OBJ_SND_REVGRAVITY = 9,
  OBJ_ENEMY_FIRST = 12,        // the eleven frames of the animated enemy, 12..22
  OBJ_ENEMY_FRAMES = 11,
  OBJ_GAMEOVER_BG = 23,
  OBJ_VICTORY_BG = 24,
  OBJ_BONUS_TRANSPARENCY = 25,
  OBJ_HAND = 26,
  OBJ_BONUS_NOGRAVITY = 27,
  OBJ_PLATFORM = 28,
  OBJ_BONUS_SHIELD = 29,       // also the shield orb
  OBJ_BONUS_REVGRAVITY = 30,
  OBJ_HUD = 31,
  OBJ_SHIP_TILTING = 32,
  OBJ_SHIP_STEADY = 33,
  OBJ_LOGO = 35,
  OBJ_MENU_BG = 36,
  OBJ_BONUS_INVINCIBILITY = 37,
  OBJ_VICTORY_PICTURE = 38,
  OBJ_OBJECT_COUNT = 39,
};

extern DATAFILE *data;  // "data.dat", loaded by Init, released at shutdown

inline BITMAP *DataBitmap(int index) { return static_cast<BITMAP *>(data[index].dat); }
inline SAMPLE *DataSample(int index) { return static_cast<SAMPLE *>(data[index].dat); }
inline FONT *DataFont(void) { return static_cast<FONT *>(data[OBJ_FONT].dat); }

// Walks the structure of the data file at path without loading it: every
// count and size is held against the bytes the file and each object really
// hold, so that a broken file never reaches the library's loader, which
// trusts them; anything but a regular file is refused unopened. Returns 0,
// or -1 with a one-line reason ("is a directory", "is a named pipe (FIFO),
// not a regular file", "not a data file", "truncated: ...", "object N is
// broken: ...").
int CheckDataFileLayout(const char *path, char *why, int whysize);
// Checks that every object the program uses is present, of the right kind and
// size. Returns 0, or -1 with a one-line description of the first fault.
int CheckDataFile(const DATAFILE *file, char *why, int whysize);

extern BITMAP *partlist[4];  // particle dots made at start-up (red, yellow, green, white 2x2)
// Makes and releases them (Init and Shutdown; tools that draw the game).
void MakeParticleDots(void);
void FreeParticleDots(void);
extern int gDemoMode;        // 1 while a demonstration runs
extern int gHiScoreMode;     // in a demonstration: 1 high scores, 0 bonus guide
extern int gReplayMode;      // 1 while a recorded run is watched
extern int gScreenshotNo;    // the next screenshot takes the first free "dump%d.bmp" from it on

// Menu result codes.
enum {
  MENU_PLAY = 1,
  MENU_OPTIONS = 2,
  MENU_BONUS_GUIDE = 3,
  MENU_HIGH_SCORES = 4,
  MENU_QUIT = -1,
};

// The whole start-up; exits with a message on stderr when the display or the
// data file cannot be had. Always returns 0.
int Init(void);
// The loop between menus, games and demonstrations, until the player quits.
void MainLoop(void);
// Releases everything and writes the configuration and the high scores.
void Shutdown(void);
// Releases everything Init made but the library, and writes nothing.
void ReleaseAll(void);
// Loads "data.dat" into `data`; leaves the program with a message on stderr
// and status 1 when it is missing or broken.
void LoadDataFile(void);

// The run commands of the command line. VerifyRuns flies each run file
// again without a window or sound and prints one line per file: its score,
// distance and ticks, and "matches" or what differs; 0 only when every file
// matches. ReplayRunFile shows one run in the window, until it ends or Back;
// 1 with a message when the file is no run of this game and level.
int VerifyRuns(int count, char **paths);
int ReplayRunFile(const char *path);
// The main function's body: the command line, Init, music, MainLoop,
// Shutdown. Returns 1 when a game could not start, the display was lost or a
// file could not be saved, 2 for a command line it does not take.
int VortanaMain(int argc, char **argv);

enum { COMMAND_RUN = -1 };
// Takes the options of the command line (main_options.cpp): COMMAND_RUN when
// the game is to start; otherwise the status to exit with, before any window
// opens (0 after --help; 2 for anything it does not take, with the reason on
// stderr).
int ReadCommandLine(int argc, char **argv);

// Reads "vortana.cfg" over the current settings (missing file: no change).
// A word the file holds where a key or a value of its key belongs is named
// on stderr, one line each, with what is used instead.
void ReadCFG(void);
// Writes the settings to "vortana.cfg", or leaves the old file whole
// and says why on stderr. Returns 0, or the errno value of the failure.
int WriteCFG(void);

#endif
