// The FMP reader: the container, the chunk loop, the header and the decoding
// of every map type, what a load keeps, and what each failure leaves in the
// store and says.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "tilemap_testutil.h"

namespace {

using tiletest::Bytes;
using tiletest::ChunkOf;
using tiletest::StoreEmpty;
using tiletest::TilemapTest;
using tiletest::Words;

// The map a store holds before a failing load: 7 x 3 cells, whose block
// records carry uservalue1 = 100 + n. A failure leaves the store empty.
fmp::Map OldMap() { return tiletest::BasicMap(7, 3, 4); }

// Bytes of a good map with one change made to them.
Bytes Spoilt(const std::function<void(Bytes &)> &spoil) {
  // Callers change fixed bytes: FORM is at 0 to 3, its length at 4 to 7, FMAP at 8 to 11, and the
  // header chunk at 12. Its data therefore begins at byte 20, which is the version; byte 23 is the
  // map type. The layer chunk BODY comes last, so cutting the tail cuts the layer.
  Bytes b = fmp::WriteMap(tiletest::BasicMap(5, 2, 3));
  spoil(b);
  return b;
}

// Bytes of a good map with one change made to its chunk list.
Bytes SpoiltChunks(const std::function<void(std::vector<fmp::Chunk> &)> &spoil) {
  // The change is made before WriteForm adds the container, so a chunk that grows or shrinks gives
  // a file that ends inside a chunk only if the change is made to the finished bytes, as Spoilt
  // does. The header is chunk 0 of the list, and callers insert at index 1 to land right behind
  // it.
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  // One animation is added so that an ANDT chunk exists to spoil. Its two frames take 4 bytes
  // each, which puts the terminator at byte 8 of the chunk.
  m.anims.push_back({1, 0, 0, {1, 2}});
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
  spoil(chunks);
  return fmp::WriteForm(chunks);
}

TEST_F(TilemapTest, ContainerAndChunkErrors) {
  struct Case {
    const char *what;
    Bytes file;
    int code;
    const char *reason;  // a part of MapErrorText()
  };
  const Case cases[] = {
      {"first tag not FORM", Spoilt([](Bytes &b) { b[3] = 'X'; }), MER_MAPLOADERROR,
       "not an FMP map: it does not begin with FORM"},
      {"type tag not FMAP", Spoilt([](Bytes &b) { b[11] = 'Q'; }), MER_MAPLOADERROR,
       "not an FMP map: bytes 8 to 11 are not FMAP"},
      {"tags compared case-sensitively", Spoilt([](Bytes &b) { b[0] = 'f'; }), MER_MAPLOADERROR,
       "it does not begin with FORM"},
      {"file ends in the length", Spoilt([](Bytes &b) { b.resize(6); }), MER_MAPLOADERROR,
       "the file ends at byte 6, inside its length"},
      {"file ends before the type tag", Spoilt([](Bytes &b) { b.resize(10); }), MER_MAPLOADERROR,
       "the file ends inside its header, before byte 12"},
      {"file ends in a chunk header", Spoilt([](Bytes &b) { b.resize(b.size() - 5 * 2 * 2 - 4); }),
       MER_MAPLOADERROR, ", inside the header of a chunk"},
      {"file ends in chunk data", Spoilt([](Bytes &b) { b.pop_back(); }), MER_MAPLOADERROR,
       "bytes of data"},
      {"version 2", Spoilt([](Bytes &b) { b[20] = 2; }), MER_MAPTOONEW,
       "chunk MPHD at byte 12: version 2, map type 1: this game reads versions 0 and 1, types 0 "
       "to 3"},
      {"map type 4", Spoilt([](Bytes &b) { b[23] = 4; }), MER_MAPTOONEW, ", map type 4: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(DecodeMap(OldMap()), 0);
    EXPECT_EQ(DecodeBytes(c.file), -1);
    EXPECT_EQ(error.maperror, c.code);
    EXPECT_NE(std::string(Why()).find(c.reason), std::string::npos) << Why();
    EXPECT_TRUE(StoreEmpty(store));
  }
}

TEST_F(TilemapTest, AMissingFileLeavesAnEmptyStore) {
  ASSERT_EQ(DecodeMap(OldMap()), 0);
  EXPECT_EQ(MapLoad("no-such-map.fmp", MAPLOAD_GRAPHICS, &store, &error), -1);
  EXPECT_EQ(error.maperror, MER_NOOPEN);
  EXPECT_STREQ(Why(), "No such file or directory");
  EXPECT_TRUE(StoreEmpty(store));
}

TEST_F(TilemapTest, SuccessClearsTheErrorAndReplacesTheStore) {
  fmp::Map old = OldMap();
  old.layers.push_back(old.layers[0]);
  old.novc = "old";
  ASSERT_EQ(DecodeMap(old), 0);
  EXPECT_EQ(MapLoad("no-such-map.fmp", MAPLOAD_GRAPHICS, &store, &error), -1);
  ASSERT_EQ(LoadBytes(fmp::WriteMap(tiletest::BasicMap(4, 2, 2))), 0);
  EXPECT_EQ(error.maperror, MER_NONE);
  EXPECT_STREQ(Why(), "");
  EXPECT_EQ(store.mapwidth, 4);
  EXPECT_EQ(store.mapdepth, 16);
  EXPECT_EQ(store.layers[0].size(), 8u);
  EXPECT_TRUE(store.layers[1].empty()) << "nothing of the map before";
  EXPECT_EQ(store.novctext[0], 0);
}

TEST_F(TilemapTest, HeaderLengths) {
  struct Case {
    int size;
    int gapx, gapy, staggerx, staggery, clickmask;
  };
  // The fixture declares spacing 20 x 18, stagger 3, 2 and click mask 1.
  const Case cases[] = {
      {24, 16, 16, 0, 0, 0}, {26, 16, 16, 0, 0, 0}, {28, 16, 16, 0, 0, 0},
      {36, 20, 18, 3, 2, 0}, {38, 20, 18, 3, 2, 1}, {40, 20, 18, 3, 2, 1},
  };
  for (bool lsb : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.size << " bytes, lsb " << lsb);
      fmp::Map m = tiletest::BasicMap(5, 4, 3);
      m.lsb = lsb;
      m.mphdsize = c.size;
      m.gapx = 20;
      m.gapy = 18;
      m.staggerx = 3;
      m.staggery = 2;
      m.clickmask = 1;
      ASSERT_EQ(DecodeMap(m), 0) << Why();
      EXPECT_EQ(store.mapblockgapx, c.gapx);
      EXPECT_EQ(store.mapblockgapy, c.gapy);
      EXPECT_EQ(store.mapblockstaggerx, c.staggerx);
      EXPECT_EQ(store.mapblockstaggery, c.staggery);
      EXPECT_EQ(store.mapclickmask, c.clickmask);
      EXPECT_EQ(store.mapblockwidth, 16);
      EXPECT_EQ(store.mapnumblockgfx, 3);
    }
  }
}

TEST_F(TilemapTest, HeaderValuesAreSignExtended) {
  fmp::Map m = tiletest::BasicMap(5, 4, 3);
  m.mphdsize = 38;
  m.staggerx = -5;
  m.staggery = -1;
  m.lsb = false;
  ASSERT_EQ(DecodeMap(m), 0);
  EXPECT_EQ(store.mapblockstaggerx, -5);
  EXPECT_EQ(store.mapblockstaggery, -1);
}

TEST_F(TilemapTest, VersionAndTypeRejection) {
  struct Case {
    int version, type;
    int result;
  };
  const Case cases[] = {{0, 1, 0}, {1, 3, 0}, {2, 1, -1}, {255, 1, -1}, {1, 4, -1}, {1, 255, -1}};
  for (const Case &c : cases) {
    fmp::Map m = tiletest::BasicMap(5, 4, 3);
    Bytes b = fmp::WriteMap(m);
    b[20] = static_cast<uint8_t>(c.version);
    b[23] = static_cast<uint8_t>(c.type);
    if (c.type == 3) {
      // Type 3 reads the type-1 body as runs: give it a body of runs.
      std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
      ChunkOf(chunks, "BODY") = Words({5, 0, 1, 2, 0, 1, -5, -5, -5, -10, -5, -10}, true);
      b = fmp::WriteForm(chunks);
      b[23] = 3;
    }
    EXPECT_EQ(DecodeBytes(b), c.result) << "version " << c.version << " type " << c.type;
    EXPECT_EQ(error.maperror, c.result ? MER_MAPTOONEW : MER_NONE);
  }
}

TEST_F(TilemapTest, OddAndUnknownChunksAreSkipped) {
  for (bool lsb : {false, true}) {
    fmp::Map m = tiletest::BasicMap(5, 2, 3);
    m.lsb = lsb;
    std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
    // An odd-length unknown chunk right after the header, and ids that
    // differ from known ones only in case.
    chunks.insert(chunks.begin() + 1, {"XYZ1", {1, 2, 3}});
    chunks.insert(chunks.begin() + 2, {"body", Bytes(20, 0xFF)});
    chunks.insert(chunks.begin() + 3, {"LYR8", {9}});
    ASSERT_EQ(DecodeBytes(fmp::WriteForm(chunks)), 0) << "lsb " << lsb << ": " << Why();
    EXPECT_EQ(store.layers[0], m.layers[0]);
    for (int n = 1; n < MAP_LAYERS; n++) EXPECT_TRUE(store.layers[n].empty()) << n;
  }
}

TEST_F(TilemapTest, SecondGraphicsChunksAreSkipped) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  // A second BGFX of white graphics, and an AGFX (taken only when asked for).
  m.extra.push_back({"BGFX", Bytes(3 * 16 * 16 * 2, 0xFF)});
  m.extra.push_back({"AGFX", Bytes(3 * 16 * 16, 0x01)});
  Bytes file = fmp::WriteMap(m);
  ASSERT_EQ(DecodeBytes(file), 0);
  EXPECT_EQ(store.mapdepth, 16);
  const size_t bgfx = tiletest::FindChunk(file, "BGFX");
  EXPECT_EQ(store.graphics, Bytes(file.begin() + bgfx + 8, file.begin() + bgfx + 8 + 3 * 512))
      << "the first graphics stay";
  ASSERT_EQ(MakeMapTiles(store, &tiles, &error), 0) << Why();
  uint8_t c[3];
  tiletest::GraphicColour(2, c);
  int p = getpixel(tiles.bitmaps[2], 5, 5);
  EXPECT_EQ(p, makecol(c[0], c[1], c[2]));
  EXPECT_NE(p, makecol(255, 255, 255));
}

// The 8-bit graphics (AGFX) replace the others when they are asked for,
// wherever they lie among the chunks, and never otherwise.
TEST_F(TilemapTest, EightBitGraphicsWhenAskedFor) {
  Bytes agfx(3 * 16 * 16);
  for (size_t i = 0; i < agfx.size(); i++) agfx[i] = static_cast<uint8_t>(10 + i / 256);
  struct Case {
    const char *what;
    bool agfxfirst;
    int flags;
    int depth;
    bool eightbit;  // the graphics kept are the AGFX chunk's
  };
  const Case cases[] = {
      {"after the others, asked for", false, MAPLOAD_GRAPHICS | MAPLOAD_EIGHTBIT, 8, true},
      {"before the others, asked for", true, MAPLOAD_GRAPHICS | MAPLOAD_EIGHTBIT, 8, true},
      {"not asked for", false, MAPLOAD_GRAPHICS, 16, false},
      {"before the others, not asked for", true, MAPLOAD_GRAPHICS, 16, false},
      {"without graphics", false, MAPLOAD_EIGHTBIT, 16, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fmp::Map m = tiletest::BasicMap(5, 2, 3);
    std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
    chunks.insert(c.agfxfirst ? chunks.begin() + 1 : chunks.end(), {"AGFX", agfx});
    ASSERT_EQ(DecodeBytes(fmp::WriteForm(chunks), c.flags), 0) << Why();
    EXPECT_EQ(store.mapdepth, c.depth);
    if (c.eightbit)
      EXPECT_EQ(store.graphics, agfx);
    else
      EXPECT_EQ(store.graphics.size(), (c.flags & MAPLOAD_GRAPHICS) ? 3u * 512 : 0u);
  }
}

// A load for the rules keeps the cells and the records and nothing of the
// pictures: the same store as a load with graphics, less its graphics and
// palette, whatever the map type.
TEST_F(TilemapTest, ALoadOfTheCellsKeepsNoPictures) {
  for (int type = 0; type < 4; type++) {
    SCOPED_TRACE(type);
    fmp::Map m = tiletest::BasicMap(6, 3, 4);
    m.type = type;
    m.anims.push_back({ANIM_LOOP, 2, 0, {1, 3}});
    m.layers[0][2] = -1;
    m.layers.push_back(std::vector<int16_t>(m.layers[0].rbegin(), m.layers[0].rend()));
    m.palette.assign(768, 5);
    m.novc = "cells";
    Bytes file = fmp::WriteMap(m);
    ASSERT_EQ(DecodeBytes(file, MAPLOAD_GRAPHICS), 0) << Why();
    const MapStore pictures = store;
    EXPECT_EQ(pictures.graphics.size(), 4u * 512);
    EXPECT_EQ(pictures.palette.size(), 768u);
    ASSERT_EQ(DecodeBytes(file, MAPLOAD_CELLS), 0) << Why();
    EXPECT_TRUE(store.graphics.empty());
    EXPECT_TRUE(store.palette.empty());
    EXPECT_EQ(store.mapnumblockgfx, 4) << "the header as the file has it";
    EXPECT_EQ(tiletest::StoreDifference(store, pictures, false), "");
    EXPECT_EQ(store.layers[1], m.layers[1]);
  }
}

TEST_F(TilemapTest, NovcText) {
  struct Case {
    size_t length;  // text length; the chunk adds the zero byte
    bool kept;
  };
  const Case cases[] = {{0, false}, {5, true}, {68, true}, {69, false}, {200, false}};
  for (const Case &c : cases) {
    fmp::Map m = tiletest::BasicMap(5, 2, 3);
    m.novc = std::string(c.length, 'n');
    ASSERT_EQ(DecodeMap(m), 0);
    EXPECT_EQ(std::strlen(store.novctext), c.kept ? c.length : 0u) << c.length;
  }
}

TEST_F(TilemapTest, NovcWithoutZeroByteStaysTerminated) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  m.extra.push_back({"NOVC", Bytes(69, 'z')});
  ASSERT_EQ(DecodeMap(m), 0);
  EXPECT_EQ(std::strlen(store.novctext), 69u);
  EXPECT_EQ(store.novctext[69], 0);
}

TEST_F(TilemapTest, PaletteIsCopiedWhole) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  m.palette.assign(800, 0);
  m.palette[767] = 42;
  m.palette[799] = 43;
  ASSERT_EQ(DecodeMap(m), 0);
  ASSERT_EQ(store.palette.size(), 800u);
  EXPECT_EQ(store.palette[767], 42);
  EXPECT_EQ(store.palette[799], 43);
}

// A 5 x 2 type-0 map whose BODY holds the given raw values.
Bytes Type0Body(std::initializer_list<int> raw, bool lsb, int blockstrsize) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  m.type = 0;
  m.lsb = lsb;
  m.blockstrsize = blockstrsize;
  // Two animations, so that the cells -1 and -2 that the layer decodes to have something to refer
  // to.
  m.anims = {{1, 0, 0, {0}}, {1, 0, 0, {1}}};
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
  ChunkOf(chunks, "BODY") = Words(raw, lsb);
  return fmp::WriteForm(chunks);
}

TEST_F(TilemapTest, Type0LayerOffsets) {
  for (bool lsb : {false, true}) {
    ASSERT_EQ(DecodeBytes(Type0Body({0, 120, 41, 80, 79, -16, -32, -17, -15, -1}, lsb, 40)), 0)
        << Why();
    const std::vector<int16_t> expected = {0, 3, 1, 2, 1, -1, -2, -1, 0, 0};
    EXPECT_EQ(store.layers[0], expected) << "lsb " << lsb;
  }
}

TEST_F(TilemapTest, Type0BlockGraphicOffsets) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  m.type = 0;
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
  // Record 1: background at byte 2 * 512 (graphic 2), foreground 1 at byte
  // 600 (inside graphic 1), foreground 2 at 0 (none).
  Bytes &bkdt = ChunkOf(chunks, "BKDT");
  Bytes fields = tiletest::Longs({1024, 600, 0}, true);
  std::copy(fields.begin(), fields.end(), bkdt.begin() + 32);
  ASSERT_EQ(DecodeBytes(fmp::WriteForm(chunks)), 0) << Why();
  EXPECT_EQ(store.blocks[1].bggfx, 2);
  EXPECT_EQ(store.blocks[1].fggfx, 1);
  EXPECT_EQ(store.blocks[1].fggfx2, 0);
}

TEST_F(TilemapTest, Type0AnimationOffsets) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  m.type = 0;
  m.lsb = false;
  m.blockstrsize = 36;
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
  // Three entries (byte offsets of records 2, 1, 0 at 36 bytes), the
  // terminator and one record: C = 12 + 16 + 16 = 44. Frames: current
  // -40 -> (44 - 40) / 4 = 1, start -44 -> 0, end -33 -> 11 / 4 = 2.
  Bytes andt = tiletest::Longs({72, 36, 0}, false);
  andt.push_back(255);
  andt.resize(28, 0);
  andt.insert(andt.end(), {1, 3, 3, 0});
  Bytes frames = tiletest::Longs({-40, -44, -33}, false);
  andt.insert(andt.end(), frames.begin(), frames.end());
  chunks.insert(chunks.begin() + 2, {"ANDT", andt});
  ASSERT_EQ(DecodeBytes(fmp::WriteForm(chunks)), 0) << Why();
  ASSERT_EQ(store.anims.size(), 2u);
  EXPECT_EQ(store.animseq, (std::vector<int32_t>{2, 1, 0}));
  const MapAnim &a = store.anims[1];
  EXPECT_EQ(a.startframe, 0);
  EXPECT_EQ(a.endframe, 2);
  EXPECT_EQ(a.curframe, 0) << "MapInitAnims ran after the chunk";
  EXPECT_EQ(a.delay, 3);
}

// A width x 2 map of the given type whose BODY holds the given numbers.
Bytes RunBody(int type, int width, const std::vector<int> &words, bool lsb) {
  fmp::Map m = tiletest::BasicMap(width, 2, 3);
  m.lsb = lsb;
  m.type = type;
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
  Bytes &body = ChunkOf(chunks, "BODY");
  // The layer written by the fixture is dropped and only the given words remain, so a test can
  // also describe rows that are too short, too long or broken.
  body.clear();
  for (int v : words) {
    Bytes one = Words({v}, lsb);
    body.insert(body.end(), one.begin(), one.end());
  }
  return fmp::WriteForm(chunks);
}

TEST_F(TilemapTest, RunDecoding) {
  struct Case {
    const char *what;
    int type, width;
    std::vector<int> words;
    std::vector<int16_t> cells;
  };
  const Case cases[] = {
      {"type 2: three values then a run of two",
       2,
       5,
       {3, 1, 2, 0, -2, 2, /* row 1 */ -5, 1},
       {1, 2, 0, 2, 2, 1, 1, 1, 1, 1}},
      {"type 2: a zero count reads only itself",
       2,
       5,
       {0, 3, 1, 2, 0, 0, -2, 2, 0, /* row 1 */ 0, 5, 2, 2, 1, 1, 0},
       {1, 2, 0, 2, 2, 2, 2, 1, 1, 0}},
      {"type 2: negative values are animations",
       2,
       3,
       {-3, -1, /* row 1 */ 1, -2, -2, 0},
       {-1, -1, -1, -2, 0, 0}},
      {"type 3: a back-reference overlapping its output",
       3,
       6,
       {2, 7, 9, -4, -2, /* row 1 */ 1, 4, -5, -1},
       {7, 9, 7, 9, 7, 9, 4, 4, 4, 4, 4, 4}},
      {"type 3: a back-reference into the row above",
       3,
       6,
       {6, 1, 2, 3, 4, 5, 6, /* row 1 */ -3, -6, -3, -3},
       {1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 3}},
      {"type 3: literal and zero runs",
       3,
       6,
       {0, 1, 5, -2, -1, 3, 1, 2, 3, /* row 1 */ -6, -6},
       {5, 5, 5, 1, 2, 3, 5, 5, 5, 1, 2, 3}},
  };
  for (const Case &c : cases) {
    for (bool lsb : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << ", lsb " << lsb);
      ASSERT_EQ(DecodeBytes(RunBody(c.type, c.width, c.words, lsb)), 0) << Why();
      EXPECT_EQ(store.layers[0], c.cells);
    }
  }
}

// Moves the chunk with this id to the front of the list.
void ToFront(std::vector<fmp::Chunk> &chunks, const std::string &id) {
  // Each match is rotated to the front, which keeps the order of the others. An id that is not in
  // the list leaves it unchanged.
  for (size_t i = 0; i < chunks.size(); i++)
    if (chunks[i].first == id)
      std::rotate(chunks.begin(), chunks.begin() + i, chunks.begin() + i + 1);
}

void Erase(std::vector<fmp::Chunk> &chunks, const std::string &id) {
  for (size_t i = 0; i < chunks.size(); i++)
    if (chunks[i].first == id) chunks.erase(chunks.begin() + i);
}

// Sets a 16-bit header field (little-endian, as the fixtures declare).
void SetHeader16(std::vector<fmp::Chunk> &chunks, size_t at, int v) {
  // Offsets used by the callers: width at 4, height at 6, block width at 12, depth at 16, block
  // record size at 18 and number of graphics at 22. Negative values go in as two's complement, so
  // -5 becomes FB FF.
  Bytes w = Words({v}, true);
  ChunkOf(chunks, "MPHD")[at] = w[0];
  ChunkOf(chunks, "MPHD")[at + 1] = w[1];
}

// Files the reader does not have to accept: each is rejected with code 2
// and a reason of its own, the same whether the graphics are kept or not,
// the store left empty, and nothing read or written outside the chunks and
// the arrays (the sanitized runner checks the latter). Graphics that do not
// hold what the header announces are refused when tiles are made of them.
TEST_F(TilemapTest, MalformedFilesAreRejected) {
  using C = std::vector<fmp::Chunk>;
  struct Case {
    const char *what;
    Bytes file;
  };
  const Case cases[] = {
      {"header of 23 bytes", SpoiltChunks([](C &c) { ChunkOf(c, "MPHD").resize(23); })},
      {"header of 29 bytes", SpoiltChunks([](C &c) { ChunkOf(c, "MPHD").resize(29); })},
      {"header of 35 bytes", SpoiltChunks([](C &c) { ChunkOf(c, "MPHD").resize(35); })},
      {"header of 37 bytes", SpoiltChunks([](C &c) { ChunkOf(c, "MPHD").resize(37); })},
      {"block records before the header", SpoiltChunks([](C &c) { ToFront(c, "BKDT"); })},
      {"animations before the header", SpoiltChunks([](C &c) { ToFront(c, "ANDT"); })},
      {"graphics before the header", SpoiltChunks([](C &c) { ToFront(c, "BGFX"); })},
      {"layer before the header", SpoiltChunks([](C &c) { ToFront(c, "BODY"); })},
      {"header after the block records", SpoiltChunks([](C &c) { c.push_back(c[0]); })},
      {"no header at all", fmp::WriteForm({{"XXXX", {1, 2}}})},
      {"empty container", fmp::WriteForm({})},
      {"block record size 31", SpoiltChunks([](C &c) { SetHeader16(c, 18, 31); })},
      {"block record size 0", SpoiltChunks([](C &c) { SetHeader16(c, 18, 0); })},
      {"block record size -32", SpoiltChunks([](C &c) { SetHeader16(c, 18, -32); })},
      {"block width 0", SpoiltChunks([](C &c) { SetHeader16(c, 12, 0); })},
      {"negative map width", SpoiltChunks([](C &c) { SetHeader16(c, 4, -5); })},
      {"negative graphics count", SpoiltChunks([](C &c) { SetHeader16(c, 22, -1); })},
      {"spacing 0", SpoiltChunks([](C &c) { ChunkOf(c, "MPHD").resize(36); })},
      {"palette of 767 bytes", SpoiltChunks([](C &c) {
         c.insert(c.begin() + 1, {"CMAP", Bytes(767)});
       })},
      {"animations without terminator", SpoiltChunks([](C &c) { ChunkOf(c, "ANDT")[8] = 0; })},
      {"animations of one byte", SpoiltChunks([](C &c) { ChunkOf(c, "ANDT") = {255}; })},
      {"sequence list of 10 bytes", SpoiltChunks([](C &c) {
         Bytes &a = ChunkOf(c, "ANDT");
         a.insert(a.begin(), {0, 0});
       })},
      {"block records cut short", SpoiltChunks([](C &c) { ChunkOf(c, "BKDT").pop_back(); })},
      {"layer one cell short", SpoiltChunks([](C &c) { ChunkOf(c, "BODY").resize(18); })},
      {"chunk longer than the file", Spoilt([](Bytes &b) {
         b[4] = b[5] = b[6] = b[7] = 0xFF;
         size_t body = tiletest::FindChunk(b, "BODY");
         b[body + 4] = 0x7F;
         b[body + 5] = 0xFF;
       })},
      {"type 2 run past the row", RunBody(2, 5, {6, 1, 1, 1, 1, 1, 1, -5, 1}, true)},
      {"type 2 repeat past the row", RunBody(2, 5, {-6, 1, -5, 1}, true)},
      {"type 2 data ends in a row", RunBody(2, 5, {3, 1, 2, 0, -5, 1}, true)},
      {"type 2 only zero counts", RunBody(2, 5, {0, 0, 0, 0, 0, 0, 0, 0}, true)},
      {"type 2 values past the chunk", RunBody(2, 5, {5, 1, 2, 3}, true)},
      {"type 3 values past the chunk", RunBody(3, 5, {5, 1, 2, 3}, true)},
      {"type 3 copy from before the layer", RunBody(3, 5, {-2, -1, 3, 1, 2, 0, -5, 1}, true)},
      {"type 3 distance 0", RunBody(3, 5, {1, 1, -2, 0, 2, 1, 1, -5, 1}, true)},
      {"type 3 distance ahead", RunBody(3, 5, {1, 1, -2, 3, 2, 1, 1, -5, 1}, true)},
      {"type 3 copy past the row", RunBody(3, 5, {2, 1, 2, -4, -2, -5, 1}, true)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string reason;
    for (int flags : {MAPLOAD_GRAPHICS, MAPLOAD_CELLS}) {
      ASSERT_EQ(DecodeMap(OldMap()), 0);
      EXPECT_EQ(DecodeBytes(c.file, flags), -1);
      EXPECT_EQ(error.maperror, MER_MAPLOADERROR);
      EXPECT_TRUE(StoreEmpty(store));
      EXPECT_STRNE(Why(), "it is not a valid map file") << "a reason of its own";
      if (flags == MAPLOAD_CELLS) {
        EXPECT_EQ(Why(), reason) << "the same reason without graphics";
      }
      reason = Why();
    }
  }
}

// The chunk and the byte of the file it starts at, "chunk ID at byte N: ".
std::string Where(const Bytes &file, const char *id) {
  // The position is looked up in the finished bytes, after the change, because a longer, shorter
  // or moved chunk shifts the ones behind it.
  return "chunk " + std::string(id) + " at byte " + std::to_string(tiletest::FindChunk(file, id)) +
         ": ";
}

// A broken file's reason says what is wrong and where: the chunk and the
// byte of the file it starts at, and in a layer of runs the row and the
// byte of the run; a chunk id of unprintable bytes shows them as '?'.
TEST_F(TilemapTest, AFailureSaysWhatAndWhere) {
  using C = std::vector<fmp::Chunk>;
  Bytes shortrecords = SpoiltChunks([](C &c) { ChunkOf(c, "BKDT").pop_back(); });
  Bytes early = SpoiltChunks([](C &c) { ToFront(c, "BODY"); });
  Bytes palette = SpoiltChunks([](C &c) { c.insert(c.begin() + 1, {"CMAP", Bytes(767)}); });
  Bytes overrun = RunBody(2, 5, {3, 1, 2, 0, -2, 1, /* row 1 */ 6, 1, 1, 1, 1, 1, 1}, true);
  Bytes copy = RunBody(3, 5, {-2, -1, 3, 1, 2, 0, -5, 1}, true);
  Bytes odd = fmp::WriteForm({{std::string("\x01" "AB\xff", 4), {1, 2, 3}}});
  odd.pop_back();
  size_t overrunrow1 = tiletest::FindChunk(overrun, "BODY") + 8 + 12;
  const struct {
    const char *what;
    std::string reason;
  } cases[] = {
      {"block records cut short",
       Where(shortrecords, "BKDT") + "3 block records of 32 bytes need 96 bytes, it holds 95"},
      {"layer before the header", Where(early, "BODY") + "comes before the header chunk MPHD"},
      {"palette of 767 bytes", Where(palette, "CMAP") + "a palette of 767 bytes (768 expected)"},
      {"run past the row", Where(overrun, "BODY") + "row 1, the run at byte " +
                               std::to_string(overrunrow1) +
                               ": the run is longer than the rest of its row"},
      {"copy from before the layer", Where(copy, "BODY") + "row 0, the run at byte " +
                                         std::to_string(tiletest::FindChunk(copy, "BODY") + 8) +
                                         ": the run copies from outside the values decoded"},
      {"unprintable id", "chunk ?AB? at byte 12: the file ends at byte 22, inside its 3 bytes of "
                         "data"},
  };
  const Bytes *files[] = {&shortrecords, &early, &palette, &overrun, &copy, &odd};
  static_assert(std::size(files) == std::size(cases), "a file for every case");
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(DecodeBytes(*files[i]), -1);
    EXPECT_EQ(Why(), cases[i].reason);
  }
  ASSERT_EQ(DecodeMap(OldMap()), 0);
  EXPECT_STREQ(Why(), "") << "a success clears the reason";
}

TEST_F(TilemapTest, RepeatedChunksReplaceEarlierOnes) {
  fmp::Map first = tiletest::BasicMap(5, 2, 3);
  fmp::Map second = first;
  for (int16_t &v : second.layers[0]) v = static_cast<int16_t>(2 - v);
  second.blocks[1].user1 = 77;
  second.anims.push_back({1, 0, 0, {2}});
  first.anims.push_back({1, 0, 0, {1, 0}});
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(first);
  for (const fmp::Chunk &c : fmp::MapChunks(second))
    if (c.first == "BODY" || c.first == "BKDT" || c.first == "ANDT") chunks.push_back(c);
  ASSERT_EQ(DecodeBytes(fmp::WriteForm(chunks)), 0) << Why();
  EXPECT_EQ(store.layers[0], second.layers[0]);
  EXPECT_EQ(store.blocks[1].uservalue1, 77);
  EXPECT_EQ(store.blocks[2].bggfx, 2);
  ASSERT_EQ(store.anims.size(), 2u);
  EXPECT_EQ(store.animseq[store.anims[1].curframe], 2);
  EXPECT_EQ(&MapGetBlock(Layer(), 0, 0), &store.blocks[second.layers[0][0]]);
}

// A type-2 map of width x height cells of block 0 in `layers` layers, each
// row one run of rowbytes bytes: 4 bytes a row is all a run layer needs, so
// a file of 132 KB can claim 8 layers of 32767 x 4096 cells.
Bytes RunLayers(int width, int height, int layers, size_t rowbytes = 4) {
  // The fixture is a map of one cell whose header is then overwritten with the claimed size, so no
  // large layer has to exist in order to write one.
  fmp::Map m = tiletest::BasicMap(1, 1, 1);
  m.type = 2;
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
  SetHeader16(chunks, 4, width);
  SetHeader16(chunks, 6, height);
  Erase(chunks, "BODY");
  // A negative count repeats the value that follows, here block 0. A width of up to 32767 still
  // fits in 16 bits when negated.
  Bytes row = Words({-width, 0}, true);
  // With 2 bytes a row only the count is left and the value is cut off, so the layer has half the
  // bytes its rows need.
  row.resize(rowbytes);
  Bytes layer;
  for (int y = 0; y < height; y++) layer.insert(layer.end(), row.begin(), row.end());
  for (int n = 0; n < layers; n++)
    chunks.push_back({n ? "LYR" + std::to_string(n) : "BODY", layer});
  return fmp::WriteForm(chunks);
}

// Resident memory now and at its highest, in KiB.
long ResidentKiB() {
  // The second number in statm is the resident size in pages. It stays 0 when the file cannot be
  // opened or read, and the caller then relies on the peak alone.
  long pages = 0, resident = 0;
  std::FILE *f = std::fopen("/proc/self/statm", "r");
  if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  if (f) std::fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives this figure in KiB, the unit of the other function, so the two can be compared and
  // subtracted.
  return usage.ru_maxrss;
}

// In a child process: loads the file, and exits with 0 when the load
// failed with code 2 and the memory high-water mark rose by less than
// `bound` KiB; otherwise says why on stderr and exits with 1.
[[noreturn]] void LoadRefusedWithin(const Bytes &file, long bound) {
  bool written = WriteFileBytes("bomb.fmp", std::string(file.begin(), file.end()));
  long before = std::max(ResidentKiB(), PeakResidentKiB());
  MapStore store;
  MapError error;
  int result = MapLoad("bomb.fmp", MAPLOAD_GRAPHICS, &store, &error);
  long grown = PeakResidentKiB() - before;
  if (written && result == -1 && error.maperror == MER_MAPLOADERROR && grown < bound) std::_Exit(0);
  std::fprintf(stderr, "result %d, maperror %d, memory grown by %ld KiB\n", result,
               error.maperror, grown);
  std::fflush(stderr);
  std::_Exit(1);
}

// Layers that claim more cells than MAP_MAX_CELLS, or more than their bytes
// can describe, are refused before any of them is allocated.
TEST_F(TilemapTest, MapsAboveTheCellLimitAreRefusedBeforeTheirLayersAreMade) {
  // At two bytes a cell even the smallest of these layers, 4000 x 4000, would take about 30 MiB
  // once filled, so a bound of 16 MiB tells a refusal from an allocation.
  const long kBoundKiB = 16 * 1024;
  struct Case {
    const char *what;
    Bytes file;
  };
  // The layer of 4097 x 4096 is 4096 cells above the limit. The last case is below it, 16,000,000
  // against 16,777,216, and has to be refused for its size in bytes: 8000 where 4000 rows need
  // 16000.
  const Case cases[] = {
      {"8 layers of 32767 x 4096 in runs", RunLayers(32767, 4096, 8)},
      {"one layer of 32767 x 32767 in runs", RunLayers(32767, 32767, 1)},
      {"a layer of 4097 x 4096", RunLayers(4097, 4096, 1)},
      {"rows of 2 bytes, too few for a run each", RunLayers(4000, 4000, 1, 2)},
  };
  ASSERT_LE(RunLayers(32767, 4096, 8).size(), 132000u) << "a file of 132 KB";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs in a child process of its own. The peak of a process never falls, so in a
    // shared one an earlier case could hide the growth of a later one.
    EXPECT_EXIT(LoadRefusedWithin(c.file, kBoundKiB), ::testing::ExitedWithCode(0), "");
  }
}

// The limit is on all layers together, whatever their number.
TEST_F(TilemapTest, TheCellLimitCountsEveryLayer) {
  ASSERT_EQ(4096L * 4096L, MAP_MAX_CELLS);
  ASSERT_EQ(DecodeBytes(RunLayers(4096, 4096, 1)), 0) << Why();
  ASSERT_EQ(store.layers[0].size(), static_cast<size_t>(MAP_MAX_CELLS));
  EXPECT_EQ(store.layers[0][MAP_MAX_CELLS - 1], 0);
  ASSERT_EQ(DecodeBytes(RunLayers(512, 4096, 8)), 0) << Why();
  EXPECT_EQ(store.layers[7].size(), 512u * 4096);
  EXPECT_EQ(DecodeBytes(RunLayers(4096, 4096, 2)), -1);
  EXPECT_EQ(error.maperror, MER_MAPLOADERROR);
  Bytes eight = RunLayers(513, 4096, 8);
  EXPECT_EQ(DecodeBytes(eight), -1);
  EXPECT_EQ(error.maperror, MER_MAPLOADERROR);
  EXPECT_EQ(Why(), Where(eight, "LYR7") + "with this layer the map would hold more than " +
                       std::to_string(MAP_MAX_CELLS) + " cells")
      << "the eighth layer is one too many";
  EXPECT_TRUE(StoreEmpty(store));
}

}  // namespace
