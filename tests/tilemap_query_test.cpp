// Cell queries and edits by block and by pixel position, the staggered
// click mask, and cells that name records the map does not have.
#include <gtest/gtest.h>

#include "tilemap_testutil.h"

namespace {

using tiletest::TilemapTest;

// The level's shape: 5000 x 14 cells of 16 x 16; cell (x, y) names block
// record (x + 3 * y) % 97, whose uservalue1 is 100 + that.
fmp::Map LevelMap(void) {
  fmp::Map m = tiletest::BasicMap(5000, 14, 97);
  for (int y = 0; y < 14; y++)
    for (int x = 0; x < 5000; x++)
      m.layers[0][y * 5000 + x] = static_cast<int16_t>((x + 3 * y) % 97);
  m.layers.push_back(m.layers[0]);
  return m;
}

int CellRecord(int x, int y) { return (x + 3 * y) % 97; }

TEST_F(TilemapTest, PixelQueriesAtTheBoundsOfTheLevel) {
  LoadForPlay(LevelMap());
  ASSERT_EQ(MapChangeLayer(1), 1);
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
    MapBlock *b = MapGetBlockInPixels(c.x, c.y);
    if (c.cellx < 0) {
      EXPECT_EQ(b, nullptr);
    } else {
      EXPECT_EQ(b, &mapblockstrpt[CellRecord(c.cellx, c.celly)]);
      EXPECT_EQ(b, MapGetBlock(c.cellx, c.celly));
    }
  }
}

TEST_F(TilemapTest, PixelEditsChangeTheCellUnderThePixel) {
  LoadForPlay(LevelMap());
  ASSERT_EQ(MapChangeLayer(1), 1);
  MapSetBlockInPixels(79999, 223, 0);
  EXPECT_EQ(MapGetBlockInPixels(79999, 223), &mapblockstrpt[0]);
  EXPECT_EQ(maparraypt[13][4999], 0);
  MapSetBlockInPixels(17, 33, 5);
  EXPECT_EQ(maparraypt[2][1], 5);
  EXPECT_EQ(mapmappt[0][2 * 5000 + 1], CellRecord(1, 2)) << "only the current layer changes";
  // Outside the map nothing is written, not even a clamped cell.
  for (int y = 0; y < 14; y++) MapSetBlockInPixels(-1, 16 * y, 96);
  for (int y = 0; y < 14; y++) MapSetBlockInPixels(80000, 16 * y, 96);
  for (int y = 0; y < 14; y++) {
    EXPECT_EQ(maparraypt[y][0], CellRecord(0, y)) << y;
    if (y < 13) {
      EXPECT_EQ(maparraypt[y][4999], CellRecord(4999, y)) << y;
    }
  }
}

TEST_F(TilemapTest, SetBlockStoresTheLow16Bits) {
  LoadForPlay(LevelMap());
  struct Case {
    int value;
    int16_t stored;
  };
  const Case cases[] = {{70000, 4464}, {65535, -1},     {65536, 0},
                        {-1, -1},      {32768, -32768}, {-70000, -4464}};
  for (const Case &c : cases) {
    MapSetBlock(7, 3, c.value);
    EXPECT_EQ(maparraypt[3][7], c.stored) << c.value;
  }
}

TEST_F(TilemapTest, BlockPositionsOutsideTheLayer) {
  LoadForPlay(LevelMap());
  const int cells[][2] = {{-1, 0}, {0, -1}, {5000, 0}, {0, 14}, {4999, 14}, {-(1 << 30), 7}};
  for (const auto &c : cells) {
    EXPECT_EQ(MapGetBlock(c[0], c[1]), &mapblockstrpt[0]) << c[0] << "," << c[1];
    MapSetBlock(c[0], c[1], 96);
  }
  // The writes went nowhere: the neighbours a wrapped index would hit are intact.
  EXPECT_EQ(maparraypt[0][4999], CellRecord(4999, 0));
  EXPECT_EQ(maparraypt[1][0], CellRecord(0, 1));
  EXPECT_EQ(maparraypt[13][4999], CellRecord(4999, 13));
}

TEST_F(TilemapTest, QueriesWithoutRowTablesUseTheLayer) {
  fmp::Map m = LevelMap();
  ASSERT_EQ(LoadMap(m), 0);
  ASSERT_EQ(maparraypt, nullptr);
  EXPECT_EQ(MapGetBlock(4999, 13), &mapblockstrpt[CellRecord(4999, 13)]);
  EXPECT_EQ(MapGetBlockInPixels(16 * 123 + 4, 16 * 9 + 15), &mapblockstrpt[CellRecord(123, 9)]);
  MapSetBlock(10, 2, 70000);
  EXPECT_EQ(mappt[2 * 5000 + 10], 4464);
}

TEST_F(TilemapTest, AnimatedCellsResolveThroughTheirFrame) {
  fmp::Map m = tiletest::BasicMap(4, 2, 6);
  m.anims.push_back({ANIM_LOOP, 0, 0, {1, 2}});
  m.anims.push_back({ANIM_LOOP, 0, 0, {3, 4, 5}});
  m.layers[0][0] = -1;
  m.layers[0][1] = -2;
  LoadForPlay(m);
  EXPECT_EQ(MapGetBlock(0, 0), &mapblockstrpt[3]) << "-1 is the last record";
  EXPECT_EQ(MapGetBlock(1, 0), &mapblockstrpt[1]);
  MapUpdateAnims();
  EXPECT_EQ(MapGetBlock(0, 0), &mapblockstrpt[4]);
  EXPECT_EQ(MapGetBlockInPixels(5, 5), &mapblockstrpt[4]);
  EXPECT_EQ(MapGetBlock(1, 0), &mapblockstrpt[2]);
  MapSetBlock(0, 0, 5);
  EXPECT_EQ(MapGetBlock(0, 0), &mapblockstrpt[5]) << "a still block now";
  MapSetBlock(2, 0, -2);
  EXPECT_EQ(MapGetBlock(2, 0), &mapblockstrpt[2]) << "following the first animation";
}

TEST_F(TilemapTest, AbsentRecordsResolveToRecord0) {
  fmp::Map m = tiletest::BasicMap(8, 1, 3);
  m.anims.push_back({ANIM_LOOP, 0, 0, {1, 99, -4}});
  m.layers[0] = {3, 2000, -32768, -2, -3, -1, 1, 2};
  LoadForPlay(m);
  const int expected[8] = {0, 0, 0, 0, 0, 1, 1, 2};
  for (int x = 0; x < 8; x++)
    EXPECT_EQ(MapGetBlock(x, 0), &mapblockstrpt[expected[x]]) << "cell " << x;
  // Frames naming record 99 and record -4 show record 0.
  MapUpdateAnims();
  EXPECT_EQ(MapGetBlock(5, 0), &mapblockstrpt[0]);
  MapUpdateAnims();
  EXPECT_EQ(MapGetBlock(5, 0), &mapblockstrpt[0]);
  MapUpdateAnims();
  EXPECT_EQ(MapGetBlock(5, 0), &mapblockstrpt[1]);
}

TEST_F(TilemapTest, AnimationCellsWithoutAnimationsResolveToRecord0) {
  fmp::Map m = tiletest::BasicMap(3, 1, 3);
  m.layers[0] = {-1, -100, 2};
  LoadForPlay(m);
  EXPECT_EQ(MapGetBlock(0, 0), &mapblockstrpt[0]);
  EXPECT_EQ(MapGetBlock(1, 0), &mapblockstrpt[0]);
  EXPECT_EQ(MapGetBlock(2, 0), &mapblockstrpt[2]);
}

// A staggered map of 32 x 16 blocks spaced 32 x 16 (or as given), odd rows
// shifted (16, 8); graphic 1 is the click mask: transparent in the four
// corner triangles of a diamond. Cell (x, y) names record 1 + y * 6 + x.
fmp::Map ClickMap(int gapx, int gapy, int clickmask) {
  fmp::Map m;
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
      int dx = x < 16 ? 15 - x : x - 16, dy = y < 8 ? 7 - y : y - 8;
      if (dx + 2 * dy >= 16) {
        uint8_t *p = &diamond.rgb[3 * (32 * y + x)];
        p[0] = 255;
        p[1] = 0;
        p[2] = 255;
      }
    }
  m.graphics.push_back(diamond);
  m.blocks.resize(49);
  std::vector<int16_t> cells(48);
  for (int i = 0; i < 48; i++) cells[i] = static_cast<int16_t>(i + 1);
  m.layers.push_back(cells);
  return m;
}

TEST_F(TilemapTest, StaggeredClickMaskQuarters) {
  LoadForPlay(ClickMap(32, 16, 1));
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
  for (const Case &c : cases) {
    EXPECT_EQ(MapGetBlockInPixels(c.x, c.y), &mapblockstrpt[1 + 6 * c.celly + c.cellx]) << c.what;
    MapSetBlockInPixels(c.x, c.y, 0);
    EXPECT_EQ(maparraypt[c.celly][c.cellx], 0) << c.what;
  }
}

TEST_F(TilemapTest, ClickMaskOnAnEightBitScreen) {
  SetHeadlessDepth(8);
  LoadForPlay(ClickMap(32, 16, 1));
  EXPECT_EQ(MapGetBlockInPixels(64, 16), &mapblockstrpt[1 + 6 * 2 + 2]);
  EXPECT_EQ(MapGetBlockInPixels(49, 9), &mapblockstrpt[1 + 6 * 1 + 1]);
  EXPECT_EQ(MapGetBlockInPixels(78, 22), &mapblockstrpt[1 + 6 * 3 + 2]);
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
    LoadForPlay(ClickMap(32, 16, c.clickmask));
    EXPECT_EQ(MapGetBlockInPixels(49, 9), &mapblockstrpt[1 + 6 * c.celly + c.cellx]) << c.clickmask;
  }
}

TEST_F(TilemapTest, ClickMaskInTheSpacing) {
  // Spacing 36 x 20 leaves a 4-pixel column and row beyond the 32 x 16 mask.
  LoadForPlay(ClickMap(36, 20, 1));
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
    EXPECT_EQ(MEClickmask(c.x, c.y, c.xory), c.result) << c.x << "," << c.y << " xory " << c.xory;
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
    LoadForPlay(ClickMap(36, 20, clickmask));
    for (const Case &c : cases)
      EXPECT_EQ(MEClickmask(c.x, c.y, c.xory), c.result)
          << "mask " << clickmask << ": " << c.x << "," << c.y << " xory " << c.xory;
  }
}

TEST_F(TilemapTest, TransparentClickMaskSplitsAtItsMiddle) {
  fmp::Map m = ClickMap(32, 16, 2);
  m.graphics.push_back(tiletest::SolidGraphic(32, 16, 255, 0, 255));
  LoadForPlay(m);
  struct Case {
    int x, y, xory;
    int result;
  };
  const Case cases[] = {{15, 3, 0, -1}, {16, 3, 0, 0}, {31, 3, 0, 0},
                        {3, 7, 1, -1},  {3, 8, 1, 1},  {3, 0, 1, -1}};
  for (const Case &c : cases)
    EXPECT_EQ(MEClickmask(c.x, c.y, c.xory), c.result) << c.x << "," << c.y << " xory " << c.xory;
}

}  // namespace
