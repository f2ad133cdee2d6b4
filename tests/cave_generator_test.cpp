// The cave generator over many seeds. Version 2: the order of the sections
// and of their styles differs from seed to seed, the widths of the passage
// are each cave's own curve, every cave is proven flyable and keeps to the
// profile of the generator's README, and its new passages are what they
// claim to be. Version 1: it carves every cave as it always did. The
// measures of likeness are also taken on version 1, whose caves are one
// template, to show that they see what they are meant to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "core/cave/profile.h"
#include "core/run/run.h"

namespace {

constexpr int kSeeds = 100;  // seeds 1..100
constexpr int kShards = 10;  // the proofs run in shards, side by side

// The layouts of seeds 1..kSeeds by a version, made once in a process.
const std::vector<level::Layout> &Layouts(int version) {
  static std::map<int, std::vector<level::Layout>> made;
  std::vector<level::Layout> &layouts = made[version];
  if (layouts.empty()) {
    for (int seed = 1; seed <= kSeeds; seed++) layouts.push_back(level::MakeLayoutOf(seed, version));
  }
  return layouts;
}

// The section a column of the flown part belongs to.
const level::Leg &LegAt(const level::Layout &layout, int column) {
  size_t i = 0;
  while (i + 1 < layout.legs.size() && column >= layout.legs[i + 1].start) i++;
  return layout.legs[i];
}

int ShapeAt(const level::Layout &layout, int column) { return LegAt(layout, column).shape; }
int StyleAt(const level::Layout &layout, int column) { return LegAt(layout, column).style; }

// How alike the caves come out, pair by pair: the share of the flown part at
// which both have the same (shape or style), on average and at most, and
// how many pairs have the very same order of them.
struct Likeness {
  double mean = 0, most = 0;
  int identical = 0, pairs = 0;
};

Likeness Alike(const std::vector<level::Layout> &layouts, int (*at)(const level::Layout &, int)) {
  std::vector<std::vector<int>> along;
  std::vector<std::vector<int>> orders;
  for (const level::Layout &layout : layouts) {
    along.emplace_back();
    for (int c = 0; c < level::kStraightStart; c++) along.back().push_back(at(layout, c));
    orders.emplace_back();
    for (const level::Leg &leg : layout.legs) orders.back().push_back(at(layout, leg.start));
  }
  Likeness l;
  for (size_t a = 0; a < layouts.size(); a++) {
    for (size_t b = a + 1; b < layouts.size(); b++) {
      int same = 0;
      for (int c = 0; c < level::kStraightStart; c++) same += along[a][c] == along[b][c];
      double share = static_cast<double>(same) / level::kStraightStart;
      l.mean += share;
      l.most = std::max(l.most, share);
      l.identical += orders[a] == orders[b];
      l.pairs++;
    }
  }
  l.mean /= l.pairs;
  return l;
}

void Print(const char *what, const Likeness &l) {
  std::printf("%s: alike over %.1f%% of the flown part on average, %.1f%% at most; %d of %d pairs in the same order\n",
              what, 100 * l.mean, 100 * l.most, l.identical, l.pairs);
}

TEST(CaveGenerator, OrdersOfSectionsAndStylesDifferBetweenSeeds) {
  Likeness shapes = Alike(Layouts(2), ShapeAt), styles = Alike(Layouts(2), StyleAt);
  Print("version 2, shapes of the sections", shapes);
  Print("version 2, styles of the sections", styles);
  EXPECT_EQ(shapes.identical, 0);
  EXPECT_EQ(styles.identical, 0);
  EXPECT_LT(shapes.mean, 0.3);
  EXPECT_LT(shapes.most, 0.8);
  EXPECT_LT(styles.mean, 0.2);
  EXPECT_LT(styles.most, 0.7);
  Likeness classic = Alike(Layouts(1), ShapeAt);
  Print("version 1, shapes of the sections", classic);
  EXPECT_EQ(classic.identical, classic.pairs) << "the measure no longer sees version 1's one template";
}

TEST(CaveGenerator, EveryCaveMeetsEveryShape) {
  for (const level::Layout &layout : Layouts(2)) {
    std::set<int> shapes;
    for (const level::Leg &leg : layout.legs) shapes.insert(leg.shape);
    EXPECT_EQ(shapes.size(), static_cast<size_t>(level::SHAPE_COUNT));
    for (size_t i = 1; i < layout.legs.size(); i++) {
      EXPECT_NE(layout.legs[i].shape, layout.legs[i - 1].shape) << "section " << i + 1;
      EXPECT_NE(layout.legs[i].style, layout.legs[i - 1].style) << "section " << i + 1;
    }
  }
}

double Correlation(const std::vector<double> &a, const std::vector<double> &b) {
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); i++) {
    ma += a[i] / a.size();
    mb += b[i] / b.size();
  }
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); i++) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

// A cave's own curve of widths: the mean width of every 50 columns of the
// flown part, less the straight line that fits them best, so that the climb
// every cave shares is left out.
std::vector<double> OwnCurve(const level::Layout &layout) {
  std::vector<int> widths = level::ProfileOf(layout).widths;
  std::vector<double> curve;
  for (int c = 0; c + 50 <= level::kStraightStart; c += 50) {
    double sum = 0;
    for (int k = c; k < c + 50; k++) sum += widths[k];
    curve.push_back(sum / 50);
  }
  double n = curve.size(), mx = (n - 1) / 2, my = 0, sxy = 0, sxx = 0;
  for (size_t i = 0; i < curve.size(); i++) my += curve[i] / n;
  for (size_t i = 0; i < curve.size(); i++) {
    sxy += (i - mx) * (curve[i] - my);
    sxx += (i - mx) * (i - mx);
  }
  for (size_t i = 0; i < curve.size(); i++) curve[i] -= my + sxy / sxx * (i - mx);
  return curve;
}

struct CurveLikeness {
  double mean = 0, most = -1;
  int close = 0, pairs = 0;  // pairs whose curves correlate by more than 0.5
};

CurveLikeness CurvesAlike(const std::vector<level::Layout> &layouts) {
  std::vector<std::vector<double>> curves;
  for (const level::Layout &layout : layouts) curves.push_back(OwnCurve(layout));
  CurveLikeness l;
  for (size_t a = 0; a < curves.size(); a++) {
    for (size_t b = a + 1; b < curves.size(); b++) {
      double r = Correlation(curves[a], curves[b]);
      l.mean += r;
      l.most = std::max(l.most, r);
      l.close += r > 0.5;
      l.pairs++;
    }
  }
  l.mean /= l.pairs;
  return l;
}

TEST(CaveGenerator, PassageWidthsAreNotTheSameCurve) {
  CurveLikeness fresh = CurvesAlike(Layouts(2)), classic = CurvesAlike(Layouts(1));
  for (auto [name, l] : {std::make_pair("version 2", fresh), std::make_pair("version 1", classic)})
    std::printf("%s: the widths of two caves correlate by %.2f on average, %.2f at most; %d of %d pairs by more than 0.5\n",
                name, l.mean, l.most, l.close, l.pairs);
  EXPECT_LT(fresh.mean, 0.3);
  EXPECT_LT(fresh.most, 0.8);
  EXPECT_LT(fresh.close, fresh.pairs / 20);
  EXPECT_GT(classic.mean, 0.7) << "the measure no longer sees version 1's one curve";
}

// What marks the new passages: a fork splits into two branches of different
// widths, a ribbon keeps its height while it swings, a slalom makes the ship
// leave the rows it flies in.
std::vector<std::pair<int, int>> Runs(const level::Layout &layout, int c) {
  std::vector<std::pair<int, int>> runs;
  for (int r = 0; r < level::kRows; r++) {
    if (layout.cells[level::CellIndex(c, r)] != level::CELL_OPEN) continue;
    if (!runs.empty() && runs.back().second == r - 1)
      runs.back().second = r;
    else
      runs.push_back({r, r});
  }
  return runs;
}

int Rows(std::pair<int, int> run) { return run.second - run.first + 1; }

bool Forks(const level::Layout &layout, int first, int last) {
  for (int c = first; c < last; c++) {
    std::vector<std::pair<int, int>> runs = Runs(layout, c);
    if (runs.size() == 2 && Rows(runs[0]) >= 3 && Rows(runs[1]) >= 3 && std::abs(Rows(runs[0]) - Rows(runs[1])) >= 2)
      return true;
  }
  return false;
}

bool Swings(const level::Layout &layout, int first, int last) {
  for (int c = first; c + 40 <= last; c++) {
    std::pair<int, int> start = level::WidestRun(layout, c);
    int low = start.first, high = start.first, k = c;
    while (k < last && Rows(level::WidestRun(layout, k)) == Rows(start)) {
      low = std::min(low, level::WidestRun(layout, k).first);
      high = std::max(high, level::WidestRun(layout, k).first);
      k++;
    }
    if (k - c >= 40 && high - low >= 3) return true;
    c = k;
  }
  return false;
}

bool Weaves(const level::Layout &layout, int first, int last) {
  int times = 0;
  for (int c = first; c < last; c++) {
    std::pair<int, int> a = level::WidestRun(layout, c);
    for (int k = c + 1; k <= c + 24 && k < last; k++) {
      std::pair<int, int> b = level::WidestRun(layout, k);
      if (Rows(a) >= 4 && Rows(b) >= 4 && std::min(a.second, b.second) - std::max(a.first, b.first) + 1 < 2) {
        times++;
        c = k;
        break;
      }
    }
  }
  return times >= 3;
}

void CheckNewPassages(const level::Layout &layout, int seed) {
  for (size_t i = 0; i < layout.legs.size(); i++) {
    const level::Leg &leg = layout.legs[i];
    int last = i + 1 < layout.legs.size() ? layout.legs[i + 1].start : level::kStraightStart;
    std::string where = "seed " + std::to_string(seed) + ", section " + std::to_string(i + 1);
    if (leg.shape == level::SHAPE_FORK) {
      EXPECT_TRUE(Forks(layout, leg.start, last)) << where << ": no fork";
    } else if (leg.shape == level::SHAPE_RIBBON) {
      EXPECT_TRUE(Swings(layout, leg.start, last)) << where << ": no swing";
    } else if (leg.shape == level::SHAPE_SLALOM) {
      EXPECT_TRUE(Weaves(layout, leg.start, last)) << where << ": no weaving";
    }
  }
}

// Objects of every kind in every cave, and every kind of bonus.
void CheckObjects(const level::Layout &layout, int seed) {
  std::map<int, int> count;
  for (const level::Spawn &s : layout.spawns) count[s.code]++;
  struct Need {
    const char *what;
    std::vector<int> codes;
    int least;
  };
  const Need needs[] = {{"platforms", {10, 13}, 5}, {"fountains", {11}, 5}, {"creatures", {14}, 5},
                        {"bomb waves", {12}, 2},    {"bonuses", {1, 2, 3, 4, 5}, 12}};
  for (const Need &need : needs) {
    int n = 0;
    for (int code : need.codes) n += count[code];
    EXPECT_GE(n, need.least) << "seed " << seed << ": " << need.what;
  }
  for (int kind = 1; kind <= 5; kind++) EXPECT_GE(count[kind], 1) << "seed " << seed << ": bonus " << kind;
}

class CaveSeeds : public ::testing::TestWithParam<int> {};

// Each seed's own layout is proven and keeps to the profile: none of these
// seeds needs a derived one.
TEST_P(CaveSeeds, AreProvenFlyableWithinTheirProfile) {
  for (int seed = 1 + GetParam() * kSeeds / kShards; seed <= (GetParam() + 1) * kSeeds / kShards; seed++) {
    level::Layout layout = level::MakeLayoutOf(seed, 2);
    level::PassageVerdict verdict = level::CheckPassage(level::GridOfLayout(layout));
    EXPECT_TRUE(verdict.ok) << "seed " << seed << ": " << verdict.why;
    for (const std::string &fault : level::ProfileFaults(level::ProfileOf(layout), level::kAimedProfile))
      ADD_FAILURE() << "seed " << seed << ": " << fault;
    CheckNewPassages(layout, seed);
    CheckObjects(layout, seed);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, CaveSeeds, ::testing::Range(0, kShards));

// The shipped seed is what a seed falls back to after its derived seeds, in
// every version: it must carve itself.
TEST(CaveGenerator, TheShippedSeedCarvesItselfInEveryVersion) {
  for (int version = 1; version <= level::kGeneratorVersion; version++) {
    level::Carving cave = level::CarveCave(level::kShippedSeed, version);
    ASSERT_TRUE(cave.verdict.ok) << "version " << version << ": " << cave.verdict.why;
    EXPECT_EQ(cave.carved, level::kShippedSeed) << "version " << version;
  }
}

// The bytes of version 1's caves, hashed before version 2 was written.
TEST(CaveGenerator, VersionOneCarvesAsItAlwaysDid) {
  const struct {
    uint64_t seed;
    uint64_t hash;
    size_t size;
  } caves[] = {
      {1, 0x1b36c2ec6ac82c5aull, 985312},        {3, 0xff99f414c78ea61eull, 990868},
      {4242, 0xb58489a969f5d2fcull, 991988},     {20270101, 0xfa86158b3b89eb7eull, 983680},
      {20270104, 0xde3cf97864606c35ull, 980020},
  };
  for (const auto &c : caves) {
    level::Carving cave = level::CarveCave(c.seed, 1);
    EXPECT_EQ(cave.bytes.size(), c.size) << "seed " << c.seed;
    EXPECT_EQ(HashBytes(cave.bytes.data(), cave.bytes.size()), c.hash) << "seed " << c.seed;
  }
}

TEST(CaveGenerator, OneSeedOneCaveOtherVersionsRefused) {
  level::Carving a = level::CarveCave(20270104, 2), b = level::CarveCave(20270104, 2);
  ASSERT_FALSE(a.bytes.empty()) << a.verdict.why;
  EXPECT_TRUE(a.bytes == b.bytes);
  EXPECT_FALSE(a.bytes == level::CarveCave(20270104, 1).bytes);
  for (int version : {0, -1, level::kGeneratorVersion + 1}) {
    level::Carving none = level::CarveCave(20270104, version);
    EXPECT_TRUE(none.bytes.empty()) << version;
    EXPECT_NE(none.verdict.why.find("no version " + std::to_string(version)), std::string::npos) << none.verdict.why;
  }
}

// A layout taken out of its profile: each fault is named.
TEST(CaveGenerator, ProfileFaultsNameWhatLeavesTheBounds) {
  const level::Layout fine = level::MakeLayoutOf(5, 2);
  ASSERT_TRUE(level::ProfileFaults(level::ProfileOf(fine), level::kAimedProfile).empty());
  const struct {
    const char *what;
    void (*damage)(level::Layout &layout);
    std::vector<std::string> faults;  // a part of each line expected
  } cases[] = {
      {"a squeeze in the first stretch",
       [](level::Layout &l) {
         for (int c = 200; c < 220; c++)
           for (int r = 1; r < 13; r++) l.cells[level::CellIndex(c, r)] = r >= 5 && r <= 7 ? level::CELL_OPEN : level::CELL_ROCK;
       },
       {"stretch 1: narrows to 3 rows", "the squeeze at columns 200 to 219 comes before column 3504"}},
      {"no climb",
       [](level::Layout &l) {
         for (int c = 0; c < level::kStraightStart; c++)
           for (int r = 1; r < 13; r++) l.cells[level::CellIndex(c, r)] = r >= 3 && r <= 9 ? level::CELL_OPEN : level::CELL_ROCK;
       },
       {"stretch 1: mean width 7.00 rows, not within 7.90 to 11.70", "the widths climb with a correlation of 0.00"}},
      {"a bomb wave before a tunnel of four rows",
       [](level::Layout &l) {
         for (int c = 300; c < 310; c++)
           for (int r = 1; r < 13; r++) l.cells[level::CellIndex(c, r)] = r >= 5 && r <= 8 ? level::CELL_OPEN : level::CELL_ROCK;
         l.spawns.push_back({250, 6, level::SPAWN_BOMBWAVE});
       },
       {"1 bomb waves shake a passage of 4 rows or fewer"}},
  };
  for (const auto &c : cases) {
    level::Layout layout = fine;
    c.damage(layout);
    std::vector<std::string> faults = level::ProfileFaults(level::ProfileOf(layout), level::kAimedProfile);
    std::string all;
    for (const std::string &f : faults) all += f + "\n";
    for (const std::string &part : c.faults) EXPECT_NE(all.find(part), std::string::npos) << c.what << ":\n" << all;
  }
}

}  // namespace
