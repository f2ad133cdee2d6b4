// libFuzzer target: arbitrary bytes through the real map loader, then every
// operation of the store on whatever it made of them (also on an empty store
// after a rejected file). The input's length picks the path, so that every
// input can reach each of them by its length alone (trailing bytes past the
// container are ignored by the loader): length % 5 the screen depth and so
// the graphics conversion, length / 5 % 5 the depth of the bitmap drawn into
// (another depth than the screen's takes the converting masked draw), and
// length / 25 % 2 whether the bytes are read from memory or written to a
// file that MapLoad opens by its path (packed files included).
#include <allegro.h>
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/level/tilemap.h"

namespace {

// An input held in memory behind Allegro's packfile interface.
struct Memory {
  const uint8_t *data;
  size_t size;
  size_t pos;
};

Memory *Mem(void *userdata) { return static_cast<Memory *>(userdata); }

int MemClose(void *) { return 0; }
int MemGetc(void *u) { return Mem(u)->pos < Mem(u)->size ? Mem(u)->data[Mem(u)->pos++] : EOF; }
int MemUngetc(int c, void *u) {
  if (Mem(u)->pos == 0) return EOF;
  Mem(u)->pos--;
  return c;
}
long MemRead(void *p, long n, void *u) {
  Memory *m = Mem(u);
  size_t k = std::min(static_cast<size_t>(n), m->size - m->pos);
  std::memcpy(p, m->data + m->pos, k);
  m->pos += k;
  return static_cast<long>(k);
}
int MemPutc(int, void *) { return EOF; }
long MemWrite(const void *, long, void *) { return 0; }
int MemSeek(void *u, int offset) {
  Memory *m = Mem(u);
  if (offset < 0 || static_cast<size_t>(offset) > m->size - m->pos) return -1;
  m->pos += static_cast<size_t>(offset);
  return 0;
}
int MemEof(void *u) { return Mem(u)->pos >= Mem(u)->size; }
int MemError(void *) { return 0; }

PACKFILE_VTABLE memory_vtable = {MemClose, MemGetc, MemUngetc, MemRead, MemPutc,
                                 MemWrite, MemSeek, MemEof,    MemError};

const int kDepths[] = {16, 15, 24, 32, 8};
BITMAP *screens[5];
BITMAP *canvases[5];
char mappath[] = "/tmp/fmp_fuzz_XXXXXX";

void RemoveMapFile(void) { unlink(mappath); }

// Loads the bytes the way the game does: from a file, by its name.
void LoadThroughFile(const uint8_t *data, size_t size) {
  std::FILE *f = std::fopen(mappath, "wb");
  if (!f) std::abort();
  bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) std::abort();
  MapLoad(mappath);
}

void LoadFromMemory(const uint8_t *data, size_t size) {
  Memory input{data, size, 0};
  PACKFILE *file = pack_fopen_vtable(&memory_vtable, &input);
  if (!file) return;
  MapReadContainer(file);
  pack_fclose(file);
}

// Touches a block record the way the game does, so that a stray pointer
// shows up under the address sanitizer.
unsigned Touch(const MapBlock *b) {
  if (!b) return 0;
  unsigned sum = static_cast<unsigned>(b->uservalue1) + b->flags;
  if (b->bggfx) sum += static_cast<unsigned>(b->bggfx->w);
  return sum;
}

void DrawEverywhere(BITMAP *canvas) {
  const int offsets[][2] = {{0, 0},
                            {5, 3},
                            {-21, -9},
                            {mapwidth * mapblockgapx - 40, 7},
                            {1 << 30, -(1 << 30)},
                            {-(1 << 30), 1 << 29}};
  for (const auto &o : offsets) {
    MapDrawBG(canvas, o[0], o[1], 0, 0, canvas->w, canvas->h);
    MapDrawBGT(canvas, o[0], o[1], 7, -3, 50, 400);
    MapDrawBGT(canvas, o[0], o[1], -100, 20, 1 << 30, 30);
  }
}

unsigned QueryEverywhere(void) {
  unsigned sum = 0;
  const int w = mapwidth, h = mapheight;
  const int pw = mapwidth * mapblockwidth, ph = mapheight * mapblockheight;
  const int cells[][2] = {{0, 0}, {w - 1, h - 1}, {w, h}, {-1, 0}, {0, -1}, {w / 2, h / 2}};
  for (const auto &c : cells) {
    sum += Touch(MapGetBlock(c[0], c[1]));
    MapSetBlock(c[0], c[1], -1);
    sum += Touch(MapGetBlock(c[0], c[1]));
  }
  const int pixels[][2] = {{0, 0},
                           {pw - 1, ph - 1},
                           {pw, 0},
                           {0, ph},
                           {-1, -1},
                           {pw / 2, ph / 3},
                           {mapblockwidth - 1, mapblockheight / 2},
                           {mapblockgapx, mapblockgapy}};
  for (const auto &p : pixels) {
    sum += Touch(MapGetBlockInPixels(p[0], p[1]));
    MapSetBlockInPixels(p[0], p[1], 70000);
    sum += static_cast<unsigned>(MEClickmask(p[0], p[1], 0) + MEClickmask(p[0], p[1], 1));
  }
  return sum;
}

// Every operation the game and the tools use, on every layer.
unsigned Exercise(BITMAP *canvas) {
  unsigned sum = 0;
  mapgfxinbitmaps = 2;
  MapGenerateYLookup();
  MapInitAnims();
  for (int layer = -1; layer <= MAP_LAYERS; layer++) {
    if (MapChangeLayer(layer) != layer) continue;
    DrawEverywhere(canvas);
    sum += QueryEverywhere();
  }
  for (int i = 0; i < 40; i++) {
    MapUpdateAnims();
    sum += Touch(MapGetBlock(0, 0));
  }
  if (maparraypt && mapheight > 0 && mapwidth > 0) sum += static_cast<unsigned>(maparraypt[0][0]);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  int fd = mkstemp(mappath);
  if (fd < 0) std::abort();
  close(fd);
  std::atexit(RemoveMapFile);
  install_allegro(SYSTEM_NONE, &errno, atexit);
  for (int i = 0; i < 5; i++) {
    set_color_depth(kDepths[i]);
    screens[i] = create_bitmap(320, 240);
    canvases[i] = create_bitmap(173, 131);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int which = static_cast<int>(size % 5);
  set_color_depth(kDepths[which]);
  screen = screens[which];
  if (size / 25 % 2)
    LoadThroughFile(data, size);
  else
    LoadFromMemory(data, size);
  volatile unsigned sink = Exercise(canvases[size / 5 % 5]);
  (void)sink;
  MapFreeMem();
  return 0;
}
