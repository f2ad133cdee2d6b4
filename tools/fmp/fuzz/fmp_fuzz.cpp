// libFuzzer target: arbitrary bytes through the real map reader into a
// store, then the presentation's tiles of it and every query, edit and
// drawing on whatever store it made (the empty store of a rejected file
// too). The input's length picks the path, so that every input can reach
// each of them by its length alone (trailing bytes past the container are
// ignored by the reader): length % 5 the screen depth, and so the tiles'
// conversion and, at 8 bits, the 8-bit graphics; length / 5 % 5 the depth
// of the bitmap drawn into (another depth than the tiles' takes the
// converting masked draw); and length / 25 % 2 whether the bytes are
// decoded as they come or written to a file that MapReadPackedFile reads by
// its path (packed files included). Every input is decoded a second time
// for its cells alone, which must give the same store less its pictures, or
// the same refusal.
#include <allegro.h>
#include <errno.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/level/tilemap.h"
#include "presentation/tiles.h"

namespace {

const int kDepths[] = {16, 15, 24, 32, 8};
BITMAP *screens[5];
BITMAP *canvases[5];
char mappath[] = "/tmp/fmp_fuzz_XXXXXX";

void RemoveMapFile(void) { unlink(mappath); }

// The bytes the game decodes of a file it reads by its name.
bool ReadThroughFile(const uint8_t *data, size_t size, std::vector<uint8_t> *bytes) {
  std::FILE *f = std::fopen(mappath, "wb");
  if (!f) std::abort();
  bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) std::abort();
  MapError error;
  return MapReadPackedFile(mappath, bytes, &error) == 0;
}

// Records compared byte for byte: they have no padding.
static_assert(sizeof(MapBlock) == 32 && sizeof(MapAnim) == 16, "records without padding");
template <typename T>
bool SameContents(const std::vector<T> &a, const std::vector<T> &b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameHeader(const MapStore &a, const MapStore &b) {
  return a.mapwidth == b.mapwidth && a.mapheight == b.mapheight &&
         a.mapblockwidth == b.mapblockwidth && a.mapblockheight == b.mapblockheight &&
         a.mapblockstrsize == b.mapblockstrsize && a.mapnumblockstr == b.mapnumblockstr &&
         a.mapnumblockgfx == b.mapnumblockgfx && a.mapislsb == b.mapislsb &&
         a.maptype == b.maptype && a.mapblockgapx == b.mapblockgapx &&
         a.mapblockgapy == b.mapblockgapy && a.mapblockstaggerx == b.mapblockstaggerx &&
         a.mapblockstaggery == b.mapblockstaggery && a.mapclickmask == b.mapclickmask;
}

// Whether a load with pictures (by these flags) and one of the cells alone
// agree: the same result and reason, the same header (but the depth of the
// 8-bit graphics when they were taken), records and cells, and no pictures
// in the second.
bool SameRules(int flags, int r1, const MapError &e1, const MapStore &a, int r2,
               const MapError &e2, const MapStore &b) {
  if (r1 != r2 || e1.maperror != e2.maperror || std::strcmp(e1.text, e2.text) != 0) return false;
  bool depth = a.mapdepth == b.mapdepth || (a.mapdepth == 8 && (flags & MAPLOAD_EIGHTBIT));
  bool layers = true;
  for (int n = 0; n < MAP_LAYERS; n++) layers = layers && a.layers[n] == b.layers[n];
  return depth && SameHeader(a, b) && layers && SameContents(a.blocks, b.blocks) &&
         SameContents(a.anims, b.anims) && a.animseq == b.animseq &&
         std::memcmp(a.novctext, b.novctext, MAP_NOVC_SIZE) == 0 && b.graphics.empty() &&
         b.palette.empty();
}

// Reads a block record the way the game does, so that a stray reference
// shows up under the address sanitizer.
unsigned Touch(const MapBlock *b) {
  if (!b) return 0;
  return static_cast<unsigned>(b->uservalue1) + b->flags + static_cast<unsigned>(b->bggfx);
}

void DrawEverywhere(BITMAP *canvas, const MapTiles &tiles, const MapLayer &layer) {
  const MapStore &m = *layer.store;
  const int offsets[][2] = {{0, 0},
                            {5, 3},
                            {-21, -9},
                            {m.mapwidth * m.mapblockgapx - 40, 7},
                            {1 << 30, -(1 << 30)},
                            {-(1 << 30), 1 << 29}};
  for (const auto &o : offsets) {
    MapDrawBG(canvas, tiles, layer, o[0], o[1], 0, 0, canvas->w, canvas->h);
    MapDrawBGT(canvas, tiles, layer, o[0], o[1], 7, -3, 50, 400);
    MapDrawBGT(canvas, tiles, layer, o[0], o[1], -100, 20, 1 << 30, 30);
  }
}

// Queries of a layer of the store, and edits of it between them.
unsigned QueryEverywhere(MapStore &store, int n) {
  const MapLayer layer = StoreLayer(store, n);
  unsigned sum = 0;
  const int w = store.mapwidth, h = store.mapheight;
  const int pw = w * store.mapblockwidth, ph = h * store.mapblockheight;
  const int cells[][2] = {{0, 0}, {w - 1, h - 1}, {w, h}, {-1, 0}, {0, -1}, {w / 2, h / 2}};
  for (const auto &c : cells) {
    sum += Touch(&MapGetBlock(layer, c[0], c[1]));
    MapSetBlock(store, n, c[0], c[1], -1);
    sum += Touch(&MapGetBlock(layer, c[0], c[1]));
  }
  const int pixels[][2] = {{0, 0},
                           {pw - 1, ph - 1},
                           {pw, 0},
                           {0, ph},
                           {-1, -1},
                           {pw / 2, ph / 3},
                           {store.mapblockwidth - 1, store.mapblockheight / 2},
                           {store.mapblockgapx, store.mapblockgapy}};
  for (const auto &p : pixels) {
    sum += Touch(MapGetBlockInPixels(layer, p[0], p[1]));
    MapSetBlockInPixels(store, n, p[0], p[1], 70000);
    sum += static_cast<unsigned>(MEClickmask(store, p[0], p[1], 0) +
                                 MEClickmask(store, p[0], p[1], 1));
  }
  return sum;
}

// Every operation the game and the tools use, on every layer of the store
// and on a game's copy of it with animations of its own.
unsigned Exercise(MapStore &store, BITMAP *canvas) {
  MapTiles tiles;
  MapError error;
  MakeMapTiles(store, &tiles, &error);
  std::vector<MapAnim> anims = store.anims;
  MapInitAnims(anims);
  unsigned sum = 0;
  for (int n = -1; n <= MAP_LAYERS; n++) {
    std::vector<int16_t> cells;
    if (n >= 0 && n < MAP_LAYERS) cells = store.layers[n];
    const MapLayer copy{&store, cells.empty() ? nullptr : cells.data(), &anims};
    DrawEverywhere(canvas, tiles, StoreLayer(store, n));
    DrawEverywhere(canvas, tiles, copy);
    sum += QueryEverywhere(store, n);
    sum += Touch(MapGetBlockInPixels(copy, store.mapblockwidth, 1));
  }
  for (int i = 0; i < 40; i++) {
    MapUpdateAnims(store.anims);
    MapUpdateAnims(anims);
    sum += Touch(&MapGetBlock(StoreLayer(store, 0), 0, 0));
  }
  FreeMapTiles(&tiles);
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
  const size_t length = size;
  int which = static_cast<int>(length % 5);
  set_color_depth(kDepths[which]);
  screen = screens[which];
  const int flags = MAPLOAD_GRAPHICS | (kDepths[which] == 8 ? MAPLOAD_EIGHTBIT : 0);
  std::vector<uint8_t> file;
  bool read = true;
  if (length / 25 % 2) {
    read = ReadThroughFile(data, size, &file);
    data = file.data();
    size = file.size();
  }
  MapStore store;
  if (read) {
    MapStore cells;
    MapError e1, e2;
    int r1 = MapDecode(data, size, flags, &store, &e1);
    int r2 = MapDecode(data, size, MAPLOAD_CELLS, &cells, &e2);
    if (!SameRules(flags, r1, e1, store, r2, e2, cells)) std::abort();
  }
  volatile unsigned sink = Exercise(store, canvases[length / 5 % 5]);
  (void)sink;
  return 0;
}
