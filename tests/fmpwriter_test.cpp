// The FMP writer's byte layout, worked out by hand from the file format.
#include "core/level/fmpwriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The data of the first chunk with this id, or nothing.
Bytes ChunkData(const Bytes &file, const std::string &id) {
  // The first 12 bytes are the container's own header: "FORM", a 4-byte length and "FMAP". The
  // first chunk starts right after them.
  size_t at = 12;
  while (at + 8 <= file.size()) {
    // Chunk lengths are read high byte first whatever the map's lsb says, because that flag does
    // not govern the chunk headers.
    size_t len = (size_t{file[at + 4]} << 24) | (size_t{file[at + 5]} << 16) |
                 (size_t{file[at + 6]} << 8) | file[at + 7];
    if (std::string(file.begin() + at, file.begin() + at + 4) == id)
      return Bytes(file.begin() + at + 8, file.begin() + at + 8 + len);
    // No pad byte is skipped after an odd length: a 3-byte chunk moves the walk on by exactly 11.
    at += 8 + len;
  }
  // A chunk that is present but has no data gives the same empty result as a missing one.
  return {};
}

// A one-row map of 1 x 1 pixel blocks with the given cells.
fmp::Map RowMap(int type, bool lsb, std::vector<int16_t> cells) {
  fmp::Map m;
  m.type = type;
  m.lsb = lsb;
  m.width = static_cast<int>(cells.size());
  m.height = 1;
  m.blockw = m.blockh = 1;
  m.blocks.resize(1);
  // One RGB triple is exactly one 1 x 1 block. A test that enlarges the block must replace the
  // graphic too, since the writer refuses a size that does not match.
  m.graphics.push_back({{1, 2, 3}});
  m.layers.push_back(cells);
  return m;
}

TEST(FmpWriter, ContainerAndHeaderLayout) {
  fmp::Map m = RowMap(1, false, {0, 0});
  m.blockw = 1;
  Bytes file = fmp::WriteMap(m);
  ASSERT_GE(file.size(), 20u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
  // The container length leaves out its own 8-byte header, so this 106-byte file stores 98.
  size_t len = (size_t{file[4]} << 24) | (size_t{file[5]} << 16) | (size_t{file[6]} << 8) | file[7];
  EXPECT_EQ(len, file.size() - 8);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "FMAPMPHD");
  // MPHD: 24 bytes; 12 BKDT, 8 + 32; BGFX 8 + 2; BODY 8 + 4.
  EXPECT_EQ(file.size(), 12u + (8 + 24) + (8 + 32) + (8 + 2) + (8 + 4));
  Bytes h = ChunkData(file, "MPHD");
  ASSERT_EQ(h.size(), 24u);
  // In 16-bit pairs after the first four bytes: width 2, height 1, two zero words, block size 1 x
  // 1, depth 16, record size 32, one block and one graphic. Byte 2 is the byte order flag and byte
  // 3 the map type.
  const Bytes expected = {1, 0, 0, 1, 0, 2, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 16, 0, 32, 0, 1, 0, 1};
  EXPECT_EQ(h, expected);
}

TEST(FmpWriter, HeaderSizesAndByteOrder) {
  struct Case {
    int size;
    bool lsb;
    size_t bytes;
    int width_lo, width_hi;  // offsets 4 and 5
  };
  const Case cases[] = {
      {24, true, 24, 3, 0}, {28, false, 28, 0, 3}, {36, true, 36, 3, 0}, {38, false, 38, 0, 3}};
  for (const Case &c : cases) {
    fmp::Map m = RowMap(1, c.lsb, {0, 0, 0});
    m.mphdsize = c.size;
    m.gapx = 20;
    m.staggery = -2;
    m.clickmask = 5;
    Bytes h = ChunkData(fmp::WriteMap(m), "MPHD");
    ASSERT_EQ(h.size(), c.bytes) << c.size;
    EXPECT_EQ(h[2], c.lsb ? 1 : 0);
    EXPECT_EQ(h[4], c.width_lo);
    EXPECT_EQ(h[5], c.width_hi);
    // The two shorter headers end before offset 28, so these reads would run past their data.
    if (c.size >= 36) {
      EXPECT_EQ(c.lsb ? h[28] : h[29], 20) << "spacing";
      // As a 16-bit value -2 is 0xFFFE, so the low byte FE comes first only when lsb is set.
      EXPECT_EQ(h[34], c.lsb ? 0xFE : 0xFF) << "stagger -2";
      EXPECT_EQ(h[35], c.lsb ? 0xFF : 0xFE);
    }
    if (c.size == 38) {
      EXPECT_EQ(c.lsb ? h[36] : h[37], 5) << "click mask";
    }
  }
}

TEST(FmpWriter, PixelEncodingPerDepth) {
  struct Case {
    int depth;
    Bytes expected;  // the pixel (255, 0, 255) then the pixel (8, 4, 16)
  };
  const Case cases[] = {
      {8, {255, 8}},
      {15, {0x7C, 0x1F, 0x04, 0x02}},  // 0x0402 = 1 << 10 | 0 << 5 | 2
      {16, {0xF8, 0x1F, 0x08, 0x22}},  // 0x0822 = 1 << 11 | 1 << 5 | 2
      {24, {255, 0, 255, 8, 4, 16}},
      {32, {0, 255, 0, 255, 0, 8, 4, 16}},
  };
  for (const Case &c : cases) {
    // Both byte orders share one expected result: pixels stay high byte first even when lsb is
    // set.
    for (bool lsb : {false, true}) {
      fmp::Map m = RowMap(1, lsb, {0});
      m.blockw = 2;
      m.width = 1;
      m.depth = c.depth;
      m.graphics = {{{255, 0, 255, 8, 4, 16}}};
      EXPECT_EQ(ChunkData(fmp::WriteMap(m), "BGFX"), c.expected) << c.depth << " lsb " << lsb;
    }
  }
}

TEST(FmpWriter, LayerEncodingPerMapType) {
  struct Case {
    int type;
    std::vector<int16_t> cells;
    Bytes body;  // big-endian
  };
  // In types 2 and 3 a positive count precedes that many literal values, and a negative one marks
  // a run: 0xFFFC is -4. Type 2 follows it with the value to repeat, type 3 with a distance in
  // cells, here 0xFFFE for -2.
  const Case cases[] = {
      {1, {3, -1}, {0x00, 0x03, 0xFF, 0xFF}},
      // Type 0: block 3 is byte offset 3 * 32, animation -1 is -16.
      {0, {3, -1}, {0x00, 0x60, 0xFF, 0xF0}},
      // Type 2: a run of four 5s, then the literal values 1 and 2.
      {2, {5, 5, 5, 5, 1, 2}, {0xFF, 0xFC, 0, 5, 0, 2, 0, 1, 0, 2}},
      // Type 3: 7, 9 literally, then four values copied from two back.
      {3, {7, 9, 7, 9, 7, 9}, {0, 2, 0, 7, 0, 9, 0xFF, 0xFC, 0xFF, 0xFE}},
  };
  for (const Case &c : cases) {
    fmp::Map m = RowMap(c.type, false, c.cells);
    // Cells 5, 7 and 9 lie beyond these four blocks and are still expected in the output, so
    // encoding does not depend on a cell naming an existing block.
    m.blocks.resize(4);
    m.anims.push_back({1, 0, 0, {0}});
    EXPECT_EQ(ChunkData(fmp::WriteMap(m), "BODY"), c.body) << "type " << c.type;
  }
}

TEST(FmpWriter, Type0AnimationOffsets) {
  fmp::Map m = RowMap(0, false, {0});
  m.blocks.resize(3);
  // A record size other than 32 shows that the sequence is scaled by the map's own setting: blocks
  // 2 and 1 become 80 and 40.
  m.blockstrsize = 40;
  m.anims.push_back({5, 7, 9, {2, 1}});
  Bytes a = ChunkData(fmp::WriteMap(m), "ANDT");
  // Two entries (8 bytes), terminator and one record: 40 bytes.
  ASSERT_EQ(a.size(), 40u);
  const Bytes seq = {0, 0, 0, 80, 0, 0, 0, 40};
  EXPECT_EQ(Bytes(a.begin(), a.begin() + 8), seq);
  EXPECT_EQ(a[8], 255);
  // Positions are counted in 4-byte entries and stored relative to the chunk's end: -40 is
  // 0xFFFFFFD8 and -32 is 0xFFFFFFE0. The 7 appears twice, as does the start offset.
  const Bytes record = {5,    7,    7,    9,    0xFF, 0xFF, 0xFF, 0xD8,   // position 0: 0 - 40
                        0xFF, 0xFF, 0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xE0};  // position 2: 8 - 40
  EXPECT_EQ(Bytes(a.begin() + 24, a.end()), record);
}

TEST(FmpWriter, RejectsMapsItCannotEncode) {
  struct Case {
    const char *what;
    void (*spoil)(fmp::Map &);
  };
  const Case cases[] = {
      {"layer of the wrong size", [](fmp::Map &m) { m.layers[0].push_back(0); }},
      {"graphic of the wrong size", [](fmp::Map &m) { m.graphics[0].rgb.push_back(0); }},
      {"unknown depth", [](fmp::Map &m) { m.depth = 12; }},
      {"block record too small", [](fmp::Map &m) { m.blockstrsize = 31; }},
      {"type-0 offset beyond 16 bits",
       [](fmp::Map &m) {
         m.type = 0;
         // Block 1023 would still fit, at 32736; 1024 is the first to pass the signed limit of
         // 32767.
         m.layers[0][0] = 1024;  // 1024 * 32 = 32768
       }},
  };
  for (const Case &c : cases) {
    // Each case spoils a fresh map, so only its own change can cause the refusal.
    fmp::Map m = RowMap(1, true, {0, 1});
    c.spoil(m);
    EXPECT_TRUE(fmp::WriteMap(m).empty()) << c.what;
    EXPECT_FALSE(fmp::SaveMap(m, "/nonexistent/never-written.fmp")) << c.what;
  }
}

TEST(FmpWriter, ExtraChunksKeepOddLengths) {
  fmp::Map m = RowMap(1, true, {0});
  // The three-letter id is filled up to four characters with a space, which is why the lookup
  // below asks for "ZZZ ".
  m.extra.push_back({"ZZZ", {1, 2, 3}});
  m.novc = "hi";
  Bytes file = fmp::WriteMap(m);
  EXPECT_EQ(ChunkData(file, "ZZZ "), (Bytes{1, 2, 3}));
  EXPECT_EQ(ChunkData(file, "NOVC"), (Bytes{'h', 'i', 0}));
  // The odd chunk is the last one: nothing is padded after it.
  EXPECT_EQ(Bytes(file.end() - 11, file.end()), (Bytes{'Z', 'Z', 'Z', ' ', 0, 0, 0, 3, 1, 2, 3}));
}

}  // namespace
