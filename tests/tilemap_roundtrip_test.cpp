// Maps written by the FMP writer come back from the reader as they were made,
// for every map type and either byte order.
#include <gtest/gtest.h>

#include <random>

#include "tilemap_testutil.h"

namespace {

using tiletest::TilemapTest;

// A map with runs, repeats and rows that copy earlier ones, so that the
// type 2 and 3 encodings use all their kinds of run.
fmp::Map VariedMap(int type, bool lsb) {
  fmp::Map m = tiletest::BasicMap(40, 6, 5);
  m.type = type;
  m.lsb = lsb;
  std::vector<int16_t> &c = m.layers[0];
  for (int x = 0; x < 40; x++) {
    c[x] = static_cast<int16_t>(x < 20 ? 2 : x % 5);             // a long run, then a cycle
    c[40 + x] = c[x];                                            // a copy of the row above
    c[80 + x] = static_cast<int16_t>((x * 7) % 5);               // little repetition
    c[120 + x] = static_cast<int16_t>(x % 2);                    // an alternation
    c[160 + x] = static_cast<int16_t>(x == 39 ? -1 : 4);         // a run ending in an animation
    c[200 + x] = static_cast<int16_t>(x % 3 == 0 ? -2 : x % 4);  // animations among blocks
  }
  m.anims.push_back({1, 0, 0, {1, 2}});
  m.anims.push_back({1, 0, 0, {3}});
  m.layers.push_back(std::vector<int16_t>(c.rbegin(), c.rend()));
  return m;
}

class RoundTrip : public TilemapTest,
                  public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(RoundTrip, LayersBlocksAndAnimationsComeBack) {
  const int type = std::get<0>(GetParam());
  const bool lsb = std::get<1>(GetParam());
  fmp::Map m = VariedMap(type, lsb);
  m.blocks[3].user2 = -7;
  m.blocks[3].ushort1 = -300;
  m.blocks[3].ubyte3 = 200;
  m.blocks[3].flags = 0xB5;
  ASSERT_EQ(LoadBytes(fmp::WriteMap(m)), 0) << Why();
  EXPECT_EQ(store.maptype, type);
  EXPECT_EQ(store.mapislsb, lsb ? 1 : 0);
  ASSERT_EQ(store.mapwidth, 40);
  ASSERT_EQ(store.mapheight, 6);
  for (int layer = 0; layer < 2; layer++) EXPECT_EQ(store.layers[layer], m.layers[layer]) << layer;
  EXPECT_TRUE(store.layers[2].empty());
  ASSERT_EQ(store.mapnumblockstr, 5);
  ASSERT_EQ(store.blocks.size(), 5u);
  const MapBlock &b = store.blocks[3];
  EXPECT_EQ(b.uservalue1, 103);
  EXPECT_EQ(b.uservalue2, -7);
  EXPECT_EQ(b.usershort1, -300);
  EXPECT_EQ(b.userbyte3, 200);
  EXPECT_EQ(b.flags, 0xB5);
  EXPECT_EQ(b.bggfx, 3);
  // Animation records: terminator, then the two in file order; cell -1 is
  // the last (frames {3}), -2 the first (frames {1, 2}).
  ASSERT_EQ(store.anims.size(), 3u);
  EXPECT_EQ(store.anims[0].animtype, ANIM_END);
  EXPECT_EQ(store.anims[1].startframe, 0);
  EXPECT_EQ(store.anims[1].endframe, 2);
  EXPECT_EQ(store.anims[2].startframe, 2);
  EXPECT_EQ(store.anims[2].endframe, 3);
  EXPECT_EQ(store.animseq, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(&MapGetBlock(Layer(), 39, 4), &store.blocks[3]);
  EXPECT_EQ(&MapGetBlock(Layer(), 0, 5), &store.blocks[1]);
  // The graphics come back as the writer encoded them.
  ASSERT_EQ(store.graphics.size(), 5u * 512);
  uint8_t c[3];
  tiletest::GraphicColour(4, c);
  const int value = ((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3);
  EXPECT_EQ(store.graphics[4 * 512 + 2 * 17], value >> 8) << "graphic 4, pixel 17, big-endian";
  EXPECT_EQ(store.graphics[4 * 512 + 2 * 17 + 1], value & 0xFF);
}

INSTANTIATE_TEST_SUITE_P(AllTypesBothOrders, RoundTrip,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Bool()));

// Level-sized layers of runs, repeats and copies of earlier stretches, as
// a level tool makes them: every type decodes them back cell for cell.
TEST_F(TilemapTest, LargeRandomLayersComeBack) {
  std::mt19937 rng(11);
  fmp::Map m = tiletest::BasicMap(5000, 14, 20);
  std::vector<int16_t> &c = m.layers[0];
  for (size_t i = 0; i < c.size();) {
    size_t n = 1 + rng() % 40;
    int kind = static_cast<int>(rng() % 4);
    for (size_t k = 0; k < n && i < c.size(); k++, i++) {
      if (kind == 0) c[i] = static_cast<int16_t>(rng() % 20);             // noise
      if (kind == 1) c[i] = i ? c[i - 1] : 0;                              // a run
      if (kind == 2) c[i] = i >= 5000 ? c[i - 5000] : 3;                   // the row above
      if (kind == 3) c[i] = i >= 7 ? c[i - 7] : static_cast<int16_t>(-1);  // a repeat
    }
  }
  m.anims.push_back({1, 0, 0, {1}});
  std::vector<int16_t> reversed(c.rbegin(), c.rend());
  m.layers.push_back(reversed);
  for (int type = 0; type < 4; type++) {
    m.type = type;
    ASSERT_EQ(DecodeMap(m, MAPLOAD_CELLS), 0) << "type " << type << ": " << Why();
    for (int layer = 0; layer < 2; layer++)
      ASSERT_EQ(store.layers[layer], m.layers[layer]) << "type " << type << " layer " << layer;
  }
}

}  // namespace
