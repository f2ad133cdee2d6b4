// The shape of the cave: which cells of the main layer are rock, which
// section each cell belongs to, and where the objects and bonuses are placed.
// Pure data, made from a seed; the art and the FMP file are built from it.
#ifndef VORTANA_LEVEL_LAYOUT_H
#define VORTANA_LEVEL_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/cave/rng.h"

namespace level {

constexpr int kColumns = 5000;
constexpr int kRows = 14;
constexpr int kWinColumn = 4550;    // the ship's column when the level is won
constexpr int kFinishColumn = 4551; // where the finish curtain hangs
constexpr int kStraightStart = 4380; // the final straight run to the gate
constexpr int kGateStart = 4545, kGateEnd = 4549;  // the gate's columns
constexpr int kSections = 10;

// Spawn codes of the game's objects (uservalue1 of a block).
enum SpawnCode {
  SPAWN_INVINCIBILITY = 1,
  SPAWN_SHIELD = 2,
  SPAWN_TRANSPARENCY = 3,
  SPAWN_NOGRAVITY = 4,
  SPAWN_REVGRAVITY = 5,
  SPAWN_PLATFORM_DOWN = 10,
  SPAWN_FOUNTAIN = 11,
  SPAWN_BOMBWAVE = 12,
  SPAWN_PLATFORM_UP = 13,
  SPAWN_CREATURE = 14,
};

// What fills a cell of the main layer.
enum CellKind : uint8_t {
  CELL_OPEN = 0,
  CELL_ROCK = 1,
  CELL_LAVA = 2,  // rock whose surface is molten (solid, animated)
};

// The character of a section: how its passage is shaped.
enum SectionShape {
  SHAPE_CAVE,     // winding passage
  SHAPE_HALLS,    // wide halls with floating rock
  SHAPE_SHAFTS,   // tall chambers with moving platforms
  SHAPE_TUNNEL,   // narrow winding tunnel
  SHAPE_RIBBON,   // ceiling and floor swing up and down as one
  SHAPE_FORK,     // the passage splits around a long rock into a wide and a narrow branch
  SHAPE_SLALOM,   // teeth from the ceiling and the floor in turn
  SHAPE_COUNT,
};

// A section of the cave: where it starts, its shape and the style of its
// art (a palette, a rock texture and decorations, art.h).
struct Leg {
  int start;
  SectionShape shape;
  int style;
};

struct Spawn {
  int column;
  int row;
  int code;  // SpawnCode
};

struct Layout {
  std::vector<uint8_t> cells;    // CellKind, [column * kRows + row]
  std::vector<uint8_t> section;  // style of each cell's section (its number in the classic cave), same indexing
  std::vector<int> ceiling;      // per column: first open row of the passage
  std::vector<int> floor;        // per column: last open row of the passage
  std::vector<Spawn> spawns;
  std::vector<Leg> legs;         // the sections in their order
};

inline size_t CellIndex(int c, int r) { return static_cast<size_t>(c) * kRows + r; }

// The section that starts at a column, and the shape of each section.
int SectionStart(int section);
SectionShape SectionShapeOf(int section);

// Builds the cave for a seed.
Layout MakeLayout(uint64_t seed);

// Places the platforms at (column, row) and the other objects and the bonuses
// of every section into a traced cave (part of MakeLayout).
void PlaceSpawns(Rng &rng, const std::vector<std::pair<int, int>> &platforms, Layout &layout);

}  // namespace level

#endif
