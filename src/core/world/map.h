// The level as one game has it: the level file's main layer copied and
// changed by the game (spawns taken, blocks knocked out, random bonuses),
// its animations as the game steps them, and masks of the solid cells kept
// up to date with every change, from which the crash test answers. Also the
// shape the game needs of a level, and scrolling.
//
// Callers: the world (game.h), the presentation (draws the cells), the
// autopilot (reads the masks), the tests.
#ifndef VORTANA_CORE_WORLD_MAP_H
#define VORTANA_CORE_WORLD_MAP_H

#include <cstdint>
#include <vector>

#include "core/level/tilemap.h"

// Level geometry the game relies on.
enum {
  LEVEL_COLUMNS = 5000,
  LEVEL_ROWS = 14,
  LEVEL_BLOCK = 16,
};

// The bonus blocks of the level's block table.
enum {
  BLOCK_BONUS_A = 834,
  BLOCK_BONUS_B = 836,
  BLOCK_BONUS_C = 838,
  BLOCK_BONUS_D = 839,
  BLOCK_BONUS_E = 847,
};

// One change of a journaled level, to be taken back: a cell's old value,
// or (cell -1) the animations as they were.
struct LevelChange {
  int32_t cell;
  int16_t value;
  uint64_t edits;
};

struct LevelState {
  const MapStore *map = nullptr;  // the level file, never changed by the game
  std::vector<int16_t> cells;     // the main layer, LEVEL_COLUMNS x LEVEL_ROWS, row by row
  std::vector<MapAnim> anims;     // the level file's animations as the game steps them
  // Per column, bit r for row r: the cell is a block without BLOCK_OPEN;
  // the cell is an animation (whose openness and code are read from its
  // frame).
  // The cell's block carries an object's spawn code (uservalue1 1..5 or
  // 10..14), read as the column enters the frame.
  std::vector<uint16_t> solid;
  std::vector<uint16_t> animated;
  std::vector<uint16_t> spawns;
  // Per block record: bit 0 solid, bit 1 a spawn code; block record 0's
  // for a cell that names no record.
  std::vector<uint8_t> blockkinds;
  // A digest of every cell written since the level was set up: with the
  // level file and the seed it tells the cells, at a fraction of the cost
  // of reading them all.
  uint64_t edits = 0;
  // While journaling, every change is noted so that it can be taken back.
  bool journaling = false;
  std::vector<LevelChange> journal;
  std::vector<std::vector<MapAnim>> oldanims;
};

// Why the game cannot fly a level, or null when it can: 5000 x 14 blocks of
// 16 x 16 pixels, neither spaced nor staggered, with a background and a main
// layer of a cell per block.
const char *LevelShapeFault(const MapStore &map, char *why, int whysize);

// Copies the level file's main layer and animations into *level and makes
// its masks (the level's shape must be right).
void SetUpLevel(LevelState *level, const MapStore &map);

// The level's main layer for the map queries and drawing.
MapLayer LevelLayer(const LevelState &level);
const MapBlock &LevelBlock(const LevelState &level, int column, int row);
// Whether the cell at (column, row) is solid: its block (animation
// resolved) lacks BLOCK_OPEN. False outside the level.
bool LevelSolid(const LevelState &level, int column, int row);
// The rows of a column whose cells may hold a spawn code: bit r for row r.
uint16_t LevelSpawnRows(const LevelState &level, int column);
// Writes a cell and keeps the masks.
void SetLevelCell(LevelState &level, int column, int row, int value);
// One step of every animation.
void StepLevelAnims(LevelState &level);

// Looking ahead (the autopilot): from a mark on, every change of the level
// is journaled; LevelRollBack takes back all changes since a mark, which is
// the level as it was when the mark was taken.
size_t LevelMark(LevelState &level);
void LevelRollBack(LevelState &level, size_t mark);
// Stops journaling and forgets the journal: the changes since the marks
// stay.
void LevelEndJournal(LevelState &level);

#endif
