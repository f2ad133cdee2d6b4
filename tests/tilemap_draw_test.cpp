// Drawing a layer with its tiles: block placement and counts, solid and
// masked blocks, staggered maps, clipping, cells outside the layer, a game's
// copy of a layer, and what there is nothing to draw of.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "tilemap_testutil.h"

namespace {

using tiletest::TilemapTest;

// MapDrawBG or MapDrawBGT.
using DrawFunction = void (*)(BITMAP *, const MapTiles &, const MapLayer &, int, int, int, int,
                              int, int);

struct BitmapDeleter {
  void operator()(BITMAP *b) const { destroy_bitmap(b); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

BitmapPtr Canvas(int w, int h, int colour) {
  BitmapPtr b(create_bitmap(w, h));
  clear_to_color(b.get(), colour);
  return b;
}

int Colour(int n) {
  uint8_t c[3];
  tiletest::GraphicColour(n, c);
  return makecol(c[0], c[1], c[2]);
}

// A map of w x h cells where every cell has a graphic of its own:
// cell (x, y) shows graphic and block record y * w + x.
fmp::Map DistinctMap(int w, int h) {
  fmp::Map m = tiletest::BasicMap(w, h, w * h);
  for (int i = 0; i < w * h; i++) m.layers[0][i] = static_cast<int16_t>(i);
  return m;
}

// The graphics (by colour) seen in a rectangle of a bitmap.
std::set<int> ColoursIn(BITMAP *b, int x, int y, int w, int h) {
  std::set<int> seen;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) seen.insert(getpixel(b, i, j));
  return seen;
}

TEST_F(TilemapTest, PlayfieldBlockCounts) {
  LoadForDrawing(DistinctMap(30, 16));
  struct Case {
    int mapxo, mapyo;
    size_t blocks;
    int topleft;  // the cell whose graphic covers (x, y)
  };
  const Case cases[] = {{0, 0, 20 * 14, 0},  {5, 0, 21 * 14, 0}, {16, 0, 20 * 14, 1},
                        {21, 0, 21 * 14, 1}, {5, 3, 21 * 15, 0}, {0, 16, 20 * 14, 30}};
  const int sentinel = makecol(1, 250, 3);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.mapxo << "," << c.mapyo);
    BitmapPtr dest = Canvas(400, 300, sentinel);
    MapDrawBG(dest.get(), tiles, Layer(), c.mapxo, c.mapyo, 10, 20, 320, 224);
    std::set<int> seen = ColoursIn(dest.get(), 10, 20, 320, 224);
    EXPECT_EQ(seen.size(), c.blocks);
    EXPECT_EQ(seen.count(sentinel), 0u) << "the whole rectangle is covered";
    EXPECT_EQ(getpixel(dest.get(), 10, 20), Colour(c.topleft));
    EXPECT_EQ(ColoursIn(dest.get(), 0, 0, 400, 20), std::set<int>{sentinel}) << "above";
    EXPECT_EQ(ColoursIn(dest.get(), 0, 244, 400, 56), std::set<int>{sentinel}) << "below";
    EXPECT_EQ(ColoursIn(dest.get(), 0, 0, 10, 300), std::set<int>{sentinel}) << "left";
    EXPECT_EQ(ColoursIn(dest.get(), 330, 0, 70, 300), std::set<int>{sentinel}) << "right";
  }
}

TEST_F(TilemapTest, BlockEdgesFollowTheOffset) {
  LoadForDrawing(DistinctMap(30, 16));
  BitmapPtr dest = Canvas(320, 224, 0);
  MapDrawBG(dest.get(), tiles, Layer(), 5, 3, 0, 0, 320, 224);
  // Map pixel (5, 3) lands on (0, 0): column 1 starts at x = 11, row 1 at y = 13.
  EXPECT_EQ(getpixel(dest.get(), 10, 12), Colour(0));
  EXPECT_EQ(getpixel(dest.get(), 11, 12), Colour(1));
  EXPECT_EQ(getpixel(dest.get(), 10, 13), Colour(30));
  EXPECT_EQ(getpixel(dest.get(), 11, 13), Colour(31));
  EXPECT_EQ(getpixel(dest.get(), 319, 223), Colour(14 * 30 + 20)) << "cell (20, 14)";
}

// Graphic 0 is solid A, graphic 1 is magenta on its left half and B on its
// right half. Records: 0 = graphic 0, 1 = graphic 0 masked, 2 = graphic 1
// masked, 3 = graphic 1 unmasked; layer 0 is the row 0, 1, 2, 3.
fmp::Map MaskMap(void) {
  fmp::Map m;
  m.width = 4;
  m.height = 1;
  m.graphics.push_back(tiletest::SolidGraphic(16, 16, 40, 80, 120));
  fmp::Graphic half = tiletest::SolidGraphic(16, 16, 200, 100, 0);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 8; x++) {
      uint8_t *p = &half.rgb[3 * (16 * y + x)];
      p[0] = 255;
      p[1] = 0;
      p[2] = 255;
    }
  m.graphics.push_back(half);
  m.blocks = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
  m.blocks[1].flags = BLOCK_MASKED | BLOCK_OPEN;
  m.blocks[2].flags = BLOCK_MASKED;
  m.blocks[3].flags = BLOCK_OPEN;
  m.layers.push_back({0, 1, 2, 3});
  return m;
}

TEST_F(TilemapTest, SolidAndMaskedBlocks) {
  LoadForDrawing(MaskMap());
  const int a = makecol(40, 80, 120), b = makecol(200, 100, 0), mask = makecol(255, 0, 255);
  const int behind = makecol(10, 10, 10);
  struct Case {
    const char *what;
    DrawFunction draw;
    int expected[4][2];  // per cell: the colour at x = 2 and at x = 12
  };
  const Case cases[] = {
      {"MapDrawBG", MapDrawBG, {{a, a}, {a, a}, {mask, b}, {mask, b}}},
      {"MapDrawBGT", MapDrawBGT, {{a, a}, {behind, behind}, {behind, b}, {mask, b}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BitmapPtr dest = Canvas(64, 16, behind);
    c.draw(dest.get(), tiles, Layer(), 0, 0, 0, 0, 64, 16);
    for (int cell = 0; cell < 4; cell++) {
      EXPECT_EQ(getpixel(dest.get(), 16 * cell + 2, 5), c.expected[cell][0]) << "cell " << cell;
      EXPECT_EQ(getpixel(dest.get(), 16 * cell + 12, 5), c.expected[cell][1]) << "cell " << cell;
    }
  }
}

TEST_F(TilemapTest, ClippingIsRestored) {
  LoadForDrawing(DistinctMap(30, 16));
  struct Case {
    int x1, y1, x2, y2;
    bool on;
  };
  const Case cases[] = {{0, 0, 99, 79, true}, {3, 4, 50, 40, true}, {20, 10, 30, 12, false}};
  for (const Case &c : cases) {
    for (DrawFunction draw : {MapDrawBG, MapDrawBGT}) {
      BitmapPtr dest = Canvas(100, 80, 0);
      set_clip_rect(dest.get(), c.x1, c.y1, c.x2, c.y2);
      set_clip_state(dest.get(), c.on);
      draw(dest.get(), tiles, Layer(), 7, 2, 10, 10, 60, 50);
      int x1, y1, x2, y2;
      get_clip_rect(dest.get(), &x1, &y1, &x2, &y2);
      EXPECT_EQ(x1, c.x1);
      EXPECT_EQ(y1, c.y1);
      EXPECT_EQ(x2, c.x2);
      EXPECT_EQ(y2, c.y2);
      EXPECT_EQ(get_clip_state(dest.get()) != 0, c.on);
      EXPECT_EQ(ColoursIn(dest.get(), 70, 0, 30, 80), std::set<int>{0})
          << "nothing right of the rectangle";
    }
  }
}

TEST_F(TilemapTest, AnimatedCellsShowTheirCurrentFrame) {
  fmp::Map m = DistinctMap(4, 2);
  m.anims.push_back({ANIM_LOOP, 0, 0, {5, 6}});
  m.layers[0][1] = -1;
  LoadForDrawing(m);
  BitmapPtr dest = Canvas(64, 32, 0);
  MapDrawBG(dest.get(), tiles, Layer(), 0, 0, 0, 0, 64, 32);
  EXPECT_EQ(getpixel(dest.get(), 20, 4), Colour(5));
  MapUpdateAnims(store.anims);
  MapDrawBG(dest.get(), tiles, Layer(), 0, 0, 0, 0, 64, 32);
  EXPECT_EQ(getpixel(dest.get(), 20, 4), Colour(6));
  MapSetBlock(store, 0, 1, 0, 3);
  MapDrawBG(dest.get(), tiles, Layer(), 0, 0, 0, 0, 64, 32);
  EXPECT_EQ(getpixel(dest.get(), 20, 4), Colour(3)) << "edits show on the next draw";
}

// A game draws its own copy of a layer and of the animations, over the
// store's records and tiles.
TEST_F(TilemapTest, AGamesCopyOfALayerIsDrawnFromTheCopy) {
  fmp::Map m = DistinctMap(4, 2);
  m.anims.push_back({ANIM_LOOP, 0, 0, {5, 6}});
  m.layers[0][1] = -1;
  LoadForDrawing(m);
  std::vector<int16_t> cells = store.layers[0];
  std::vector<MapAnim> anims = store.anims;
  cells[2] = 7;
  MapUpdateAnims(anims);
  const MapLayer copy{&store, cells.data(), &anims};
  for (DrawFunction draw : {MapDrawBG, MapDrawBGT}) {
    BitmapPtr dest = Canvas(64, 32, 0);
    draw(dest.get(), tiles, copy, 0, 0, 0, 0, 64, 32);
    EXPECT_EQ(getpixel(dest.get(), 20, 4), Colour(6)) << "the copy's animation frame";
    EXPECT_EQ(getpixel(dest.get(), 36, 4), Colour(7)) << "the copy's cell";
    draw(dest.get(), tiles, Layer(), 0, 0, 0, 0, 64, 32);
    EXPECT_EQ(getpixel(dest.get(), 20, 4), Colour(5));
    EXPECT_EQ(getpixel(dest.get(), 36, 4), Colour(2));
  }
}

// Nothing is drawn, and nothing is read, where there is nothing to draw: no
// layer, no tiles, or tiles too few for the graphics the records name.
TEST_F(TilemapTest, NothingIsDrawnWithoutALayerOrItsTiles) {
  fmp::Map m = DistinctMap(4, 2);
  m.blocks[5].bg = 8;  // graphics the map does not have
  m.blocks[6].bg = -1;
  LoadForDrawing(m);
  MapTiles none;
  MapTiles fewer;  // the first three of the tiles, borrowed
  fewer.bitmaps.assign(tiles.bitmaps.begin(), tiles.bitmaps.begin() + 3);
  const MapStore empty;
  const struct {
    const char *what;
    const MapTiles &tiles;
    MapLayer layer;
    std::set<int> drawn;  // the colours the 64 x 32 canvas shows afterwards
  } cases[] = {
      {"an absent layer", tiles, Layer(1), {0}},
      {"no store", tiles, MapLayer{nullptr, store.layers[0].data(), &store.anims}, {0}},
      {"an empty store", tiles, StoreLayer(empty, 0), {0}},
      {"no tiles", none, Layer(), {0}},
      {"fewer tiles", fewer, Layer(), {0, Colour(0), Colour(1), Colour(2)}},
      {"records naming no graphic", tiles, Layer(),
       {0, Colour(0), Colour(1), Colour(2), Colour(3), Colour(4), Colour(7)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (DrawFunction draw : {MapDrawBG, MapDrawBGT}) {
      BitmapPtr dest = Canvas(64, 32, 0);
      draw(dest.get(), c.tiles, c.layer, 0, 0, 0, 0, 64, 32);
      EXPECT_EQ(ColoursIn(dest.get(), 0, 0, 64, 32), c.drawn);
    }
  }
}

TEST_F(TilemapTest, CellsOutsideTheLayerAreNotDrawn) {
  LoadForDrawing(DistinctMap(30, 16));
  struct Case {
    int mapxo, mapyo;
    int x, y, w, h;  // the part of the 320 x 224 rectangle the layer covers
  };
  const Case cases[] = {
      {-20, 0, 20, 0, 300, 224},           // 20 pixels left of the layer
      {0, -37, 0, 37, 320, 187},           // above it
      {30 * 16 - 300, 0, 0, 0, 300, 224},  // reaching 20 pixels past its end
      {0, 16 * 16 - 200, 0, 0, 320, 200},  // past its bottom
      {-400, 0, 0, 0, 0, 0},               // wholly left of it
      {100000, 100000, 0, 0, 0, 0},        // far beyond it
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.mapxo << "," << c.mapyo);
    for (DrawFunction draw : {MapDrawBG, MapDrawBGT}) {
      BitmapPtr dest = Canvas(320, 224, 0);
      draw(dest.get(), tiles, Layer(), c.mapxo, c.mapyo, 0, 0, 320, 224);
      for (int y = 0; y < 224; y += 3)
        for (int x = 0; x < 320; x += 3) {
          bool covered = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
          ASSERT_EQ(getpixel(dest.get(), x, y) != 0, covered) << x << "," << y;
        }
    }
  }
}

// A staggered map of 16 x 8 blocks spaced 16 x 8, odd rows shifted by
// (8, 4): cell (x, y) shows graphic 1 + y * 6 + x; cell (2, 3) shows graphic 0.
fmp::Map StaggeredMap(void) {
  fmp::Map m = tiletest::BasicMap(6, 8, 50);
  for (fmp::Graphic &g : m.graphics) g.rgb.resize(16 * 8 * 3);
  m.blockh = 8;
  m.mphdsize = 36;
  m.staggerx = 8;
  m.staggery = 4;
  for (int i = 0; i < 48; i++) m.layers[0][i] = static_cast<int16_t>(i + 1);
  m.layers[0][3 * 6 + 2] = 0;
  return m;
}

TEST_F(TilemapTest, StaggeredMapsDrawRowPairsMasked) {
  LoadForDrawing(StaggeredMap());
  for (DrawFunction draw : {MapDrawBG, MapDrawBGT}) {
    BitmapPtr dest = Canvas(80, 40, 0);
    // Offset = stagger: the row pair 2, 3 starts at the top, column 0 at x -16.
    draw(dest.get(), tiles, Layer(), 8, 4, 0, 0, 80, 40);
    EXPECT_EQ(getpixel(dest.get(), 2, 2), Colour(1 + 2 * 6 + 1)) << "cell (1, 2) at (0, 0)";
    EXPECT_EQ(getpixel(dest.get(), 10, 7), Colour(1 + 3 * 6 + 1)) << "cell (1, 3) at (8, 4)";
    EXPECT_EQ(getpixel(dest.get(), 18, 1), Colour(1 + 2 * 6 + 2)) << "cell (2, 2) at (16, 0)";
    // Cell (2, 3) is graphic 0, at (24, 4): not drawn, so the row above shows.
    EXPECT_EQ(getpixel(dest.get(), 26, 5), Colour(1 + 2 * 6 + 2)) << "cell (2, 2) at (16, 0)";
    EXPECT_EQ(getpixel(dest.get(), 33, 7), Colour(1 + 2 * 6 + 3)) << "cell (3, 2) at (32, 0)";
  }
}

// The 16-bit colour a file colour becomes, at another depth.
int AtDepth(int depth, int r, int g, int b) {
  int c = makecol16(r, g, b);
  return makecol_depth(depth, getr16(c), getg16(c), getb16(c));
}

TEST_F(TilemapTest, DrawingIntoBitmapsOfAnotherDepth) {
  LoadForDrawing(MaskMap());
  for (int depth : {24, 32, 15}) {
    SCOPED_TRACE(depth);
    const int behind = makecol_depth(depth, 10, 10, 10);
    const int a = AtDepth(depth, 40, 80, 120), b = AtDepth(depth, 200, 100, 0);
    const int mask = makecol_depth(depth, 255, 0, 255);
    BitmapPtr dest(create_bitmap_ex(depth, 64, 16));
    clear_to_color(dest.get(), behind);
    MapDrawBGT(dest.get(), tiles, Layer(), 0, 0, 0, 0, 64, 16);
    const int expected[4][2] = {{a, a}, {behind, behind}, {behind, b}, {mask, b}};
    for (int cell = 0; cell < 4; cell++) {
      EXPECT_EQ(getpixel(dest.get(), 16 * cell + 2, 5), expected[cell][0]) << "cell " << cell;
      EXPECT_EQ(getpixel(dest.get(), 16 * cell + 12, 5), expected[cell][1]) << "cell " << cell;
    }
  }
}

TEST_F(TilemapTest, MaskedDrawingOnA24BitScreen) {
  SetHeadlessDepth(24);
  LoadForDrawing(MaskMap());
  const int behind = makecol(10, 10, 10);
  const int a = AtDepth(24, 40, 80, 120), b = AtDepth(24, 200, 100, 0);
  BitmapPtr dest = Canvas(64, 16, behind);
  ASSERT_EQ(bitmap_color_depth(dest.get()), 24);
  MapDrawBGT(dest.get(), tiles, Layer(), 0, 0, 0, 0, 64, 16);
  const int expected[4][2] = {{a, a}, {behind, behind}, {behind, b}, {makecol(255, 0, 255), b}};
  for (int cell = 0; cell < 4; cell++) {
    EXPECT_EQ(getpixel(dest.get(), 16 * cell + 2, 5), expected[cell][0]) << "cell " << cell;
    EXPECT_EQ(getpixel(dest.get(), 16 * cell + 12, 5), expected[cell][1]) << "cell " << cell;
  }
}

}  // namespace
