// Where the objects of version 2 go. The platforms stand in the chambers'
// shafts. The seed spreads fountains on level floors, creatures on floors
// and bomb waves over the cave, each in a slot of its own along it, and a
// bomb wave only where the passage stays wider than four rows for as long as
// its shaking lasts. Bonuses reward the narrow branch of every fork, help
// before some squeezes, and tempt in every section; each kind is met at
// least once.
#include <algorithm>
#include <array>

#include "core/cave/layout2.h"
#include "core/cave/profile.h"

namespace level {

namespace {

constexpr int kLastSpawnColumn = 4520;  // everything is met before the win
constexpr int kTries = 200;             // columns tried for one object

bool OpenCell(const Layout &layout, int c, int r) {
  return c >= 0 && c < kColumns && r >= 0 && r < kRows && layout.cells[CellIndex(c, r)] == CELL_OPEN;
}

// Another object within `near` columns and a row.
bool Crowded(const Layout &layout, int c, int r, int near) {
  for (const Spawn &s : layout.spawns) {
    if (std::abs(s.column - c) <= near && std::abs(s.row - r) <= 1) return true;
  }
  return false;
}

int Width(const Layout &layout, int c) {
  std::pair<int, int> run = WidestRun(layout, c);
  return run.second - run.first + 1;
}

// Rows for an object at a column, -1 where the column does not suit it.
typedef int (*RowRule)(Rng &rng, const Layout &layout, int c);

int MiddleRow(Rng &, const Layout &layout, int c) {
  std::pair<int, int> run = WidestRun(layout, c);
  return run.second - run.first + 1 >= 4 ? (run.first + run.second) / 2 : -1;
}

int WallRow(Rng &rng, const Layout &layout, int c) {
  std::pair<int, int> run = WidestRun(layout, c);
  bool top = Chance(rng, 50);
  if (run.second - run.first + 1 < 4) return -1;
  return top ? run.first : run.second;
}

// A spring on a floor of rock that is level for three columns.
int FountainRow(Rng &, const Layout &layout, int c) {
  int r = WidestRun(layout, c).second;
  for (int k = c - 1; k <= c + 1; k++) {
    if (!OpenCell(layout, k, r) || layout.cells[CellIndex(k, r + 1)] != CELL_ROCK) return -1;
  }
  return OpenCell(layout, c, r - 1) && OpenCell(layout, c, r - 2) && OpenCell(layout, c, r - 3) ? r : -1;
}

// A creature stands two rows above a floor three columns wide.
int CreatureRow(Rng &, const Layout &layout, int c) {
  std::pair<int, int> run = WidestRun(layout, c);
  if (run.second - run.first + 1 < 5) return -1;
  int r = run.second;
  for (int k = c; k <= c + 2; k++) {
    if (!OpenCell(layout, k, r) || !OpenCell(layout, k, r - 1) || OpenCell(layout, k, r + 1)) return -1;
  }
  return r - 1;
}

// A bomb wave where no passage of four rows or fewer is shaken.
int BombRow(Rng &rng, const Layout &layout, int c) {
  for (int k = std::max(0, c - kBombBefore); k <= std::min(kColumns - 1, c + kBombAfter); k++) {
    if (Width(layout, k) <= kShakenRows) return -1;
  }
  return MiddleRow(rng, layout, c);
}

// Puts one object somewhere in columns [first, last]; false when no column
// there suits it.
bool PlaceOne(Rng &rng, Layout &layout, int code, int first, int last, RowRule rule) {
  first = std::max(first, 1);
  last = std::min(last, kLastSpawnColumn);
  for (int attempt = 0; attempt < kTries && first <= last; attempt++) {
    int c = Range(rng, first, last);
    int r = rule(rng, layout, c);
    if (r < 1 || !OpenCell(layout, c, r) || Crowded(layout, c, r, 3)) continue;
    layout.spawns.push_back({c, r, code});
    return true;
  }
  return false;
}

// A number of objects drawn from lo to hi, each in a slot of its own of
// columns [first, last].
void Spread(Rng &rng, Layout &layout, int code, int lo, int hi, int first, int last, RowRule rule) {
  int count = Range(rng, lo, hi);
  int slot = (last - first) / count;
  for (int i = 0; i < count; i++) PlaceOne(rng, layout, code, first + i * slot, first + (i + 1) * slot - 1, rule);
}

int DrawBonus(Rng &rng) { return Range(rng, SPAWN_INVINCIBILITY, SPAWN_REVGRAVITY); }

// The narrow branch of a fork holds a bonus in its middle.
void RewardFork(Rng &rng, Layout &layout, int c) {
  std::pair<int, int> widest = WidestRun(layout, c);
  int kind = DrawBonus(rng);
  for (int r = 1; r < kRows - 1; r++) {
    if (!OpenCell(layout, c, r)) continue;
    int last = r;
    while (OpenCell(layout, c, last + 1)) last++;
    if (r != widest.first && !Crowded(layout, c, (r + last) / 2, 3)) {
      layout.spawns.push_back({c, (r + last) / 2, kind});
      return;
    }
    r = last;
  }
}

// Before a squeeze, now and then, something that gets the ship through.
void HelpBefore(Rng &rng, Layout &layout, int squeeze) {
  static const int kHelp[3] = {SPAWN_INVINCIBILITY, SPAWN_TRANSPARENCY, SPAWN_SHIELD};
  if (!Chance(rng, 50)) return;
  int kind = kHelp[Range(rng, 0, 2)];
  PlaceOne(rng, layout, kind, squeeze - 70, squeeze - 25, MiddleRow);
}

bool Has(const Layout &layout, int code) {
  for (const Spawn &s : layout.spawns) {
    if (s.code == code) return true;
  }
  return false;
}

void PlaceBonuses(Rng &rng, const Landmarks &marks, Layout &layout) {
  for (int c : marks.forks) RewardFork(rng, layout, c);
  for (int c : marks.squeezes) HelpBefore(rng, layout, c);
  for (size_t i = 0; i < layout.legs.size(); i++) {
    int first = layout.legs[i].start + 8;
    int last = (i + 1 < layout.legs.size() ? layout.legs[i + 1].start : kStraightStart) - 8;
    int count = Range(rng, 1, 2);
    for (int k = 0; k < count; k++) {
      int kind = DrawBonus(rng);
      bool wall = Chance(rng, 50);
      PlaceOne(rng, layout, kind, first, last, wall ? WallRow : MiddleRow);
    }
  }
  for (int kind = SPAWN_INVINCIBILITY; kind <= SPAWN_REVGRAVITY; kind++) {
    if (!Has(layout, kind)) PlaceOne(rng, layout, kind, 40, kStraightStart - 40, MiddleRow);
  }
}

}  // namespace

void PlaceSpawnsV2(Rng &rng, const Landmarks &marks, Layout &layout) {
  for (size_t i = 0; i < marks.platforms.size(); i++) {
    int code = (i % 2 == 0) ? SPAWN_PLATFORM_DOWN : SPAWN_PLATFORM_UP;
    layout.spawns.push_back({marks.platforms[i].first, marks.platforms[i].second, code});
  }
  Spread(rng, layout, SPAWN_BOMBWAVE, 3, 5, 200, kHardFrom - kBombAfter, BombRow);
  Spread(rng, layout, SPAWN_FOUNTAIN, 5, 8, 40, kStraightStart - 40, FountainRow);
  Spread(rng, layout, SPAWN_CREATURE, 5, 8, 40, kStraightStart - 40, CreatureRow);
  PlaceBonuses(rng, marks, layout);
}

}  // namespace level
