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

#include "display.h"
#include "main.h"

namespace {

GFX_DRIVER fake_driver;  // only w and h are read (SCREEN_W, SCREEN_H)
bool started = false;

void ReplaceBitmap(BITMAP *&bmp, int w, int h, int depth = 0) {
  if (bmp) destroy_bitmap(bmp);
  bmp = create_bitmap_ex(depth ? depth : get_color_depth(), w, h);
  clear_bitmap(bmp);
}

struct FakeObject {
  int index;
  int w, h;
};

// The sizes of the real data file's bitmaps (the table of the data file).
const FakeObject kFakeBitmaps[] = {
    {10, 8, 8},    {11, 8, 8},    {23, 320, 240}, {24, 320, 240}, {25, 16, 16},
    {26, 160, 120}, {27, 16, 16}, {28, 32, 16},   {29, 16, 16},   {30, 16, 16},
    {31, 320, 16}, {32, 32, 16},  {33, 32, 16},   {34, 8, 8},     {35, 310, 100},
    {36, 320, 240}, {37, 16, 16}, {38, 250, 60},
};

BITMAP *MakeFakeBitmap(int index, int w, int h) {
  BITMAP *bmp = create_bitmap(w, h);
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
  RESX = 320;
  RESY = 240;
  SetHeadlessDepth(16);
}

void StopHeadless(void) {
  if (!started) return;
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
  ForgetPresentedPicture();
}

void SetHeadlessDepth(int depth) {
  set_color_depth(depth);
  ReplaceBitmap(buffer, RESX, RESY);
  ReplaceBitmap(effectbuffer, RESX, RESY);
  SetHeadlessScreen(gfx_driver ? gfx_driver->w : 320, gfx_driver ? gfx_driver->h : 240);
}

DATAFILE *MakeFakeDataFile(void) {
  DATAFILE *file = new DATAFILE[OBJ_OBJECT_COUNT + 1]();
  file[OBJ_FONT].dat = font;
  file[OBJ_FONT].type = DAT_FONT;
  for (int i = OBJ_SND_BOMB; i <= OBJ_SND_REVGRAVITY; i++) {
    SAMPLE *s = create_sample(8, 0, 22050, 64);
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

FakeDataGuard::FakeDataGuard() : file(MakeFakeDataFile()), previous(data) { data = file; }

FakeDataGuard::~FakeDataGuard() {
  data = previous;
  FreeFakeDataFile(file);
}

void ClearKeys(void) {
  for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
  clear_keybuf();
}

TempDirGuard::TempDirGuard() {
  char tmpl[] = "/tmp/vortana-test-XXXXXX";
  const char *made = mkdtemp(tmpl);
  path = made ? made : "/tmp";
  old = std::filesystem::current_path().string();
  std::filesystem::current_path(path);
}

TempDirGuard::~TempDirGuard() {
  std::error_code ec;
  std::filesystem::current_path(old, ec);
  if (path != "/tmp") std::filesystem::remove_all(path, ec);
}

FileSizeLimitGuard::FileSizeLimitGuard(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &oldaction);
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limit = old;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimitGuard::~FileSizeLimitGuard() {
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &oldaction, nullptr);
}

std::string ReadFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
