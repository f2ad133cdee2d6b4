// The shipped level, Map.FMP, and caves of the day of the newest generator,
// as the game loads them: their geometry, the block conventions the game
// relies on, the objects placed in them, fairness of their collisions, a
// flyable passage; and the level tool's determinism, profile and pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "core/cave/passage.h"
#include "core/level/fmpwriter.h"
#include "support/headless.h"
#include "core/level/tilemap.h"

namespace {

const std::string kShippedMap = std::string(VORTANA_GAME_DIR) + "/Map.FMP";
const std::string kTool = std::string(VORTANA_BINARY_DIR) + "/tools/level/vortana_level";

// The block records of one layer-1 cell: its block, or every frame of its
// animation.
std::vector<const MapBlock *> CellBlocks(int c, int r) {
  int v = mapmappt[1][r * mapwidth + c];
  if (v >= 0) return {&mapblockstrpt[v]};
  const MapAnim &anim = mapanimstrendpt[v];
  std::vector<const MapBlock *> frames;
  for (int f = anim.startframe; f < anim.endframe; f++) frames.push_back(&mapblockstrpt[mapanimseqpt[f]]);
  return frames;
}

bool CellOpen(int c, int r) {
  for (const MapBlock *b : CellBlocks(c, r)) {
    if (!(b->flags & BLOCK_OPEN)) return false;
  }
  return true;
}

// The spawn code of a still cell, 0 for none.
int CellCode(int c, int r) {
  int v = mapmappt[1][r * mapwidth + c];
  return v >= 0 ? mapblockstrpt[v].uservalue1 : 0;
}

bool HasMaskPixel(BITMAP *bmp) {
  for (int y = 0; y < bmp->h; y++) {
    for (int x = 0; x < bmp->w; x++) {
      if (getpixel(bmp, x, y) == bitmap_mask_color(bmp)) return true;
    }
  }
  return false;
}

bool AllMask(BITMAP *bmp) {
  for (int y = 0; y < bmp->h; y++) {
    for (int x = 0; x < bmp->w; x++) {
      if (getpixel(bmp, x, y) != bitmap_mask_color(bmp)) return false;
    }
  }
  return true;
}

// The maps: the shipped one (seed 0 here), and caves carved by the newest
// generator, written where the test's temporary folder is.
struct MapCase {
  const char *name;
  uint64_t seed;
};
const MapCase kMaps[] = {{"shipped", 0}, {"cave20270101", 20270101}, {"cave20270104", 20270104}};

class LevelMap : public ::testing::TestWithParam<MapCase> {
 protected:
  void SetUp() override {
    StartHeadless();
    SetHeadlessDepth(16);
    std::string path = kShippedMap;
    if (Carved()) {
      level::Carving cave = level::CarveCave(GetParam().seed, level::kGeneratorVersion);
      path = dir.path + "/cave.FMP";
      ASSERT_TRUE(fmp::SaveBytes(cave.bytes, path)) << cave.verdict.why;
    }
    ASSERT_EQ(MapLoad(path.c_str()), 0) << "maperror " << maperror << " loading " << path;
    MapGenerateYLookup();
  }
  void TearDown() override { MapFreeMem(); }

  bool Carved() const { return GetParam().seed != 0; }

  // Every spawn cell of layer 1 as (column, row) per code.
  std::map<int, std::vector<std::pair<int, int>>> Spawns() {
    std::map<int, std::vector<std::pair<int, int>>> found;
    for (int c = 0; c < mapwidth; c++) {
      for (int r = 0; r < mapheight; r++) {
        if (int code = CellCode(c, r)) found[code].push_back({c, r});
      }
    }
    return found;
  }

  level::PassageGrid Grid() {
    level::PassageGrid g;
    g.columns = mapwidth;
    g.rows = mapheight;
    g.open.resize(static_cast<size_t>(mapwidth) * mapheight);
    for (int c = 0; c < mapwidth; c++) {
      for (int r = 0; r < mapheight; r++) {
        g.open[static_cast<size_t>(c) * mapheight + r] = CellOpen(c, r);
        if (CellCode(c, r) == 10 || CellCode(c, r) == 13) g.platforms.push_back({c, r});
      }
    }
    return g;
  }

  TempDirGuard dir;
};

TEST_P(LevelMap, HasTheGeometryTheGameExpects) {
  EXPECT_EQ(mapwidth, 5000);
  EXPECT_EQ(mapheight, 14);
  EXPECT_EQ(mapblockwidth, 16);
  EXPECT_EQ(mapblockheight, 16);
  EXPECT_EQ(mapblockgapx, 16);
  EXPECT_EQ(mapblockgapy, 16);
  EXPECT_EQ(mapblockstaggerx, 0);
  EXPECT_EQ(mapblockstaggery, 0);
  EXPECT_EQ(mapdepth, 16);
  EXPECT_NE(mapmappt[0], nullptr);
  EXPECT_NE(mapmappt[1], nullptr);
  EXPECT_EQ(mapmappt[2], nullptr);
  EXPECT_GE(mapnumblockstr, 848);
  EXPECT_GT(mapanimstrendpt - mapanimstrpt, 1) << "no animated blocks";
}

TEST_P(LevelMap, BlockZeroIsEmptyOpenAndMasked) {
  const MapBlock &zero = mapblockstrpt[0];
  EXPECT_TRUE(zero.flags & BLOCK_OPEN);
  EXPECT_TRUE(zero.flags & BLOCK_MASKED);
  EXPECT_EQ(zero.bggfx, abmTiles[0]);
  EXPECT_TRUE(AllMask(zero.bggfx));
}

TEST_P(LevelMap, BonusBlocksCarryTheFiveKinds) {
  std::set<int> kinds;
  for (int record : {834, 836, 838, 839, 847}) {
    const MapBlock &b = mapblockstrpt[record];
    EXPECT_TRUE(b.flags & BLOCK_OPEN) << "block " << record;
    EXPECT_TRUE(b.flags & BLOCK_MASKED) << "block " << record;
    EXPECT_GE(b.uservalue1, 1) << "block " << record;
    EXPECT_LE(b.uservalue1, 5) << "block " << record;
    kinds.insert(b.uservalue1);
  }
  EXPECT_EQ(kinds.size(), 5u);
}

TEST_P(LevelMap, EverySpawnBlockIsOpen) {
  const std::set<int> codes = {1, 2, 3, 4, 5, 10, 11, 12, 13, 14};
  for (int i = 0; i < mapnumblockstr; i++) {
    const MapBlock &b = mapblockstrpt[i];
    if (codes.count(b.uservalue1)) {
      EXPECT_TRUE(b.flags & BLOCK_OPEN) << "block " << i << " spawns " << b.uservalue1;
      EXPECT_TRUE(b.flags & BLOCK_MASKED) << "block " << i << " spawns " << b.uservalue1;
    }
  }
}

TEST_P(LevelMap, TopAndBottomRowsAreSolidEverywhere) {
  for (int c = 0; c < mapwidth; c++) {
    ASSERT_FALSE(CellOpen(c, 0)) << "column " << c;
    ASSERT_FALSE(CellOpen(c, mapheight - 1)) << "column " << c;
  }
}

TEST_P(LevelMap, HoldsEnoughOfEveryObject) {
  auto spawns = Spawns();
  struct Need {
    std::vector<int> codes;
    size_t shipped, carved;  // the fewest in the shipped cave and in a carved one
  };
  const Need needs[] = {{{10, 13}, 10, 5}, {{10}, 1, 1}, {{13}, 1, 1}, {{11}, 5, 5}, {{12}, 3, 2}, {{14}, 5, 5},
                        {{1, 2, 3, 4, 5}, 15, 12}, {{1}, 1, 1}, {{2}, 1, 1}, {{3}, 1, 1}, {{4}, 1, 1}, {{5}, 1, 1}};
  for (const Need &need : needs) {
    size_t count = 0;
    for (int code : need.codes) count += spawns[code].size();
    EXPECT_GE(count, Carved() ? need.carved : need.shipped) << "codes starting with " << need.codes[0];
  }
  for (auto &[code, cells] : spawns) {
    for (auto [c, r] : cells) {
      EXPECT_LT(c, 4550) << "code " << code << " placed after the win";
      EXPECT_TRUE(CellOpen(c, r)) << "code " << code << " at column " << c;
    }
  }
}

// Moves a platform by the game's rule (2 pixels a step, turning where the
// block under its left edge ahead is solid, or past the screen's edges) and
// reports whether it ever turned at a screen edge or overlapped rock.
struct PlatformRun {
  int rockTurns = 0;
  int edgeTurns = 0;
  bool overlapped = false;
};

PlatformRun RunPlatform(int mapx, int row, int dir) {
  PlatformRun run;
  int y = row * 16, vy = 2 * dir;
  MapChangeLayer(1);
  for (int step = 0; step < 600; step++) {
    int ny = y + vy;
    y = ny;
    int probe = vy > 0 ? ny + 16 : ny;
    if (ny < 0 || ny > 224) {
      run.edgeTurns++;
      vy = -vy;
      y = ny + vy;
    } else if (MapGetBlockInPixels(mapx, probe) == nullptr || !(MapGetBlockInPixels(mapx, probe)->flags & BLOCK_OPEN)) {
      run.rockTurns++;
      vy = -vy;
      y = ny + vy;
    }
    for (int px = mapx; px < mapx + 32; px += 4) {
      for (int py = y; py < y + 16; py += 4) {
        const MapBlock *b = MapGetBlockInPixels(px, py);
        run.overlapped |= !b || !(b->flags & BLOCK_OPEN);
      }
    }
  }
  return run;
}

TEST_P(LevelMap, PlatformsTurnBetweenRockInTheirShafts) {
  auto spawns = Spawns();
  for (int code : {10, 13}) {
    for (auto [c, r] : spawns[code]) {
      for (int offset : {0, 3, 8}) {  // where a platform lands depends on the scroll speed
        PlatformRun run = RunPlatform(c * 16 + offset, r, code == 10 ? 1 : -1);
        EXPECT_GE(run.rockTurns, 2) << "platform at column " << c << " row " << r;
        EXPECT_EQ(run.edgeTurns, 0) << "platform at column " << c << " row " << r;
        EXPECT_FALSE(run.overlapped) << "platform at column " << c << " row " << r;
      }
    }
  }
}

TEST_P(LevelMap, PassesThePassageCheck) {
  level::PassageVerdict verdict = level::CheckPassage(Grid());
  EXPECT_TRUE(verdict.ok) << verdict.why;
}

TEST_P(LevelMap, NarrowsOnlyInTheSecondHalf) {
  level::PassageGrid g = Grid();
  for (int c = 0; c < 2500; c++) {
    int widest = 0;
    for (auto run : level::OpenRuns(g, c)) widest = std::max(widest, run.second - run.first + 1);
    ASSERT_GE(widest, 4) << "column " << c;
  }
}

// What looks open never kills: a block with see-through pixels is open, a
// block drawn solid has none, and the background never shows the mask colour.
TEST_P(LevelMap, CollisionsMatchWhatIsDrawn) {
  for (int i = 0; i < mapnumblockstr; i++) {
    const MapBlock &b = mapblockstrpt[i];
    if (!(b.flags & BLOCK_OPEN)) {
      EXPECT_FALSE(HasMaskPixel(b.bggfx)) << "solid block " << i << " is see-through";
    }
  }
  std::set<int> back, drawnSolid;
  for (int i = 0; i < mapwidth * mapheight; i++) back.insert(mapmappt[0][i]);
  for (int v : back) {
    ASSERT_GE(v, 0);
    EXPECT_FALSE(HasMaskPixel(mapblockstrpt[v].bggfx)) << "background block " << v;
  }
  for (int c = 0; c < mapwidth; c++) {
    for (int r = 0; r < mapheight; r++) {
      for (const MapBlock *b : CellBlocks(c, r)) {
        if (!(b->flags & BLOCK_MASKED)) drawnSolid.insert(static_cast<int>(b - mapblockstrpt));
      }
    }
  }
  for (int v : drawnSolid) EXPECT_FALSE(HasMaskPixel(mapblockstrpt[v].bggfx)) << "main-layer block " << v << " shows magenta";
}

// An animated cell must not change between open and solid.
TEST_P(LevelMap, AnimationsKeepTheirCollision) {
  for (const MapAnim *a = mapanimstrpt + 1; a < mapanimstrendpt; a++) {
    ASSERT_LT(a->startframe, a->endframe);
    int open = mapblockstrpt[mapanimseqpt[a->startframe]].flags & BLOCK_OPEN;
    for (int f = a->startframe; f < a->endframe; f++) {
      EXPECT_EQ(mapblockstrpt[mapanimseqpt[f]].flags & BLOCK_OPEN, open) << "animation " << (a - mapanimstrpt);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, LevelMap, ::testing::ValuesIn(kMaps),
                         [](const ::testing::TestParamInfo<MapCase> &info) { return std::string(info.param.name); });

// The passage check on small caves: 60 columns of 14 rows, open between
// rows `top` and `bottom` of each column.
struct CaveCase {
  const char *name;
  void (*shape)(int c, int &top, int &bottom);
  std::vector<std::pair<int, int>> platforms;
  bool ok;
  int firstColumn, lastColumn;  // where the fault must be named
};

level::PassageGrid SmallCave(const CaveCase &k) {
  level::PassageGrid g;
  g.columns = 60;
  g.rows = 14;
  g.open.assign(60 * 14, 0);
  for (int c = 0; c < 60; c++) {
    int top = 4, bottom = 9;
    k.shape(c, top, bottom);
    for (int r = top; r <= bottom; r++) g.open[c * 14 + r] = 1;
  }
  g.platforms = k.platforms;
  return g;
}

TEST(PassageCheck, JudgesSmallCaves) {
  const CaveCase cases[] = {
      {"straight tunnel", [](int, int &, int &) {}, {}, true, -1, -1},
      {"two-row squeeze", [](int c, int &t, int &b) { if (c == 40) { t = 5; b = 6; } }, {}, false, 39, 40},
      {"three rows in the first half", [](int c, int &t, int &b) { if (c == 10) { t = 5; b = 7; } }, {}, false, 10, 10},
      {"three rows in the second half", [](int c, int &t, int &b) { if (c >= 40 && c < 44) { t = 5; b = 7; } }, {}, true, -1, -1},
      {"open top row", [](int c, int &t, int &) { if (c == 20) t = 0; }, {}, false, 20, 20},
      {"step without overlap", [](int c, int &t, int &b) { if (c >= 30) { t = 10; b = 12; } else { t = 5; b = 9; } }, {}, false, 29, 29},
      // Four rows down and back up within 8 columns: the ship would have to
      // turn from 4 pixels per tick down to 4 up in about 8 ticks, where
      // 0.1 px/tick² needs 80.
      {"dive and climb too sharp", [](int c, int &t, int &b) { int s = std::max(0, 4 - std::abs(c - 34)); t = 3 + s; b = 6 + s; }, {}, false, 30, 42},
      {"dive over 30 columns", [](int c, int &t, int &b) { int s = std::clamp((c - 20) / 6, 0, 5); t = 2 + s; b = 7 + s; }, {}, true, -1, -1},
      {"platform in a tall shaft", [](int c, int &t, int &b) { if (c >= 30 && c < 38) { t = 2; b = 10; } }, {{32, 5}}, true, -1, -1},
      {"platform shaft too low", [](int c, int &t, int &b) { if (c >= 30 && c < 38) { t = 4; b = 8; } }, {{32, 5}}, false, 32, 32},
      {"shaft caps differ", [](int c, int &t, int &b) { if (c >= 30 && c < 38) { t = 2; b = c == 34 ? 11 : 10; } }, {{32, 5}}, false, 34, 34},
  };
  for (const CaveCase &k : cases) {
    level::PassageVerdict verdict = level::CheckPassage(SmallCave(k));
    EXPECT_EQ(verdict.ok, k.ok) << k.name << ": " << verdict.why;
    if (!k.ok) {
      EXPECT_GE(verdict.column, k.firstColumn) << k.name << ": " << verdict.why;
      EXPECT_LE(verdict.column, k.lastColumn) << k.name << ": " << verdict.why;
      EXPECT_NE(verdict.why.find("column " + std::to_string(verdict.column)), std::string::npos) << verdict.why;
    }
  }
}

// Runs the level tool; its exit status.
int RunTool(const std::string &args) { return std::system(("\"" + kTool + "\" " + args + " >/dev/null 2>&1").c_str()); }

// Without a seed the tool writes the shipped cave, seed 1 of version 1; a
// seed alone is carved by the newest version.
TEST(LevelTool, OneSeedMakesTheSameBytesTwoSeedsDifferentCaves) {
  TempDirGuard dir;
  ASSERT_EQ(RunTool("--out a.FMP"), 0);
  ASSERT_EQ(RunTool("--seed 1 --version 1 --out b.FMP"), 0);
  ASSERT_EQ(RunTool("--seed 7 --version 1 --out c.FMP"), 0);
  ASSERT_EQ(RunTool("--seed 1 --out d.FMP"), 0);
  ASSERT_EQ(RunTool("--seed 1 --version " + std::to_string(level::kGeneratorVersion) + " --out e.FMP"), 0);
  std::string a = ReadFileBytes("a.FMP"), b = ReadFileBytes("b.FMP"), c = ReadFileBytes("c.FMP");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b) << "two runs with the default seed differ";
  EXPECT_EQ(a, ReadFileBytes(kShippedMap)) << "the shipped level is not the default seed's";
  EXPECT_NE(a, ReadFileBytes("d.FMP")) << "seed 1 of the newest version is the classic cave";
  EXPECT_EQ(ReadFileBytes("d.FMP"), ReadFileBytes("e.FMP")) << "a seed alone is not carved by the newest version";

  StartHeadless();
  SetHeadlessDepth(16);
  std::vector<std::vector<bool>> open(2);
  const char *files[] = {"a.FMP", "c.FMP"};
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(MapLoad(files[i]), 0);
    for (int c = 0; c < mapwidth; c++) {
      for (int r = 0; r < mapheight; r++) open[i].push_back(CellOpen(c, r));
    }
    MapFreeMem();
  }
  int differing = 0;
  for (int col = 0; col < 5000; col++) {
    bool same = true;
    for (int r = 0; r < 14; r++) same = same && open[0][col * 14 + r] == open[1][col * 14 + r];
    differing += !same;
  }
  EXPECT_GT(differing, 2500) << "seeds 1 and 7 shape the same cave";
}

// The pictures' folder is made, with its parents, when it is not there; a
// file standing in its way fails the run.
TEST(LevelTool, PicturesGoIntoAFolderItMakes) {
  TempDirGuard dir;
  ASSERT_EQ(RunTool("--out a.FMP --pictures cave/pictures"), 0);
  EXPECT_FALSE(ReadFileBytes("cave/pictures/level-strip-00.png").empty());
  EXPECT_FALSE(ReadFileBytes("cave/pictures/level-strip-09.png").empty());
  EXPECT_FALSE(ReadFileBytes("cave/pictures/level-overview.png").empty());
  ASSERT_TRUE(WriteFileBytes("plain", "a file"));
  EXPECT_NE(RunTool("--out b.FMP --pictures plain/pictures"), 0);
}

// What the tool prints for --profile: the sections, a line per stretch with
// the objects in it, the climb, the squeezes and the bomb waves, and whether
// the cave keeps to the bounds.
TEST(LevelTool, PrintsTheProfile) {
  TempDirGuard dir;
  ASSERT_EQ(std::system(("\"" + kTool + "\" --seed 20270104 --profile --out a.FMP > out.txt 2>&1").c_str()), 0);
  std::string out = ReadFileBytes("out.txt");
  level::Carving cave = level::CarveCave(20270104, level::kGeneratorVersion);
  for (const level::Leg &leg : cave.legs) {
    char line[64];
    std::snprintf(line, sizeof line, "columns %4d..", leg.start);
    size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << out;
    std::string row = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(row.find(level::ShapeName(leg.shape)), std::string::npos) << row;
    EXPECT_NE(row.find(level::StyleName(leg.style)), std::string::npos) << row;
  }
  for (int i = 0; i < level::kStretches; i++) {
    char mean[16];
    std::snprintf(mean, sizeof mean, "%5.2f", cave.profile.stretches[i].mean);
    EXPECT_NE(out.find(mean), std::string::npos) << "stretch " << i + 1 << " " << mean << "\n" << out;
  }
  for (const char *part : {"sections:", "climb: the mean width against the stretch, correlation -0.", "narrowest, 3 rows:",
                           "bomb waves at columns:", "0 of them shake", "within the bounds that version"})
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;

  ASSERT_EQ(std::system(("\"" + kTool + "\" --profile --out b.FMP > classic.txt 2>&1").c_str()), 0);
  std::string classic = ReadFileBytes("classic.txt");
  EXPECT_NE(classic.find("outside the bounds that version"), std::string::npos) << classic;
  EXPECT_NE(classic.find("(it was carved by another version)"), std::string::npos) << classic;
}

TEST(LevelTool, PicturesCavesSideBySide) {
  TempDirGuard dir;
  ASSERT_EQ(RunTool("--side-by-side 20270101,20270102 --pictures sheet"), 0);
  std::string png = ReadFileBytes("sheet/caves-side-by-side.png");
  ASSERT_GT(png.size(), 24u);
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
           (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 2u * 320 + 8 + 12) << "two columns of 320 pixels, a gap and the margins";
  EXPECT_GT(be32(20), 5u * 224) << "five views to a cave";
}

TEST(LevelTool, RefusesOptionsItDoesNotKnow) {
  TempDirGuard dir;
  const char *bad[] = {"--seed", "--seed x", "--seed -3", "--colour blue", "--out", "--version 0", "--version 3",
                       "--version 4294967298", "--version x", "--side-by-side 1,2", "--side-by-side 1,,2 --pictures p",
                       "--side-by-side 1,2 --seed 3 --pictures p", "--side-by-side 1,2,3,4,5,6,7,8,9 --pictures p"};
  for (const char *args : bad) {
    EXPECT_NE(RunTool(std::string(args) + " --out x.FMP"), 0) << args;
  }
  EXPECT_TRUE(ReadFileBytes("x.FMP").empty());
  EXPECT_FALSE(std::filesystem::exists("p"));
}

}  // namespace
