// Headless Allegro for the tests and the benchmarks: SYSTEM_NONE, 16-bit
// colour, memory bitmaps standing in for the screen, and a data file of
// stand-in objects of the kinds and sizes the game expects.
#ifndef VORTANA_TEST_HEADLESS_H
#define VORTANA_TEST_HEADLESS_H

#include <allegro.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

// Initialises Allegro without a platform driver, sets 16-bit colour, RESX x
// RESY, a 320 x 240 memory screen and the three frame bitmaps. Idempotent.
void StartHeadless(void);
// Releases the stand-ins before the process exits.
void StopHeadless(void);
// Replaces the stand-in screen by a memory bitmap of w x h (SCREEN_W and
// SCREEN_H follow) at `depth`, or at the current colour depth when it is 0,
// and myscreen by one of 2 RESX x 2 RESY at the current depth; the
// presentation forgets what it showed. buffer and effectbuffer stay RESX x
// RESY.
void SetHeadlessScreen(int w, int h, int depth = 0);
// Recreates the stand-in screen and the frame bitmaps at another colour depth.
void SetHeadlessDepth(int depth);

// A data file whose objects have the kinds and sizes of the real one; the
// bitmaps are filled with recognisable colours. Free it with
// FreeFakeDataFile, never with unload_datafile.
DATAFILE *MakeFakeDataFile(void);
void FreeFakeDataFile(DATAFILE *file);
// Installs a fake data file as `data`
// for the lifetime of the guard.
struct FakeDataGuard {
  FakeDataGuard();
  ~FakeDataGuard();
  FakeDataGuard(const FakeDataGuard &) = delete;
  FakeDataGuard &operator=(const FakeDataGuard &) = delete;
  DATAFILE *file;
  DATAFILE *previous;
};

// A bitmap owned by a test or a benchmark: a memory bitmap cleared to 0 (at
// the current colour depth or the one given), or a sub-bitmap of another.
struct Bitmap {
  Bitmap(int w, int h) : bmp(create_bitmap(w, h)) { clear_bitmap(bmp); }
  Bitmap(int w, int h, int depth) : bmp(create_bitmap_ex(depth, w, h)) { clear_bitmap(bmp); }
  Bitmap(BITMAP *parent, int x, int y, int w, int h) : bmp(create_sub_bitmap(parent, x, y, w, h)) {}
  ~Bitmap() { destroy_bitmap(bmp); }
  Bitmap(const Bitmap &) = delete;
  Bitmap &operator=(const Bitmap &) = delete;
  BITMAP *bmp;
};

// Releases every key of key[], empties the key buffer and lets go of every
// control of the stand-in gamepad.
void ClearKeys(void);

// The controls of a stand-in gamepad, an Xbox-style pad as Allegro's Linux
// joystick driver describes it: axes 0..7 make four sticks of two axes
// (left stick; left trigger and right stick x; right stick y and right
// trigger; d-pad) and there are eleven buttons (A, B, X, Y, LB, RB, Back,
// Start, Guide and the two stick clicks).
enum class Pad {
  A, B, X, Y, LB, RB, Back, Start, Guide, LeftClick, RightClick,  // buttons 0..10
  Up, Down, Left, Right,                                         // the left stick
  DPadUp, DPadDown, DPadLeft, DPadRight,                         // the d-pad
  RightUp, RightDown, RightLeft, RightRight,                     // the right stick
  LeftTrigger, RightTrigger,                                     // pulled all the way
};
// Holds (or lets go of) one control of pad n. As with a real pad, joy[]
// shows it from the next poll_joystick (PollControls) on.
void HoldPad(Pad control, bool held = true, int n = 0);
// What pad n reports at the next poll, for tests that change its shape.
JOYSTICK_INFO &PadDevice(int n = 0);
// Connects the stand-in as joy[0] (and joy[1] when asked for two), through
// a joystick driver whose poll takes what HoldPad did, with every control let
// go and both triggers at rest, which for the driver is one end of their
// axes; disconnects it again at the end.
struct FakePadGuard {
  explicit FakePadGuard(int pads = 1);
  ~FakePadGuard();
  FakePadGuard(const FakePadGuard &) = delete;
  FakePadGuard &operator=(const FakePadGuard &) = delete;
  JOYSTICK_DRIVER *previous;
};

// A fresh temporary directory that becomes the working directory for the
// lifetime of the guard; removed with its contents afterwards.
struct TempDirGuard {
  TempDirGuard();
  ~TempDirGuard();
  TempDirGuard(const TempDirGuard &) = delete;
  TempDirGuard &operator=(const TempDirGuard &) = delete;
  std::string path;  // the temporary directory
  std::string old;   // the working directory before
};

// No file may grow past `bytes` for the lifetime of the guard, as on a full
// disk: a write past it fails with EFBIG (SIGXFSZ is ignored meanwhile). Keep
// it around the write alone, since the test's own output may go to a file.
struct FileSizeLimitGuard {
  explicit FileSizeLimitGuard(rlim_t bytes);
  ~FileSizeLimitGuard();
  FileSizeLimitGuard(const FileSizeLimitGuard &) = delete;
  FileSizeLimitGuard &operator=(const FileSizeLimitGuard &) = delete;
  struct rlimit old;
  struct sigaction oldaction;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string &path);
// Writes a whole file; false on failure.
bool WriteFileBytes(const std::string &path, const std::string &bytes);

#endif
