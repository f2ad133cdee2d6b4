// The map inspector: prints what an FMP map file holds and renders its
// layers to PNG through the game's own loader and drawing code.
#include <allegro.h>
#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "png.h"
#include "presentation/tiles.h"

namespace {

struct Options {
  const char *map = nullptr;
  const char *png = nullptr;  // render when set
  int layer = -1;             // -1: layers 0 and 1 composed as the game draws them
  int first = 0, count = -1;  // columns; count -1: to the end
  int strip = 0;              // columns per strip, 0: one strip
};

void Usage(void) {
  std::fprintf(stderr,
               "usage: fmpinspect MAP.FMP [-o OUT.png] [-l LAYER] [-x FIRST:COUNT] [-s COLUMNS]\n"
               "  prints the header, the chunks and what the loader made of them;\n"
               "  -o renders to a PNG: layers 0 and 1 composed as the game draws them,\n"
               "     or with -l one layer alone over grey (masked blocks see-through);\n"
               "     -x picks columns; -s cuts them into\n"
               "     strips of that many columns stacked top to bottom\n");
}

// Takes a whole decimal number from 0 to 1000000 and leaves *out alone when it refuses. Empty
// text, trailing characters as in "12x" and negative values fail. A number too long for strtol
// comes back as its largest or smallest long, which the range test refuses too.
bool ParseInt(const char *s, int *out) {
  char *end;
  long v = std::strtol(s, &end, 10);
  if (end == s || *end || v < 0 || v > 1000000) return false;
  *out = static_cast<int>(v);
  return true;
}

// Reads "10:20" as first 10 and count 20. Both halves are required, and a count of 0 is refused.
// Only the default -1 therefore means "to the end".
bool ParseColumns(const char *s, Options *o) {
  const char *colon = std::strchr(s, ':');
  if (!colon) return false;
  std::string first(s, colon);
  return ParseInt(first.c_str(), &o->first) && ParseInt(colon + 1, &o->count) && o->count > 0;
}

bool ParseArgs(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // An option given last, without its value, matches no branch below and ends in the refusal, as
    // does a second map name.
    bool hasvalue = i + 1 < argc;
    if (a == "-o" && hasvalue) {
      o->png = argv[++i];
    } else if (a == "-l" && hasvalue) {
      // Render uses the layer as an index into the store's layers, so the upper bound is checked
      // here.
      if (!ParseInt(argv[++i], &o->layer) || o->layer >= MAP_LAYERS) return false;
    } else if (a == "-x" && hasvalue) {
      if (!ParseColumns(argv[++i], o)) return false;
    } else if (a == "-s" && hasvalue) {
      if (!ParseInt(argv[++i], &o->strip) || o->strip == 0) return false;
    } else if (a[0] != '-' && !o->map) {
      o->map = argv[i];
    } else {
      return false;
    }
  }
  return o->map != nullptr;
}

// Needs four bytes from `at` on, which the caller checks. The cast to unsigned char matters where
// char is signed: a byte of 0xFF would otherwise extend to 0xFFFFFFFF and overwrite the higher
// bytes already gathered.
uint32_t BigEndian32(const std::string &b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Prints the container and its chunks as the file holds them.
void ListChunks(const std::string &bytes) {
  std::printf("file: %zu bytes\n", bytes.size());
  if (bytes.size() < 12 || bytes.compare(0, 4, "FORM") != 0 || bytes.compare(8, 4, "FMAP") != 0) {
    std::printf("container: not FORM/FMAP\n");
    return;
  }
  std::printf("container: FORM of %u bytes, FMAP\nchunks:\n", BigEndian32(bytes, 4));
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::string id = bytes.substr(at, 4);
    for (char &c : id)
      if (c < 32 || c > 126) c = '?';
    uint32_t len = BigEndian32(bytes, at + 4);
    std::printf("  %-4s %10u%s\n", id.c_str(), len,
                len > bytes.size() - at - 8 ? "  (past the end of the file)" : "");
    // A length that runs past the end leaves no place to look for the next header, so the walk
    // stops. The test subtracts from the size, which the loop condition keeps from going below
    // zero, instead of adding to a length taken from the file.
    if (len > bytes.size() - at - 8) return;
    // The next header follows the data directly, with no padding after an odd length: a chunk at
    // 12 with 24 bytes of data puts the next one at 44.
    at += 8 + size_t{len};
  }
  if (at != bytes.size()) std::printf("  %zu stray bytes at the end\n", bytes.size() - at);
}

void PrintHeader(const MapStore &m) {
  std::printf("header: type %d, %s, %d x %d blocks of %d x %d pixels, depth %d\n", m.maptype,
              m.mapislsb ? "little-endian" : "big-endian", m.mapwidth, m.mapheight,
              m.mapblockwidth, m.mapblockheight, m.mapdepth);
  std::printf("        block record %d bytes, %d block records, %d graphics\n",
              m.mapblockstrsize, m.mapnumblockstr, m.mapnumblockgfx);
  std::printf("        spacing %d x %d, stagger %d x %d, click mask %d\n", m.mapblockgapx,
              m.mapblockgapy, m.mapblockstaggerx, m.mapblockstaggery, m.mapclickmask);
}

// Cells of a layer that name a block record or animation the map lacks.
long AbsentReferences(const MapStore &m, const std::vector<int16_t> &cells, long animations) {
  long n = 0, count = static_cast<long>(m.mapwidth) * m.mapheight;
  // Cells from 0 up name block records and negative ones name animations, counted from -1. With 4
  // records and 6 animations, -6 to 3 are present, while 4 and -7 are counted as absent.
  for (long i = 0; i < count; i++)
    if (cells[i] >= m.mapnumblockstr || cells[i] < -animations) n++;
  return n;
}

void PrintCounts(const MapStore &m) {
  // One entry of anims is left out of the count. The empty case is handled apart because a count
  // of -1 would make AbsentReferences take cells holding 0 for absent.
  long animations = m.anims.empty() ? 0 : static_cast<long>(m.anims.size()) - 1;
  std::printf("loaded: %d block records, %ld animations, %d graphics\nlayers:", m.mapnumblockstr,
              animations, m.mapnumblockgfx);
  for (int n = 0; n < MAP_LAYERS; n++)
    if (!m.layers[n].empty()) std::printf(" %d", n);
  std::printf("\n");
  for (int n = 0; n < MAP_LAYERS; n++) {
    long absent = m.layers[n].empty() ? 0 : AbsentReferences(m, m.layers[n], animations);
    if (absent)
      std::printf("layer %d: %ld cells name absent records (drawn as record 0)\n", n, absent);
  }
  if (m.novctext[0]) std::printf("text: %s\n", m.novctext);
}

struct BitmapDeleter {
  void operator()(BITMAP *b) const { destroy_bitmap(b); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

// The map and the pictures of its graphics.
struct Loaded {
  MapStore store;
  MapTiles tiles;
};

// Draws columns first .. first + count - 1 at (0, top) of dest: one layer
// over the grey background with its masked blocks see-through, or layer 0
// solid with layer 1 over it, as in the game.
void DrawColumns(const Loaded &l, BITMAP *dest, const Options &o, int first, int count, int top,
                 int height) {
  // Columns are spaced by the gap, which can differ from the block width, so both the offset into
  // the map and the width drawn are measured in gaps.
  int gap = l.store.mapblockgapx;
  int w = count * gap;
  if (o.layer >= 0) {
    MapDrawBGT(dest, l.tiles, StoreLayer(l.store, o.layer), first * gap, 0, 0, top, w, height);
    return;
  }
  MapDrawBG(dest, l.tiles, StoreLayer(l.store, 0), first * gap, 0, 0, top, w, height);
  MapDrawBGT(dest, l.tiles, StoreLayer(l.store, 1), first * gap, 0, 0, top, w, height);
}

int Render(const Loaded &l, const Options &o) {
  const MapStore &m = l.store;
  if (o.layer >= 0 && m.layers[o.layer].empty()) {
    std::fprintf(stderr, "fmpinspect: the map has no layer %d\n", o.layer);
    return 1;
  }
  // Clamps the wanted columns to the map: on a map 100 wide, 90:20 gives first 90 and count 10. A
  // first column past the end gives count 0, hence no strips, and is reported below as nothing to
  // render.
  int first = o.first < m.mapwidth ? o.first : m.mapwidth;
  int count = o.count < 0 || first + o.count > m.mapwidth ? m.mapwidth - first : o.count;
  int strip = o.strip && o.strip < count ? o.strip : count;
  // Rounds up so that a shorter last strip is kept: 10 columns in strips of 4 make 3 strips. A
  // strip of 0 occurs only when there are no columns, and must not reach the division.
  int strips = strip ? (count + strip - 1) / strip : 0;
  int height = m.mapheight * m.mapblockgapy;
  // In a staggered map two rows share one vertical gap, and a block's height is added at the end.
  // With 4 rows, a gap of 2 and blocks 3 high, this gives 2 * 2 + 3 = 7 pixels.
  if (m.mapblockstaggerx || m.mapblockstaggery)
    height = (m.mapheight + 1) / 2 * m.mapblockgapy + m.mapblockheight;
  if (strips == 0 || height <= 0) {
    std::fprintf(stderr, "fmpinspect: nothing to render\n");
    return 1;
  }
  // Two rows of grey separate the strips, with none after the last: 3 strips of 224 pixels need 3
  // * 226 - 2 = 676.
  BitmapPtr out(create_bitmap(strip * m.mapblockgapx, strips * (height + 2) - 2));
  if (!out) {
    std::fprintf(stderr,
                 "fmpinspect: the picture is too large; pick columns with -x or strips with -s\n");
    return 1;
  }
  clear_to_color(out.get(), makecol(64, 64, 64));
  for (int s = 0; s < strips; s++) {
    // The last strip takes what remains, for example 10 - 2 * 4 = 2 columns, and the rest of its
    // width stays grey.
    int n = s == strips - 1 ? count - s * strip : strip;
    DrawColumns(l, out.get(), o, first + s * strip, n, s * (height + 2), height);
  }
  if (!SavePng(o.png, out.get())) {
    std::fprintf(stderr, "fmpinspect: cannot write %s\n", o.png);
    return 1;
  }
  std::printf("wrote %s: columns %d to %d, %d strip%s, %d x %d pixels\n", o.png, first,
              first + count - 1, strips, strips == 1 ? "" : "s", out->w, out->h);
  return 0;
}

// Headless Allegro at 16 bits with a memory bitmap as the screen, so that
// the loader makes its bitmaps as the game would.
bool StartAllegro(void) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return false;
  // Must come before create_bitmap, which uses the current colour depth.
  set_color_depth(16);
  screen = create_bitmap(320, 240);
  return screen != nullptr;
}

}  // namespace

// Returns 2 for a bad command line, 1 for any later failure and 0 on success.
int InspectMain(int argc, char **argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) {
    Usage();
    return 2;
  }
  std::ifstream in(o.map, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fmpinspect: cannot open %s\n", o.map);
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The raw chunks are listed before the loader runs, so a map it refuses still shows what it
  // holds.
  ListChunks(bytes);
  if (!StartAllegro()) {
    std::fprintf(stderr, "fmpinspect: cannot start Allegro\n");
    return 1;
  }
  Loaded l;
  MapError error;
  // The loader opens the file again by its path and does not use the bytes read above. Allegro
  // must already be running at its 16-bit depth here, because the loader makes bitmaps.
  int result = MapLoadForDrawing(o.map, &l.store, &l.tiles, &error);
  if (result != 0) {
    std::printf("load failed: error %d, %s\n", error.maperror, MapErrorText(error));
    return 1;
  }
  PrintHeader(l.store);
  PrintCounts(l.store);
  result = o.png ? Render(l, o) : 0;
  FreeMapTiles(&l.tiles);
  return result;
}
