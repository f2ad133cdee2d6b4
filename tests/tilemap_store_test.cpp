// The map store: animation stepping, layers and their row tables, release.
#include <gtest/gtest.h>

#include "tilemap_testutil.h"

namespace {

using tiletest::TilemapTest;

// A 4 x 2 map of eight block records; a first animation of two frames so
// that the one under test does not start at position 0, then the animation
// under test over block records 4, 5, 6 ... (frame k shows record 4 + k).
// Cell (0, 0) holds -1, the animation under test.
fmp::Map AnimMap(uint8_t type, uint8_t delay, int frames) {
  // Eight records leave only 4 to 7 for frames, so from the fifth frame on they name records the
  // map lacks. A test with longer animations has to watch the position through Frame, not the
  // block through Shown.
  fmp::Map m = tiletest::BasicMap(4, 2, 8);
  m.anims.push_back({ANIM_LOOP, 0, 0, {1, 2}});
  fmp::Anim a{type, delay, 0, {}};
  for (int k = 0; k < frames; k++) a.frames.push_back(4 + k);
  // Cell -1 means the last animation in the file, so this one has to be added after the two-frame
  // one.
  m.anims.push_back(a);
  m.layers[0][0] = -1;
  return m;
}

// The frame (0 = first) the animation under test shows, as cell (0, 0)
// resolves it.
int Shown(void) { return static_cast<int>(MapGetBlock(0, 0) - mapblockstrpt) - 4; }

// The position of the animation under test within its frames.
int Frame(void) { return mapanimstrendpt[-1].curframe - mapanimstrendpt[-1].startframe; }

// Each row's list also sets how long it runs: n entries mean n - 1 updates. The type expected
// afterwards depends on that length, as a ping-pong changes type while it travels back. Two frames
// after four updates have shown 0, 1, 0, 1, 0 and end on the return type, while four frames after
// eight updates are heading forward again.
TEST_F(TilemapTest, AnimationTypesStepThroughTheirFrames) {
  struct Case {
    const char *what;
    uint8_t type;
    int frames;
    std::vector<int> shown;  // after MapInitAnims, then after each update
    uint8_t typeafter;
  };
  const Case cases[] = {
      {"still", ANIM_STILL, 4, {0, 0, 0, 0}, ANIM_STILL},
      {"loop", ANIM_LOOP, 4, {0, 1, 2, 3, 0, 1}, ANIM_LOOP},
      {"loop back", ANIM_LOOPBACK, 4, {3, 2, 1, 0, 3, 2}, ANIM_LOOPBACK},
      {"once", ANIM_ONCE, 3, {0, 1, 2, 0, 0, 0}, ANIM_ONCEDONE},
      {"once and hold", ANIM_ONCEHOLD, 3, {0, 1, 2, 2, 2}, ANIM_ONCEHOLD},
      {"ping-pong", ANIM_PINGPONG, 4, {0, 1, 2, 3, 2, 1, 0, 1, 2}, ANIM_PINGPONG},
      {"pong-ping", ANIM_PONGPING, 4, {3, 2, 1, 0, 1, 2, 3, 2}, ANIM_PONGPING},
      {"ping-pong of two", ANIM_PINGPONG, 2, {0, 1, 0, 1, 0}, ANIM_PINGPONG_RETURN},
      {"ping-pong of one", ANIM_PINGPONG, 1, {0, 0, 0, 0}, ANIM_PINGPONG_RETURN},
      {"pong-ping of one", ANIM_PONGPING, 1, {0, 0, 0, 0}, ANIM_PONGPING_RETURN},
      {"finished once", ANIM_ONCEDONE, 3, {0, 1, 2, 0}, ANIM_ONCEDONE},
      {"unknown type", 42, 3, {0, 0, 0}, 42},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LoadForPlay(AnimMap(c.type, 0, c.frames));
    // The first sample comes before any update, so it checks the starting frame: the last one for
    // the types that run backwards.
    std::vector<int> shown{Shown()};
    for (size_t i = 1; i < c.shown.size(); i++) {
      MapUpdateAnims();
      shown.push_back(Shown());
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(mapanimstrendpt[-1].animtype, c.typeafter);
  }
}

TEST_F(TilemapTest, InitAnimsRestartsEveryAnimation) {
  LoadForPlay(AnimMap(ANIM_ONCE, 0, 3));
  // With three frames the updates show 1, 2, 0, 0: the third ends the run back on the first frame
  // and the fourth changes nothing.
  for (int i = 0; i < 4; i++) MapUpdateAnims();
  ASSERT_EQ(mapanimstrendpt[-1].animtype, ANIM_ONCEDONE);
  MapInitAnims();
  EXPECT_EQ(mapanimstrendpt[-1].animtype, ANIM_ONCE);
  EXPECT_EQ(Shown(), 0);
  // A ping-pong caught on its way back restarts forward from its first frame.
  LoadForPlay(AnimMap(ANIM_PINGPONG, 0, 4));
  // The updates show 1, 2, 3, 2, so the fourth is the first step back.
  for (int i = 0; i < 4; i++) MapUpdateAnims();
  ASSERT_EQ(mapanimstrendpt[-1].animtype, ANIM_PINGPONG_RETURN);
  MapInitAnims();
  EXPECT_EQ(mapanimstrendpt[-1].animtype, ANIM_PINGPONG);
  EXPECT_EQ(Shown(), 0);
  LoadForPlay(AnimMap(ANIM_PONGPING, 0, 4));
  // Mirrored, the updates show 2, 1, 0, 1, and the fourth is again the first step after the turn.
  for (int i = 0; i < 4; i++) MapUpdateAnims();
  ASSERT_EQ(mapanimstrendpt[-1].animtype, ANIM_PONGPING_RETURN);
  MapInitAnims();
  EXPECT_EQ(mapanimstrendpt[-1].animtype, ANIM_PONGPING);
  EXPECT_EQ(Shown(), 3);
}

TEST_F(TilemapTest, DelaysCountOnASignedCounter) {
  struct Case {
    uint8_t delay;
    std::vector<int> steps;  // the updates (counted from 1) on which the frame moves, up to 300
  };
  std::vector<int> every(300);
  for (int i = 0; i < 300; i++) every[i] = i + 1;
  // A delay d from 0 to 128 moves the frame on every (d + 1)th update. From 129 up the value is
  // negative as a signed byte and the frame moves on every update, just as with delay 0.
  const Case cases[] = {
      {0, every},        {1, {2, 4, 6}}, {5, {6, 12, 18}}, {127, {128, 256}},
      {128, {129, 258}}, {129, every},   {200, every},     {255, every},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.delay));
    // With as many frames as updates, even a move on every update lands on a different frame each
    // time, including the wrap from 299 to 0, so no step is missed.
    LoadForPlay(AnimMap(ANIM_LOOP, c.delay, 300));
    std::vector<int> steps;
    int last = Frame();
    for (int update = 1; update <= 300; update++) {
      MapUpdateAnims();
      if (Frame() != last) steps.push_back(update);
      last = Frame();
    }
    std::vector<int> expected;
    for (int s : c.steps)
      if (s <= 300) expected.push_back(s);
    // The table gives only the first steps for these delays; the rest follow at the same interval.
    // Delay 5 lists 6, 12, 18 and is extended by 24, 30 and so on up to 300.
    if (c.delay > 0 && c.delay < 129) {
      for (int s = expected.back() + c.delay + 1; s <= 300; s += c.delay + 1) expected.push_back(s);
    }
    EXPECT_EQ(steps, expected);
  }
}

TEST_F(TilemapTest, AnimationWithoutFramesKeepsCounting) {
  fmp::Map m = AnimMap(ANIM_LOOP, 3, 0);
  ASSERT_EQ(LoadMap(m), 0);
  MapAnim &a = mapanimstrendpt[-1];
  ASSERT_EQ(a.startframe, a.endframe);
  // The counter runs down from the delay of 3 and is reloaded on the update after it reaches 0,
  // although there is no frame to move to.
  const int counters[] = {2, 1, 0, 3, 2};
  for (int expected : counters) {
    MapUpdateAnims();
    EXPECT_EQ(a.counter, expected);
    EXPECT_EQ(a.curframe, a.startframe);
  }
  EXPECT_EQ(MapGetBlock(0, 0), &mapblockstrpt[0]) << "a frame past the sequence shows record 0";
}

TEST_F(TilemapTest, StillAnimationKeepsItsCounter) {
  ASSERT_EQ(LoadMap(AnimMap(ANIM_STILL, 3, 2)), 0);
  for (int i = 0; i < 5; i++) MapUpdateAnims();
  EXPECT_EQ(mapanimstrendpt[-1].counter, 3);
}

TEST_F(TilemapTest, LayerSwitching) {
  fmp::Map m = tiletest::BasicMap(4, 3, 3);
  m.layers.push_back(m.layers[0]);
  // An empty layer leaves a gap at number 2, so changing to it must fail although layer 3 exists.
  m.layers.push_back({});
  m.layers.push_back(m.layers[0]);
  m.layers[3][5] = 2;
  ASSERT_EQ(LoadMap(m), 0);
  struct Case {
    int layer;
    int result;
    int current;  // the layer current afterwards
  };
  // The rows run in order and share the current layer: a refused change returns -1 and leaves the
  // layer chosen by an earlier row.
  const Case cases[] = {{1, 1, 1}, {8, -1, 1}, {-1, -1, 1}, {2, -1, 1},      {3, 3, 3},
                        {0, 0, 0}, {4, -1, 0}, {7, -1, 0},  {1 << 30, -1, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(MapChangeLayer(c.layer), c.result) << c.layer;
    EXPECT_EQ(mappt, mapmappt[c.current]) << c.layer;
    EXPECT_EQ(maparraypt, nullptr) << "no row tables yet";
  }
  ASSERT_EQ(MapGenerateYLookup(), 0);
  EXPECT_EQ(maparraypt, mapmaparraypt[0]);
  EXPECT_EQ(MapChangeLayer(3), 3);
  ASSERT_NE(maparraypt, nullptr);
  EXPECT_EQ(maparraypt, mapmaparraypt[3]);
  EXPECT_EQ(maparraypt[1][1], 2) << "row 1, column 1 is cell 5";
  EXPECT_EQ(MapGetBlock(1, 1), &mapblockstrpt[2]);
  EXPECT_EQ(mapmaparraypt[2], nullptr);
}

TEST_F(TilemapTest, RowTablesPointAtEachRow) {
  fmp::Map m = tiletest::BasicMap(5000, 14, 3);
  m.layers.push_back(m.layers[0]);
  LoadForPlay(m);
  for (int layer = 0; layer < 2; layer++)
    for (int y = 0; y < 14; y++) EXPECT_EQ(mapmaparraypt[layer][y], mapmappt[layer] + 5000 * y);
  // A second call replaces the tables and keeps the current one in step.
  ASSERT_EQ(MapChangeLayer(1), 1);
  ASSERT_EQ(MapGenerateYLookup(), 0);
  EXPECT_EQ(maparraypt, mapmaparraypt[1]);
  // Reading through the pointer checks the new table's contents too: row 13, column 4999 is cell
  // 13 * 5000 + 4999 = 69999, the last of the layer.
  EXPECT_EQ(maparraypt[13][4999], m.layers[1][14 * 5000 - 1]);
}

TEST_F(TilemapTest, FreeMemEmptiesTheStoreAndKeepsTheGeometry) {
  fmp::Map m = tiletest::BasicMap(6, 3, 3);
  m.anims.push_back({ANIM_LOOP, 0, 0, {1}});
  // Palette, text, animation and second layer are there so that the release has something to clear
  // in each field checked below.
  m.palette.assign(768, 1);
  m.novc = "text";
  m.layers.push_back(m.layers[0]);
  LoadForPlay(m);
  MapFreeMem();
  for (int n = 0; n < MAP_LAYERS; n++) {
    EXPECT_EQ(mapmappt[n], nullptr);
    EXPECT_EQ(mapmaparraypt[n], nullptr);
  }
  EXPECT_EQ(mappt, nullptr);
  EXPECT_EQ(maparraypt, nullptr);
  EXPECT_EQ(mapblockstrpt, nullptr);
  EXPECT_EQ(mapanimstrpt, nullptr);
  EXPECT_EQ(mapanimseqpt, nullptr);
  EXPECT_EQ(mapcmappt, nullptr);
  EXPECT_EQ(mapnovctext[0], 0);
  EXPECT_EQ(mapwidth, 6);
  EXPECT_EQ(mapheight, 3);
  // The operations stay harmless on the empty store.
  MapInitAnims();
  MapUpdateAnims();
  EXPECT_EQ(MapGenerateYLookup(), 0);
  EXPECT_EQ(MapChangeLayer(0), -1);
  // The block table is gone, yet the query still returns a block that can be read, with no graphic
  // and no flags, so callers need no null check here.
  const MapBlock *blank = MapGetBlock(1, 1);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->bggfx, nullptr);
  EXPECT_EQ(blank->flags, 0);
  // The kept geometry still decides this: pixel (20, 20) lies in cell (1, 1) of a 96 x 48 pixel
  // map, so the answer is the blank block and not the null given outside the map.
  EXPECT_EQ(MapGetBlockInPixels(20, 20), blank) << "inside the map's area, but no layer";
  MapSetBlock(1, 1, 5);
  MapSetBlockInPixels(1, 1, 5);
}

}  // namespace
