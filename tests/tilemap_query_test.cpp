// Cell queries and edits by block and by pixel position, the staggered
// click mask, and cells that name records the map does not have.
#include <gtest/gtest.h>

#include <vector>

#include "tilemap_testutil.h"

namespace {

using tiletest::TilemapTest;

// The record cell (x, y) of layer n of the level map names.
int CellRecord(int x, int y, int n = 1) { return (x + 3 * y + n) % 97; }

// The level's shape: 5000 x 14 cells of 16 x 16 in two layers; cell (x, y)
// of layer n names block record CellRecord(x, y, n), whose uservalue1 is 100
// + that.
fmp::Map LevelMap(void) {
  fmp::Map m = tiletest::BasicMap(5000, 14, 97);
  m.layers.resize(2, m.layers[0]);
  for (int n = 0; n < 2; n++)
    for (int y = 0; y < 14; y++)
      for (int x = 0; x < 5000; x++)
        m.layers[n][y * 5000 + x] = static_cast<int16_t>(CellRecord(x, y, n));
  return m;
}

class LevelQueries : public TilemapTest {
 protected:
  void SetUp() override {
    TilemapTest::SetUp();
    ASSERT_EQ(DecodeMap(LevelMap(), MAPLOAD_CELLS), 0) << Why();
  }
  // Cell (x, y) of layer n as the store holds it.
  int16_t Cell(int n, int x, int y) const { return store.layers[n][y * 5000 + x]; }
};

TEST_F(LevelQueries, PixelQueriesAtTheBoundsOfTheLevel) {
  MapLayer layer = Layer(1);
  struct Case {
    int x, y;
    int cellx, celly;  // -1: outside, null
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {15, 15, 0, 0},
      {16, 15, 1, 0},
      {15, 16, 0, 1},
      {79999, 223, 4999, 13},
      {79984, 208, 4999, 13},
      {79983, 207, 4998, 12},
      {-1, 10, -1, -1},
      {10, -1, -1, -1},
      {80000, 10, -1, -1},
      {10, 224, -1, -1},
      {-100000, -5, -1, -1},
      {1 << 30, 1 << 30, -1, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
    const MapBlock *b = MapGetBlockInPixels(layer, c.x, c.y);
    if (c.cellx < 0) {
      EXPECT_EQ(b, nullptr);
    } else {
      EXPECT_EQ(b, &store.blocks[CellRecord(c.cellx, c.celly)]);
      EXPECT_EQ(b, &MapGetBlock(layer, c.cellx, c.celly));
    }
  }
}

TEST_F(LevelQueries, PixelEditsChangeTheCellUnderThePixel) {
  MapSetBlockInPixels(store, 1, 79999, 223, 0);
  EXPECT_EQ(MapGetBlockInPixels(Layer(1), 79999, 223), &store.blocks[0]);
  EXPECT_EQ(Cell(1, 4999, 13), 0);
  MapSetBlockInPixels(store, 1, 17, 33, 5);
  EXPECT_EQ(Cell(1, 1, 2), 5);
  EXPECT_EQ(Cell(0, 1, 2), CellRecord(1, 2, 0)) << "only the layer named changes";
  // Outside the map nothing is written, not even a clamped cell.
  for (int y = 0; y < 14; y++) MapSetBlockInPixels(store, 1, -1, 16 * y, 96);
  for (int y = 0; y < 14; y++) MapSetBlockInPixels(store, 1, 80000, 16 * y, 96);
  for (int y = 0; y < 14; y++) {
    EXPECT_EQ(Cell(1, 0, y), CellRecord(0, y)) << y;
    if (y < 13) {
      EXPECT_EQ(Cell(1, 4999, y), CellRecord(4999, y)) << y;
    }
  }
}

TEST_F(LevelQueries, SetBlockStoresTheLow16Bits) {
  struct Case {
    int value;
    int16_t stored;
  };
  const Case cases[] = {{70000, 4464}, {65535, -1},     {65536, 0},
                        {-1, -1},      {32768, -32768}, {-70000, -4464}};
  for (const Case &c : cases) {
    MapSetBlock(store, 0, 7, 3, c.value);
    EXPECT_EQ(Cell(0, 7, 3), c.stored) << c.value;
  }
}

TEST_F(LevelQueries, BlockPositionsOutsideTheLayer) {
  const int cells[][2] = {{-1, 0}, {0, -1}, {5000, 0}, {0, 14}, {4999, 14}, {-(1 << 30), 7}};
  for (const auto &c : cells) {
    EXPECT_EQ(&MapGetBlock(Layer(0), c[0], c[1]), &store.blocks[0]) << c[0] << "," << c[1];
    MapSetBlock(store, 0, c[0], c[1], 96);
  }
  // The writes went nowhere: the neighbours a wrapped index would hit are intact.
  EXPECT_EQ(Cell(0, 4999, 0), CellRecord(4999, 0, 0));
  EXPECT_EQ(Cell(0, 0, 1), CellRecord(0, 1, 0));
  EXPECT_EQ(Cell(0, 4999, 13), CellRecord(4999, 13, 0));
}

// Edits of a layer the store does not have, or of no layer at all, change
// nothing.
TEST_F(LevelQueries, EditsOfALayerTheStoreLacks) {
  const MapStore loaded = store;
  for (int n : {2, 7, 8, -1, 1 << 30}) {
    MapSetBlock(store, n, 10, 2, 5);
    MapSetBlockInPixels(store, n, 16 * 10, 16 * 2, 5);
  }
  EXPECT_EQ(tiletest::StoreDifference(store, loaded), "");
}

TEST_F(TilemapTest, AnimatedCellsResolveThroughTheirFrame) {
  fmp::Map m = tiletest::BasicMap(4, 2, 6);
  m.anims.push_back({ANIM_LOOP, 0, 0, {1, 2}});
  m.anims.push_back({ANIM_LOOP, 0, 0, {3, 4, 5}});
  m.layers[0][0] = -1;
  m.layers[0][1] = -2;
  ASSERT_EQ(DecodeMap(m), 0);
  EXPECT_EQ(Record(&MapGetBlock(Layer(), 0, 0)), 3) << "-1 is the last record";
  EXPECT_EQ(Record(&MapGetBlock(Layer(), 1, 0)), 1);
  MapUpdateAnims(store.anims);
  EXPECT_EQ(Record(&MapGetBlock(Layer(), 0, 0)), 4);
  EXPECT_EQ(Record(MapGetBlockInPixels(Layer(), 5, 5)), 4);
  EXPECT_EQ(Record(&MapGetBlock(Layer(), 1, 0)), 2);
  MapSetBlock(store, 0, 0, 0, 5);
  EXPECT_EQ(Record(&MapGetBlock(Layer(), 0, 0)), 5) << "a still block now";
  MapSetBlock(store, 0, 2, 0, -2);
  EXPECT_EQ(Record(&MapGetBlock(Layer(), 2, 0)), 2) << "following the first animation";
}

TEST_F(TilemapTest, AbsentRecordsResolveToRecord0) {
  fmp::Map m = tiletest::BasicMap(8, 1, 3);
  m.anims.push_back({ANIM_LOOP, 0, 0, {1, 99, -4}});
  m.layers[0] = {3, 2000, -32768, -2, -3, -1, 1, 2};
  ASSERT_EQ(DecodeMap(m), 0);
  const int expected[8] = {0, 0, 0, 0, 0, 1, 1, 2};
  for (int x = 0; x < 8; x++)
    EXPECT_EQ(Record(&MapGetBlock(Layer(), x, 0)), expected[x]) << "cell " << x;
  // Frames naming record 99 and record -4 show record 0.
  const int frames[] = {0, 0, 1};
  for (int shown : frames) {
    MapUpdateAnims(store.anims);
    EXPECT_EQ(Record(&MapGetBlock(Layer(), 5, 0)), shown);
  }
}

TEST_F(TilemapTest, AnimationCellsWithoutAnimationsResolveToRecord0) {
  fmp::Map m = tiletest::BasicMap(3, 1, 3);
  m.layers[0] = {-1, -100, 2};
  ASSERT_EQ(DecodeMap(m), 0);
  EXPECT_EQ(Record(&MapGetBlock(Layer(), 0, 0)), 0);
  EXPECT_EQ(Record(&MapGetBlock(Layer(), 1, 0)), 0);
  EXPECT_EQ(Record(&MapGetBlock(Layer(), 2, 0)), 2);
}

// Whether pixel (x, y) of a 32 x 16 block lies outside the diamond it
// holds: in one of the four corner triangles.
bool Corner(int x, int y) {
  int dx = x < 16 ? 15 - x : x - 16, dy = y < 8 ? 7 - y : y - 8;
  return dx + 2 * dy >= 16;
}

// A staggered map of 32 x 16 blocks spaced 32 x 16 (or as given), odd rows
// shifted (16, 8), with graphics at the given depth; graphic 1 is the click
// mask: transparent in the corners of a diamond (at 8 bits, colour index
// 255, which the palette makes the mask colour). Cell (x, y) names record 1
// + y * 6 + x.
fmp::Map ClickMap(int gapx, int gapy, int clickmask, int depth = 16) {
  fmp::Map m;
  m.depth = depth;
  m.width = 6;
  m.height = 8;
  m.blockw = 32;
  m.blockh = 16;
  m.mphdsize = 38;
  m.gapx = gapx;
  m.gapy = gapy;
  m.staggerx = 16;
  m.staggery = 8;
  m.clickmask = clickmask;
  m.graphics.push_back(tiletest::SolidGraphic(32, 16, 10, 10, 10));
  fmp::Graphic diamond = tiletest::SolidGraphic(32, 16, 50, 60, 70);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 32; x++) {
      if (Corner(x, y)) {
        uint8_t *p = &diamond.rgb[3 * (32 * y + x)];
        p[0] = 255;
        p[1] = 0;
        p[2] = 255;
      }
    }
  m.graphics.push_back(diamond);
  if (depth == 8) {
    m.palette.assign(768, 128);
    m.palette[3 * 255 + 1] = 0;
    m.palette[3 * 255] = m.palette[3 * 255 + 2] = 255;
  }
  m.blocks.resize(49);
  std::vector<int16_t> cells(48);
  for (int i = 0; i < 48; i++) cells[i] = static_cast<int16_t>(i + 1);
  m.layers.push_back(cells);
  return m;
}

// The 8-bit graphics a map may hold besides the others (AGFX): the click
// mask's corners are colour index 0, which is always transparent.
tiletest::Bytes EightBitClickGraphics() {
  tiletest::Bytes agfx(2 * 32 * 16, 10);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 32; x++) agfx[32 * 16 + 32 * y + x] = Corner(x, y) ? 0 : 50;
  return agfx;
}

// The corners of the mask are told apart at every depth of the graphics,
// and in the 8-bit graphics that a load asked for them takes; edits by
// pixel land in the same cells.
TEST_F(TilemapTest, StaggeredClickMaskQuarters) {
  struct Depth {
    const char *what;
    int depth;
    bool agfx;
  };
  const Depth depths[] = {{"8-bit, the palette's mask colour", 8, false},
                          {"8-bit graphics of their own, index 0", 16, true},
                          {"15-bit", 15, false},
                          {"16-bit", 16, false},
                          {"24-bit", 24, false},
                          {"32-bit", 32, false}};
  struct Case {
    const char *what;
    int x, y;  // the pixel; x + 16 and y + 8 fall in spacing cell (2, 1)
    int cellx, celly;
  };
  const Case cases[] = {
      {"opaque centre", 64, 16, 2, 2},
      {"upper-left corner", 49, 9, 1, 1},
      {"upper-right corner", 78, 9, 2, 1},
      {"lower-left corner", 49, 22, 1, 3},
      {"lower-right corner", 78, 22, 2, 3},
      {"below the last row, clamped", 0, 127, 0, 7},
      {"right of the last column, clamped", 191, 0, 5, 0},
  };
  for (const Depth &d : depths) {
    SCOPED_TRACE(d.what);
    fmp::Map m = ClickMap(32, 16, 1, d.depth);
    if (d.agfx) m.extra.push_back({"AGFX", EightBitClickGraphics()});
    ASSERT_EQ(DecodeMap(m, MAPLOAD_GRAPHICS | (d.agfx ? MAPLOAD_EIGHTBIT : 0)), 0) << Why();
    ASSERT_EQ(store.mapdepth, d.agfx ? 8 : d.depth);
    for (const Case &c : cases) {
      EXPECT_EQ(Record(MapGetBlockInPixels(Layer(), c.x, c.y)), 1 + 6 * c.celly + c.cellx)
          << c.what;
      MapSetBlockInPixels(store, 0, c.x, c.y, 0);
      EXPECT_EQ(store.layers[0][6 * c.celly + c.cellx], 0) << c.what;
    }
  }
}

TEST_F(TilemapTest, StaggeredWithoutUsableClickMask) {
  // Without a click mask the row is not doubled; a mask number beyond the
  // graphics counts as an opaque pixel everywhere.
  struct Case {
    int clickmask;
    int cellx, celly;
  };
  const Case cases[] = {{0, 2, 1}, {2, 2, 2}, {-3, 2, 2}, {1000, 2, 2}};
  for (const Case &c : cases) {
    ASSERT_EQ(DecodeMap(ClickMap(32, 16, c.clickmask)), 0) << Why();
    EXPECT_EQ(Record(MapGetBlockInPixels(Layer(), 49, 9)), 1 + 6 * c.celly + c.cellx)
        << c.clickmask;
  }
}

TEST_F(TilemapTest, ClickMaskInTheSpacing) {
  // Spacing 36 x 20 leaves a 4-pixel column and row beyond the 32 x 16 mask.
  ASSERT_EQ(DecodeMap(ClickMap(36, 20, 1)), 0) << Why();
  struct Case {
    int x, y, xory;
    int result;
  };
  const Case cases[] = {
      {33, 3, 0, 0},           {33, 3, 1, -1}, {33, 12, 1, 1},  // right of the mask: row by the
                                                                // stagger
      {3, 17, 1, 1},           {3, 17, 0, -1}, {20, 17, 0, 0},  // below it: column by the stagger
      {16, 8, 0, 0},           {16, 8, 1, 0},                   // opaque
      {1, 1, 0, -1},           {1, 1, 1, -1},  {30, 14, 0, 0}, {30, 14, 1, 1},
      {36 + 1, 20 + 1, 0, -1},  // the next spacing cell
  };
  for (const Case &c : cases)
    EXPECT_EQ(MEClickmask(store, c.x, c.y, c.xory), c.result)
        << c.x << "," << c.y << " xory " << c.xory;
}

TEST_F(TilemapTest, ClickMaskBeyondTheGraphicsKeepsTheSpacingRules) {
  // The spacing beyond the mask answers by the stagger alone; only pixels
  // over the mask, which cannot be read, stay where they are.
  struct Case {
    int x, y, xory;
    int result;
  };
  const Case cases[] = {{33, 3, 1, -1}, {33, 12, 1, 1}, {33, 3, 0, 0}, {3, 17, 0, -1},
                        {20, 17, 0, 0}, {3, 17, 1, 1},  {1, 1, 0, 0},  {1, 1, 1, 0}};
  for (int clickmask : {2, 1000, -3}) {
    ASSERT_EQ(DecodeMap(ClickMap(36, 20, clickmask)), 0) << Why();
    for (const Case &c : cases)
      EXPECT_EQ(MEClickmask(store, c.x, c.y, c.xory), c.result)
          << "mask " << clickmask << ": " << c.x << "," << c.y << " xory " << c.xory;
  }
}

TEST_F(TilemapTest, TransparentClickMaskSplitsAtItsMiddle) {
  fmp::Map m = ClickMap(32, 16, 2);
  m.graphics.push_back(tiletest::SolidGraphic(32, 16, 255, 0, 255));
  ASSERT_EQ(DecodeMap(m), 0) << Why();
  struct Case {
    int x, y, xory;
    int result;
  };
  const Case cases[] = {{15, 3, 0, -1}, {16, 3, 0, 0}, {31, 3, 0, 0},
                        {3, 7, 1, -1},  {3, 8, 1, 1},  {3, 0, 1, -1}};
  for (const Case &c : cases)
    EXPECT_EQ(MEClickmask(store, c.x, c.y, c.xory), c.result)
        << c.x << "," << c.y << " xory " << c.xory;
}

}  // namespace
