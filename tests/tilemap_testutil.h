// Map fixtures for the tile map tests, made with the FMP writer; a store
// compared field by field; and a fixture that decodes them into a store of
// its own and makes their tiles.
#ifndef VORTANA_TILEMAP_TESTUTIL_H
#define VORTANA_TILEMAP_TESTUTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/level/fmpwriter.h"
#include "core/level/tilemap.h"
#include "presentation/tiles.h"
#include "support/headless.h"

namespace tiletest {

using Bytes = std::vector<uint8_t>;

// The colour of graphic n in the fixtures: distinct, never the mask colour.
inline void GraphicColour(int n, uint8_t *rgb) {
  rgb[0] = static_cast<uint8_t>(8 * (n % 30) + 8);
  rgb[1] = static_cast<uint8_t>(4 * ((n / 30) % 60) + 8);
  rgb[2] = static_cast<uint8_t>(16 + 8 * (n % 7));
}

// A graphic filled with one colour.
inline fmp::Graphic SolidGraphic(int w, int h, int r, int g, int b) {
  fmp::Graphic gr;
  gr.rgb.resize(static_cast<size_t>(3 * w * h));
  for (size_t i = 0; i < gr.rgb.size(); i += 3) {
    gr.rgb[i] = static_cast<uint8_t>(r);
    gr.rgb[i + 1] = static_cast<uint8_t>(g);
    gr.rgb[i + 2] = static_cast<uint8_t>(b);
  }
  return gr;
}

// A type-1, 16-bit map of w x h cells of 16 x 16 blocks with ngfx solid
// graphics and one block record per graphic (record n shows graphic n, with
// uservalue1 = 100 + n). Layer 0 holds cell (x, y) = (x + y) % ngfx.
inline fmp::Map BasicMap(int w, int h, int ngfx) {
  fmp::Map m;
  m.width = w;
  m.height = h;
  for (int n = 0; n < ngfx; n++) {
    uint8_t c[3];
    GraphicColour(n, c);
    m.graphics.push_back(SolidGraphic(16, 16, c[0], c[1], c[2]));
    fmp::Block b;
    b.bg = n;
    b.user1 = 100 + n;
    m.blocks.push_back(b);
  }
  std::vector<int16_t> cells(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      cells[static_cast<size_t>(y) * w + x] = static_cast<int16_t>((x + y) % ngfx);
  m.layers.push_back(cells);
  return m;
}

// A map of the shipped level's shape and size: 5000 x 14 cells of 16 x 16
// blocks in a background and a main layer, 1307 block records, 1289
// graphics and 92 animations of two to four frames; a file of some 985 KB.
inline fmp::Map ShippedSizeMap() {
  fmp::Map m = BasicMap(5000, 14, 1289);
  for (int n = 1289; n < 1307; n++) {
    fmp::Block b;
    b.bg = n % 1289;
    b.user1 = n;
    m.blocks.push_back(b);
  }
  for (int a = 0; a < 92; a++) {
    fmp::Anim anim;
    for (int f = 0; f < 2 + a % 3; f++) anim.frames.push_back((7 * a + f) % 1307);
    m.anims.push_back(anim);
  }
  std::vector<int16_t> main(m.layers[0].size());
  for (size_t i = 0; i < main.size(); i++)
    main[i] = static_cast<int16_t>(i % 13 == 0 ? -1 - static_cast<int>(i % 92) : (31 * i) % 1307);
  m.layers.push_back(main);
  return m;
}

// The data length a chunk's header at this offset of the file gives.
inline size_t ChunkLength(const Bytes &file, size_t at) {
  return (size_t{file[at + 4]} << 24) | (size_t{file[at + 5]} << 16) |
         (size_t{file[at + 6]} << 8) | file[at + 7];
}

// The offset of the first chunk with this id in a file, or 0.
inline size_t FindChunk(const Bytes &file, const char *id) {
  size_t at = 12;
  while (at + 8 <= file.size()) {
    if (std::string(file.begin() + at, file.begin() + at + 4) == id) return at;
    at += 8 + ChunkLength(file, at);
  }
  return 0;
}

// 16-bit numbers in the given byte order.
inline Bytes Words(std::initializer_list<int> values, bool lsb) {
  Bytes out;
  for (int v : values) {
    uint16_t u = static_cast<uint16_t>(v);
    uint8_t hi = static_cast<uint8_t>(u >> 8), lo = static_cast<uint8_t>(u & 0xFF);
    out.insert(out.end(), lsb ? std::initializer_list<uint8_t>{lo, hi}
                              : std::initializer_list<uint8_t>{hi, lo});
  }
  return out;
}

// 32-bit numbers in the given byte order.
inline Bytes Longs(std::initializer_list<int32_t> values, bool lsb) {
  Bytes out;
  for (int32_t v : values) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++)
      out.push_back(static_cast<uint8_t>(lsb ? u >> (8 * i) : u >> (24 - 8 * i)));
  }
  return out;
}

// The data of the chunk with this id in a chunk list (which must have it).
inline Bytes &ChunkOf(std::vector<fmp::Chunk> &chunks, const std::string &id) {
  for (fmp::Chunk &c : chunks)
    if (c.first == id) return c.second;
  ADD_FAILURE() << "no chunk " << id;
  static Bytes none;
  return none;
}

// Whether a store holds nothing: no header, no contents.
inline bool StoreEmpty(const MapStore &s) {
  for (const std::vector<int16_t> &layer : s.layers)
    if (!layer.empty()) return false;
  return s.mapwidth == 0 && s.mapheight == 0 && s.mapblockwidth == 0 && s.mapdepth == 0 &&
         s.blocks.empty() && s.anims.empty() && s.animseq.empty() && s.palette.empty() &&
         s.graphics.empty() && s.novctext[0] == 0;
}

// Where two stores first differ, or "" when they hold the same map. The
// graphics and the palette are compared only when asked for.
inline std::string StoreDifference(const MapStore &a, const MapStore &b, bool pictures = true) {
  const struct {
    const char *name;
    long a, b;
  } fields[] = {
      {"mapwidth", a.mapwidth, b.mapwidth},
      {"mapheight", a.mapheight, b.mapheight},
      {"mapblockwidth", a.mapblockwidth, b.mapblockwidth},
      {"mapblockheight", a.mapblockheight, b.mapblockheight},
      {"mapdepth", a.mapdepth, b.mapdepth},
      {"mapblockstrsize", a.mapblockstrsize, b.mapblockstrsize},
      {"mapnumblockstr", a.mapnumblockstr, b.mapnumblockstr},
      {"mapnumblockgfx", a.mapnumblockgfx, b.mapnumblockgfx},
      {"mapislsb", a.mapislsb, b.mapislsb},
      {"maptype", a.maptype, b.maptype},
      {"mapblockgapx", a.mapblockgapx, b.mapblockgapx},
      {"mapblockgapy", a.mapblockgapy, b.mapblockgapy},
      {"mapblockstaggerx", a.mapblockstaggerx, b.mapblockstaggerx},
      {"mapblockstaggery", a.mapblockstaggery, b.mapblockstaggery},
      {"mapclickmask", a.mapclickmask, b.mapclickmask},
  };
  for (const auto &f : fields)
    if (f.a != f.b)
      return std::string(f.name) + " " + std::to_string(f.a) + " against " + std::to_string(f.b);
  // The records have no padding: 32 and 16 bytes of fields.
  static_assert(sizeof(MapBlock) == 32 && sizeof(MapAnim) == 16, "records without padding");
  auto same = [](const auto &x, const auto &y) {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
  };
  if (!same(a.blocks, b.blocks)) return "the block records";
  if (!same(a.anims, b.anims)) return "the animation records";
  if (a.animseq != b.animseq) return "the frame list";
  for (int n = 0; n < MAP_LAYERS; n++)
    if (a.layers[n] != b.layers[n]) return "layer " + std::to_string(n);
  if (std::memcmp(a.novctext, b.novctext, MAP_NOVC_SIZE) != 0) return "the text";
  if (pictures && a.palette != b.palette) return "the palette";
  if (pictures && a.graphics != b.graphics) return "the graphics";
  return "";
}

// Every test has a store and tiles of its own, starts and ends with a 16-bit
// screen of 320 x 240 (a test may have made it larger) and runs in its own
// working directory.
class TilemapTest : public ::testing::Test {
 protected:
  void SetUp() override { SetHeadlessDepth(16); }
  void TearDown() override {
    FreeMapTiles(&tiles);
    SetHeadlessDepth(16);
    SetHeadlessScreen(320, 240);
  }
  // Decodes the bytes into the store, from a buffer of exactly their size so
  // that the sanitized runner sees any read past them; MapDecode's result.
  int DecodeBytes(const Bytes &bytes, int flags = MAPLOAD_GRAPHICS) {
    return DecodePrefix(bytes, bytes.size(), flags);
  }
  // The same for the first size bytes alone, as a file cut there.
  int DecodePrefix(const Bytes &bytes, size_t size, int flags = MAPLOAD_GRAPHICS) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size + !size]);
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(size), exact.get());
    return MapDecode(exact.get(), size, flags, &store, &error);
  }
  int DecodeMap(const fmp::Map &m, int flags = MAPLOAD_GRAPHICS) {
    Bytes bytes = fmp::WriteMap(m);
    EXPECT_FALSE(bytes.empty()) << "the writer refused the fixture";
    return DecodeBytes(bytes, flags);
  }
  // Writes the bytes as a file and loads it by its name; MapLoad's result.
  int LoadBytes(const Bytes &bytes, int flags = MAPLOAD_GRAPHICS, const char *name = "test.fmp") {
    EXPECT_TRUE(WriteFileBytes(name, std::string(bytes.begin(), bytes.end())));
    return MapLoad(name, flags, &store, &error);
  }
  // Decodes the map with its graphics (the 8-bit ones on an 8-bit screen,
  // as the game does) and makes its tiles; asserts success.
  void LoadForDrawing(const fmp::Map &m) {
    int eightbit = bitmap_color_depth(screen) <= 8 ? MAPLOAD_EIGHTBIT : 0;
    ASSERT_EQ(DecodeMap(m, MAPLOAD_GRAPHICS | eightbit), 0) << Why();
    ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << Why();
  }
  // The store's layer n.
  MapLayer Layer(int n = 0) const { return StoreLayer(store, n); }
  // The record a query gave, as its number in the store (-1 for none).
  long Record(const MapBlock *b) const { return b ? b - store.blocks.data() : -1; }
  const char *Why() const { return MapErrorText(error); }
  MapStore store;
  MapTiles tiles;
  MapError error;
  TempDirGuard dir;
};

}  // namespace tiletest

#endif
