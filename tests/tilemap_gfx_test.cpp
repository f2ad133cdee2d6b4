// Block graphics preparation: raw pixels of each file depth become bitmaps
// at the screen's depth with the transparent colour as the mask colour, and
// block records are linked to them.
#include <gtest/gtest.h>

#include <cstring>

#include "tilemap_testutil.h"

namespace {

using tiletest::Bytes;
using tiletest::ChunkOf;
using tiletest::TilemapTest;

// A 2 x 1 map of one graphic of n x 1 pixels whose header declares the
// given depth (any number) and whose graphics chunk holds the raw bytes given.
Bytes RawGraphicMap(int depth, int n, const Bytes &raw, const Bytes &palette = {}) {
  fmp::Map m;
  m.width = 2;
  m.height = 1;
  m.blockw = n;
  m.blockh = 1;
  m.graphics.push_back(tiletest::SolidGraphic(n, 1, 0, 0, 0));
  m.blocks.resize(1);
  m.layers.push_back({0, 0});
  m.palette = palette;
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
  ChunkOf(chunks, "BGFX") = raw;
  ChunkOf(chunks, "MPHD")[16] = static_cast<uint8_t>(depth);
  ChunkOf(chunks, "MPHD")[17] = static_cast<uint8_t>(depth >> 8);
  return fmp::WriteForm(chunks);
}

struct Pixel {
  bool mask;    // expected to be the mask colour
  int r, g, b;  // otherwise this colour
};

// The pixels of each source depth and what they become on a 16-bit screen.
struct DepthCase {
  const char *what;
  int depth;
  Bytes raw;
  std::vector<Pixel> pixels;
};

Bytes Palette(void) {
  Bytes p(768, 0);
  const uint8_t entries[][4] = {{0, 1, 2, 3}, {5, 255, 0, 255}, {7, 10, 20, 30}, {9, 255, 0, 254}};
  for (const auto &e : entries) std::memcpy(&p[3 * e[0]], &e[1], 3);
  return p;
}

const DepthCase kDepthCases[] = {
    {"16-bit",
     16,
     {0xF8, 0x1F, 0xF8, 0x1E, 0x12, 0x34, 0xFF, 0xFF},
     // 0x1234: red 2 -> 16, green 17 -> 69, blue 20 -> 165
     {{true, 0, 0, 0}, {false, 255, 0, 247}, {false, 16, 69, 165}, {false, 255, 255, 255}}},
    {"15-bit",
     15,
     {0x7C, 0x1F, 0xFC, 0x1F, 0x7C, 0x1E, 0x04, 0x21},
     {{true, 0, 0, 0}, {true, 0, 0, 0}, {false, 255, 0, 247}, {false, 8, 8, 8}}},
    {"24-bit",
     24,
     {255, 0, 255, 255, 0, 254, 10, 20, 30, 0, 0, 0},
     {{true, 0, 0, 0}, {false, 255, 0, 254}, {false, 10, 20, 30}, {false, 0, 0, 0}}},
    {"32-bit",
     32,
     {0x77, 255, 0, 255, 0, 10, 20, 30, 0xFF, 1, 2, 3, 0, 200, 100, 50},
     {{true, 0, 0, 0}, {false, 10, 20, 30}, {false, 1, 2, 3}, {false, 200, 100, 50}}},
    {"8-bit",
     8,
     {0, 5, 7, 9},
     {{true, 0, 0, 0}, {true, 0, 0, 0}, {false, 10, 20, 30}, {false, 255, 0, 254}}},
};

TEST_F(TilemapTest, DepthConversionToA16BitScreen) {
  const int mask = makecol(255, 0, 255);
  for (const DepthCase &c : kDepthCases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(LoadBytes(RawGraphicMap(c.depth, 4, c.raw, c.depth == 8 ? Palette() : Bytes())), 0)
        << maperror;
    EXPECT_EQ(mapdepth, 16);
    BITMAP *g = abmTiles[0];
    ASSERT_EQ(bitmap_color_depth(g), 16);
    EXPECT_EQ(bitmap_mask_color(g), mask) << "makecol(255, 0, 255) is what masked_blit skips";
    for (int x = 0; x < 4; x++) {
      const Pixel &p = c.pixels[x];
      int got = getpixel(g, x, 0);
      if (p.mask)
        EXPECT_EQ(got, mask) << "pixel " << x;
      else
        EXPECT_EQ(got, makecol(p.r, p.g, p.b))
            << "pixel " << x << " got " << getr(got) << "," << getg(got) << "," << getb(got);
    }
  }
}

TEST_F(TilemapTest, ConvertedDataPerScreenDepth) {
  struct Case {
    int depth;
    int bytes;
  };
  const Case cases[] = {{15, 2}, {16, 2}, {24, 3}, {32, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.depth);
    SetHeadlessDepth(c.depth);
    ASSERT_EQ(LoadBytes(RawGraphicMap(24, 2, {255, 0, 255, 10, 20, 30})), 0) << maperror;
    EXPECT_EQ(mapdepth, c.depth);
    ASSERT_EQ(bitmap_color_depth(abmTiles[0]), c.depth);
    EXPECT_EQ(getpixel(abmTiles[0], 0, 0), makecol(255, 0, 255));
    EXPECT_EQ(getpixel(abmTiles[0], 1, 0), makecol(10, 20, 30));
    // The converted data: machine-order 16-bit values, or the value's bytes
    // from the top (after a zero byte at 32 bits).
    unsigned value = static_cast<unsigned>(makecol(10, 20, 30));
    const unsigned char *d = mapblockgfxpt + c.bytes;
    if (c.bytes == 2) {
      uint16_t v;
      std::memcpy(&v, d, 2);
      EXPECT_EQ(v, value);
    } else {
      const unsigned char *rgb = c.bytes == 4 ? d + 1 : d;
      if (c.bytes == 4) {
        EXPECT_EQ(d[0], 0);
      }
      EXPECT_EQ(rgb[0], (value >> 16) & 0xFF);
      EXPECT_EQ(rgb[1], (value >> 8) & 0xFF);
      EXPECT_EQ(rgb[2], value & 0xFF);
    }
  }
}

// On a desktop screen of 32 bits the frames are still drawn in 16: the
// blocks follow the frames, so that they are copied without conversion.
TEST_F(TilemapTest, BlocksTakeTheFramesDepthNotTheScreens) {
  SetHeadlessScreen(640, 480, 32);
  ASSERT_EQ(LoadBytes(RawGraphicMap(24, 2, {255, 0, 255, 10, 20, 30})), 0) << maperror;
  EXPECT_EQ(mapdepth, 16);
  ASSERT_EQ(bitmap_color_depth(abmTiles[0]), 16);
  EXPECT_EQ(getpixel(abmTiles[0], 1, 0), makecol(10, 20, 30));
}

TEST_F(TilemapTest, EightBitScreenKeepsIndicesAndMasksMagenta) {
  SetHeadlessDepth(8);
  ASSERT_EQ(LoadBytes(RawGraphicMap(8, 3, {0, 5, 7})), 0) << "no palette is needed at 8 bits";
  EXPECT_EQ(getpixel(abmTiles[0], 0, 0), 0);
  EXPECT_EQ(getpixel(abmTiles[0], 1, 0), 5);
  EXPECT_EQ(getpixel(abmTiles[0], 2, 0), 7);
  ASSERT_EQ(LoadBytes(RawGraphicMap(16, 2, {0xF8, 0x1F, 0xF8, 0x1E})), 0);
  EXPECT_EQ(getpixel(abmTiles[0], 0, 0), 0) << "the transparent colour becomes index 0";
}

TEST_F(TilemapTest, UnknownDepthGivesBlankGraphics) {
  ASSERT_EQ(LoadBytes(RawGraphicMap(12, 3, {0xFF, 0xFF, 0xFF})), 0) << maperror;
  for (int x = 0; x < 3; x++) EXPECT_EQ(getpixel(abmTiles[0], x, 0), 0);
}

TEST_F(TilemapTest, BlockRecordsAreLinkedToBitmaps) {
  fmp::Map m = tiletest::BasicMap(4, 2, 3);
  m.blocks.push_back({0, 2, 0, 1});   // background graphic 0, foregrounds 2, none, 1
  m.blocks.push_back({7, 3, -1, 0});  // numbers the map has no graphic for
  m.blocks.push_back({-2, 0, 0, 0});
  ASSERT_EQ(LoadMap(m), 0) << maperror;
  ASSERT_NE(abmTiles, nullptr);
  EXPECT_NE(abmTiles[0], nullptr);
  EXPECT_EQ(abmTiles[3], nullptr) << "the array ends in null";
  for (int n = 0; n < 3; n++) {
    EXPECT_EQ(abmTiles[n]->w, 16);
    EXPECT_EQ(abmTiles[n]->h, 16);
    EXPECT_FALSE(get_clip_state(abmTiles[n]));
  }
  const MapBlock &b = mapblockstrpt[3];
  EXPECT_EQ(b.bggfx, abmTiles[0]) << "graphic 0 is a real bitmap";
  EXPECT_EQ(b.fggfx, abmTiles[2]);
  EXPECT_EQ(b.fggfx2, nullptr);
  EXPECT_EQ(b.fggfx3, abmTiles[1]);
  EXPECT_EQ(mapblockstrpt[4].bggfx, nullptr);
  EXPECT_EQ(mapblockstrpt[4].fggfx, nullptr);
  EXPECT_EQ(mapblockstrpt[4].fggfx2, nullptr);
  EXPECT_EQ(mapblockstrpt[5].bggfx, nullptr);
}

TEST_F(TilemapTest, NoGraphicsGiveAnArrayHoldingOnlyNull) {
  fmp::Map m;
  m.width = 3;
  m.height = 1;
  m.layers.push_back({0, 0, 0});
  ASSERT_EQ(LoadMap(m), 0) << maperror;
  ASSERT_NE(abmTiles, nullptr);
  EXPECT_EQ(abmTiles[0], nullptr);
  EXPECT_EQ(MapGetBlock(1, 0)->bggfx, nullptr) << "no block records: the blank record";
  m.blocks.resize(2);
  ASSERT_EQ(LoadMap(m), 0) << maperror;
  EXPECT_EQ(mapblockstrpt[1].bggfx, nullptr) << "graphic 0 does not exist";
}

TEST_F(TilemapTest, GraphicsAreReleasedWithTheStore) {
  ASSERT_EQ(LoadMap(tiletest::BasicMap(4, 2, 3)), 0);
  MapFreeMem();
  EXPECT_EQ(abmTiles, nullptr);
  EXPECT_EQ(mapblockgfxpt, nullptr);
  MapFreeMem();
  EXPECT_EQ(abmTiles, nullptr) << "releasing an empty store is harmless";
}

}  // namespace
