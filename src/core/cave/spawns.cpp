// Where the objects go: fountains on level floors, bomb waves in the open
// halls, creatures standing on floors, bonuses where they help (before the
// shafts, the lava and the narrows) or tempt (hugging a wall), and the
// platforms of the shaft chambers.
#include <algorithm>
#include <array>

#include "core/cave/layout.h"

namespace level {

namespace {

enum Where {
  WHERE_MIDDLE,    // the middle of the passage
  WHERE_WALL,      // the open row next to the ceiling or the floor
  WHERE_FLOOR,     // on a level floor of solid rock
  WHERE_CREATURE,  // two rows above the floor, three columns wide
};

struct Quota {
  int section;
  int code;
  int count;
  Where where;
};

constexpr std::array<Quota, 38> kQuotas = {{
    {0, SPAWN_FOUNTAIN, 1, WHERE_FLOOR},
    {0, SPAWN_CREATURE, 1, WHERE_CREATURE},
    {0, SPAWN_TRANSPARENCY, 1, WHERE_MIDDLE},
    {0, SPAWN_NOGRAVITY, 1, WHERE_WALL},
    {1, SPAWN_FOUNTAIN, 4, WHERE_FLOOR},
    {1, SPAWN_CREATURE, 2, WHERE_CREATURE},
    {1, SPAWN_SHIELD, 1, WHERE_MIDDLE},
    {1, SPAWN_REVGRAVITY, 1, WHERE_WALL},
    {2, SPAWN_BOMBWAVE, 2, WHERE_MIDDLE},
    {2, SPAWN_CREATURE, 2, WHERE_CREATURE},
    {2, SPAWN_NOGRAVITY, 1, WHERE_MIDDLE},
    {2, SPAWN_REVGRAVITY, 1, WHERE_MIDDLE},
    {2, SPAWN_INVINCIBILITY, 1, WHERE_WALL},
    {3, SPAWN_SHIELD, 2, WHERE_MIDDLE},
    {3, SPAWN_TRANSPARENCY, 1, WHERE_WALL},
    {4, SPAWN_CREATURE, 2, WHERE_CREATURE},
    {4, SPAWN_TRANSPARENCY, 1, WHERE_MIDDLE},
    {4, SPAWN_INVINCIBILITY, 1, WHERE_WALL},
    {5, SPAWN_INVINCIBILITY, 1, WHERE_MIDDLE},
    {5, SPAWN_BOMBWAVE, 1, WHERE_MIDDLE},
    {5, SPAWN_TRANSPARENCY, 1, WHERE_WALL},
    {6, SPAWN_FOUNTAIN, 4, WHERE_FLOOR},
    {6, SPAWN_BOMBWAVE, 2, WHERE_MIDDLE},
    {6, SPAWN_CREATURE, 2, WHERE_CREATURE},
    {6, SPAWN_NOGRAVITY, 1, WHERE_WALL},
    {6, SPAWN_REVGRAVITY, 1, WHERE_MIDDLE},
    {6, SPAWN_SHIELD, 1, WHERE_WALL},
    {7, SPAWN_SHIELD, 1, WHERE_MIDDLE},
    {7, SPAWN_TRANSPARENCY, 1, WHERE_MIDDLE},
    {7, SPAWN_INVINCIBILITY, 1, WHERE_WALL},
    {8, SPAWN_INVINCIBILITY, 2, WHERE_MIDDLE},
    {8, SPAWN_TRANSPARENCY, 1, WHERE_MIDDLE},
    {8, SPAWN_CREATURE, 2, WHERE_CREATURE},
    {8, SPAWN_SHIELD, 1, WHERE_WALL},
    {9, SPAWN_FOUNTAIN, 1, WHERE_FLOOR},
    {9, SPAWN_BOMBWAVE, 1, WHERE_MIDDLE},
    {9, SPAWN_REVGRAVITY, 1, WHERE_MIDDLE},
    {9, SPAWN_INVINCIBILITY, 1, WHERE_WALL},
}};

constexpr int kLastSpawnColumn = 4520;  // everything is met before the win

bool Open(const Layout &layout, int c, int r) {
  return c >= 0 && c < kColumns && r >= 0 && r < kRows && layout.cells[CellIndex(c, r)] == CELL_OPEN;
}

bool Taken(const Layout &layout, int c, int r, int near) {
  for (const Spawn &s : layout.spawns) {
    if (std::abs(s.column - c) <= near && std::abs(s.row - r) <= 1) return true;
  }
  return false;
}

bool LevelFloor(const Layout &layout, int c, int r) {
  for (int k = c - 1; k <= c + 1; k++) {
    if (!Open(layout, k, r) || layout.cells[CellIndex(k, r + 1)] != CELL_ROCK) return false;
  }
  return Open(layout, c, r - 1) && Open(layout, c, r - 2) && Open(layout, c, r - 3);
}

// The row for an object at a column, or -1 when the column does not suit.
int RowFor(Rng &rng, const Layout &layout, int c, Where where) {
  int top = layout.ceiling[c], bottom = layout.floor[c];
  switch (where) {
    case WHERE_MIDDLE:
      return (top + bottom) / 2;
    case WHERE_WALL:
      return Chance(rng, 50) ? top : bottom;
    case WHERE_FLOOR:
      return LevelFloor(layout, c, bottom) ? bottom : -1;
    case WHERE_CREATURE:
      for (int k = c; k <= c + 2; k++) {
        if (!Open(layout, k, bottom) || !Open(layout, k, bottom - 1) || Open(layout, k, bottom + 1)) return -1;
      }
      return bottom - top + 1 >= 5 ? bottom - 1 : -1;
  }
  return -1;
}

// Puts one object somewhere in columns [first, last].
void PlaceOne(Rng &rng, Layout &layout, const Quota &q, int first, int last) {
  for (int attempt = 0; attempt < 200; attempt++) {
    int c = Range(rng, first, last);
    int r = RowFor(rng, layout, c, q.where);
    if (r < 1 || !Open(layout, c, r) || Taken(layout, c, r, 3)) continue;
    layout.spawns.push_back({c, r, q.code});
    return;
  }
}

// The section's objects, spread evenly over its length.
void PlaceQuota(Rng &rng, Layout &layout, const Quota &q) {
  int first = SectionStart(q.section) + 8;
  int end = q.section + 1 < kSections ? SectionStart(q.section + 1) - 8 : kLastSpawnColumn;
  int slot = (end - first) / q.count;
  for (int i = 0; i < q.count; i++) PlaceOne(rng, layout, q, first + i * slot, first + (i + 1) * slot - 1);
}

}  // namespace

void PlaceSpawns(Rng &rng, const std::vector<std::pair<int, int>> &platforms, Layout &layout) {
  for (size_t i = 0; i < platforms.size(); i++) {
    int code = (i % 2 == 0) ? SPAWN_PLATFORM_DOWN : SPAWN_PLATFORM_UP;
    layout.spawns.push_back({platforms[i].first, platforms[i].second, code});
  }
  for (const Quota &q : kQuotas) PlaceQuota(rng, layout, q);
}

}  // namespace level
