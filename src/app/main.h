// The application shell: start-up, the main loop, shutdown, the configuration
// file and the resource data file.
#ifndef VORTANA_MAIN_H
#define VORTANA_MAIN_H

#include <allegro.h>

#include "platform/settings.h"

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

extern int gScreenshotNo;    // the next screenshot takes the first free "dump%d.bmp" from it on

// Menu result codes.
enum {
  MENU_PLAY = 1,
  MENU_OPTIONS = 2,
  MENU_BONUS_GUIDE = 3,
  MENU_HIGH_SCORES = 4,
  MENU_PRACTICE = 5,  // a practice game from the section chosen (PracticeColumn)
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
// matches. With "--splits" first, the time of each section of the run's cave
// follows each line. ReplayRunFile shows one run in the window, until it
// ends or Back, beside the ghost given with --ghost; 1 with a message when a
// file is no run of this game and level.
int VerifyRuns(int count, char **paths);
int ReplayRunFile(const char *path);
// The run file to race as a ghost (--ghost): one this game can fly
// (COMMAND_RUN), or status 2 with the reason on stderr. When the cave is
// known only later (cavelater: a replay's, held to the replayed run's cave
// once that is read, or the board's, raced on it only when it is the
// ghost's) the ghost chooses none; otherwise its cave becomes the chosen
// one, and a ghost of another cave than the one --cave chose (caveasked) is
// refused.
int TakeGhostFile(const char *path, bool cavelater, bool caveasked);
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
