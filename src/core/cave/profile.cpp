// The profile of a cave (see profile.h).
#include "core/cave/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace level {

namespace {

std::string Rows(double rows) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", rows);
  return text;
}

// Every code without a case of its own counts as a bonus, so a new spawn code that is not a bonus
// needs a case here.
ObjectKind KindOf(int code) {
  switch (code) {
    case SPAWN_PLATFORM_DOWN:
    case SPAWN_PLATFORM_UP: return OBJECT_PLATFORM;
    case SPAWN_FOUNTAIN: return OBJECT_FOUNTAIN;
    case SPAWN_CREATURE: return OBJECT_CREATURE;
    case SPAWN_BOMBWAVE: return OBJECT_BOMBWAVE;
    default: return OBJECT_BONUS;
  }
}

// Pearson's correlation of the stretch means with the stretch numbers.
double Climb(const std::array<Stretch, kStretches> &stretches) {
  // The stretch numbers 0 to 9 have the mean 4.5.
  double mx = (kStretches - 1) / 2.0, my = 0;
  for (const Stretch &s : stretches) my += s.mean / kStretches;
  double sxy = 0, sxx = 0, syy = 0;
  for (int i = 0; i < kStretches; i++) {
    double dx = i - mx, dy = stretches[i].mean - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  // When all means are equal, syy is 0 and the quotient would be 0 / 0, so the result is 0. Means
  // that fall steadily from stretch to stretch give a value near -1.
  return syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

// Needs p.widths filled for every flown column, and object counts still at zero, because it adds
// to them.
void MeasureStretches(const Layout &layout, CaveProfile &p) {
  for (int i = 0; i < kStretches; i++) {
    Stretch &s = p.stretches[i];
    s.first = i * kStretchColumns;
    s.last = s.first + kStretchColumns - 1;
    // No column is wider than kRows, so the first one measured can only keep or lower this.
    s.narrowest = kRows;
    int sum = 0;
    for (int c = s.first; c <= s.last; c++) {
      sum += p.widths[c];
      s.narrowest = std::min(s.narrowest, p.widths[c]);
    }
    s.mean = static_cast<double>(sum) / kStretchColumns;
  }
  for (const Spawn &spawn : layout.spawns) {
    // Columns of the final straight belong to no stretch, and their quotient could index past the
    // array. Column 1000 gives 1000 / 438 = 2, the third stretch.
    if (spawn.column < kStraightStart) p.stretches[spawn.column / kStretchColumns].objects[KindOf(spawn.code)]++;
  }
  p.climb = Climb(p.stretches);
}

// The runs of the narrowest columns, each with the distance to its relief.
void FindSqueezes(CaveProfile &p) {
  // Only the flown part counts, so a narrower place in the final straight changes nothing here.
  p.narrowest = *std::min_element(p.widths.begin(), p.widths.begin() + kStraightStart);
  for (int c = 0; c < kStraightStart; c++) {
    if (p.widths[c] != p.narrowest) continue;
    Squeeze s{c, c, -1};
    while (s.last + 1 < kStraightStart && p.widths[s.last + 1] == p.narrowest) s.last++;
    // Relief counts from the last column of the run: a run ending at column 3000 with the first
    // wide column at 3008 has relief 8. The width comes from kAimedProfile, so it is settled
    // before ProfileFaults gets its bounds.
    for (int k = s.last + 1; k < kStraightStart && s.relief < 0; k++) {
      if (p.widths[k] >= kAimedProfile.reliefRows) s.relief = k - s.last;
    }
    p.squeezes.push_back(s);
    // Resuming after the run records it as one squeeze, not one for each of its columns.
    c = s.last;
  }
}

void CheckBombWaves(const Layout &layout, CaveProfile &p) {
  for (const Spawn &spawn : layout.spawns) {
    if (spawn.code != SPAWN_BOMBWAVE) continue;
    p.bombwaves.push_back(spawn.column);
    // The window is cut at the cave's ends: a wave at column 100 covers 80 to 285, one at column
    // 10 covers 0 to 195.
    int first = std::max(0, spawn.column - kBombBefore), last = std::min(kColumns - 1, spawn.column + kBombAfter);
    bool narrow = false;
    for (int c = first; c <= last; c++) narrow = narrow || p.widths[c] <= kShakenRows;
    // Adds 0 or 1, so a wave counts once however many narrow columns it shakes.
    p.shakenNarrows += narrow;
  }
  std::sort(p.bombwaves.begin(), p.bombwaves.end());
}

}  // namespace

// The climb the caves of version 2 are carved to aims at a mean width of
// 9.8 - 0.6 (i - 1/2) rows in stretch i (layout2.cpp's TargetSpan at the
// stretch's middle); a stretch may lie 1.6 rows below that (never below
// 3.8) and 2.2 above.
const ProfileBounds kAimedProfile = {
    {{7.9, 7.3, 6.7, 6.1, 5.5, 4.9, 4.3, 3.8, 3.8, 3.8}},
    {{11.7, 11.1, 10.5, 9.9, 9.3, 8.7, 8.1, 7.5, 6.9, 6.3}},
    {{4, 4, 4, 4, 4, 4, 4, 4, 3, 3}},
    -0.85,
    kStraightStart * 4 / 5,
    6,
    30,
};

const char *ShapeName(SectionShape shape) {
  // The names are matched to the enum by position, so both must keep the same order.
  static const char *const kNames[SHAPE_COUNT] = {"cave", "halls", "shafts", "tunnel", "ribbon", "fork", "slalom"};
  return shape >= 0 && shape < SHAPE_COUNT ? kNames[shape] : "?";
}

const char *StyleName(int style) {
  static const char *const kNames[] = {"slate", "teal", "violet", "lantern", "frost", "lava", "fungal", "crystal", "veined", "steel"};
  // The 10 is the number of names above and must change with them.
  return style >= 0 && style < 10 ? kNames[style] : "?";
}

std::pair<int, int> WidestRun(const Layout &layout, int column) {
  std::pair<int, int> best{0, -1};
  for (int r = 0; r < kRows; r++) {
    if (layout.cells[CellIndex(column, r)] != CELL_OPEN) continue;
    int last = r;
    while (last + 1 < kRows && layout.cells[CellIndex(column, last + 1)] == CELL_OPEN) last++;
    // The starting pair has a difference of -1, so even a single open row, with difference 0,
    // replaces it. Of equally wide runs the topmost stays, since a later one must be strictly
    // wider.
    if (last - r > best.second - best.first) best = {r, last};
    r = last;
  }
  return best;
}

CaveProfile ProfileOf(const Layout &layout) {
  CaveProfile p;
  p.widths.resize(kColumns);
  for (int c = 0; c < kColumns; c++) {
    std::pair<int, int> run = WidestRun(layout, c);
    // A column with no open cell gives (0, -1) and so the width 0.
    p.widths[c] = run.second - run.first + 1;
  }
  // The three steps below all read the widths, so the loop above must have finished first.
  MeasureStretches(layout, p);
  FindSqueezes(p);
  CheckBombWaves(layout, p);
  return p;
}

std::vector<std::string> ProfileFaults(const CaveProfile &p, const ProfileBounds &b) {
  std::vector<std::string> faults;
  for (int i = 0; i < kStretches; i++) {
    const Stretch &s = p.stretches[i];
    std::string name = "stretch " + std::to_string(i + 1) + ": ";
    // A mean exactly on either bound is accepted.
    if (s.mean < b.meanLow[i] || s.mean > b.meanHigh[i])
      faults.push_back(name + "mean width " + Rows(s.mean) + " rows, not within " + Rows(b.meanLow[i]) + " to " +
                       Rows(b.meanHigh[i]));
    if (s.narrowest < b.narrowestLow[i])
      faults.push_back(name + "narrows to " + std::to_string(s.narrowest) + " rows, below " +
                       std::to_string(b.narrowestLow[i]));
  }
  if (p.climb > b.climbAtMost) faults.push_back("the widths climb with a correlation of " + Rows(p.climb) + ", above " + Rows(b.climbAtMost));
  for (const Squeeze &s : p.squeezes) {
    std::string name = "the squeeze at columns " + std::to_string(s.first) + " to " + std::to_string(s.last);
    if (s.first < b.hardestFrom) faults.push_back(name + " comes before column " + std::to_string(b.hardestFrom));
    // A missing relief is -1, which would pass the upper limit, so it is tested on its own.
    if (s.relief < 0 || s.relief > b.reliefWithin)
      faults.push_back(name + " has no relief of " + std::to_string(b.reliefRows) + " rows within " +
                       std::to_string(b.reliefWithin) + " columns");
  }
  if (p.shakenNarrows > 0)
    faults.push_back(std::to_string(p.shakenNarrows) + " bomb waves shake a passage of " + std::to_string(kShakenRows) +
                     " rows or fewer");
  return faults;
}

}  // namespace level
