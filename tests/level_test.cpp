// The shipped level, Map.FMP, and caves of the day of the newest generator,
// as the rules read them (their cells and records, with no pictures and
// nothing of the game library): their geometry, the block conventions the
// game relies on, the objects placed in them, fairness of their collisions
// against their graphics as the file holds them, a flyable passage; and the
// level tool's determinism, profile and pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "core/cave/passage.h"
#include "core/level/tilemap.h"
#include "support/headless.h"  // the temporary folder and the file helpers only

namespace {

// Loads the shipped level into the map library's global tables and checks it cell by cell, then
// tests the passage check and the level tool on their own. The LevelMap tests share those globals,
// which hold a level only between MapLoad and MapFreeMem, so the cell helpers may run only in that
// span. Grid turns the loaded cells into the form the passage check takes, while SmallCave builds
// the same form by hand and needs no level. The tool tests start the built program in a temporary
// folder and judge it by its exit status and the files it leaves.
const std::string kShippedMap = std::string(VORTANA_GAME_DIR) + "/Map.FMP";
const std::string kTool = std::string(VORTANA_BINARY_DIR) + "/tools/level/vortana_level";

// The block records of one layer-1 cell: its block, or every frame of its
// animation.
std::vector<const MapBlock *> CellBlocks(const MapStore &m, int c, int r) {
  int v = m.layers[1][r * m.mapwidth + c];
  if (v >= 0) return {&MapBlockRecord(m, v)};
  const MapAnim &anim = m.anims[m.anims.size() + v];
  std::vector<const MapBlock *> frames;
  for (int f = anim.startframe; f < anim.endframe; f++)
    frames.push_back(&MapBlockRecord(m, m.animseq[f]));
  return frames;
}

bool CellOpen(const MapStore &m, int c, int r) {
  for (const MapBlock *b : CellBlocks(m, c, r)) {
    if (!(b->flags & BLOCK_OPEN)) return false;
  }
  return true;
}

// The spawn code of a still cell, 0 for none.
int CellCode(const MapStore &m, int c, int r) {
  int v = m.layers[1][r * m.mapwidth + c];
  return v >= 0 ? MapBlockRecord(m, v).uservalue1 : 0;
}

// The pixels of graphic n as the file holds them: 16 x 16 of 16 bits, high
// byte first; the mask colour is 0xF81F.
std::vector<uint16_t> Pixels(const MapStore &m, int32_t n) {
  const size_t size = 16 * 16 * 2;
  std::vector<uint16_t> pixels;
  if (n < 0 || (static_cast<size_t>(n) + 1) * size > m.graphics.size()) return pixels;
  const uint8_t *p = m.graphics.data() + static_cast<size_t>(n) * size;
  for (size_t i = 0; i < size; i += 2)
    pixels.push_back(static_cast<uint16_t>(p[i] << 8 | p[i + 1]));
  return pixels;
}

const uint16_t kMask = 0xF81F;

bool HasMaskPixel(const MapStore &m, int32_t n) {
  for (uint16_t p : Pixels(m, n)) {
    if (p == kMask) return true;
  }
  return false;
}

bool AllMask(const MapStore &m, int32_t n) {
  std::vector<uint16_t> pixels = Pixels(m, n);
  for (uint16_t p : pixels) {
    if (p != kMask) return false;
  }
  return !pixels.empty();
}

// The maps: the shipped one (seed 0 here), and caves of the day as the
// newest generator carves them.
struct MapCase {
  const char *name;
  uint64_t seed;
};
const MapCase kMaps[] = {{"shipped", 0}, {"cave20270101", 20270101}, {"cave20270104", 20270104}};
// By its name, so that the tests' names stay the same from build to build.
void PrintTo(const MapCase &map, std::ostream *os) { *os << map.name; }

class LevelMap : public ::testing::TestWithParam<MapCase> {
 protected:
  void SetUp() override {
    if (Carved()) {
      level::Carving cave = level::CarveCave(GetParam().seed, level::kGeneratorVersion);
      ASSERT_FALSE(cave.bytes.empty()) << cave.verdict.why;
      bytes = std::move(cave.bytes);
    } else {
      ASSERT_EQ(MapReadFile(kShippedMap.c_str(), &bytes, &error), 0)
          << MapErrorText(error) << " reading " << kShippedMap;
    }
    ASSERT_EQ(MapDecode(bytes.data(), bytes.size(), MAPLOAD_CELLS, &level, &error), 0)
        << MapErrorText(error) << " in " << GetParam().name;
  }
  // The level once more with its graphics, for what is drawn.
  void LoadPictures() {
    ASSERT_EQ(MapDecode(bytes.data(), bytes.size(), MAPLOAD_GRAPHICS, &pictures, &error), 0)
        << MapErrorText(error) << " in " << GetParam().name;
    ASSERT_EQ(pictures.mapdepth, 16);
  }

  bool Carved() const { return GetParam().seed != 0; }

  // Every spawn cell of layer 1 as (column, row) per code.
  std::map<int, std::vector<std::pair<int, int>>> Spawns() {
    std::map<int, std::vector<std::pair<int, int>>> found;
    for (int c = 0; c < level.mapwidth; c++) {
      for (int r = 0; r < level.mapheight; r++) {
        if (int code = CellCode(level, c, r)) found[code].push_back({c, r});
      }
    }
    return found;
  }

  level::PassageGrid Grid() {
    level::PassageGrid g;
    g.columns = level.mapwidth;
    g.rows = level.mapheight;
    g.open.resize(static_cast<size_t>(level.mapwidth) * level.mapheight);
    for (int c = 0; c < level.mapwidth; c++) {
      for (int r = 0; r < level.mapheight; r++) {
        g.open[static_cast<size_t>(c) * level.mapheight + r] = CellOpen(level, c, r);
        int code = CellCode(level, c, r);
        if (code == 10 || code == 13) g.platforms.push_back({c, r});
      }
    }
    return g;
  }

  std::vector<uint8_t> bytes;  // the map's file
  MapStore level, pictures;
  MapError error;
};

TEST_P(LevelMap, HasTheGeometryTheGameExpects) {
  EXPECT_EQ(level.mapwidth, 5000);
  EXPECT_EQ(level.mapheight, 14);
  EXPECT_EQ(level.mapblockwidth, 16);
  EXPECT_EQ(level.mapblockheight, 16);
  EXPECT_EQ(level.mapblockgapx, 16);
  EXPECT_EQ(level.mapblockgapy, 16);
  EXPECT_EQ(level.mapblockstaggerx, 0);
  EXPECT_EQ(level.mapblockstaggery, 0);
  EXPECT_EQ(level.mapdepth, 16);
  EXPECT_EQ(level.layers[0].size(), 5000u * 14);
  EXPECT_EQ(level.layers[1].size(), 5000u * 14);
  EXPECT_TRUE(level.layers[2].empty());
  EXPECT_GE(level.mapnumblockstr, 848);
  EXPECT_EQ(level.blocks.size(), static_cast<size_t>(level.mapnumblockstr));
  EXPECT_GT(level.anims.size(), 1u) << "no animated blocks";
  EXPECT_TRUE(level.graphics.empty()) << "the rules read no pictures";
}

// Every cell and every animation frame names a record the level has, so
// that nothing of the level falls back on record 0 unseen.
TEST_P(LevelMap, EveryCellNamesARecordOfTheLevel) {
  const long records = static_cast<long>(level.blocks.size());
  const long animations = static_cast<long>(level.anims.size()) - 1;
  for (int n = 0; n < 2; n++) {
    for (size_t i = 0; i < level.layers[n].size(); i++) {
      int v = level.layers[n][i];
      ASSERT_TRUE(v < records && v >= -animations)
          << "layer " << n << " cell " << i << " holds " << v;
    }
  }
  for (size_t a = 1; a < level.anims.size(); a++) {
    const MapAnim &anim = level.anims[a];
    ASSERT_TRUE(anim.startframe >= 0 && anim.startframe < anim.endframe &&
                anim.endframe <= static_cast<long>(level.animseq.size()))
        << "animation " << a;
  }
  for (int32_t frame : level.animseq) ASSERT_TRUE(frame >= 0 && frame < records) << frame;
}

TEST_P(LevelMap, BlockZeroIsEmptyOpenAndMasked) {
  LoadPictures();
  const MapBlock &zero = pictures.blocks[0];
  EXPECT_TRUE(zero.flags & BLOCK_OPEN);
  EXPECT_TRUE(zero.flags & BLOCK_MASKED);
  EXPECT_EQ(zero.bggfx, 0);
  EXPECT_TRUE(AllMask(pictures, zero.bggfx));
}

TEST_P(LevelMap, BonusBlocksCarryTheFiveKinds) {
  std::set<int> kinds;
  for (int record : {834, 836, 838, 839, 847}) {
    const MapBlock &b = level.blocks[record];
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
  for (size_t i = 0; i < level.blocks.size(); i++) {
    const MapBlock &b = level.blocks[i];
    if (codes.count(b.uservalue1)) {
      EXPECT_TRUE(b.flags & BLOCK_OPEN) << "block " << i << " spawns " << b.uservalue1;
      EXPECT_TRUE(b.flags & BLOCK_MASKED) << "block " << i << " spawns " << b.uservalue1;
    }
  }
}

TEST_P(LevelMap, TopAndBottomRowsAreSolidEverywhere) {
  for (int c = 0; c < level.mapwidth; c++) {
    ASSERT_FALSE(CellOpen(level, c, 0)) << "column " << c;
    ASSERT_FALSE(CellOpen(level, c, level.mapheight - 1)) << "column " << c;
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
      EXPECT_TRUE(CellOpen(level, c, r)) << "code " << code << " at column " << c;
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

PlatformRun RunPlatform(const MapStore &level, int mapx, int row, int dir) {
  PlatformRun run;
  int y = row * 16, vy = 2 * dir;
  const MapLayer cells = StoreLayer(level, 1);
  for (int step = 0; step < 600; step++) {
    int ny = y + vy;
    y = ny;
    int probe = vy > 0 ? ny + 16 : ny;
    if (ny < 0 || ny > 224) {
      run.edgeTurns++;
      vy = -vy;
      y = ny + vy;
    } else if (MapGetBlockInPixels(cells, mapx, probe) == nullptr ||
               !(MapGetBlockInPixels(cells, mapx, probe)->flags & BLOCK_OPEN)) {
      run.rockTurns++;
      vy = -vy;
      y = ny + vy;
    }
    for (int px = mapx; px < mapx + 32; px += 4) {
      for (int py = y; py < y + 16; py += 4) {
        const MapBlock *b = MapGetBlockInPixels(cells, px, py);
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
        PlatformRun run = RunPlatform(level, c * 16 + offset, r, code == 10 ? 1 : -1);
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
  LoadPictures();
  const MapStore &m = pictures;
  ASSERT_EQ(m.graphics.size(), static_cast<size_t>(m.mapnumblockgfx) * 16 * 16 * 2);
  for (size_t i = 0; i < m.blocks.size(); i++) {
    const MapBlock &b = m.blocks[i];
    if (!(b.flags & BLOCK_OPEN)) {
      EXPECT_FALSE(HasMaskPixel(m, b.bggfx)) << "solid block " << i << " is see-through";
    }
  }
  std::set<int> back, drawnSolid;
  for (int16_t v : m.layers[0]) back.insert(v);
  for (int v : back) {
    ASSERT_GE(v, 0);
    EXPECT_FALSE(HasMaskPixel(m, MapBlockRecord(m, v).bggfx)) << "background block " << v;
  }
  for (int c = 0; c < m.mapwidth; c++) {
    for (int r = 0; r < m.mapheight; r++) {
      for (const MapBlock *b : CellBlocks(m, c, r)) {
        if (!(b->flags & BLOCK_MASKED)) drawnSolid.insert(static_cast<int>(b - m.blocks.data()));
      }
    }
  }
  for (int v : drawnSolid)
    EXPECT_FALSE(HasMaskPixel(m, m.blocks[v].bggfx))
        << "main-layer block " << v << " shows magenta";
}

// An animated cell must not change between open and solid.
TEST_P(LevelMap, AnimationsKeepTheirCollision) {
  for (size_t a = 1; a < level.anims.size(); a++) {
    const MapAnim &anim = level.anims[a];
    ASSERT_LT(anim.startframe, anim.endframe);
    int open = MapBlockRecord(level, level.animseq[anim.startframe]).flags & BLOCK_OPEN;
    for (int f = anim.startframe; f < anim.endframe; f++) {
      EXPECT_EQ(MapBlockRecord(level, level.animseq[f]).flags & BLOCK_OPEN, open)
          << "animation " << a;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, LevelMap, ::testing::ValuesIn(kMaps),
                         [](const ::testing::TestParamInfo<MapCase> &info) { return std::string(info.param.name); });

// The passage check on small caves: 60 columns of 14 rows, open between
// rows `top` and `bottom` of each column.
struct CaveCase {
  const char *name;
  // Called once per column with the default rows already set, and changes only what the case
  // needs. Being a plain function pointer, it takes only lambdas without captures.
  void (*shape)(int c, int &top, int &bottom);
  std::vector<std::pair<int, int>> platforms;
  bool ok;
  // Both bounds are inclusive. Cases that pass hold -1, which is never compared.
  int firstColumn, lastColumn;  // where the fault must be named
};

level::PassageGrid SmallCave(const CaveCase &k) {
  level::PassageGrid g;
  g.columns = 60;
  g.rows = 14;
  g.open.assign(60 * 14, 0);
  for (int c = 0; c < 60; c++) {
    // Unless the shape changes them, rows 4 to 9 are open, both included: a straight tunnel six
    // rows high.
    int top = 4, bottom = 9;
    k.shape(c, top, bottom);
    for (int r = top; r <= bottom; r++) g.open[c * 14 + r] = 1;
  }
  g.platforms = k.platforms;
  return g;
}

TEST(PassageCheck, JudgesSmallCaves) {
  // Several cases come in pairs around a limit: three open rows are refused at column 10 but
  // accepted at columns 40 to 43. The long dive sinks one row every six columns from column 20, so
  // column 50 has s = 30 / 6 = 5 and rows 7 to 12 open.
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
      // The message must name the same column as the verdict's field, since the message is what a
      // reader of a failed check sees.
      EXPECT_NE(verdict.why.find("column " + std::to_string(verdict.column)), std::string::npos) << verdict.why;
    }
  }
}

// Runs the level tool; its exit status.
int RunTool(const std::string &args) { return std::system(("\"" + kTool + "\" " + args + " >/dev/null 2>&1").c_str()); }

// Without a seed the tool writes the shipped cave, seed 1 of version 1; a
// seed alone is carved by the newest version, byte for byte as the game
// carves it.
TEST(LevelTool, OneSeedMakesTheSameBytesTwoSeedsDifferentCaves) {
  TempDirGuard dir;
  ASSERT_EQ(RunTool("--out a.FMP"), 0);
  ASSERT_EQ(RunTool("--seed 1 --version 1 --out b.FMP"), 0);
  ASSERT_EQ(RunTool("--seed 7 --version 1 --out c.FMP"), 0);
  ASSERT_EQ(RunTool("--seed 1 --out d.FMP"), 0);
  ASSERT_EQ(RunTool("--seed 1 --version " + std::to_string(level::kGeneratorVersion) + " --out e.FMP"), 0);
  std::string a = ReadFileBytes("a.FMP"), b = ReadFileBytes("b.FMP"), c = ReadFileBytes("c.FMP");
  std::string d = ReadFileBytes("d.FMP");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(a, b) << "the tool without a seed does not write seed 1 of version 1";
  EXPECT_EQ(a, ReadFileBytes(kShippedMap)) << "the shipped level is not seed 1 of version 1";
  EXPECT_NE(a, d) << "seed 1 of the newest version is the classic cave";
  EXPECT_EQ(d, ReadFileBytes("e.FMP")) << "a seed alone is not carved by the newest version";
  level::Carving game = level::CarveCave(1, level::kGeneratorVersion);
  EXPECT_TRUE(d == std::string(game.bytes.begin(), game.bytes.end()))
      << "the tool's seed 1 is not the game's";

  std::vector<std::vector<bool>> open(2);
  const char *files[] = {"a.FMP", "c.FMP"};
  for (int i = 0; i < 2; i++) {
    MapStore cave;
    MapError error;
    ASSERT_EQ(MapLoad(files[i], MAPLOAD_CELLS, &cave, &error), 0) << MapErrorText(error);
    for (int c = 0; c < cave.mapwidth; c++) {
      for (int r = 0; r < cave.mapheight; r++) open[i].push_back(CellOpen(cave, c, r));
    }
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
  // A regular file now has the name of the parent folder, so the folder below it cannot be made.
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
  ASSERT_FALSE(cave.legs.empty());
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

// The sheet of caves side by side: a column of 320 pixels for each cave,
// five views of it down the sheet.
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
  const std::string bad[] = {"--seed", "--seed x", "--seed -3", "--colour blue", "--out", "--version 0",
                             "--version " + std::to_string(level::kGeneratorVersion + 1), "--version 4294967298",
                             "--version x", "--side-by-side 1,2", "--side-by-side 1,,2 --pictures p",
                             "--side-by-side 1,2 --seed 3 --pictures p",
                             "--side-by-side 1,2,3,4,5,6,7,8,9 --pictures p"};
  for (const std::string &args : bad) {
    EXPECT_NE(RunTool(args + " --out x.FMP"), 0) << args;
  }
  EXPECT_TRUE(ReadFileBytes("x.FMP").empty());
  EXPECT_FALSE(std::filesystem::exists("p"));
}

}  // namespace
