// Headless Allegro stand-ins for the tests and the benchmarks.
#include "support/headless.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/world/game.h"
#include "platform/display.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"

namespace {

// StartHeadless leaves gfx_driver pointing here, and Allegro's SCREEN_W and SCREEN_H read through
// that pointer, so a test resizes its screen by changing this struct.
GFX_DRIVER fake_driver;  // only w and h are read (SCREEN_W, SCREEN_H)
bool started = false;

// Frees the old bitmap first, so pointers kept to it go stale. A depth of 0 means the current
// colour depth. The clear is needed because a new bitmap's pixels are undefined.
void ReplaceBitmap(BITMAP *&bmp, int w, int h, int depth = 0) {
  if (bmp) destroy_bitmap(bmp);
  bmp = create_bitmap_ex(depth ? depth : get_color_depth(), w, h);
  clear_bitmap(bmp);
}

struct FakeObject {
  int index;
  int w, h;
};

// The sizes of the real data file's bitmaps (the table of the data file);
// the ships and the hand have the sizes the world's rules give them.
const FakeObject kFakeBitmaps[] = {
    {10, 8, 8},
    {11, 8, 8},
    {OBJ_GAMEOVER_BG, 320, 240},
    {OBJ_VICTORY_BG, 320, 240},
    {OBJ_BONUS_TRANSPARENCY, 16, 16},
    {OBJ_HAND, kHandWidth, kHandHeight},
    {OBJ_BONUS_NOGRAVITY, 16, 16},
    {OBJ_PLATFORM, 32, 16},
    {OBJ_BONUS_SHIELD, 16, 16},
    {OBJ_BONUS_REVGRAVITY, 16, 16},
    {OBJ_HUD, 320, 16},
    {OBJ_SHIP_TILTING, kShipKinds[SHIP_TILTING].w, kShipKinds[SHIP_TILTING].h},
    {OBJ_SHIP_STEADY, kShipKinds[SHIP_STEADY].w, kShipKinds[SHIP_STEADY].h},
    {34, 8, 8},
    {OBJ_LOGO, 310, 100},
    {OBJ_MENU_BG, 320, 240},
    {OBJ_BONUS_INVINCIBILITY, 16, 16},
    {OBJ_VICTORY_PICTURE, 250, 60},
};

BITMAP *MakeFakeBitmap(int index, int w, int h) {
  BITMAP *bmp = create_bitmap(w, h);
  // Magenta is Allegro's mask colour at these depths, so masked drawing skips whatever the body
  // leaves uncovered. An 8 x 8 object keeps a one-pixel border around a 6 x 6 body; index 10 gets
  // the colour (114, 142, 18).
  clear_to_color(bmp, makecol(255, 0, 255));
  // A distinct opaque body per object, leaving a masked border where possible.
  int c = makecol((index * 37) & 255, (index * 91) & 255, (index * 53) & 255);
  if (w > 2 && h > 2)
    rectfill(bmp, 1, 1, w - 2, h - 2, c);
  else
    clear_to_color(bmp, c);
  return bmp;
}

}  // namespace

void StartHeadless(void) {
  if (started) return;
  started = true;
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "cannot initialise Allegro without a display\n");
    std::exit(1);
  }
  // RESX and RESY must be set before SetHeadlessDepth, which sizes the frame bitmaps from them.
  RESX = 320;
  RESY = 240;
  SetHeadlessDepth(16);
}

void StopHeadless(void) {
  if (!started) return;
  // Nulling each pointer after freeing it lets a repeated call pass over it.
  for (BITMAP **bmp : {&buffer, &effectbuffer, &myscreen, &screen}) {
    if (*bmp) destroy_bitmap(*bmp);
    *bmp = nullptr;
  }
  gfx_driver = nullptr;
}

void SetHeadlessScreen(int w, int h, int depth) {
  std::memset(&fake_driver, 0, sizeof fake_driver);
  fake_driver.w = w;
  fake_driver.h = h;
  fake_driver.name = "headless";
  fake_driver.desc = "headless";
  fake_driver.ascii_name = "headless";
  gfx_driver = &fake_driver;
  ReplaceBitmap(screen, w, h, depth);
  ReplaceBitmap(myscreen, 2 * RESX, 2 * RESY);
  // Comes after both bitmaps are replaced, since what was presented earlier is no longer in them.
  ForgetPresentedPicture();
}

void SetHeadlessDepth(int depth) {
  // The depth must change first, because the ReplaceBitmap calls below create their bitmaps at the
  // current one.
  set_color_depth(depth);
  ReplaceBitmap(buffer, RESX, RESY);
  ReplaceBitmap(effectbuffer, RESX, RESY);
  // Keeps the screen size a test has chosen; on the first call there is no driver yet and 320 x
  // 240 is used. The sizes are passed by value, so they survive the clearing of fake_driver.
  SetHeadlessScreen(gfx_driver ? gfx_driver->w : 320, gfx_driver ? gfx_driver->h : 240);
}

// The bitmaps take the colour depth in force at this call, so set the depth before making the
// file.
DATAFILE *MakeFakeDataFile(void) {
  // The extra entry holds the DAT_END terminator. Zeroed entries that nothing fills keep type 0,
  // which FreeFakeDataFile skips.
  DATAFILE *file = new DATAFILE[OBJ_OBJECT_COUNT + 1]();
  // Allegro's own font is borrowed, so FreeFakeDataFile must leave it alone.
  file[OBJ_FONT].dat = font;
  file[OBJ_FONT].type = DAT_FONT;
  for (int i = OBJ_SND_BOMB; i <= OBJ_SND_REVGRAVITY; i++) {
    SAMPLE *s = create_sample(8, 0, 22050, 64);
    // Unsigned 8-bit samples have their midpoint at 128, so this is silence; mono at 8 bits makes
    // 64 frames 64 bytes.
    std::memset(s->data, 128, 64);
    file[i].dat = s;
    file[i].type = DAT_SAMPLE;
  }
  for (int i = 0; i < OBJ_ENEMY_FRAMES; i++) {
    file[OBJ_ENEMY_FIRST + i].dat = MakeFakeBitmap(OBJ_ENEMY_FIRST + i, 32, 32);
    file[OBJ_ENEMY_FIRST + i].type = DAT_BITMAP;
  }
  for (const FakeObject &o : kFakeBitmaps) {
    file[o.index].dat = MakeFakeBitmap(o.index, o.w, o.h);
    file[o.index].type = DAT_BITMAP;
  }
  file[OBJ_OBJECT_COUNT].type = DAT_END;
  return file;
}

void FreeFakeDataFile(DATAFILE *file) {
  if (!file) return;
  for (int i = 0; i < OBJ_OBJECT_COUNT; i++) {
    if (file[i].type == DAT_BITMAP) destroy_bitmap(static_cast<BITMAP *>(file[i].dat));
    if (file[i].type == DAT_SAMPLE) destroy_sample(static_cast<SAMPLE *>(file[i].dat));
  }
  delete[] file;
}

// Guards may nest if they end in reverse order, since each puts back the pointer it found.
FakeDataGuard::FakeDataGuard() : file(MakeFakeDataFile()), previous(data) { data = file; }

FakeDataGuard::~FakeDataGuard() {
  // Restored before the file is freed, so that data never points at released objects.
  data = previous;
  FreeFakeDataFile(file);
}

namespace {

enum { PAD_BUTTONS = 11, PAD_STICKS = 4, PADS = 2 };

// Where each direction of the sticks lies: stick, axis, and d1 (towards the
// low end) or d2.
struct PadAxis {
  Pad control;
  // Stick and axis together give the driver's axis number as 2 * stick + axis: RightLeft, stick 1
  // axis 1, is axis 3.
  int stick, axis, low;
};

const PadAxis kPadAxes[] = {
    {Pad::Up, 0, 1, 1},         {Pad::Down, 0, 1, 0},        {Pad::Left, 0, 0, 1},
    {Pad::Right, 0, 0, 0},      {Pad::DPadUp, 3, 1, 1},      {Pad::DPadDown, 3, 1, 0},
    {Pad::DPadLeft, 3, 0, 1},   {Pad::DPadRight, 3, 0, 0},   {Pad::RightUp, 2, 0, 1},
    {Pad::RightDown, 2, 0, 0},  {Pad::RightLeft, 1, 1, 1},   {Pad::RightRight, 1, 1, 0},
};

// What the pads hold now; joy[] takes it at the next poll.
JOYSTICK_INFO padstate[PADS];

int PollFakePads(void) {
  for (int n = 0; n < num_joysticks && n < PADS; n++) joy[n] = padstate[n];
  return 0;
}

JOYSTICK_DRIVER MakeFakePadDriver(void) {
  JOYSTICK_DRIVER driver;
  std::memset(&driver, 0, sizeof driver);
  driver.name = driver.desc = driver.ascii_name = "test pad";
  driver.poll = PollFakePads;
  return driver;
}

JOYSTICK_DRIVER fakepaddriver = MakeFakePadDriver();

// Keeps the digital flags in step with the analogue position: -127 sets d1 alone, 127 sets d2
// alone, and 0 clears both.
void SetAxis(JOYSTICK_AXIS_INFO &axis, int position) {
  axis.pos = position;
  axis.d1 = position < 0;
  axis.d2 = position > 0;
}

// Every control let go; the triggers rest at the low end of their axes.
void ReleasePad(JOYSTICK_INFO &pad) {
  for (int b = 0; b < PAD_BUTTONS; b++) pad.button[b].b = 0;
  for (int s = 0; s < PAD_STICKS; s++)
    for (int a = 0; a < 2; a++) SetAxis(pad.stick[s].axis[a], 0);
  // Must follow the loop that centres every axis. A resting trigger therefore reports d1 set, as
  // if its axis were pushed low.
  SetAxis(pad.stick[1].axis[0], -127);
  SetAxis(pad.stick[2].axis[1], -127);
}

void ConnectPad(JOYSTICK_INFO &pad) {
  pad = JOYSTICK_INFO();
  pad.flags = JOYFLAG_ANALOGUE;
  pad.num_sticks = PAD_STICKS;
  pad.num_buttons = PAD_BUTTONS;
  for (int s = 0; s < PAD_STICKS; s++) {
    pad.stick[s].flags = JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
    pad.stick[s].num_axis = 2;
  }
  ReleasePad(pad);
}

}  // namespace

void ClearKeys(void) {
  for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
  clear_keybuf();
  // Both copies are released: joy[] for code that reads it now, padstate so that the next poll
  // does not bring a held control back.
  for (int n = 0; n < num_joysticks && n < PADS; n++) {
    ReleasePad(joy[n]);
    ReleasePad(padstate[n]);
  }
}

void HoldPad(Pad control, bool held, int n) {
  JOYSTICK_INFO &pad = padstate[n];
  int c = static_cast<int>(control);
  // Relies on the order of Pad: the first eleven values are the button indices themselves, so
  // Start is button 7.
  if (c <= static_cast<int>(Pad::RightClick)) {
    pad.button[c].b = held;
    return;
  }
  if (control == Pad::LeftTrigger || control == Pad::RightTrigger) {
    JOYSTICK_AXIS_INFO &axis =
        control == Pad::LeftTrigger ? pad.stick[1].axis[0] : pad.stick[2].axis[1];
    SetAxis(axis, held ? 127 : -127);
    return;
  }
  for (const PadAxis &a : kPadAxes) {
    if (a.control != control) continue;
    // Opposite directions share one axis, so the last call decides: letting go of Right also
    // centres a held Left. Holding DPadDown puts stick 3, axis 1 at 127.
    SetAxis(pad.stick[a.stick].axis[a.axis], held ? (a.low ? -127 : 127) : 0);
  }
}

JOYSTICK_INFO &PadDevice(int n) { return padstate[n]; }

FakePadGuard::FakePadGuard(int pads) : previous(joystick_driver) {
  for (int n = 0; n < pads && n < PADS; n++) {
    ConnectPad(padstate[n]);
    // Makes the resting pad visible even before the first poll.
    joy[n] = padstate[n];
  }
  num_joysticks = pads;
  joystick_driver = &fakepaddriver;
}

FakePadGuard::~FakePadGuard() {
  for (int n = 0; n < num_joysticks; n++) joy[n] = JOYSTICK_INFO();
  // The count goes to 0 rather than to an earlier value, so the guard expects no pads connected
  // before it.
  num_joysticks = 0;
  joystick_driver = previous;
}

TempDirGuard::TempDirGuard() {
  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/vortana-test-XXXXXX";
  const char *made = mkdtemp(tmpl);
  path = made ? made : "/tmp";
  old = std::filesystem::current_path().string();
  std::filesystem::current_path(path);
}

TempDirGuard::~TempDirGuard() {
  std::error_code ec;
  // Leaves the directory before removing it. The error_code forms are used because an exception
  // escaping a destructor would end the program.
  std::filesystem::current_path(old, ec);
  // When mkdtemp failed, path is the shared /tmp, which must not be deleted.
  if (path != "/tmp") std::filesystem::remove_all(path, ec);
}

FileSizeLimitGuard::FileSizeLimitGuard(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Ignored before the limit is lowered, since the signal's default action kills the process.
  sigaction(SIGXFSZ, &ignore, &oldaction);
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limit = old;
  // Only the soft limit drops; with the hard limit untouched, the destructor can raise it again
  // without privileges.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimitGuard::~FileSizeLimitGuard() {
  // The limit is lifted before the old signal action returns, so no write meets the limit with the
  // signal active.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &oldaction, nullptr);
}

std::string ReadFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  // An empty file gives the same result as an unreadable one, so callers cannot tell them apart.
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
