// The tiles of a map: raw pixels of each file depth become bitmaps at the
// frames' depth with the transparent colour as the mask colour; what tiles
// cannot be made of; and the reading of map files packed by the game
// library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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
    ASSERT_EQ(DecodeBytes(RawGraphicMap(c.depth, 4, c.raw, c.depth == 8 ? Palette() : Bytes())), 0)
        << Why();
    ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << Why();
    EXPECT_EQ(store.mapdepth, c.depth) << "the store keeps the file's depth";
    EXPECT_EQ(tiles.depth, 16);
    ASSERT_EQ(tiles.bitmaps.size(), 1u);
    BITMAP *g = tiles.bitmaps[0];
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

// Tiles take the depth of the frames; the store's graphics stay the file's
// bytes, whatever tiles are made of them.
TEST_F(TilemapTest, TilesPerScreenDepth) {
  const Bytes raw = {255, 0, 255, 10, 20, 30};
  for (int depth : {15, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    SetHeadlessDepth(depth);
    ASSERT_EQ(DecodeBytes(RawGraphicMap(24, 2, raw)), 0) << Why();
    ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << Why();
    EXPECT_EQ(tiles.depth, depth);
    ASSERT_EQ(bitmap_color_depth(tiles.bitmaps[0]), depth);
    EXPECT_EQ(getpixel(tiles.bitmaps[0], 0, 0), makecol(255, 0, 255));
    EXPECT_EQ(getpixel(tiles.bitmaps[0], 1, 0), makecol(10, 20, 30));
    EXPECT_EQ(store.graphics, raw);
    EXPECT_EQ(store.mapdepth, 24);
  }
}

// On a desktop screen of 32 bits the frames are still drawn in 16: the
// blocks follow the frames, so that they are copied without conversion.
TEST_F(TilemapTest, BlocksTakeTheFramesDepthNotTheScreens) {
  SetHeadlessScreen(640, 480, 32);
  ASSERT_EQ(DecodeBytes(RawGraphicMap(24, 2, {255, 0, 255, 10, 20, 30})), 0) << Why();
  ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << Why();
  EXPECT_EQ(tiles.depth, 16);
  ASSERT_EQ(bitmap_color_depth(tiles.bitmaps[0]), 16);
  EXPECT_EQ(getpixel(tiles.bitmaps[0], 1, 0), makecol(10, 20, 30));
}

TEST_F(TilemapTest, EightBitScreenKeepsIndicesAndMasksMagenta) {
  SetHeadlessDepth(8);
  ASSERT_EQ(DecodeBytes(RawGraphicMap(8, 3, {0, 5, 7})), 0);
  ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << "no palette is needed at 8 bits";
  EXPECT_EQ(getpixel(tiles.bitmaps[0], 0, 0), 0);
  EXPECT_EQ(getpixel(tiles.bitmaps[0], 1, 0), 5);
  EXPECT_EQ(getpixel(tiles.bitmaps[0], 2, 0), 7);
  ASSERT_EQ(DecodeBytes(RawGraphicMap(16, 2, {0xF8, 0x1F, 0xF8, 0x1E})), 0);
  ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << Why();
  EXPECT_EQ(getpixel(tiles.bitmaps[0], 0, 0), 0) << "the transparent colour becomes index 0";
}

TEST_F(TilemapTest, UnknownDepthGivesBlankGraphics) {
  ASSERT_EQ(DecodeBytes(RawGraphicMap(12, 3, {0xFF, 0xFF, 0xFF})), 0) << Why();
  ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << Why();
  for (int x = 0; x < 3; x++) EXPECT_EQ(getpixel(tiles.bitmaps[0], x, 0), 0);
}

// One tile per graphic the header announces, unclipped; the block records
// name them by number, as the file does.
TEST_F(TilemapTest, ATilePerGraphic) {
  fmp::Map m = tiletest::BasicMap(4, 2, 3);
  m.blocks.push_back({0, 2, 0, 1});   // background graphic 0, foregrounds 2, none, 1
  m.blocks.push_back({7, 3, -1, 0});  // numbers the map has no graphic for
  LoadForDrawing(m);
  ASSERT_EQ(tiles.bitmaps.size(), 3u);
  for (BITMAP *b : tiles.bitmaps) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->w, 16);
    EXPECT_EQ(b->h, 16);
    EXPECT_FALSE(get_clip_state(b));
  }
  const MapBlock &b = store.blocks[3];
  EXPECT_EQ(b.bggfx, 0) << "graphic 0 is a real tile";
  EXPECT_EQ(b.fggfx, 2);
  EXPECT_EQ(b.fggfx2, 0);
  EXPECT_EQ(b.fggfx3, 1);
  EXPECT_EQ(store.blocks[4].bggfx, 7);
  EXPECT_EQ(store.blocks[4].fggfx2, -1);
}

TEST_F(TilemapTest, AMapWithoutGraphicsHasNoTiles) {
  fmp::Map m;
  m.width = 3;
  m.height = 1;
  m.layers.push_back({0, 0, 0});
  LoadForDrawing(m);
  EXPECT_TRUE(tiles.bitmaps.empty());
  EXPECT_EQ(MapGetBlock(Layer(), 1, 0).bggfx, 0) << "no block records: the blank record";
}

// A store without the graphics its header announces makes no tiles, and
// says why; the tiles made before are gone, the store stays as it was.
TEST_F(TilemapTest, TilesAreRefusedForGraphicsThatAreNotThere) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  const Bytes good = fmp::WriteMap(m);
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
  ChunkOf(chunks, "BGFX").pop_back();
  const Bytes cut = fmp::WriteForm(chunks);
  chunks.erase(std::find_if(chunks.begin(), chunks.end(),
                            [](const fmp::Chunk &c) { return c.first == "BGFX"; }));
  const Bytes none = fmp::WriteForm(chunks);
  m.depth = 8;
  const Bytes nopalette = fmp::WriteMap(m);
  const struct {
    const char *what;
    const Bytes &file;
    int flags;
    std::string reason;
  } cases[] = {
      {"graphics cut short", cut, MAPLOAD_GRAPHICS,
       "the block graphics (chunk BGFX) hold 1535 bytes, 3 graphics of 16 x 16 pixels at 16 "
       "bits need 1536"},
      {"graphics missing", none, MAPLOAD_GRAPHICS,
       "the block graphics (chunk BGFX) hold 0 bytes, 3 graphics of 16 x 16 pixels at 16 bits "
       "need 1536"},
      {"loaded without its graphics", good, MAPLOAD_CELLS,
       "the block graphics (chunk BGFX) hold 0 bytes, 3 graphics of 16 x 16 pixels at 16 bits "
       "need 1536"},
      {"8-bit graphics without a palette", nopalette, MAPLOAD_GRAPHICS,
       "8-bit block graphics without a palette (chunk CMAP)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LoadForDrawing(tiletest::BasicMap(2, 2, 2));
    ASSERT_EQ(DecodeBytes(c.file, c.flags), 0) << Why();
    const MapStore decoded = store;
    EXPECT_EQ(MakeMapTiles(store, &tiles, &error), -1);
    EXPECT_EQ(error.maperror, MER_MAPLOADERROR);
    EXPECT_EQ(Why(), c.reason);
    EXPECT_TRUE(tiles.bitmaps.empty());
    EXPECT_EQ(tiletest::StoreDifference(store, decoded), "");
  }
}

TEST_F(TilemapTest, NoTilesWithoutAScreen) {
  LoadForDrawing(tiletest::BasicMap(2, 2, 2));
  ASSERT_EQ(DecodeMap(tiletest::BasicMap(4, 2, 3)), 0);
  BITMAP *saved = screen;
  screen = nullptr;
  int result = MakeMapTiles(store, &tiles, &error);
  screen = saved;
  EXPECT_EQ(result, -1);
  EXPECT_EQ(error.maperror, MER_NOSCREEN);
  EXPECT_STREQ(Why(), "no graphics mode is set");
  EXPECT_TRUE(tiles.bitmaps.empty());
}

TEST_F(TilemapTest, FreeingTilesEmptiesThem) {
  LoadForDrawing(tiletest::BasicMap(4, 2, 3));
  ASSERT_EQ(tiles.bitmaps.size(), 3u);
  FreeMapTiles(&tiles);
  EXPECT_TRUE(tiles.bitmaps.empty());
  FreeMapTiles(&tiles);
  EXPECT_TRUE(tiles.bitmaps.empty()) << "freeing empty tiles is harmless";
  ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << Why();
  ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << "tiles made again replace the old";
  EXPECT_EQ(tiles.bitmaps.size(), 3u);
}

// Writes the bytes through the game library's packfile routines: "wp"
// packs them, "w!" keeps them plain after a mark that says so.
bool WritePacked(const char *name, const Bytes &bytes, const char *mode) {
  PACKFILE *f = pack_fopen(name, mode);
  if (!f) return false;
  bool written = pack_fwrite(bytes.data(), static_cast<long>(bytes.size()), f) ==
                 static_cast<long>(bytes.size());
  return pack_fclose(f) == 0 && written;
}

// A map file as it is, packed, or plain behind the library's mark is read
// as the map's bytes, and made into a store and its tiles.
TEST_F(TilemapTest, PackedMapFilesAreReadAsTheirMap) {
  fmp::Map m = tiletest::BasicMap(40, 6, 5);
  m.layers[0][7] = 3;
  const Bytes file = fmp::WriteMap(m);
  ASSERT_TRUE(WriteFileBytes("plain.fmp", std::string(file.begin(), file.end())));
  ASSERT_TRUE(WritePacked("packed.fmp", file, "wp"));
  ASSERT_TRUE(WritePacked("marked.fmp", file, "w!"));
  ASSERT_NE(ReadFileBytes("packed.fmp").substr(0, 4), std::string(file.begin(), file.begin() + 4));
  for (const char *path : {"plain.fmp", "packed.fmp", "marked.fmp"}) {
    SCOPED_TRACE(path);
    Bytes bytes;
    ASSERT_EQ(MapReadPackedFile(path, &bytes, &error), 0) << Why();
    EXPECT_EQ(bytes, file);
    FreeMapTiles(&tiles);
    ASSERT_EQ(MapLoadForDrawing(path, &store, &tiles, &error), 0) << Why();
    EXPECT_EQ(store.layers[0], m.layers[0]);
    EXPECT_EQ(tiles.bitmaps.size(), 5u);
  }
}

TEST_F(TilemapTest, PackedFilesAreReadWithinTheBounds) {
  ASSERT_EQ(mkfifo("pipe.fmp", 0644), 0);
  // A small file that unpacks to one byte more than the largest map.
  ASSERT_TRUE(WritePacked("bomb.fmp", Bytes(MAP_MAX_FILE_SIZE + 1, 0), "wp"));
  ASSERT_LT(ReadFileBytes("bomb.fmp").size(), MAP_MAX_FILE_SIZE / 8);
  const struct {
    const char *path;
    int code;
    std::string reason;
  } cases[] = {
      {"absent.fmp", MER_NOOPEN, "No such file or directory"},
      {"pipe.fmp", MER_NOOPEN, "not a regular file"},
      {"bomb.fmp", MER_MAPLOADERROR,
       "unpacked, larger than " + std::to_string(MAP_MAX_FILE_SIZE) + " bytes"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    Bytes bytes;
    EXPECT_EQ(MapReadPackedFile(c.path, &bytes, &error), -1);
    EXPECT_EQ(error.maperror, c.code);
    EXPECT_EQ(Why(), c.reason);
    EXPECT_EQ(MapLoadForDrawing(c.path, &store, &tiles, &error), -1);
    EXPECT_EQ(Why(), c.reason);
    EXPECT_TRUE(tiles.bitmaps.empty());
  }
}

// On an 8-bit screen a map is drawn from its 8-bit graphics where it has
// them, as colour indices; elsewhere from the others.
TEST_F(TilemapTest, LoadingForDrawingTakesTheEightBitGraphicsOnAnEightBitScreen) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  Bytes agfx(3 * 16 * 16);
  for (size_t i = 0; i < agfx.size(); i++) agfx[i] = static_cast<uint8_t>(10 + i / 256);
  m.extra.push_back({"AGFX", agfx});
  const Bytes file = fmp::WriteMap(m);
  ASSERT_TRUE(WriteFileBytes("map.fmp", std::string(file.begin(), file.end())));
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    SetHeadlessDepth(depth);
    FreeMapTiles(&tiles);
    ASSERT_EQ(MapLoadForDrawing("map.fmp", &store, &tiles, &error), 0) << Why();
    EXPECT_EQ(store.mapdepth, depth);
    ASSERT_EQ(tiles.bitmaps.size(), 3u);
    uint8_t c[3];
    for (int n = 0; n < 3; n++) {
      ASSERT_EQ(bitmap_color_depth(tiles.bitmaps[n]), depth);
      tiletest::GraphicColour(n, c);
      int expected = depth == 8 ? 10 + n : makecol(c[0], c[1], c[2]);
      EXPECT_EQ(getpixel(tiles.bitmaps[n], 3, 7), expected) << "graphic " << n;
    }
  }
}

}  // namespace
