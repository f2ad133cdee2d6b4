// The cave's shape. A passage centre line and height are laid out as smooth
// moves between knots (smoothstep easing, so the slope is zero at every knot
// and the curvature bounded); every section adds its own character: halls
// with floating rock, shaft chambers with platforms, narrow tunnels, lava
// floors. Then the objects and bonuses are placed.
#include "core/cave/layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/cave/rng.h"

namespace level {

namespace {

constexpr double kCurvature = 0.0032;  // px per px², half of what the ship can follow
constexpr int kTop = 16, kBottom = 208;  // usable pixel rows: rows 1..12

struct SectionPlan {
  int start;
  SectionShape shape;
  int spanMin, spanMax;  // open rows of the passage
  int moveMin, moveMax;  // columns per move
};

constexpr std::array<SectionPlan, kSections> kPlans = {{
    {0, SHAPE_CAVE, 8, 11, 24, 50},
    {420, SHAPE_CAVE, 6, 9, 20, 44},
    {880, SHAPE_HALLS, 10, 12, 30, 60},
    {1340, SHAPE_SHAFTS, 5, 7, 18, 36},
    {1800, SHAPE_TUNNEL, 4, 6, 16, 34},
    {2250, SHAPE_CAVE, 4, 6, 18, 40},
    {2700, SHAPE_HALLS, 9, 11, 26, 50},
    {3150, SHAPE_SHAFTS, 4, 6, 18, 32},
    {3600, SHAPE_TUNNEL, 3, 4, 20, 40},
    {4050, SHAPE_CAVE, 5, 8, 24, 44},
}};

struct Knot {
  int column;
  double center;  // px, centre of the passage
  double span;    // rows
};

struct Chamber {
  int first, last;  // columns
  int top, bottom;  // open rows
};

struct Shape {
  std::vector<Knot> knots;
  std::vector<Chamber> chambers;
};

int SectionAt(int column) {
  int s = 0;
  while (s + 1 < kSections && column >= kPlans[s + 1].start) s++;
  return s;
}

// Fewest open rows allowed at a column: squeezes of 3 rows only in the second half.
int MinSpanAt(int column) { return column < kColumns / 2 ? 4 : 3; }

// Steepest slope (px per px) for a passage of this many rows.
double MaxSlope(double span) { return std::min(0.9, 0.14 + 0.12 * (span - 3.0)); }

// Columns a move needs to change centre and span without bending too hard.
int MoveLength(const Knot &a, double center, double span) {
  double dc = std::fabs(center - a.center), ds = std::fabs(span - a.span) * 8.0;
  double px = std::max({std::sqrt(6.0 * dc / kCurvature), std::sqrt(6.0 * ds / kCurvature),
                        1.5 * (dc + ds) / MaxSlope(std::min(span, a.span))});
  return static_cast<int>(std::ceil(px / 16.0));
}

// A random centre for a passage of this span.
double PickCenter(Rng &rng, double span) {
  int lo = kTop + static_cast<int>(span * 8.0), hi = kBottom - static_cast<int>(span * 8.0);
  return Range(rng, lo, std::max(lo, hi));
}

void AddMove(Shape &shape, double center, double span, int minimum) {
  const Knot &last = shape.knots.back();
  int length = std::max(minimum, MoveLength(last, center, span));
  shape.knots.push_back({last.column + length, center, span});
}

void AddHold(Shape &shape, int columns) {
  Knot k = shape.knots.back();
  k.column += columns;
  shape.knots.push_back(k);
}

// A tall chamber, reached by a move that centres the passage on it.
void AddChamber(Rng &rng, Shape &shape, const SectionPlan &plan) {
  int height = Range(rng, 8, 12);
  int width = Range(rng, 7, 10);
  int top = Range(rng, 1, 13 - height);
  double center = (top + height / 2.0) * 16.0;
  AddMove(shape, center, plan.spanMax, Range(rng, plan.moveMin, plan.moveMax));
  int first = shape.knots.back().column + 2;
  AddHold(shape, width + 4);
  shape.chambers.push_back({first, first + width - 1, top, top + height - 1});
}

// One ordinary move inside a section, sometimes followed by a level stretch.
void AddSectionMove(Rng &rng, Shape &shape, const SectionPlan &plan) {
  double span = Range(rng, plan.spanMin, plan.spanMax);
  // The move's length is drawn before its centre: the order in which the
  // caves of generator version 1 were first carved.
  int minimum = Range(rng, plan.moveMin, plan.moveMax);
  double center = PickCenter(rng, span);
  AddMove(shape, center, span, minimum);
  if (Chance(rng, 30)) AddHold(shape, Range(rng, 3, 10));
}

// The finish: a straight run lined with beacons, the gate, an exit hall.
void AddFinish(Shape &shape) {
  AddMove(shape, 112.0, 8.0, 1);
  shape.knots.back().column = std::max(shape.knots.back().column, kStraightStart);
  shape.knots.push_back({kGateEnd + 3, 112.0, 8.0});
  shape.knots.push_back({kGateEnd + 20, 112.0, 10.0});
}

Shape MakeShape(Rng &rng) {
  Shape shape;
  shape.knots.push_back({0, 104.0, 10.0});
  AddHold(shape, 14);
  int nextChamber = 0;
  while (shape.knots.back().column < kStraightStart - 90) {
    int column = shape.knots.back().column;
    const SectionPlan &plan = kPlans[SectionAt(column)];
    if (plan.shape == SHAPE_SHAFTS && column >= nextChamber && column > plan.start + 8) {
      AddChamber(rng, shape, plan);
      nextChamber = shape.knots.back().column + Range(rng, 14, 30);
    } else {
      AddSectionMove(rng, shape, plan);
    }
  }
  AddFinish(shape);
  while (shape.knots.back().column < kColumns) AddSectionMove(rng, shape, kPlans[kSections - 1]);
  return shape;
}

// Centre and span at a column, eased between the surrounding knots.
void Evaluate(const std::vector<Knot> &knots, int column, double &center, double &span) {
  size_t i = 1;
  while (i + 1 < knots.size() && knots[i].column <= column) i++;
  const Knot &a = knots[i - 1], &b = knots[i];
  double t = b.column > a.column ? std::clamp((column - a.column) / double(b.column - a.column), 0.0, 1.0) : 1.0;
  double s = t * t * (3.0 - 2.0 * t);
  center = a.center + (b.center - a.center) * s;
  span = a.span + (b.span - a.span) * s;
}

// The passage rows of every column from the knots.
void TracePassage(const Shape &shape, Layout &layout) {
  for (int c = 0; c < kColumns; c++) {
    double center, span;
    Evaluate(shape.knots, c, center, span);
    int rows = std::max(MinSpanAt(c), static_cast<int>(std::lround(span)));
    int top = static_cast<int>(std::lround((center - 8.0 * rows) / 16.0));
    top = std::clamp(top, 1, 13 - rows);
    layout.ceiling[c] = top;
    layout.floor[c] = top + rows - 1;
  }
}

bool InChamber(const Shape &shape, int c, int margin) {
  for (const Chamber &ch : shape.chambers) {
    if (c >= ch.first - margin && c <= ch.last + margin) return true;
  }
  return false;
}

// Small steps in ceiling and floor: alcoves that widen the passage, and
// ledges that narrow it where it is wide enough.
void Roughen(Rng &rng, const Shape &shape, Layout &layout) {
  for (int c = 20; c < kStraightStart - 10;) {
    int length = Range(rng, 2, 6);
    bool clear = !InChamber(shape, c, 4) && !InChamber(shape, c + length, 4);
    int odds = kPlans[SectionAt(c)].spanMin >= 6 ? 38 : 24;
    if (!clear || !Chance(rng, odds)) {
      c += length;
      continue;
    }
    bool ceiling = Chance(rng, 50);
    bool widen = Chance(rng, 45);
    int plan = kPlans[SectionAt(c)].spanMin;
    for (int k = c; k < c + length; k++) {
      int rows = layout.floor[k] - layout.ceiling[k] + 1;
      int &edge = ceiling ? layout.ceiling[k] : layout.floor[k];
      int step = (ceiling == widen) ? -1 : 1;
      if (widen && edge + step >= 1 && edge + step <= 12) edge += step;
      if (!widen && rows - 1 >= std::max({5, plan + 1, MinSpanAt(k) + 1})) edge += step;
    }
    c += length + Range(rng, 2, 10);
  }
}

void FillCells(const Shape &shape, Layout &layout) {
  for (int c = 0; c < kColumns; c++) {
    for (int r = 0; r < kRows; r++) {
      bool open = r >= layout.ceiling[c] && r <= layout.floor[c];
      layout.cells[CellIndex(c, r)] = open ? CELL_OPEN : CELL_ROCK;
    }
  }
  for (const Chamber &ch : shape.chambers) {
    for (int c = ch.first; c <= ch.last; c++) {
      for (int r = ch.top; r <= ch.bottom; r++) layout.cells[CellIndex(c, r)] = CELL_OPEN;
      layout.ceiling[c] = std::min(layout.ceiling[c], ch.top);
      layout.floor[c] = std::max(layout.floor[c], ch.bottom);
    }
  }
}

// Floating rock in the wide halls: an island with tapered ends, leaving two
// branches of at least 4 rows.
void AddIslands(Rng &rng, Layout &layout) {
  for (int c = 20; c < kStraightStart - 20; c++) {
    if (kPlans[SectionAt(c)].shape != SHAPE_HALLS) continue;
    int length = Range(rng, 8, 16), mid = 0;
    bool wide = true;
    for (int k = c - 2; k < c + length + 2 && wide; k++) {
      int top = layout.ceiling[k], bottom = layout.floor[k];
      wide = bottom - top + 1 >= 10 && (k == c - 2 || (top == layout.ceiling[k - 1] && bottom == layout.floor[k - 1]));
      mid = (top + bottom) / 2;
    }
    if (!wide || !Chance(rng, 40)) continue;
    int thick = layout.floor[c] - layout.ceiling[c] + 1 >= 12 ? 3 : 2;
    for (int k = c; k < c + length; k++) {
      bool end = k == c || k == c + length - 1;
      for (int r = mid - thick / 2; r < mid - thick / 2 + thick; r++) {
        if (!end || r == mid) layout.cells[CellIndex(k, r)] = CELL_ROCK;
      }
    }
    c += length + Range(rng, 20, 50);
  }
}

// The gate of the finish: ceiling and floor step in for a few columns.
void AddGate(Layout &layout) {
  for (int c = kGateStart; c <= kGateEnd; c++) {
    layout.cells[CellIndex(c, layout.ceiling[c])] = CELL_ROCK;
    layout.cells[CellIndex(c, layout.floor[c])] = CELL_ROCK;
    layout.ceiling[c]++;
    layout.floor[c]--;
  }
}

// Lava pools on the level stretches of the lava section's floor.
void AddLava(Layout &layout) {
  int first = kPlans[5].start + 6, last = kPlans[6].start - 6;
  for (int c = first; c <= last; c++) {
    int f = layout.floor[c];
    if (f != layout.floor[c - 1] || f != layout.floor[c + 1]) continue;
    if (layout.cells[CellIndex(c, f + 1)] == CELL_ROCK) layout.cells[CellIndex(c, f + 1)] = CELL_LAVA;
  }
}

// Section of every cell; the border between two sections wanders by a few
// columns from row to row, so that the looks blend instead of meeting in a
// straight seam.
void AssignSections(Rng &rng, Layout &layout) {
  std::array<std::array<int, kRows>, kSections> border{};
  for (int s = 1; s < kSections; s++) {
    int shift = 0;
    for (int r = 0; r < kRows; r++) {
      shift = std::clamp(shift + Range(rng, -1, 1), -3, 3);
      border[s][r] = kPlans[s].start + shift;
    }
  }
  for (int c = 0; c < kColumns; c++) {
    for (int r = 0; r < kRows; r++) {
      int s = 0;
      while (s + 1 < kSections && c >= border[s + 1][r]) s++;
      layout.section[CellIndex(c, r)] = static_cast<uint8_t>(s);
    }
  }
}

}  // namespace

int SectionStart(int section) { return kPlans[section].start; }

SectionShape SectionShapeOf(int section) { return kPlans[section].shape; }

Layout MakeLayout(uint64_t seed) {
  Rng rng{seed};
  Layout layout;
  layout.cells.assign(static_cast<size_t>(kColumns) * kRows, CELL_ROCK);
  layout.section.assign(layout.cells.size(), 0);
  layout.ceiling.assign(kColumns, 1);
  layout.floor.assign(kColumns, 12);
  Shape shape = MakeShape(rng);
  TracePassage(shape, layout);
  Roughen(rng, shape, layout);
  FillCells(shape, layout);
  AddIslands(rng, layout);
  AddGate(layout);
  AddLava(layout);
  AssignSections(rng, layout);
  std::vector<std::pair<int, int>> platforms;
  for (const Chamber &ch : shape.chambers) {
    int width = ch.last - ch.first + 1;
    platforms.push_back({ch.first + 1, Range(rng, ch.top, ch.bottom)});
    if (width >= 8) platforms.push_back({ch.last - 3, Range(rng, ch.top, ch.bottom)});
  }
  PlaceSpawns(rng, platforms, layout);
  return layout;
}

}  // namespace level
