// The level of one game: its copy of the main layer and the masks of solid
// cells, the shape a level must have, the random bonuses, scrolling and the
// block animations' tick.
#include "core/world/map.h"

#include <array>
#include <cstdio>

#include "core/world/game.h"

namespace {

// The bonus blocks in the order of the draw WorldRandom() % 5.
const std::array<int, 5> kBonusBlocks = {BLOCK_BONUS_A, BLOCK_BONUS_B, BLOCK_BONUS_E, BLOCK_BONUS_C,
                                         BLOCK_BONUS_D};

// Cells lie row after row, so column 3 of row 2 is at 2 * LEVEL_COLUMNS + 3. LevelRollBack takes
// the index apart again with % and /, so the two must change together.
size_t CellAt(int column, int row) { return static_cast<size_t>(row) * LEVEL_COLUMNS + column; }

enum { KIND_SOLID = 1, KIND_SPAWN = 2 };

bool SpawnCode(int code) { return (code >= 1 && code <= 5) || (code >= 10 && code <= 14); }

// Solid means that BLOCK_OPEN is missing. The two bits are independent, so one block can be both
// solid and a spawn.
uint8_t BlockKind(const MapBlock &b) {
  return static_cast<uint8_t>((b.flags & BLOCK_OPEN ? 0 : KIND_SOLID) |
                              (SpawnCode(b.uservalue1) ? KIND_SPAWN : 0));
}

// What each block record is to the rules; a store without records has the
// blank record 0 only.
void SortBlocks(LevelState &level) {
  const MapStore &map = *level.map;
  size_t count = map.blocks.empty() ? 1 : map.blocks.size();
  level.blockkinds.resize(count);
  for (size_t n = 0; n < count; n++)
    level.blockkinds[n] = BlockKind(MapBlockRecord(map, static_cast<long>(n)));
}

// The mask bits of one cell from its value.
void MaskCell(LevelState &level, int column, int row) {
  // All three bits are cleared first so that nothing of the cell's former block survives. Row r is
  // bit r of a 16-bit mask, which limits the rows to 16.
  int16_t v = level.cells[CellAt(column, row)];
  uint16_t bit = static_cast<uint16_t>(1u << row);
  uint16_t clear = static_cast<uint16_t>(~bit);
  level.solid[column] &= clear;
  level.animated[column] &= clear;
  level.spawns[column] &= clear;
  // A negative value names an animation, whose block changes as it steps. The cell is only marked
  // here, and LevelSolid looks up the current block when asked.
  if (v < 0) {
    level.animated[column] |= bit;
    return;
  }
  // A value past the last record counts as record 0.
  size_t n = static_cast<size_t>(v) < level.blockkinds.size() ? static_cast<size_t>(v) : 0;
  uint8_t kind = level.blockkinds[n];
  if (kind & KIND_SOLID) level.solid[column] |= bit;
  if (kind & KIND_SPAWN) level.spawns[column] |= bit;
}

}  // namespace

const char *LevelShapeFault(const MapStore &m, char *why, int whysize) {
  if (m.mapwidth != LEVEL_COLUMNS || m.mapheight != LEVEL_ROWS || m.mapblockwidth != LEVEL_BLOCK ||
      m.mapblockheight != LEVEL_BLOCK) {
    std::snprintf(why, whysize,
                  "it has %d x %d blocks of %d x %d pixels, the game needs %d x %d blocks of "
                  "%d x %d",
                  m.mapwidth, m.mapheight, m.mapblockwidth, m.mapblockheight, LEVEL_COLUMNS,
                  LEVEL_ROWS, LEVEL_BLOCK, LEVEL_BLOCK);
    return why;
  }
  if (m.mapblockgapx != LEVEL_BLOCK || m.mapblockgapy != LEVEL_BLOCK || m.mapblockstaggerx != 0 ||
      m.mapblockstaggery != 0) {
    std::snprintf(why, whysize,
                  "its blocks are spaced %d x %d pixels and staggered %d x %d, the game needs "
                  "them side by side",
                  m.mapblockgapx, m.mapblockgapy, m.mapblockstaggerx, m.mapblockstaggery);
    return why;
  }
  if (m.layers[0].empty() || m.layers[1].empty()) {
    std::snprintf(why, whysize, "it lacks its background or its main layer");
    return why;
  }
  // A decoded file always holds a cell per block; a store made otherwise
  // might not, and every reader of the cells counts on it.
  const size_t cells = static_cast<size_t>(LEVEL_COLUMNS) * LEVEL_ROWS;
  if (m.layers[0].size() != cells || m.layers[1].size() != cells) {
    std::snprintf(why, whysize, "its background or its main layer does not hold a cell per block");
    return why;
  }
  return nullptr;
}

// The main layer and the animations are copied, so play changes only the copies. The store itself
// is kept by pointer and must outlive the level. SortBlocks has to run before the loop, since
// MaskCell reads the kinds it fills in.
void SetUpLevel(LevelState *level, const MapStore &map) {
  level->map = &map;
  level->cells = map.layers[1];
  level->anims = map.anims;
  MapInitAnims(level->anims);
  level->solid.assign(LEVEL_COLUMNS, 0);
  level->animated.assign(LEVEL_COLUMNS, 0);
  level->spawns.assign(LEVEL_COLUMNS, 0);
  level->edits = 0;
  SortBlocks(*level);
  for (int column = 0; column < LEVEL_COLUMNS; column++)
    for (int row = 0; row < LEVEL_ROWS; row++) MaskCell(*level, column, row);
}

MapLayer LevelLayer(const LevelState &level) {
  return MapLayer{level.map, level.cells.data(), &level.anims};
}

// Outside the map this yields record 0, whatever its flags are, while LevelSolid answers false
// there.
const MapBlock &LevelBlock(const LevelState &level, int column, int row) {
  if (column < 0 || row < 0 || column >= LEVEL_COLUMNS || row >= LEVEL_ROWS)
    return MapBlockRecord(*level.map, 0);
  return MapResolveCell(*level.map, level.anims, level.cells[CellAt(column, row)]);
}

bool LevelSolid(const LevelState &level, int column, int row) {
  if (column < 0 || row < 0 || column >= LEVEL_COLUMNS || row >= LEVEL_ROWS) return false;
  uint16_t bit = static_cast<uint16_t>(1u << row);
  if (level.solid[column] & bit) return true;
  if (!(level.animated[column] & bit)) return false;
  return !(LevelBlock(level, column, row).flags & BLOCK_OPEN);
}

// Rows with an animated cell are included whatever they show now, so the caller must still check
// the block's code.
uint16_t LevelSpawnRows(const LevelState &level, int column) {
  if (column < 0 || column >= LEVEL_COLUMNS) return 0;
  return level.spawns[column] | level.animated[column];
}

void SetLevelCell(LevelState &level, int column, int row, int value) {
  if (column < 0 || row < 0 || column >= LEVEL_COLUMNS || row >= LEVEL_ROWS) return;
  size_t at = CellAt(column, row);
  // The old value and the old edits are saved before either is overwritten.
  if (level.journaling)
    level.journal.push_back(LevelChange{static_cast<int32_t>(at), level.cells[at], level.edits});
  level.cells[at] = static_cast<int16_t>(static_cast<uint16_t>(value));
  // A running hash of the writes. Because it multiplies after each one, the same writes in another
  // order generally give another value, and writing a value already there counts too.
  level.edits = (level.edits ^ (static_cast<uint64_t>(at) << 16 | static_cast<uint16_t>(value))) *
                0x100000001B3ull;
  MaskCell(level, column, row);
}

void StepLevelAnims(LevelState &level) {
  if (level.journaling) {
    // Cell -1 marks an animation step. Each such entry has one saved set in oldanims, pushed in
    // the same order, so LevelRollBack can pop both together.
    level.journal.push_back(LevelChange{-1, 0, level.edits});
    level.oldanims.push_back(level.anims);
  }
  MapUpdateAnims(level.anims);
}

// Starts journaling and returns the point to roll back to. Marks can be nested, but
// LevelEndJournal empties the journal and makes them all useless.
size_t LevelMark(LevelState &level) {
  level.journaling = true;
  return level.journal.size();
}

void LevelEndJournal(LevelState &level) {
  level.journaling = false;
  level.journal.clear();
  level.oldanims.clear();
}

void LevelRollBack(LevelState &level, size_t mark) {
  // Changes are undone newest first. If a cell went from 4 to 0 to 9, the journal holds 4 and then
  // 0, so the cell returns to 0 and finally to 4.
  while (level.journal.size() > mark) {
    const LevelChange &change = level.journal.back();
    if (change.cell < 0) {
      level.anims.swap(level.oldanims.back());
      level.oldanims.pop_back();
    } else {
      level.cells[static_cast<size_t>(change.cell)] = change.value;
      // The masks are not journaled; they are rebuilt from the restored value.
      MaskCell(level, change.cell % LEVEL_COLUMNS, change.cell / LEVEL_COLUMNS);
    }
    level.edits = change.edits;
    level.journal.pop_back();
  }
}

namespace {

void ResetScroll(MapRecord &map) {
  map.speed = map.minspeed;
  map.scrolldelay = 0;
  map.scrollx = 0;
  map.scrollcount = 0;
  map.bgscrollx = 0;
  map.bgscrollcount = 0;
}

// An open row 1..12 of the column, or 0 when 19 draws found none (the 20th
// draw never counts).
int FindOpenRow(World &w, int column) {
  for (int draw = 1; draw <= 20; draw++) {
    // Each draw advances the world's generator, so the number of tries shifts every later draw. A
    // replay must make the same ones.
    int row = NextRandom(&w.worldrandom) % 12 + 1;
    if (LevelBlock(w.level, column, row).flags & BLOCK_OPEN) return draw < 20 ? row : 0;
  }
  return 0;
}

// Scatters bonus blocks over candidate columns, more often at easy levels.
void PlaceRandomBonuses(World &w) {
  int level = w.difficulty[DIFF_LEVEL];
  // Candidates are 20 columns apart at level 0 and 56 apart at level 3.
  for (int column = 0; column < LEVEL_COLUMNS; column += 12 * level + 20) {
    // At level 0 remainders 11 to 39 pass, at level 2 only 31 to 39. At level 3 the limit is 40,
    // which no remainder exceeds, so no bonus is placed, though the draw is still used up.
    if (NextRandom(&w.worldrandom) % 40 <= 10 * level + 10) continue;
    int row = FindOpenRow(w, column);
    if (row == 0) continue;
    SetLevelCell(w.level, column, row, kBonusBlocks[NextRandom(&w.worldrandom) % 5]);
  }
}

}  // namespace

// The level must be set up before bonuses are placed, as finding open rows and writing cells need
// its cells and masks. The difficulty, the minimum speed and the generator must already be set.
void InitMap(World &w, const MapStore &level) {
  SetUpLevel(&w.level, level);
  ResetScroll(w.Map);
  PlaceRandomBonuses(w);
}

// Block animations step on every tenth tick.
void UpdateMapAnims(World &w) {
  // The counter runs from 0 to 9, and a carried-in value can make the first step come sooner.
  if (w.animtick == 9) {
    w.animtick = 0;
    StepLevelAnims(w.level);
  } else {
    w.animtick++;
  }
}

// The main layer moves speed pixels a tick, the background one every third.
int ScrollMap(World &w) {
  MapRecord &map = w.Map;
  int moved = 0;
  map.scrollcount += 1;
  // With a delay of 0 the layer moves every tick; a delay of 2 would move it every third.
  if (map.scrollcount > map.scrolldelay) {
    map.scrollcount = 0;
    map.scrollx += map.speed;
    moved = map.speed;
  }
  map.bgscrollcount += 1;
  if (map.bgscrollcount > 2) {
    map.bgscrollcount = 0;
    map.bgscrollx += 1;
  }
  // The pixels moved this tick, 0 when the main layer rested.
  return moved;
}
