// The FMP loader: the container, the chunk loop, the header and the decoding
// of every map type, and what each failure leaves in the store.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
using tiletest::TilemapTest;
using tiletest::Words;

// The map a failing load may or may not leave in place: 7 x 3 cells, whose
// block records carry uservalue1 = 100 + n.
fmp::Map OldMap() { return tiletest::BasicMap(7, 3, 4); }

// The null test on mappt comes first, so MapGetBlock is not called on an empty store. In OldMap
// the cell (2, 1) holds block 3, hence 100 + 3 = 103.
bool OldMapInPlace() {
  return mappt != nullptr && mapwidth == 7 && MapGetBlock(2, 1)->uservalue1 == 103 &&
         abmTiles != nullptr;
}

// Looks at the pointers of each layer, the single arrays and the first byte of the text. Plain
// numbers such as mapwidth are not part of the test, so a caller learns nothing about them from
// it.
bool StoreEmpty() {
  for (int n = 0; n < MAP_LAYERS; n++)
    if (mapmappt[n] || mapmaparraypt[n]) return false;
  return !mappt && !maparraypt && !mapblockstrpt && !mapanimstrpt && !mapanimseqpt && !mapcmappt &&
         !mapblockgfxpt && !abmTiles && mapnovctext[0] == 0;
}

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

// Separates failures by when they happen. A wrong tag or a file that ends within the first 12
// bytes is found before the old map is released, so that map survives. An error in a chunk or in
// the header's values comes later and leaves the store empty.
TEST_F(TilemapTest, ContainerAndChunkErrors) {
  struct Case {
    const char *what;
    Bytes file;
    int code;
    bool oldsurvives;
    const char *reason;  // a part of MapErrorText()
  };
  // The case that ends in a chunk header removes the 5 x 2 cells of 2 bytes from the end, which is
  // the whole data of BODY, and 4 bytes more, which leaves half of the 8-byte chunk header.
  const Case cases[] = {
      {"first tag not FORM", Spoilt([](Bytes &b) { b[3] = 'X'; }), MER_MAPLOADERROR, true,
       "not an FMP map: it does not begin with FORM"},
      {"type tag not FMAP", Spoilt([](Bytes &b) { b[11] = 'Q'; }), MER_MAPLOADERROR, true,
       "not an FMP map: bytes 8 to 11 are not FMAP"},
      {"tags compared case-sensitively", Spoilt([](Bytes &b) { b[0] = 'f'; }), MER_MAPLOADERROR,
       true, "it does not begin with FORM"},
      {"file ends in the length", Spoilt([](Bytes &b) { b.resize(6); }), MER_MAPLOADERROR, true,
       "the file ends at byte 6, inside its length"},
      {"file ends before the type tag", Spoilt([](Bytes &b) { b.resize(10); }), MER_MAPLOADERROR,
       true, "the file ends inside its header, before byte 12"},
      {"file ends in a chunk header", Spoilt([](Bytes &b) { b.resize(b.size() - 5 * 2 * 2 - 4); }),
       MER_MAPLOADERROR, false, ", inside the header of a chunk"},
      {"file ends in chunk data", Spoilt([](Bytes &b) { b.pop_back(); }), MER_MAPLOADERROR, false,
       "bytes of data"},
      {"version 2", Spoilt([](Bytes &b) { b[20] = 2; }), MER_MAPTOONEW, false,
       "chunk MPHD at byte 12: version 2, map type 1: this game reads versions 0 and 1, types 0 "
       "to 3"},
      {"map type 4", Spoilt([](Bytes &b) { b[23] = 4; }), MER_MAPTOONEW, false, ", map type 4: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Loaded again for each case, because a case that empties the store would leave the next one
    // no old map to keep or lose.
    ASSERT_EQ(LoadMap(OldMap()), 0);
    EXPECT_EQ(LoadBytes(c.file), -1);
    EXPECT_EQ(maperror, c.code);
    EXPECT_NE(std::string(MapErrorText()).find(c.reason), std::string::npos) << MapErrorText();
    if (c.oldsurvives)
      EXPECT_TRUE(OldMapInPlace());
    else
      EXPECT_TRUE(StoreEmpty());
  }
}

TEST_F(TilemapTest, MissingFileKeepsTheOldMap) {
  ASSERT_EQ(LoadMap(OldMap()), 0);
  EXPECT_EQ(MapLoad("no-such-map.fmp"), -1);
  EXPECT_EQ(maperror, MER_NOOPEN);
  EXPECT_STREQ(MapErrorText(), "No such file or directory");
  EXPECT_TRUE(OldMapInPlace());
  EXPECT_EQ(mapgfxinbitmaps, 2);
}

// Only a regular file is opened: a named pipe would block the loader for
// good, and a folder or a device is no map either.
TEST_F(TilemapTest, OnlyARegularFileIsOpened) {
  // Both calls fail when the name is already taken, so the test needs a working directory that
  // holds neither.
  ASSERT_EQ(mkfifo("pipe.fmp", 0644), 0);
  ASSERT_EQ(mkdir("folder.fmp", 0755), 0);
  for (const char *name : {"pipe.fmp", "folder.fmp", "/dev/zero"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(LoadMap(OldMap()), 0);
    EXPECT_EQ(MapLoad(name), -1);
    EXPECT_EQ(maperror, MER_NOOPEN);
    EXPECT_STREQ(MapErrorText(), "not a regular file");
    EXPECT_TRUE(OldMapInPlace());
  }
}

TEST_F(TilemapTest, SuccessResetsTheErrorAndReplacesTheOldMap) {
  ASSERT_EQ(LoadMap(OldMap()), 0);
  // This failure sets maperror first; without it, finding MER_NONE after the good load would not
  // show that the load resets it.
  EXPECT_EQ(MapLoad("no-such-map.fmp"), -1);
  fmp::Map m = tiletest::BasicMap(4, 2, 2);
  ASSERT_EQ(LoadMap(m), 0);
  EXPECT_EQ(maperror, MER_NONE);
  EXPECT_EQ(mapwidth, 4);
  EXPECT_EQ(mapdepth, 16);
  EXPECT_EQ(mappt, mapmappt[0]);
  EXPECT_EQ(maparraypt, nullptr) << "row tables come only from MapGenerateYLookup";
}

TEST_F(TilemapTest, NoScreenFailsWithCode4) {
  ASSERT_EQ(LoadMap(OldMap()), 0);
  // The global screen pointer is put back before the checks, so that whatever they report, later
  // code finds a screen again. Unlike a missing file, a missing screen is noticed only after the
  // old map has been released, hence the empty store.
  BITMAP *saved = screen;
  screen = nullptr;
  int result = LoadMap(OldMap());
  screen = saved;
  EXPECT_EQ(result, -1);
  EXPECT_EQ(maperror, MER_NOSCREEN);
  EXPECT_TRUE(StoreEmpty());
}

// The header grew over time in length only, so its size tells which fields it has. Up to 28 bytes
// there is no spacing or stagger: spacing falls back to the block size of 16 and stagger to 0.
// With 36 bytes these are read, and with 38 the click mask too.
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
      // The map declares all the optional values in each case, and only this length decides how
      // many of them reach the file. A default seen below therefore means that the field was
      // absent and not that it was zero.
      m.mphdsize = c.size;
      m.gapx = 20;
      m.gapy = 18;
      m.staggerx = 3;
      m.staggery = 2;
      m.clickmask = 1;
      ASSERT_EQ(LoadMap(m), 0) << maperror;
      EXPECT_EQ(mapblockgapx, c.gapx);
      EXPECT_EQ(mapblockgapy, c.gapy);
      EXPECT_EQ(mapblockstaggerx, c.staggerx);
      EXPECT_EQ(mapblockstaggery, c.staggery);
      EXPECT_EQ(mapclickmask, c.clickmask);
      EXPECT_EQ(mapblockwidth, 16);
      EXPECT_EQ(mapnumblockgfx, 3);
    }
  }
}

// A negative 16-bit field must stay negative in the wider variable: -5 is stored as 0xFFFB and
// would become 65531 if it were widened without its sign. The length of 38 bytes is needed for the
// stagger fields to be in the file.
TEST_F(TilemapTest, HeaderValuesAreSignExtended) {
  fmp::Map m = tiletest::BasicMap(5, 4, 3);
  m.mphdsize = 38;
  m.staggerx = -5;
  m.staggery = -1;
  m.lsb = false;
  ASSERT_EQ(LoadMap(m), 0);
  EXPECT_EQ(mapblockstaggerx, -5);
  EXPECT_EQ(mapblockstaggery, -1);
}

TEST_F(TilemapTest, VersionAndTypeRejection) {
  struct Case {
    int version, type;
    int result;
  };
  // The values of 255 also catch a byte read as signed: it would be -1 and pass a test that only
  // asks whether the number is too large.
  const Case cases[] = {{0, 1, 0}, {1, 3, 0}, {2, 1, -1}, {255, 1, -1}, {1, 4, -1}, {1, 255, -1}};
  for (const Case &c : cases) {
    fmp::Map m = tiletest::BasicMap(5, 4, 3);
    Bytes b = fmp::WriteMap(m);
    b[20] = static_cast<uint8_t>(c.version);
    b[23] = static_cast<uint8_t>(c.type);
    if (c.type == 3) {
      // Type 3 reads the type-1 body as runs: give it a body of runs.
      std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
      // Four rows of 5 cells: a run of five literal values, then a copy of 5 cells from 5 back,
      // which is row 0, then two copies from 10 back, which give row 2 from row 0 and row 3 from
      // row 1.
      ChunkOf(chunks, "BODY") = Words({5, 0, 1, 2, 0, 1, -5, -5, -5, -10, -5, -10}, true);
      b = fmp::WriteForm(chunks);
      // The rebuilt file carries the type of the map again, so the byte has to be set a second
      // time.
      b[23] = 3;
    }
    EXPECT_EQ(LoadBytes(b), c.result) << "version " << c.version << " type " << c.type;
    EXPECT_EQ(maperror, c.result ? MER_MAPTOONEW : MER_NONE);
  }
}

// The format has no pad byte after a chunk of odd length. A loader that rounded the length up
// would start one byte late and misread the chunks that follow, so the correct layer at the end
// proves the exact step.
TEST_F(TilemapTest, OddAndUnknownChunksAreSkipped) {
  for (bool lsb : {false, true}) {
    fmp::Map m = tiletest::BasicMap(5, 2, 3);
    m.lsb = lsb;
    std::vector<fmp::Chunk> chunks = fmp::MapChunks(m);
    // An odd-length unknown chunk right after the header, and ids that
    // differ from known ones only in case.
    chunks.insert(chunks.begin() + 1, {"XYZ1", {1, 2, 3}});
    // The 20 bytes are just the size of this map's layer. Were the id taken for BODY, the chunk
    // would be accepted and give cells of -1.
    chunks.insert(chunks.begin() + 2, {"body", Bytes(20, 0xFF)});
    chunks.insert(chunks.begin() + 3, {"LYR8", {9}});
    ASSERT_EQ(LoadBytes(fmp::WriteForm(chunks)), 0) << "lsb " << lsb << " maperror " << maperror;
    for (int i = 0; i < 10; i++) EXPECT_EQ(mapmappt[0][i], m.layers[0][i]) << i;
    for (int n = 1; n < MAP_LAYERS; n++) EXPECT_EQ(mapmappt[n], nullptr);
  }
}

TEST_F(TilemapTest, SecondGraphicsChunksAreSkipped) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  // A second BGFX of white graphics, and an AGFX (used only on 8-bit screens).
  m.extra.push_back({"BGFX", Bytes(3 * 16 * 16 * 2, 0xFF)});
  m.extra.push_back({"AGFX", Bytes(3 * 16 * 16, 0x01)});
  ASSERT_EQ(LoadMap(m), 0);
  EXPECT_EQ(mapdepth, 16);
  uint8_t c[3];
  tiletest::GraphicColour(2, c);
  int p = getpixel(abmTiles[2], 5, 5);
  EXPECT_EQ(p, makecol(c[0], c[1], c[2])) << "the first graphics stay";
  // Guards the check above: if the fixture's own colour were white, the second graphics would look
  // the same as the first and the test would prove nothing.
  EXPECT_NE(p, makecol(255, 255, 255));
}

TEST_F(TilemapTest, AgfxReplacesGraphicsOnAn8BitScreen) {
  SetHeadlessDepth(8);
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  Bytes agfx(3 * 16 * 16);
  // One graphic is 16 x 16 = 256 bytes at 8 bits, so i / 256 is its number and the three graphics
  // are filled with 10, 11 and 12.
  for (size_t i = 0; i < agfx.size(); i++) agfx[i] = static_cast<uint8_t>(10 + i / 256);
  m.extra.push_back({"AGFX", agfx});
  ASSERT_EQ(LoadMap(m), 0) << maperror;
  EXPECT_EQ(mapdepth, 8);
  EXPECT_EQ(mapaltdepth, 8);
  for (int n = 0; n < 3; n++) {
    ASSERT_EQ(bitmap_color_depth(abmTiles[n]), 8);
    EXPECT_EQ(getpixel(abmTiles[n], 3, 7), 10 + n) << "8-bit pixels are the indices";
  }
}

// The limit is 69 bytes of chunk, zero byte included. A text of 68 makes 69 and is kept; one of 69
// makes 70 and is dropped whole instead of being cut.
TEST_F(TilemapTest, NovcText) {
  struct Case {
    size_t length;  // text length; the chunk adds the zero byte
    bool kept;
  };
  const Case cases[] = {{0, false}, {5, true}, {68, true}, {69, false}, {200, false}};
  for (const Case &c : cases) {
    fmp::Map m = tiletest::BasicMap(5, 2, 3);
    m.novc = std::string(c.length, 'n');
    ASSERT_EQ(LoadMap(m), 0);
    EXPECT_EQ(std::strlen(mapnovctext), c.kept ? c.length : 0u) << c.length;
  }
}

TEST_F(TilemapTest, NovcWithoutZeroByteStaysTerminated) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  // Added as a raw chunk because the novc field would append a zero byte. All 69 bytes are text
  // here, so the terminator has to come from the loader, at index 69.
  m.extra.push_back({"NOVC", Bytes(69, 'z')});
  ASSERT_EQ(LoadMap(m), 0);
  EXPECT_EQ(std::strlen(mapnovctext), 69u);
  EXPECT_EQ(mapnovctext[69], 0);
}

TEST_F(TilemapTest, PaletteIsCopiedWhole) {
  fmp::Map m = tiletest::BasicMap(5, 2, 3);
  // A palette may be longer than the 768 bytes of 256 colours. Byte 767 is the last one of the
  // colours and 799 the last one of the chunk, so both ends of the copy are checked.
  m.palette.assign(800, 0);
  m.palette[767] = 42;
  m.palette[799] = 43;
  ASSERT_EQ(LoadMap(m), 0);
  ASSERT_NE(mapcmappt, nullptr);
  EXPECT_EQ(mapcmappt[767], 42);
  EXPECT_EQ(mapcmappt[799], 43);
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
    // Type 0 stores byte offsets. From zero up they are divided by the record size: 120 / 40 = 3,
    // 79 / 40 = 1. Negative ones are divided by 16, the size of an animation record, and rounded
    // towards zero: -17 gives -1 and -15 gives 0. A shift would round down and give -2 and -1.
    // Block 3 is kept as it is, although the map has only blocks 0 to 2.
    ASSERT_EQ(LoadBytes(Type0Body({0, 120, 41, 80, 79, -16, -32, -17, -15, -1}, lsb, 40)), 0)
        << maperror;
    const int16_t expected[] = {0, 3, 1, 2, 1, -1, -2, -1, 0, 0};
    for (int i = 0; i < 10; i++)
      EXPECT_EQ(mapmappt[0][i], expected[i]) << "cell " << i << " lsb " << lsb;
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
  // Overwrites the first three of the four 4-byte graphic fields of record 1, which starts at byte
  // 32 as records are 32 bytes long here.
  std::copy(fields.begin(), fields.end(), bkdt.begin() + 32);
  ASSERT_EQ(LoadBytes(fmp::WriteForm(chunks)), 0) << maperror;
  EXPECT_EQ(mapblockstrpt[1].bggfx, abmTiles[2]);
  EXPECT_EQ(mapblockstrpt[1].fggfx, abmTiles[1]);
  EXPECT_EQ(mapblockstrpt[1].fggfx2, nullptr);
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
  // The terminator is a full 16-byte record that starts with 255: from byte 12 it is filled with
  // zeros up to byte 28.
  andt.push_back(255);
  andt.resize(28, 0);
  andt.insert(andt.end(), {1, 3, 3, 0});
  Bytes frames = tiletest::Longs({-40, -44, -33}, false);
  andt.insert(andt.end(), frames.begin(), frames.end());
  chunks.insert(chunks.begin() + 2, {"ANDT", andt});
  ASSERT_EQ(LoadBytes(fmp::WriteForm(chunks)), 0) << maperror;
  // The count includes the terminator, which lies first in the array, so the only real animation
  // is record 1.
  ASSERT_EQ(mapanimstrendpt - mapanimstrpt, 2);
  EXPECT_EQ(mapanimseqpt[0], 2);
  EXPECT_EQ(mapanimseqpt[1], 1);
  EXPECT_EQ(mapanimseqpt[2], 0);
  const MapAnim &a = mapanimstrpt[1];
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

// A count above zero is followed by that many values. Below zero, type 2 repeats the one value
// that follows, while type 3 copies cells from the negative distance that follows. A count of zero
// stands alone with no value after it. In the accepted data each row ends exactly at the end of a
// run.
TEST_F(TilemapTest, RunDecoding) {
  struct Case {
    const char *what;
    int type, width;
    std::vector<int> words;
    std::vector<int16_t> cells;
  };
  // In the overlapping case, 7 and 9 are followed by a copy of 4 cells from 2 back. Cells 4 and 5
  // come from cells 2 and 3, which the same run has just written, so the copy must go cell by cell
  // from the front; a block copy could read them too early.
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
      ASSERT_EQ(LoadBytes(RunBody(c.type, c.width, c.words, lsb)), 0) << maperror;
      for (size_t i = 0; i < c.cells.size(); i++)
        EXPECT_EQ(mapmappt[0][i], c.cells[i]) << "cell " << i;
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

// Files the loader does not have to accept: each is rejected with code 2,
// the store left empty, and nothing read or written outside the chunks and
// the arrays (the sanitized runner checks the latter).
TEST_F(TilemapTest, MalformedFilesAreRejected) {
  using C = std::vector<fmp::Chunk>;
  struct Case {
    const char *what;
    Bytes file;
  };
  // Each case breaks one rule in a file that is otherwise good. Growing the header to 36 bytes
  // fills the new fields with zeros, which is how the spacing becomes 0. A layer of 18 bytes holds
  // 9 of its 10 cells.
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
         // Two extra bytes in front move the terminator from byte 8 to byte 10, and 10 is not a
         // whole number of 4-byte entries.
         a.insert(a.begin(), {0, 0});
       })},
      {"block records cut short", SpoiltChunks([](C &c) { ChunkOf(c, "BKDT").pop_back(); })},
      {"graphics cut short", SpoiltChunks([](C &c) { ChunkOf(c, "BGFX").pop_back(); })},
      {"graphics missing", SpoiltChunks([](C &c) { Erase(c, "BGFX"); })},
      {"8-bit graphics without palette", SpoiltChunks([](C &c) { SetHeader16(c, 16, 8); })},
      {"layer one cell short", SpoiltChunks([](C &c) { ChunkOf(c, "BODY").resize(18); })},
      {"chunk longer than the file", Spoilt([](Bytes &b) {
         // The container claims the largest length there is and BODY just under 2 GiB, so the
         // claim has to be compared with the bytes the file really has before space is made or
         // data is read.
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
    // An old map is in place before each case, so the empty store below shows that the failed load
    // released it along with its own partial data.
    ASSERT_EQ(LoadMap(OldMap()), 0);
    EXPECT_EQ(LoadBytes(c.file), -1);
    EXPECT_EQ(maperror, MER_MAPLOADERROR);
    EXPECT_TRUE(StoreEmpty());
    EXPECT_STRNE(MapErrorText(), "it is not a valid map file") << "a reason of its own";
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
  Bytes nographics = SpoiltChunks([](C &c) { Erase(c, "BGFX"); });
  // The literal is split because a hex escape takes in all the hex digits that follow: written as
  // one, the A and B would become part of the first byte.
  Bytes odd = fmp::WriteForm({{std::string("\x01" "AB\xff", 4), {1, 2, 3}}});
  // The container header takes 12 bytes, the chunk header 8 and the data 3, which makes 23;
  // without the last byte the file ends at byte 22, as the expected reason says.
  odd.pop_back();
  // The 8 bytes are the chunk header, the 12 the six words of row 0: 3, 1, 2, 0, -2 and 1. Row 1
  // starts with the run of 6, too long for 5 cells.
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
      {"graphics missing",
       "the block graphics (chunk BGFX) hold 0 bytes, 3 graphics of 16 x 16 pixels at 16 bits "
       "need 1536"},
      {"unprintable id", "chunk ?AB? at byte 12: the file ends at byte 22, inside its 3 bytes of "
                         "data"},
  };
  // The files are matched to the cases by index, so both lists must keep the same order and
  // length.
  const Bytes *files[] = {&shortrecords, &early, &palette, &overrun, &copy, &nographics, &odd};
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(LoadBytes(*files[i]), -1);
    EXPECT_EQ(MapErrorText(), cases[i].reason);
  }
  ASSERT_EQ(LoadMap(OldMap()), 0);
  EXPECT_STREQ(MapErrorText(), "") << "a success clears the reason";
}

TEST_F(TilemapTest, RepeatedChunksReplaceEarlierOnes) {
  fmp::Map first = tiletest::BasicMap(5, 2, 3);
  fmp::Map second = first;
  // Block numbers run from 0 to 2, so this swaps 0 and 2 and stays in range while it makes the two
  // layers differ.
  for (int16_t &v : second.layers[0]) v = static_cast<int16_t>(2 - v);
  second.blocks[1].user1 = 77;
  second.anims.push_back({1, 0, 0, {2}});
  first.anims.push_back({1, 0, 0, {1, 0}});
  std::vector<fmp::Chunk> chunks = fmp::MapChunks(first);
  // Only these three kinds are repeated. The header is left out because a second one behind the
  // block records is an error.
  for (const fmp::Chunk &c : fmp::MapChunks(second))
    if (c.first == "BODY" || c.first == "BKDT" || c.first == "ANDT") chunks.push_back(c);
  ASSERT_EQ(LoadBytes(fmp::WriteForm(chunks)), 0) << maperror;
  for (int i = 0; i < 10; i++) EXPECT_EQ(mappt[i], second.layers[0][i]);
  EXPECT_EQ(mapblockstrpt[1].uservalue1, 77);
  // One animation and the terminator: the later chunk replaces the earlier animations and does not
  // add to them.
  ASSERT_EQ(mapanimstrendpt - mapanimstrpt, 2);
  EXPECT_EQ(mapanimseqpt[mapanimstrpt[1].curframe], 2);
  EXPECT_EQ(mapblockstrpt[2].bggfx, abmTiles[2])
      << "the block records are linked after the last one";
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

// In a child process: loads the bytes, and exits with 0 when the load
// failed with code 2 and the memory high-water mark rose by less than
// `bound` KiB; otherwise says why on stderr and exits with 1.
[[noreturn]] void LoadRefusedWithin(const Bytes &file, long bound) {
  // The larger figure is the base, so memory the process already held is not counted as growth.
  // The string copy of the file made below does count, but at about 132 KB it is small beside the
  // bound.
  long before = std::max(ResidentKiB(), PeakResidentKiB());
  bool written = WriteFileBytes("bomb.fmp", std::string(file.begin(), file.end()));
  int result = MapLoad("bomb.fmp");
  long grown = PeakResidentKiB() - before;
  if (written && result == -1 && maperror == MER_MAPLOADERROR && grown < bound) std::_Exit(0);
  std::fprintf(stderr, "result %d, maperror %d, memory grown by %ld KiB\n", result, maperror,
               grown);
  // _Exit runs no destructors or exit handlers and need not flush streams, so the message is
  // flushed by hand.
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
  // Exactly at the limit is still accepted, both as one layer and, below, as 8 layers of 512 x
  // 4096, which is the same 16,777,216 cells.
  ASSERT_EQ(LoadBytes(RunLayers(4096, 4096, 1)), 0) << maperror;
  EXPECT_EQ(mapmappt[0][MAP_MAX_CELLS - 1], 0);
  ASSERT_EQ(LoadBytes(RunLayers(512, 4096, 8)), 0) << maperror;
  EXPECT_NE(mapmappt[7], nullptr);
  EXPECT_EQ(LoadBytes(RunLayers(4096, 4096, 2)), -1);
  EXPECT_EQ(maperror, MER_MAPLOADERROR);
  // One more column than the accepted map: 513 x 4096 x 8 is 32768 cells too many, although each
  // layer alone is far below the limit.
  EXPECT_EQ(LoadBytes(RunLayers(513, 4096, 8)), -1);
  EXPECT_EQ(maperror, MER_MAPLOADERROR);
  EXPECT_TRUE(StoreEmpty());
}

}  // namespace
