// Frame timing, the small text utilities, the safe saves and the look at a
// file before it is read, which every module shares.
//
// The 60 Hz timer callback only counts and wakes; each interactive loop
// installs it on entry, sleeps until a tick is owed, runs the ticks it owes,
// draws one frame and removes it on exit.
#ifndef VORTANA_GLOBAL_H
#define VORTANA_GLOBAL_H

#include <allegro.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

// Raised by the timer callback, read and reset by the loops.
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

// The timer callback: one 60 Hz tick.
void increment_speed_counter(void);
// Installs the callback at 60 Hz (installing again only resets the rate).
void InstallGameTimer(void);
// Resumes the callback after StopGameTimer (screenshots).
void StartGameTimer(void);
// Removes the callback; no counter advances until it is installed again.
void StopGameTimer(void);
// Sleeps until a logic tick is owed (speed_counter > 0) or a stop signal has
// come; returns at once when either already holds. Without an installed
// timer no tick can come: it then sleeps for one tick's length and returns.
void WaitForTick(void);
// How WaitForTick sleeps, once per wake-up: by default on the timer's and
// the stop signal's wake-ups. Headless runs put a simulated clock here;
// nullptr puts the default back.
void SetTickSleep(void (*sleep)(void));
// The pause: the timer keeps waking the paused loop, but ReleaseGameClock
// puts the five counters back as HoldGameClock found them, so that the time
// in between owes no tick and adds no second.
void HoldGameClock(void);
void ReleaseGameClock(void);

// A small random generator whose whole state is one number, so that it can
// be seeded, saved and compared.
struct RandomGenerator {
  uint64_t state;
};
// The next number of g, 0 .. 2^31 - 1.
int NextRandom(RandomGenerator *g);
// The world's generator decides a run: it is seeded from the run's seed when
// a game or demonstration starts, and only the world tick draws from it.
// Whatever only changes what is seen or heard (particles, shake, jitter, the
// choice of a sound) draws from the effects' generator, so that drawing and
// sound never move the world's.
extern RandomGenerator worldrandom;
extern RandomGenerator effectrandom;
inline int WorldRandom(void) { return NextRandom(&worldrandom); }
inline int EffectRandom(void) { return NextRandom(&effectrandom); }
void SeedRandom(RandomGenerator *g, uint64_t seed);

// Draws text as a grid of enlarged dots: a sprite, or a square of side
// scale/3+1 in color, per lit font pixel; jitter > 0 shakes each dot.
void DrawText(const char *text, BITMAP *bmp, FONT *font, int x, int y, int scale, int jitter,
              BITMAP *sprite, int color);
// Draws text with a one-pixel outline; leaves the text background transparent.
void OutlineText(const char *text, BITMAP *bmp, FONT *font, int x, int y, int color,
                 int outlinecolor);
// 1 for v > 0, otherwise -1 (also for 0).
int sign(int v);
// Diagnostic hook: takes a one-line progress note and discards it.
void ToLog(const char *text);
// Releases the scratch bitmap DrawText keeps between calls (at shutdown).
void ReleaseTextScratch(void);

// Replaces the file at path by size bytes, or leaves the old file whole. The
// bytes go to a new file beside it, created exclusively (never through a link
// or a file left at that name), flushed to the disk and renamed over path.
// Returns 0, or the errno value of the step that failed.
int ReplaceFile(const char *path, const void *bytes, size_t size);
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
