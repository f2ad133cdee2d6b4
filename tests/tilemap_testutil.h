// Map fixtures for the tile map tests, made with the FMP writer, and a
// fixture that loads them from a temporary directory.
#ifndef VORTANA_TILEMAP_TESTUTIL_H
#define VORTANA_TILEMAP_TESTUTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/level/fmpwriter.h"
#include "support/headless.h"
#include "core/level/tilemap.h"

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

// The offset of the first chunk with this id in a file, or 0.
inline size_t FindChunk(const Bytes &file, const char *id) {
  size_t at = 12;
  while (at + 8 <= file.size()) {
    size_t len = (size_t{file[at + 4]} << 24) | (size_t{file[at + 5]} << 16) |
                 (size_t{file[at + 6]} << 8) | file[at + 7];
    if (std::string(file.begin() + at, file.begin() + at + 4) == id) return at;
    at += 8 + len;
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

// Every test starts and ends with an empty store, a 16-bit screen of 320 x
// 240 (a test may have made it larger) and its own working directory.
class TilemapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadlessDepth(16);
    MapFreeMem();
  }
  void TearDown() override {
    MapFreeMem();
    SetHeadlessDepth(16);
    SetHeadlessScreen(320, 240);
  }
  // Writes the bytes as a file and loads it; MapLoad's result.
  int LoadBytes(const Bytes &bytes, const char *name = "test.fmp") {
    EXPECT_TRUE(WriteFileBytes(name, std::string(bytes.begin(), bytes.end())));
    return MapLoad(name);
  }
  int LoadMap(const fmp::Map &m) {
    Bytes bytes = fmp::WriteMap(m);
    EXPECT_FALSE(bytes.empty()) << "the writer refused the fixture";
    return LoadBytes(bytes);
  }
  // Loads and builds the row tables, as the game does; asserts success.
  void LoadForPlay(const fmp::Map &m) {
    ASSERT_EQ(LoadMap(m), 0) << "maperror " << maperror;
    ASSERT_EQ(MapGenerateYLookup(), 0);
  }
  TempDirGuard dir;
};

}  // namespace tiletest

#endif
