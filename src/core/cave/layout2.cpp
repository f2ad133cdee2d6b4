// The cave's shape, version 2 (see layout2.h).
//
// The journey: 9 to 11 sections, each of the seven shapes at least once, in
// an order the seed draws within rules of fairness (no shape twice in a
// row, each shape only where the climb leaves it room: kRules), each with a
// style of its own drawn from the ten, and lengths the seed draws too.
//
// The climb: every move aims at TargetSpan, which falls from about ten rows
// at the start to four before the final straight; each shape lies a little
// above or below it. In the last fifth, squeezes of three rows come every
// few screens, each followed by a short relief of six or seven rows.
//
// The passage is laid out as in version 1: a centre line and a height eased
// between knots with a smoothstep, moves long enough to keep the slope and
// the curvature within what the ship can follow. A fork adds a second such
// track beside the first; a slalom puts teeth of rock into a level stretch.
#include "core/cave/layout2.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/cave/profile.h"

namespace level {

namespace {

constexpr double kCurvature = 0.0032;    // px per px², half of what the ship can follow
constexpr int kTop = 16, kBottom = 208;  // usable pixel rows: rows 1..12
constexpr int kWidestStart = 10;         // rows of the passage where the ship starts
constexpr int kLastLegEnd = kStraightStart - 40;
constexpr int kLastSqueeze = kStraightStart - 120;  // a squeeze and its relief end before the straight
constexpr int kFirstRock = 48;  // no floating rock or platform on the first screens, while the player finds the controls

struct Knot {
  int column;
  double center;  // px
  double span;    // rows
};
using Track = std::vector<Knot>;

struct Chamber {
  int first, last;  // columns
  int top, bottom;  // open rows
};

// A tooth of rock from the ceiling or the floor, `depth` rows deep.
struct Tooth {
  int first, width, depth;
  bool fromCeiling;
};

// The second track of a fork, from the column where it leaves the main one
// to where it joins it again.
struct Fork {
  int first, last;
  Track track;
};

struct Shape {
  Track main;
  std::vector<Fork> forks;
  std::vector<Chamber> chambers;
  std::vector<Tooth> teeth;
  std::vector<std::pair<int, int>> calm;  // column ranges left as they are by Roughen
  std::vector<int> squeezes;
};

// Where in the flown part each shape may have its middle, as a share of it:
// halls and slaloms, which need room, only while the passage is wide;
// ribbons, which swing further the narrower they are, and forks once it is
// narrow enough; shafts before the squeezes of the last fifth leave their
// chambers no room.
struct ShapeRule {
  double from, to;
};
constexpr std::array<ShapeRule, SHAPE_COUNT> kRules = {{
    {0.0, 1.0},   // SHAPE_CAVE
    {0.0, 0.2},   // SHAPE_HALLS
    {0.1, 0.8},   // SHAPE_SHAFTS
    {0.15, 1.0},  // SHAPE_TUNNEL
    {0.15, 1.0},  // SHAPE_RIBBON
    {0.3, 1.0},   // SHAPE_FORK
    {0.1, 0.68},  // SHAPE_SLALOM
}};

// The rows the climb asks for at a column.
double TargetSpan(int column) {
  double p = std::clamp(column, 0, kStraightStart) / static_cast<double>(kStraightStart);
  return 9.8 - 6.0 * p;
}

int TargetRows(int column) { return static_cast<int>(std::lround(TargetSpan(column))); }

// The fewest rows of a branch or squeeze: three only in the last fifth.
int HardestRows(int column) { return column >= kHardFrom ? 3 : 4; }

// ---- the journey

// The middle of section i of n sections of the flown part, as a share of it.
double Middle(const std::vector<int> &starts, size_t i) {
  int end = i + 1 < starts.size() ? starts[i + 1] : kStraightStart;
  return (starts[i] + end) / 2.0 / kStraightStart;
}

bool Fits(SectionShape shape, double middle) { return middle >= kRules[shape].from && middle <= kRules[shape].to; }

// The section starts: lengths drawn as weights, scaled to the flown part.
std::vector<int> DrawStarts(Rng &rng, int count) {
  std::vector<int> weights(count);
  int total = 0;
  for (int &w : weights) {
    w = Range(rng, 70, 130);
    total += w;
  }
  std::vector<int> starts(count);
  int sum = 0;
  for (int i = 0; i < count; i++) {
    starts[i] = static_cast<int>(static_cast<long>(sum) * kStraightStart / total);
    sum += weights[i];
  }
  return starts;
}

// Gives shape s a section after i that fits it, moving the shapes that
// took sections before (taker) to others where it must: one step of a
// matching of shapes to sections.
bool Match(const std::vector<int> &starts, size_t i, int s, std::vector<int> &taker, std::vector<bool> &seen) {
  for (size_t k = i + 1; k < starts.size(); k++) {
    if (seen[k] || !Fits(static_cast<SectionShape>(s), Middle(starts, k))) continue;
    seen[k] = true;
    if (taker[k] < 0 || Match(starts, i, taker[k], taker, seen)) {
      taker[k] = s;
      return true;
    }
  }
  return false;
}

// Whether the shapes not yet used can each still have a section of its own
// after i.
bool Placeable(const std::vector<int> &starts, size_t i, const std::array<bool, SHAPE_COUNT> &used) {
  std::vector<int> taker(starts.size(), -1);
  for (int s = 0; s < SHAPE_COUNT; s++) {
    std::vector<bool> seen(starts.size(), false);
    if (!used[s] && !Match(starts, i, s, taker, seen)) return false;
  }
  return true;
}

// The shape of section i: one of those that fit there and differ from the
// one before, and of those, one that leaves a section for every shape not
// used yet wherever the sections' lengths allow one. Caves fit everywhere,
// and halls (to a fifth of the way) or ribbons (from 0.15 on) where a cave
// came before, so there is always a shape to take.
SectionShape DrawShape(Rng &rng, const std::vector<int> &starts, size_t i, SectionShape before,
                       std::array<bool, SHAPE_COUNT> &used) {
  std::vector<SectionShape> fit, room;
  for (int s = 0; s < SHAPE_COUNT; s++) {
    SectionShape shape = static_cast<SectionShape>(s);
    if (shape == before || !Fits(shape, Middle(starts, i))) continue;
    fit.push_back(shape);
    std::array<bool, SHAPE_COUNT> after = used;
    after[s] = true;
    if (Placeable(starts, i, after)) room.push_back(shape);
  }
  const std::vector<SectionShape> &choice = room.empty() ? fit : room;
  SectionShape shape = choice[Range(rng, 0, static_cast<int>(choice.size()) - 1)];
  used[shape] = true;
  return shape;
}

// The ten styles in an order of the seed's; an eleventh section takes the
// style of the first, which is never its neighbour's.
std::array<int, 10> DrawStyles(Rng &rng) {
  std::array<int, 10> styles;
  for (int i = 0; i < 10; i++) styles[i] = i;
  for (int i = 9; i > 0; i--) {
    int k = Range(rng, 0, i);
    std::swap(styles[i], styles[k]);
  }
  return styles;
}

std::vector<Leg> PlanJourney(Rng &rng) {
  int count = Range(rng, 9, 11);
  std::vector<int> starts = DrawStarts(rng, count);
  std::array<int, 10> styles = DrawStyles(rng);
  std::array<bool, SHAPE_COUNT> used{};
  std::vector<Leg> legs;
  SectionShape before = SHAPE_COUNT;
  for (int i = 0; i < count; i++) {
    before = DrawShape(rng, starts, i, before, used);
    legs.push_back({starts[i], before, styles[i % 10]});
  }
  return legs;
}

// ---- moves of a track

double MaxSlope(double span) { return std::min(0.9, 0.14 + 0.12 * (span - 3.0)); }

// Columns a track needs to go from knot a to a centre and span: bends of the
// centre line and of the edges within the curvature, slopes within the
// steepest the narrower passage allows.
int ColumnsBetween(const Knot &a, double center, double span) {
  double shift = std::fabs(center - a.center), widen = std::fabs(span - a.span) * 8.0;
  double bend = std::sqrt(6.0 * std::max(shift, widen) / kCurvature);
  double slope = 1.5 * (shift + widen) / MaxSlope(std::min(span, a.span));
  return static_cast<int>(std::ceil(std::max(bend, slope) / 16.0));
}

void MoveTo(Track &track, double center, double span, int minimum) {
  const Knot &last = track.back();
  int length = std::max(minimum, ColumnsBetween(last, center, span));
  track.push_back({last.column + length, center, span});
}

void Hold(Track &track, int columns) {
  Knot k = track.back();
  k.column += columns;
  track.push_back(k);
}

// A centre for a passage of these rows, anywhere it fits.
double DrawCenter(Rng &rng, int rows) {
  int lo = kTop + rows * 8, hi = kBottom - rows * 8;
  return Range(rng, lo, std::max(lo, hi));
}

// Centre and span of a track at a column, eased between its knots.
void TrackAt(const Track &track, int column, double &center, double &span) {
  auto after = std::upper_bound(track.begin(), track.end(), column,
                                [](int c, const Knot &k) { return c < k.column; });
  if (after == track.begin()) after++;
  if (after == track.end()) after--;
  const Knot &a = *(after - 1), &b = *after;
  double t = b.column > a.column ? std::clamp((column - a.column) / double(b.column - a.column), 0.0, 1.0) : 1.0;
  double s = t * t * (3.0 - 2.0 * t);
  center = a.center + (b.center - a.center) * s;
  span = a.span + (b.span - a.span) * s;
}

// ---- the units each shape is built of

int Column(const Shape &shape) { return shape.main.back().column; }

// An ordinary winding move, `offset` rows from the climb, sometimes held.
void Wind(Rng &rng, Shape &shape, int offset, int lo, int hi, int holdChance) {
  int c = Column(shape);
  int jitter = Range(rng, -1, 1);
  int rows = std::clamp(TargetRows(c + 20) + offset + jitter, lo, hi);
  double center = DrawCenter(rng, rows);
  int length = Range(rng, 12 + 2 * rows, 24 + 4 * rows);
  MoveTo(shape.main, center, rows, length);
  if (Chance(rng, holdChance)) {
    int hold = Range(rng, 3, 10);
    Hold(shape.main, hold);
  }
}

// A wide hall, held level for its floating rocks.
void Hall(Rng &rng, Shape &shape) {
  int wider = Range(rng, 0, 2);
  int rows = std::clamp(TargetRows(Column(shape)) + wider, 10, 12);
  double center = DrawCenter(rng, rows);
  int length = Range(rng, 30, 56);
  MoveTo(shape.main, center, rows, length);
  if (Chance(rng, 65)) {
    int hold = Range(rng, 14, 28);
    Hold(shape.main, hold);
  }
}

// A tall chamber with room for platforms, the passage centred on it.
void AddChamber(Rng &rng, Shape &shape) {
  int taller = Range(rng, 1, 3);
  int height = std::clamp(TargetRows(Column(shape)) + taller, 7, 12);
  int width = Range(rng, 7, 10);
  int top = Range(rng, 1, 13 - height);
  int rows = std::clamp(TargetRows(Column(shape)), 4, height - 2);
  int length = Range(rng, 16, 32);
  MoveTo(shape.main, (top + height / 2.0) * 16.0, rows, length);
  int first = Column(shape) + 2;
  Hold(shape.main, width + 4);
  shape.chambers.push_back({first, first + width - 1, top, top + height - 1});
  shape.calm.push_back({first - 4, first + width + 4});
}

// One swing of a ribbon: the whole passage, at one height, to the top or the
// bottom of the cave.
void Swing(Rng &rng, Shape &shape, bool up) {
  int rows = std::clamp(TargetRows(Column(shape)), 4, 8);
  int margin = Range(rng, 0, 10);
  double center = up ? kTop + rows * 8 + margin : kBottom - rows * 8 - margin;
  int first = Column(shape);
  int extra = Range(rng, 0, 6);
  MoveTo(shape.main, center, rows, ColumnsBetween(shape.main.back(), center, rows) + extra);
  int hold = Range(rng, 0, 4);
  Hold(shape.main, hold);
  shape.calm.push_back({first, Column(shape)});
}

// A fork: from the end of the main track a second track leaves, the two
// passages part around a long rock, one wide and one narrow, and meet again.
void AddFork(Rng &rng, Shape &shape) {
  int c = Column(shape);
  int harder = Range(rng, 0, 1);
  int hard = std::min(4, HardestRows(c) + harder);
  int easy = std::clamp(TargetRows(c + 40), hard + 2, 10 - hard);
  bool easyAbove = Chance(rng, 50);
  int above = easyAbove ? easy : hard, below = easyAbove ? hard : easy;
  int spare = 12 - easy - hard - 2;
  int rock = Range(rng, 0, spare);
  int margin = Range(rng, 0, spare - rock);
  double upper = (1 + margin + above / 2.0) * 16.0;
  double lower = (13 - (spare - rock - margin) - below / 2.0) * 16.0;
  Knot split = shape.main.back();
  int extra = Range(rng, 0, 6);
  int part = std::max(ColumnsBetween(split, upper, above), ColumnsBetween(split, lower, below)) + extra;
  int apart = Range(rng, 24, 60);
  int rows = std::clamp(TargetRows(c + part + apart + 20), 4, 8);
  double meet = DrawCenter(rng, rows);
  Knot high{split.column + part, upper, static_cast<double>(above)};
  Knot low{split.column + part, lower, static_cast<double>(below)};
  extra = Range(rng, 0, 6);
  int join = std::max(ColumnsBetween(high, meet, rows), ColumnsBetween(low, meet, rows)) + extra;
  Fork fork{split.column, split.column + part + apart + join, {split, low}};
  Hold(fork.track, apart);
  fork.track.push_back({fork.last, meet, static_cast<double>(rows)});
  shape.main.push_back(high);
  Hold(shape.main, apart);
  shape.main.push_back({fork.last, meet, static_cast<double>(rows)});
  shape.forks.push_back(fork);
  shape.calm.push_back({fork.first, fork.last});
}

// Columns a ship needs between two teeth `depth` rows apart: at 4 pixels a
// tick and a change of speed of 0.1 pixel a tick every tick, a shift of d
// pixels from rest to rest takes 2·√(10·d) ticks; add the ship's length.
int TeethGap(int depth) { return static_cast<int>(std::ceil((8.0 * std::sqrt(160.0 * depth) + 32.0) / 16.0)); }

// A level stretch with teeth from the ceiling and the floor in turn, deep
// enough that the ship must weave between them.
void AddSlalom(Rng &rng, Shape &shape) {
  int rows = std::clamp(TargetRows(Column(shape)), 7, 10);
  int gap = (rows + 1) / 2, depth = rows - gap;
  double center = DrawCenter(rng, rows);
  int length = Range(rng, 16, 30);
  MoveTo(shape.main, center, rows, length);
  int first = Column(shape);
  int column = first + 4;
  int teeth = Range(rng, 3, 6);
  bool fromCeiling = Chance(rng, 50);
  for (int i = 0; i < teeth; i++) {
    int width = Range(rng, 2, 3);
    shape.teeth.push_back({column, width, depth, fromCeiling});
    int spacing = Range(rng, 2, 6);
    column += width + TeethGap(depth) + spacing;
    fromCeiling = !fromCeiling;
  }
  Hold(shape.main, column - first);
  shape.calm.push_back({first - 2, column + 2});
}

// A centre for a passage of these rows near the track's: a narrow passage
// may only slope gently, and a squeeze is meant to be short.
double NearCenter(Rng &rng, const Shape &shape, int rows) {
  int shift = Range(rng, -16, 16);
  return std::clamp(shape.main.back().center + shift, kTop + rows * 8.0, kBottom - rows * 8.0);
}

// A squeeze of three rows, then a short relief.
void AddSqueeze(Rng &rng, Shape &shape) {
  int first = Column(shape);
  double center = NearCenter(rng, shape, 3);
  int length = Range(rng, 8, 16);
  MoveTo(shape.main, center, 3, length);
  int hold = Range(rng, 4, 14);
  Hold(shape.main, hold);
  int relief = Range(rng, 6, 7);
  center = NearCenter(rng, shape, relief);
  length = Range(rng, 8, 14);
  MoveTo(shape.main, center, relief, length);
  hold = Range(rng, 6, 14);
  Hold(shape.main, hold);
  shape.squeezes.push_back(first);
  shape.calm.push_back({first, Column(shape)});
}

// What a section of one shape adds next.
struct LegState {
  int nextChamber = 0;
  int nextSqueeze = kHardFrom;
  bool up = false;
};

void AddUnit(Rng &rng, Shape &shape, SectionShape kind, LegState &state) {
  int c = Column(shape);
  if (c >= state.nextSqueeze && c < kLastSqueeze) {
    AddSqueeze(rng, shape);
    int after = Range(rng, 50, 120);
    state.nextSqueeze = Column(shape) + after;
    return;
  }
  switch (kind) {
    case SHAPE_CAVE:
      if (c >= state.nextChamber && Chance(rng, 12)) {
        AddChamber(rng, shape);
        state.nextChamber = Column(shape) + 60;
      } else {
        Wind(rng, shape, 0, 4, 11, 30);
      }
      break;
    case SHAPE_HALLS: Hall(rng, shape); break;
    case SHAPE_SHAFTS:
      if (c >= state.nextChamber) {
        AddChamber(rng, shape);
        int after = Range(rng, 14, 30);
        state.nextChamber = Column(shape) + after;
      } else {
        Wind(rng, shape, 0, 4, 8, 20);
      }
      break;
    case SHAPE_TUNNEL: Wind(rng, shape, -1, 4, 8, 15); break;
    case SHAPE_RIBBON:
      Swing(rng, shape, state.up);
      state.up = !state.up;
      break;
    case SHAPE_FORK:
      AddFork(rng, shape);
      Wind(rng, shape, 0, 4, 8, 30);
      break;
    case SHAPE_SLALOM: AddSlalom(rng, shape); break;
    case SHAPE_COUNT: break;
  }
}

// The finish: a straight run lined with beacons, the gate, an exit hall, and
// on to the end of the map.
void AddFinish(Rng &rng, Shape &shape) {
  MoveTo(shape.main, 112.0, 8.0, 1);
  shape.main.back().column = std::max(Column(shape), kStraightStart);
  shape.main.push_back({kGateEnd + 3, 112.0, 8.0});
  shape.main.push_back({kGateEnd + 20, 112.0, 10.0});
  while (Column(shape) < kColumns) {
    int rows = Range(rng, 7, 10);
    double center = DrawCenter(rng, rows);
    int length = Range(rng, 24, 44);
    MoveTo(shape.main, center, rows, length);
  }
}

// Every section's units, the section starting where the last one ended.
Shape MakeShape(Rng &rng, std::vector<Leg> &legs) {
  Shape shape;
  shape.main.push_back({0, 104.0, static_cast<double>(kWidestStart)});
  Hold(shape.main, 14);
  LegState state;
  for (size_t i = 0; i < legs.size(); i++) {
    int end = i + 1 < legs.size() ? legs[i + 1].start : kLastLegEnd;
    legs[i].start = i == 0 ? 0 : Column(shape);
    state.nextChamber = std::max(Column(shape) + 8, kFirstRock);
    while (Column(shape) < end) {
      // The last section ends in plain moves, short enough to leave the
      // final straight its length.
      bool closing = i + 1 == legs.size() && end - Column(shape) < 160;
      AddUnit(rng, shape, closing ? SHAPE_CAVE : legs[i].shape, state);
    }
  }
  AddFinish(rng, shape);
  return shape;
}

// ---- from the shape to cells

// The rows of a track at a column: first and last open row.
std::pair<int, int> TrackRows(const Track &track, int column) {
  double center, span;
  TrackAt(track, column, center, span);
  int rows = std::max(column < kColumns / 2 ? 4 : 3, static_cast<int>(std::lround(span)));
  int top = static_cast<int>(std::lround((center - 8.0 * rows) / 16.0));
  top = std::clamp(top, 1, 13 - rows);
  return {top, top + rows - 1};
}

bool Calm(const Shape &shape, int first, int last) {
  for (const auto &range : shape.calm) {
    if (last >= range.first && first <= range.second) return true;
  }
  return false;
}

// Small steps in the ceiling and the floor: alcoves, and ledges where the
// passage is wide enough; never where a shape needs its edges as they are.
void Roughen(Rng &rng, const Shape &shape, Layout &layout) {
  for (int c = 20; c < kStraightStart - 10;) {
    int length = Range(rng, 2, 6);
    bool rough = !Calm(shape, c - 4, c + length + 4) && Chance(rng, 30);
    if (!rough) {
      c += length;
      continue;
    }
    bool ceiling = Chance(rng, 50);
    bool widen = Chance(rng, 45);
    for (int k = c; k < c + length; k++) {
      int rows = layout.floor[k] - layout.ceiling[k] + 1;
      int &edge = ceiling ? layout.ceiling[k] : layout.floor[k];
      int step = (ceiling == widen) ? -1 : 1;
      if (widen && edge + step >= 1 && edge + step <= 12) edge += step;
      if (!widen && rows - 1 >= std::max(5, TargetRows(k) + 1)) edge += step;
    }
    int gap = Range(rng, 2, 10);
    c += length + gap;
  }
}

void Open(Layout &layout, int c, int first, int last) {
  for (int r = first; r <= last; r++) layout.cells[CellIndex(c, r)] = CELL_OPEN;
}

void FillCells(const Shape &shape, Layout &layout) {
  for (int c = 0; c < kColumns; c++) Open(layout, c, layout.ceiling[c], layout.floor[c]);
  for (const Fork &fork : shape.forks) {
    for (int c = fork.first; c <= fork.last; c++) {
      std::pair<int, int> rows = TrackRows(fork.track, c);
      Open(layout, c, rows.first, rows.second);
    }
  }
  for (const Chamber &ch : shape.chambers) {
    for (int c = ch.first; c <= ch.last; c++) Open(layout, c, ch.top, ch.bottom);
  }
  for (const Tooth &t : shape.teeth) {
    for (int c = t.first; c < t.first + t.width; c++) {
      bool edge = t.width > 2 && (c == t.first || c == t.first + t.width - 1);
      int depth = t.depth - (edge ? 1 : 0);
      for (int k = 0; k < depth; k++) {
        int r = t.fromCeiling ? layout.ceiling[c] + k : layout.floor[c] - k;
        layout.cells[CellIndex(c, r)] = CELL_ROCK;
      }
    }
  }
}

// Floating rock in the halls: an island with tapered ends where the hall is
// level, leaving two branches of at least 4 rows.
void AddIslands(Rng &rng, const std::vector<Leg> &legs, Layout &layout) {
  for (size_t i = 0; i < legs.size(); i++) {
    if (legs[i].shape != SHAPE_HALLS) continue;
    int end = i + 1 < legs.size() ? legs[i + 1].start : kStraightStart;
    for (int c = std::max(legs[i].start + 10, kFirstRock); c < end - 24; c++) {
      int length = Range(rng, 8, 16);
      int top = layout.ceiling[c - 2], bottom = layout.floor[c - 2];
      bool level = bottom - top + 1 >= 10;
      for (int k = c - 2; k < c + length + 2 && level; k++) level = layout.ceiling[k] == top && layout.floor[k] == bottom;
      if (!level || !Chance(rng, 70)) continue;
      int mid = (top + bottom) / 2, thick = bottom - top + 1 >= 12 ? 3 : 2;
      for (int k = c; k < c + length; k++) {
        bool tip = k == c || k == c + length - 1;
        for (int r = mid - thick / 2; r < mid - thick / 2 + thick; r++) {
          if (!tip || r == mid) layout.cells[CellIndex(k, r)] = CELL_ROCK;
        }
      }
      int gap = Range(rng, 20, 50);
      c += length + gap;
    }
  }
}

// Ceiling and floor of every column from its cells: the first and last open
// row.
void EdgesFromCells(Layout &layout) {
  for (int c = 0; c < kColumns; c++) {
    int top = 1;
    while (top < 12 && layout.cells[CellIndex(c, top)] != CELL_OPEN) top++;
    int bottom = 12;
    while (bottom > top && layout.cells[CellIndex(c, bottom)] != CELL_OPEN) bottom--;
    layout.ceiling[c] = top;
    layout.floor[c] = bottom;
  }
}

// The gate of the finish: ceiling and floor step in for a few columns.
void AddGate(Layout &layout) {
  for (int c = kGateStart; c <= kGateEnd; c++) {
    layout.cells[CellIndex(c, layout.ceiling[c]++)] = CELL_ROCK;
    layout.cells[CellIndex(c, layout.floor[c]--)] = CELL_ROCK;
  }
}

int LegAt(const std::vector<Leg> &legs, int column) {
  int i = 0;
  while (i + 1 < static_cast<int>(legs.size()) && column >= legs[i + 1].start) i++;
  return i;
}

// Lava pools on the level floors of the sections in the lava style.
void AddLava(const std::vector<Leg> &legs, Layout &layout) {
  constexpr int kLavaStyle = 5;
  for (int c = 6; c < kStraightStart; c++) {
    if (legs[LegAt(legs, c)].style != kLavaStyle) continue;
    int f = layout.floor[c];
    if (f != layout.floor[c - 1] || f != layout.floor[c + 1]) continue;
    if (layout.cells[CellIndex(c, f + 1)] == CELL_ROCK) layout.cells[CellIndex(c, f + 1)] = CELL_LAVA;
  }
}

// The style of every cell: the border between two sections wanders by a few
// columns from row to row, so that the looks blend instead of meeting in a
// straight seam.
void AssignStyles(Rng &rng, const std::vector<Leg> &legs, Layout &layout) {
  std::vector<std::array<int, kRows>> border(legs.size());
  for (size_t s = 1; s < legs.size(); s++) {
    int shift = 0;
    for (int r = 0; r < kRows; r++) {
      int step = Range(rng, -1, 1);
      shift = std::clamp(shift + step, -3, 3);
      border[s][r] = legs[s].start + shift;
    }
  }
  for (int c = 0; c < kColumns; c++) {
    for (int r = 0; r < kRows; r++) {
      size_t s = 0;
      while (s + 1 < legs.size() && c >= border[s + 1][r]) s++;
      layout.section[CellIndex(c, r)] = static_cast<uint8_t>(legs[s].style);
    }
  }
}

// The art decorates a column's ceiling and floor only where they are five
// rows apart or more. Where a column has a narrower branch beside a wider
// one, its ceiling and floor are taken as that branch's, so that no
// decoration crowds it.
void MarkNarrowBranches(Layout &layout) {
  for (int c = 0; c < kColumns; c++) {
    std::pair<int, int> widest = WidestRun(layout, c);
    for (int r = layout.ceiling[c]; r <= layout.floor[c]; r++) {
      if (layout.cells[CellIndex(c, r)] != CELL_OPEN) continue;
      int last = r;
      while (layout.cells[CellIndex(c, last + 1)] == CELL_OPEN) last++;
      if (r != widest.first && last - r + 1 < 5) {
        layout.ceiling[c] = r;
        layout.floor[c] = last;
        break;
      }
      r = last;
    }
  }
}

Landmarks LandmarksOf(Rng &rng, const Shape &shape) {
  Landmarks marks;
  for (const Chamber &ch : shape.chambers) {
    int row = Range(rng, ch.top, ch.bottom);
    marks.platforms.push_back({ch.first + 1, row});
    if (ch.last - ch.first + 1 < 8) continue;
    row = Range(rng, ch.top, ch.bottom);
    marks.platforms.push_back({ch.last - 3, row});
  }
  for (const Fork &fork : shape.forks) marks.forks.push_back(fork.track[1].column + (fork.track[2].column - fork.track[1].column) / 2);
  marks.squeezes = shape.squeezes;
  return marks;
}

}  // namespace

Layout MakeLayoutV2(uint64_t seed) {
  Rng rng{seed ^ 0x7A3F1C2D5B6E4908ull};
  Layout layout;
  layout.cells.assign(static_cast<size_t>(kColumns) * kRows, CELL_ROCK);
  layout.section.assign(layout.cells.size(), 0);
  layout.ceiling.assign(kColumns, 1);
  layout.floor.assign(kColumns, 12);
  layout.legs = PlanJourney(rng);
  Shape shape = MakeShape(rng, layout.legs);
  for (int c = 0; c < kColumns; c++) {
    std::pair<int, int> rows = TrackRows(shape.main, c);
    layout.ceiling[c] = rows.first;
    layout.floor[c] = rows.second;
  }
  Roughen(rng, shape, layout);
  FillCells(shape, layout);
  EdgesFromCells(layout);
  AddIslands(rng, layout.legs, layout);
  AddGate(layout);
  AddLava(layout.legs, layout);
  AssignStyles(rng, layout.legs, layout);
  MarkNarrowBranches(layout);
  Landmarks marks = LandmarksOf(rng, shape);
  PlaceSpawnsV2(rng, marks, layout);
  return layout;
}

}  // namespace level
