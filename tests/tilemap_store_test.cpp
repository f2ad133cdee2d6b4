// The map store: animation stepping, the layers of a store and views of a
// game's copy of them, an empty store, and stores as values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tilemap_testutil.h"

namespace {

using tiletest::Bytes;
using tiletest::StoreDifference;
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
// resolves it with these animation records.
int Shown(const MapStore &s, const std::vector<MapAnim> &anims) {
  MapLayer layer{&s, s.layers[0].data(), &anims};
  return static_cast<int>(&MapGetBlock(layer, 0, 0) - s.blocks.data()) - 4;
}
int Shown(const MapStore &s) { return Shown(s, s.anims); }

// The animation under test, and its position within its frames.
MapAnim &Anim(MapStore &s) { return s.anims.back(); }
int Frame(MapStore &s) { return Anim(s).curframe - Anim(s).startframe; }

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
    ASSERT_EQ(DecodeMap(AnimMap(c.type, 0, c.frames)), 0) << Why();
    std::vector<int> shown{Shown(store)};
    for (size_t i = 1; i < c.shown.size(); i++) {
      MapUpdateAnims(store.anims);
      shown.push_back(Shown(store));
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(Anim(store).animtype, c.typeafter);
  }
}

TEST_F(TilemapTest, InitAnimsRestartsEveryAnimation) {
  struct Case {
    uint8_t type;
    int frames;
    uint8_t caught;  // the type after four updates
    int shown;       // the frame shown once restarted
  };
  // A ping-pong caught on its way back restarts forward from its first
  // frame, a pong-ping from its last.
  const Case cases[] = {{ANIM_ONCE, 3, ANIM_ONCEDONE, 0},
                        {ANIM_PINGPONG, 4, ANIM_PINGPONG_RETURN, 0},
                        {ANIM_PONGPING, 4, ANIM_PONGPING_RETURN, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ASSERT_EQ(DecodeMap(AnimMap(c.type, 0, c.frames)), 0) << Why();
    for (int i = 0; i < 4; i++) MapUpdateAnims(store.anims);
    ASSERT_EQ(Anim(store).animtype, c.caught);
    MapInitAnims(store.anims);
    EXPECT_EQ(Anim(store).animtype, c.type);
    EXPECT_EQ(Shown(store), c.shown);
  }
}

TEST_F(TilemapTest, DelaysCountOnASignedCounter) {
  struct Case {
    uint8_t delay;
    std::vector<int> steps;  // the updates (counted from 1) on which the frame moves, up to 300
  };
  std::vector<int> every(300);
  for (int i = 0; i < 300; i++) every[i] = i + 1;
  const Case cases[] = {
      {0, every},        {1, {2, 4, 6}}, {5, {6, 12, 18}}, {127, {128, 256}},
      {128, {129, 258}}, {129, every},   {200, every},     {255, every},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.delay));
    ASSERT_EQ(DecodeMap(AnimMap(ANIM_LOOP, c.delay, 300)), 0) << Why();
    std::vector<int> steps;
    int last = Frame(store);
    for (int update = 1; update <= 300; update++) {
      MapUpdateAnims(store.anims);
      if (Frame(store) != last) steps.push_back(update);
      last = Frame(store);
    }
    std::vector<int> expected;
    for (int s : c.steps)
      if (s <= 300) expected.push_back(s);
    if (c.delay > 0 && c.delay < 129) {
      for (int s = expected.back() + c.delay + 1; s <= 300; s += c.delay + 1) expected.push_back(s);
    }
    EXPECT_EQ(steps, expected);
  }
}

TEST_F(TilemapTest, AnimationWithoutFramesKeepsCounting) {
  fmp::Map m = AnimMap(ANIM_LOOP, 3, 0);
  ASSERT_EQ(DecodeMap(m), 0);
  MapAnim &a = Anim(store);
  ASSERT_EQ(a.startframe, a.endframe);
  const int counters[] = {2, 1, 0, 3, 2};
  for (int expected : counters) {
    MapUpdateAnims(store.anims);
    EXPECT_EQ(a.counter, expected);
    EXPECT_EQ(a.curframe, a.startframe);
  }
  EXPECT_EQ(&MapGetBlock(Layer(), 0, 0), &store.blocks[0])
      << "a frame past the sequence shows record 0";
}

TEST_F(TilemapTest, StillAnimationKeepsItsCounter) {
  ASSERT_EQ(DecodeMap(AnimMap(ANIM_STILL, 3, 2)), 0);
  for (int i = 0; i < 5; i++) MapUpdateAnims(store.anims);
  EXPECT_EQ(Anim(store).counter, 3);
}

// A game steps its own copy of the animations and edits its own copy of a
// layer; the store, and any other view of it, stays as it was loaded.
TEST_F(TilemapTest, AViewOfAGamesCopyStepsAndChangesApart) {
  ASSERT_EQ(DecodeMap(AnimMap(ANIM_LOOP, 0, 3)), 0) << Why();
  std::vector<MapAnim> anims = store.anims;
  std::vector<int16_t> cells = store.layers[0];
  MapLayer copy{&store, cells.data(), &anims};
  MapUpdateAnims(anims);
  EXPECT_EQ(Shown(store, anims), 1);
  EXPECT_EQ(Shown(store), 0) << "the store's own animations did not move";
  cells[1] = 3;
  EXPECT_EQ(&MapGetBlock(copy, 1, 0), &store.blocks[3]);
  EXPECT_EQ(&MapGetBlock(Layer(), 1, 0), &store.blocks[1]);
  EXPECT_EQ(MapGetBlockInPixels(copy, 16 + 5, 7), &store.blocks[3]);
  MapSetBlock(store, 0, 2, 0, 6);
  EXPECT_EQ(&MapGetBlock(Layer(), 2, 0), &store.blocks[6]);
  EXPECT_EQ(&MapGetBlock(copy, 2, 0), &store.blocks[2]) << "an edit of the store is not the copy's";
}

// A store's layer n is its cells while the map has that layer; any other
// number gives a view without cells, whose blocks are all record 0.
TEST_F(TilemapTest, TheLayersOfAStore) {
  fmp::Map m = tiletest::BasicMap(4, 3, 3);
  m.layers.push_back(m.layers[0]);
  m.layers.push_back({});
  m.layers.push_back(m.layers[0]);
  m.layers[3][5] = 1;  // cell (1, 1), 2 in the other layers
  ASSERT_EQ(DecodeMap(m), 0);
  const struct {
    int layer;
    bool present;
  } cases[] = {{0, true}, {1, true},  {2, false}, {3, true},       {4, false},
               {7, false}, {8, false}, {-1, false}, {1 << 30, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.layer);
    MapLayer layer = StoreLayer(store, c.layer);
    EXPECT_EQ(layer.store, &store);
    EXPECT_EQ(layer.anims, &store.anims);
    if (c.present)
      EXPECT_EQ(layer.cells, store.layers[c.layer].data());
    else
      EXPECT_EQ(layer.cells, nullptr);
    EXPECT_EQ(&MapGetBlock(layer, 1, 1), &store.blocks[c.layer == 3 ? 1 : c.present ? 2 : 0]);
    EXPECT_EQ(MapGetBlockInPixels(layer, 17, 17), &MapGetBlock(layer, 1, 1));
  }
}

// The queries and edits are harmless on a store that holds nothing, or a
// header without contents: nothing is read or written, nothing divides by
// the zero spacing of an empty store.
TEST_F(TilemapTest, AnEmptyStoreIsHarmless) {
  fmp::Map m = tiletest::BasicMap(6, 3, 3);
  m.anims.push_back({ANIM_LOOP, 0, 0, {1}});
  m.layers.push_back(m.layers[0]);
  ASSERT_EQ(DecodeMap(m), 0);
  MapStore header = store;
  header.blocks.clear();
  header.anims.clear();
  header.animseq.clear();
  for (std::vector<int16_t> &layer : header.layers) layer.clear();
  header.graphics.clear();
  const MapStore empty;
  const MapStore *const stores[] = {&header, &empty};
  for (const MapStore *s : stores) {
    SCOPED_TRACE(s == &empty ? "empty" : "header only");
    MapStore edited = *s;
    MapInitAnims(edited.anims);
    MapUpdateAnims(edited.anims);
    MapSetBlock(edited, 0, 1, 1, 5);
    MapSetBlockInPixels(edited, 1, 1, 1, 5);
    EXPECT_EQ(StoreDifference(edited, *s), "");
    const MapBlock &blank = MapGetBlock(StoreLayer(*s, 0), 1, 1);
    EXPECT_EQ(blank.bggfx, 0);
    EXPECT_EQ(blank.flags, 0);
    EXPECT_EQ(blank.uservalue1, 0);
    EXPECT_EQ(&MapBlockRecord(*s, 0), &blank);
    EXPECT_EQ(&MapResolveCell(*s, s->anims, -1), &blank);
    EXPECT_EQ(MEClickmask(*s, 20, 20, 1), 0);
    const MapBlock *inside = MapGetBlockInPixels(StoreLayer(*s, 1), 20, 20);
    if (s == &empty)
      EXPECT_EQ(inside, nullptr) << "an empty store has no area";
    else
      EXPECT_EQ(inside, &blank) << "inside the map's area, but no layer";
  }
}

// A map of every kind of content: animations, two layers, a palette, text.
fmp::Map FullMap() {
  fmp::Map m = tiletest::BasicMap(9, 4, 5);
  m.anims.push_back({ANIM_LOOP, 1, 0, {1, 2, 3}});
  m.anims.push_back({ANIM_PINGPONG, 0, 0, {4, 0}});
  m.layers[0][3] = -1;
  m.layers[0][4] = -2;
  m.layers.push_back(std::vector<int16_t>(m.layers[0].rbegin(), m.layers[0].rend()));
  m.palette.assign(768, 7);
  m.novc = "full";
  return m;
}

// The same bytes make equal stores, whatever the store held before.
TEST_F(TilemapTest, TheSameBytesMakeEqualStores) {
  const struct {
    const char *what;
    Bytes file;
  } cases[] = {{"a map of every content", fmp::WriteMap(FullMap())},
               {"a map of the shipped size", fmp::WriteMap(tiletest::ShippedSizeMap())}};
  fmp::Map before = FullMap();
  before.layers.resize(MAP_LAYERS, before.layers[0]);
  before.novc = "a longer text than the map's";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (int flags : {MAPLOAD_CELLS, MAPLOAD_GRAPHICS}) {
      MapStore fresh, second;
      MapError e;
      ASSERT_EQ(MapDecode(c.file.data(), c.file.size(), flags, &fresh, &e), 0) << MapErrorText(e);
      ASSERT_EQ(DecodeMap(before), 0);
      ASSERT_EQ(DecodeBytes(c.file, flags), 0) << Why();
      EXPECT_EQ(StoreDifference(store, fresh), "") << "flags " << flags;
      ASSERT_EQ(MapDecode(c.file.data(), c.file.size(), flags, &second, &e), 0);
      EXPECT_EQ(StoreDifference(second, fresh), "") << "flags " << flags;
    }
  }
}

// A store changes only by what is done to it: not by edits, steps or loads
// of another, nor by the end of one it was copied from.
TEST_F(TilemapTest, AStoreChangesOnlyByWhatIsDoneToIt) {
  const Bytes file = fmp::WriteMap(FullMap());
  ASSERT_EQ(DecodeBytes(file), 0) << Why();
  const MapStore loaded = store;
  MapStore other;
  {
    MapStore source = store;
    other = source;
    MapSetBlock(source, 0, 1, 1, 4);
  }
  MapSetBlock(store, 0, 1, 1, 4);
  MapSetBlockInPixels(store, 1, 0, 0, 3);
  MapUpdateAnims(store.anims);
  MapUpdateAnims(store.anims);
  store.blocks[1].uservalue1 = -5;
  store.graphics[0] ^= 0xFF;
  store.palette[0] = 1;
  EXPECT_NE(StoreDifference(store, loaded), "");
  EXPECT_EQ(StoreDifference(other, loaded), "") << "a copy is a copy";
  EXPECT_EQ(&MapGetBlock(StoreLayer(other, 0), 4, 0), &other.blocks[1])
      << "a copy's animations resolve in the copy";
  ASSERT_EQ(DecodeMap(tiletest::BasicMap(2, 2, 1)), 0);
  EXPECT_EQ(DecodeBytes(Bytes(file.begin(), file.end() - 1)), -1);
  EXPECT_EQ(StoreDifference(other, loaded), "");
}

}  // namespace
