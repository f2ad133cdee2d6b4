// Frame timing, the signals that end the program, the safe saves and the
// look at a file before it is read, which every module above the core
// shares.
//
// Every interactive loop starts the game clock on entry, sleeps until a tick
// is due, runs the ticks it owes, draws one frame and stops the clock on exit.
// The ticks come from the system's monotonic clock on absolute deadlines,
// exactly 60 a second from the moment the clock was started; no thread is
// involved.
#ifndef VORTANA_GLOBAL_H
#define VORTANA_GLOBAL_H

#include <atomic>
#include <cstddef>
#include <cstdint>

// Counted by the game clock, read and reset by the loops.
extern std::atomic<int> speed_counter;  // logic ticks owed
extern std::atomic<int> time_counter;   // ticks within the current second, 0..59
extern std::atomic<int> time_lapsed;    // whole seconds since the last reset
extern std::atomic<int> fps_counter;    // frames presented in this second (RenderScreen)
extern std::atomic<int> fps_actual;     // frames presented in the last whole second

// Raised by SIGTERM, SIGINT or SIGHUP: every loop ends as if Escape were
// pressed, and the program shuts down the normal way (settings and scores
// written).
extern std::atomic<int> quitrequested;
// Installs the handlers of those signals (after Allegro has set its own).
void InstallQuitSignals(void);

// The most ticks a loop is owed at once. A loop that falls further behind
// (the machine stalled, the process was stopped) runs only these and the
// rest of the time is dropped, as if the clock had stood still: the world
// never races through seconds the player did not see.
constexpr int kMaxOwedTicks = 5;

// One tick of the game clock: owe a logic step and keep the seconds and
// frame-rate counters.
void increment_speed_counter(void);
// Starts the game clock: ticks fall due every 1/60 s from now. Starting it
// while it runs changes nothing.
void InstallGameTimer(void);
// Starts it again after StopGameTimer (screenshots).
void StartGameTimer(void);
// Stops it; no counter advances until it is started again.
void StopGameTimer(void);
// Counts the ticks that have fallen due, then, while none is owed
// (speed_counter <= 0) and no stop signal has come, sleeps until the next
// one is due; returns at once when either already holds. With the clock
// stopped no tick can come: it then sleeps for one tick's length and
// returns.
void WaitForTick(void);
// Where the game clock reads the time: a monotonic clock in nanoseconds,
// and a sleep until a moment of it that a stop signal may cut short. Tests
// put a simulated clock here; nullptr puts the system's monotonic clock
// back.
struct TickClock {
  int64_t (*now)(void);
  void (*sleepuntil)(int64_t when);
};
void SetTickClock(const TickClock *clock);
// Headless runs: every sleep of WaitForTick calls `sleep` instead and ends
// at the moment it waited for, on a simulated clock that moves only then,
// so that each sleep with the clock running makes one tick due. nullptr puts
// the system's monotonic clock back.
void SetTickSleep(void (*sleep)(void));
// The pause: the paused loop goes on waking once a tick, but
// ReleaseGameClock puts the five counters back as HoldGameClock found them
// and the clock counts on from then, so that the time in between owes no
// tick and adds no second.
void HoldGameClock(void);
void ReleaseGameClock(void);

// A seed no earlier call gave: the time of day, the process and a count,
// mixed. Every game and demonstration starts from a fresh one.
uint64_t FreshSeed(void);

// Diagnostic hook: takes a one-line progress note and discards it.
void ToLog(const char *text);

// Replaces the file at path by size bytes, or leaves the old file whole. The
// bytes go to a new file beside it under a name drawn for this save, created
// exclusively (never through a link or a file left at that name), flushed to
// the disk and renamed over path. Temporary files that killed saves of path
// left long ago are removed afterwards; none ever blocks a save. Returns 0,
// or the errno value of the step that failed.
int ReplaceFile(const char *path, const void *bytes, size_t size);
// The same for the file name inside an open folder, so that a caller that has
// made sure of the folder (no link to another one) works only inside it.
int ReplaceFileAt(int folder, const char *name, const void *bytes, size_t size);
// The same for a file that holds a secret: it is made readable and writable
// by its owner alone (mode 0600) before a byte is written to it.
int ReplacePrivateFileAt(int folder, const char *name, const void *bytes, size_t size);
// Saves size bytes under the first name that pattern (holding one %d) gives
// for *number, *number + 1, ... that no file or folder has yet, never
// replacing one, even one that appears meanwhile: the bytes are written and
// flushed beside it first and then given the name in one step. On success
// *number is the number taken. Returns 0, or the errno value of the step
// that failed (the name it says is that of *number).
int SaveNumberedFile(const char *pattern, int *number, const void *bytes, size_t size);

// What is at path when it is there but is no regular file (links followed):
// "is a directory", "is a named pipe (FIFO), not a regular file", and so on.
// Null for a regular file, and for a path that cannot be looked at (a missing
// file: opening it says why). It only looks, so that a named pipe cannot
// block the caller as opening it would.
const char *NotRegularFile(const char *path);

#endif
