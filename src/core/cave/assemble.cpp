// Builds the map: every distinct tile becomes one graphic, every distinct
// (graphic, flags, spawn code) one block record. Records 834 to 847 are kept
// for the bonuses that the game writes into the level by number.
#include "core/cave/assemble.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "core/cave/art.h"
#include "core/cave/rng.h"

namespace level {

namespace {

// Paints the cells of a cave layout into a table of shared tiles and numbers each cell by the
// record or animation it shows. AssembleMap prepares the table, fills the main layer and then the
// back layer, and only then converts the cells, because animation numbers depend on the final
// count. Every painted tile passes through AddGraphic and AddBlock, whose lookup maps in Tileset
// make equal tiles share one entry. GridOfMap goes the other way and reads open cells and
// platforms back from a finished map.
struct Tileset {
  fmp::Map map;
  std::map<std::string, int> graphics;
  std::map<std::tuple<int, int, int>, int> blocks;
  std::map<std::tuple<int, int, int, int>, int> anims;  // decoration, section, variant, phase
  // The block of each rock tile painted so far (style, variant, open sides):
  // most rock cells repeat one, and painting it again would only find the
  // same graphic and block.
  std::map<std::tuple<int, int, unsigned>, int> rocks;
  // Record 0 is taken by the empty open block, so numbering starts at 1.
  int nextRecord = 1;
};

// A colour as it survives the 16-bit file: nothing opaque may turn into the
// mask colour 0xF81F.
Rgb Visible(Rgb c) {
  // Red and blue of 248 or more with green of 3 or less would pack to the mask colour. Green 4 is
  // the smallest value that leaves a bit after the shift by 2.
  if ((c.r >> 3) == 31 && (c.g >> 2) == 0 && (c.b >> 3) == 31) c.g = 4;
  return c;
}

int AddGraphic(Tileset &ts, const Pixels &pixels) {
  std::string key(pixels.size() * 3, '\0');
  for (size_t i = 0; i < pixels.size(); i++) {
    // True magenta has to bypass Visible, which would otherwise turn the transparent pixels
    // opaque.
    Rgb c = pixels[i] == kMagenta ? kMagenta : Visible(pixels[i]);
    key[3 * i] = static_cast<char>(c.r);
    key[3 * i + 1] = static_cast<char>(c.g);
    key[3 * i + 2] = static_cast<char>(c.b);
  }
  auto found = ts.graphics.find(key);
  if (found != ts.graphics.end()) return found->second;
  int index = static_cast<int>(ts.map.graphics.size());
  // The lookup key doubles as the stored image: three bytes per pixel, row by row, with the
  // colours already adjusted.
  ts.map.graphics.push_back(fmp::Graphic{std::vector<uint8_t>(key.begin(), key.end())});
  ts.graphics.emplace(key, index);
  return index;
}

int AddBlock(Tileset &ts, int graphic, uint8_t flags, int code) {
  auto key = std::make_tuple(graphic, int{flags}, code);
  auto found = ts.blocks.find(key);
  if (found != ts.blocks.end()) return found->second;
  // Jumps from 833 straight to 848, so the reserved range is never handed out.
  if (ts.nextRecord == kBonusBlocks[0]) ts.nextRecord = kMinBlockRecords;
  int record = ts.nextRecord++;
  fmp::Block block;
  block.bg = graphic;
  block.flags = flags;
  block.user1 = code;
  // Records below 848 replace a prefilled entry. From 848 on, the next number equals the table's
  // size, so push_back lands exactly at index record.
  if (record < static_cast<int>(ts.map.blocks.size())) {
    ts.map.blocks[record] = block;
  } else {
    ts.map.blocks.push_back(block);
  }
  ts.blocks.emplace(key, record);
  return record;
}

// Block 0 (open, masked, empty) fills the table up to the bonus records.
void StartTileset(Tileset &ts) {
  ts.map.width = kColumns;
  ts.map.height = kRows;
  ts.map.depth = 16;
  ts.map.type = 1;
  Pixels empty;
  empty.fill(kMagenta);
  // This must be the first graphic added: its index 0 is what the key of block 0 below and
  // SpawnCell count on.
  AddGraphic(ts, empty);
  fmp::Block open;
  open.flags = kFlagOpen | kFlagMasked;
  ts.map.blocks.assign(kMinBlockRecords, open);
  // Registering block 0 makes AddBlock return 0 for an empty open cell without a code, instead of
  // spending a new record on it.
  ts.blocks.emplace(std::make_tuple(0, int{open.flags}, 0), 0);
  // The bonus records are not entered in ts.blocks, so AddBlock cannot return one; cells reach
  // them only through kBonusBlocks.
  for (int i = 0; i < 5; i++) ts.map.blocks[kBonusBlocks[i]].user1 = kBonusKinds[i];
}

struct AnimPlan {
  std::vector<int> sequence;  // frames of the painted decoration, in order
  uint8_t type;
  uint8_t delay;
};

AnimPlan PlanOf(Decoration deco) {
  switch (deco) {
    // Repeating a frame number holds that picture longer: the drip rests on frame 0 for four of
    // its nine steps.
    case DECO_DRIP: return {{0, 0, 0, 0, 1, 2, 3, 4, 5}, 1, 0};
    case DECO_LANTERN: return {{0, 1, 0, 2, 1, 0}, 1, 0};
    case DECO_CRYSTAL:
    case DECO_CRYSTAL_HANGING: return {{0, 1, 2, 3}, 5, 1};
    case DECO_MUSHROOMS: return {{0, 1, 2, 3}, 5, 2};
    case DECO_BEACON:
    case DECO_BEACON_HANGING: return {{0, 1, 2, 3}, 1, 1};
    default: return {{0, 1, 2, 3}, 1, 0};
  }
}

// The animation of a decoration in a section, starting `phase` frames in;
// made once and shared by every cell that shows it. Returns its index.
int DecorationAnim(Tileset &ts, Decoration deco, int section, int variant, int phase) {
  auto key = std::make_tuple(int{deco}, section, variant, phase);
  auto found = ts.anims.find(key);
  if (found != ts.anims.end()) return found->second;
  AnimPlan plan = PlanOf(deco);
  fmp::Anim anim;
  anim.type = plan.type;
  anim.delay = plan.delay;
  size_t n = plan.sequence.size();
  for (size_t i = 0; i < n; i++) {
    // The phase rotates the sequence. The lantern's 0 1 0 2 1 0 with phase 1 becomes 1 0 2 1 0 0.
    int frame = plan.sequence[(i + phase) % n];
    // A frame that occurs again is painted again, but AddGraphic and AddBlock find the earlier
    // entry, so the tables do not grow.
    int graphic = AddGraphic(ts, PaintDecoration(deco, section, frame, variant));
    anim.frames.push_back(AddBlock(ts, graphic, kFlagOpen | kFlagMasked, 0));
  }
  int index = static_cast<int>(ts.map.anims.size());
  ts.map.anims.push_back(anim);
  ts.anims.emplace(key, index);
  return index;
}

// Molten lava: solid in every frame.
int LavaAnim(Tileset &ts, int phase) {
  // Decoration values start at 0, so -1 in the first place keeps lava apart from every decoration
  // in the shared map.
  auto key = std::make_tuple(-1, 5, 0, phase);
  auto found = ts.anims.find(key);
  if (found != ts.anims.end()) return found->second;
  fmp::Anim anim;
  anim.type = 1;
  anim.delay = 1;
  for (int f = 0; f < 4; f++) anim.frames.push_back(AddBlock(ts, AddGraphic(ts, PaintLava(f, phase)), 0, 0));
  int index = static_cast<int>(ts.map.anims.size());
  ts.map.anims.push_back(anim);
  ts.anims.emplace(key, index);
  return index;
}

// Layer cells while the map is built: records as they are, animation i as
// -(i + 1) until the number of animations is known.
int AnimCell(int anim) { return -(anim + 1); }

// Cells beyond the map count as closed, so rock on the border gets no lit or dark edge towards the
// outside.
bool IsOpen(const Layout &layout, int c, int r) {
  if (c < 0 || c >= kColumns || r < 0 || r >= kRows) return false;
  return layout.cells[CellIndex(c, r)] == CELL_OPEN;
}

// Lava and cells beyond the map are not rock, so OpenCell hangs or stands nothing on them.
bool IsRock(const Layout &layout, int c, int r) {
  return c >= 0 && c < kColumns && r >= 0 && r < kRows && layout.cells[CellIndex(c, r)] == CELL_ROCK;
}

unsigned OpenSides(const Layout &layout, int c, int r) {
  // The directions run clockwise from north, in the bit order of OpenSide and of NearestOpen in
  // the painter; all three must change together. Open cells to the north, north-east and east give
  // 1 + 2 + 4 = 7.
  static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  unsigned open = 0;
  for (int i = 0; i < 8; i++) {
    if (IsOpen(layout, c + kDx[i], r + kDy[i])) open |= 1u << i;
  }
  return open;
}

int StyleAt(const Layout &layout, int c, int r) {
  return (c >= kGateStart && c <= kGateEnd) ? kGateStyle : layout.section[CellIndex(c, r)];
}

int RockCell(Tileset &ts, const Layout &layout, uint64_t seed, int c, int r) {
  if (layout.cells[CellIndex(c, r)] == CELL_LAVA) return AnimCell(LavaAnim(ts, c & 1));
  // The odds must add up to 100, or the loop below could run past the table. A roll of 80 leaves
  // 18 after the first entry and 2 after the second, which picks variant 2.
  static const int kVariantOdds[kRockVariants] = {62, 16, 14, 8};  // percent
  // The roll depends on position and seed alone and takes nothing from the Rng, so rock variants
  // can change without moving the decorations. Only the low 32 bits of the seed count here.
  int roll = Hash(c, r, static_cast<uint32_t>(seed)) % 100, variant = 0;
  while (roll >= kVariantOdds[variant]) roll -= kVariantOdds[variant++];
  auto key = std::make_tuple(StyleAt(layout, c, r), variant, OpenSides(layout, c, r));
  auto found = ts.rocks.find(key);
  if (found != ts.rocks.end()) return found->second;
  // Flags 0 leave out kFlagOpen, which is what makes the cell solid for GridOfMap.
  int block = AddBlock(ts, AddGraphic(ts, PaintRock(std::get<0>(key), variant, std::get<2>(key))), 0, 0);
  ts.rocks.emplace(key, block);
  return block;
}

int SpawnCell(Tileset &ts, const Spawn &spawn, int section) {
  // A bonus must use its reserved record, because the game knows it by that number; other codes
  // get a record of their own from AddBlock.
  for (int i = 0; i < 5; i++) {
    if (kBonusKinds[i] == spawn.code) return kBonusBlocks[i];
  }
  // Only the fountain is painted; any other code sits on the empty graphic 0.
  int graphic = spawn.code == SPAWN_FOUNTAIN ? AddGraphic(ts, PaintDecoration(DECO_FOUNTAIN, section, 0, 0)) : 0;
  return AddBlock(ts, graphic, kFlagOpen | kFlagMasked, spawn.code);
}

struct DecoChance {
  Decoration deco;
  int percent;
};

// What grows under the ceilings and on the floors of each section.
struct SectionDecor {
  // The two options share one roll of 100, so their percentages may add up to at most 100. An
  // entry of 0 is a filler that can never be picked.
  DecoChance ceiling[2];
  DecoChance floor[2];
};

constexpr SectionDecor kDecor[kSections] = {
    {{{DECO_MOSS, 35}, {DECO_MOSS, 0}}, {{DECO_GRASS, 35}, {DECO_PEBBLES, 10}}},
    {{{DECO_DRIP, 15}, {DECO_MOSS, 25}}, {{DECO_PEBBLES, 15}, {DECO_GRASS, 15}}},
    {{{DECO_CRYSTAL_HANGING, 15}, {DECO_MOSS, 0}}, {{DECO_CRYSTAL, 18}, {DECO_PEBBLES, 8}}},
    {{{DECO_LANTERN, 10}, {DECO_MOSS, 8}}, {{DECO_PEBBLES, 10}, {DECO_GRASS, 0}}},
    {{{DECO_ICICLES, 35}, {DECO_DRIP, 8}}, {{DECO_CRYSTAL, 10}, {DECO_PEBBLES, 6}}},
    {{{DECO_CRYSTAL_HANGING, 5}, {DECO_MOSS, 0}}, {{DECO_PEBBLES, 10}, {DECO_GRASS, 0}}},
    {{{DECO_MOSS, 30}, {DECO_DRIP, 6}}, {{DECO_MUSHROOMS, 30}, {DECO_GRASS, 15}}},
    {{{DECO_CRYSTAL_HANGING, 20}, {DECO_MOSS, 0}}, {{DECO_CRYSTAL, 20}, {DECO_PEBBLES, 6}}},
    {{{DECO_DRIP, 8}, {DECO_MOSS, 0}}, {{DECO_PEBBLES, 8}, {DECO_CRYSTAL, 6}}},
    {{{DECO_LANTERN, 8}, {DECO_MOSS, 0}}, {{DECO_PEBBLES, 8}, {DECO_GRASS, 0}}},
};

// A decoration cell, or the record 0 of open space.
int DecoCell(Tileset &ts, Rng &rng, Decoration deco, int section) {
  // Each draw advances the shared Rng, so adding or removing one changes the decorations of the
  // cells that follow for the same seed.
  int variant = Range(rng, 0, 2);
  // Taking the variant modulo 2 and a small set of phases limits how many animations each
  // decoration adds to the map.
  if (DecorationFrames(deco) > 1) return AnimCell(DecorationAnim(ts, deco, section, variant % 2, Range(rng, 0, 2)));
  return AddBlock(ts, AddGraphic(ts, PaintDecoration(deco, section, 0, variant)), kFlagOpen | kFlagMasked, 0);
}

int PickDecor(Tileset &ts, Rng &rng, const DecoChance (&options)[2], int section) {
  int roll = Range(rng, 0, 99);
  for (const DecoChance &o : options) {
    if (roll < o.percent) return DecoCell(ts, rng, o.deco, section);
    // Subtracting moves the next option's range down to 0. With 15 and 15 percent, a roll of 20
    // fails the first, becomes 5 and takes the second; 30 or more leaves the cell empty.
    roll -= o.percent;
  }
  return 0;
}

// Beacons of the final straight: every sixth column, lights chasing to the gate.
int BeaconCell(Tileset &ts, int c, bool hanging) {
  // Successive beacons get phases 0, 3, 2, 1, so each shows at one step what its left neighbour
  // showed a step earlier. The outer remainder turns 4 into 0.
  int phase = (4 - (c - kStraightStart) / 6 % 4) % 4;
  return AnimCell(DecorationAnim(ts, hanging ? DECO_BEACON_HANGING : DECO_BEACON, 9, 0, phase));
}

// The open cell's content: finish curtain, beacon, decoration or nothing.
int OpenCell(Tileset &ts, Rng &rng, const Layout &layout, int c, int r) {
  int section = layout.section[CellIndex(c, r)];
  // The order of the tests decides what wins: finish, then lava, then beacons, then the section's
  // decorations. The row sets the phase, so the curtain's frames are staggered down the column.
  if (c == kFinishColumn) return AnimCell(DecorationAnim(ts, DECO_FINISH, kGateStyle, 0, r % 4));
  bool rockAbove = IsRock(layout, c, r - 1), rockBelow = IsRock(layout, c, r + 1);
  bool lavaBelow = r + 1 < kRows && layout.cells[CellIndex(c, r + 1)] == CELL_LAVA;
  // Embers take section 5 whatever the cell's own section is, to match the lava, which is always
  // painted in that style.
  if (lavaBelow) return Chance(rng, 40) ? DecoCell(ts, rng, DECO_EMBERS, 5) : 0;
  if (c >= kStraightStart && c < kGateStart && (c - kStraightStart) % 6 == 0 && (rockAbove || rockBelow)) {
    // With rock on both sides the beacon hangs.
    return BeaconCell(ts, c, rockAbove);
  }
  // Both rows are inclusive: ceiling 10 and floor 13 make 4 open rows, too few for decorations.
  // Embers and beacons are decided above and ignore this limit.
  if (layout.floor[c] - layout.ceiling[c] + 1 < 5) return 0;
  if (rockAbove && !rockBelow) return PickDecor(ts, rng, kDecor[section].ceiling, section);
  if (rockBelow && !rockAbove) return PickDecor(ts, rng, kDecor[section].floor, section);
  return 0;
}

std::vector<int> MainLayer(Tileset &ts, const Layout &layout, uint64_t seed) {
  // Each layer mixes the seed with its own constant, so the two layers do not draw the same
  // sequence.
  Rng rng{seed ^ 0x5DEECE66Dull};
  std::vector<int> cells(static_cast<size_t>(kColumns) * kRows, 0);
  std::map<std::pair<int, int>, const Spawn *> spawns;
  // The map holds pointers into layout.spawns, which must stay unchanged while the cells are
  // filled. If two spawns share a cell, the later one replaces the earlier.
  for (const Spawn &s : layout.spawns) spawns[{s.column, s.row}] = &s;
  for (int c = 0; c < kColumns; c++) {
    for (int r = 0; r < kRows; r++) {
      // Storage goes row by row although the loops go column by column. Swapping the loops would
      // hand the random draws to other cells and change the level of a given seed.
      int &cell = cells[static_cast<size_t>(r) * kColumns + c];
      auto spawn = spawns.find({c, r});
      // Solid cells are tested first, so a spawn placed in rock or lava is dropped.
      if (layout.cells[CellIndex(c, r)] != CELL_OPEN) {
        cell = RockCell(ts, layout, seed, c, r);
      } else if (spawn != spawns.end()) {
        cell = SpawnCell(ts, *spawn->second, layout.section[CellIndex(c, r)]);
      } else {
        cell = OpenCell(ts, rng, layout, c, r);
      }
    }
  }
  return cells;
}

// The background: chunks in a random order, never the same twice in a row.
std::vector<int> BackLayer(Tileset &ts, uint64_t seed) {
  Rng rng{seed ^ 0xB16B00B5ull};
  std::vector<int> cells(static_cast<size_t>(kColumns) * kRows, 0);
  std::map<std::tuple<int, int, int>, int> made;
  int chunk = 0;
  for (int c = 0; c < kColumns; c++) {
    // The step is 1 or 2 modulo 3, never 0, which rules out a repeat: chunk 2 with step 2 becomes
    // 4 % 3 = 1.
    if (c % kBackgroundChunkColumns == 0 && c > 0) chunk = (chunk + Range(rng, 1, kBackgroundChunks - 1)) % kBackgroundChunks;
    for (int r = 0; r < kRows; r++) {
      // Each tile of a chunk is painted once; later appearances of the chunk reuse its records
      // from this map.
      auto key = std::make_tuple(chunk, c % kBackgroundChunkColumns, r);
      auto found = made.find(key);
      if (found == made.end()) {
        int graphic = AddGraphic(ts, PaintBackground(chunk, c % kBackgroundChunkColumns, r));
        found = made.emplace(key, AddBlock(ts, graphic, 0, 0)).first;
      }
      cells[static_cast<size_t>(r) * kColumns + c] = found->second;
    }
  }
  return cells;
}

// Final cell values: animation i becomes i - A, A the number of animations.
std::vector<int16_t> Finish(const std::vector<int> &cells, int anims) {
  std::vector<int16_t> out(cells.size());
  for (size_t i = 0; i < cells.size(); i++) {
    int v = cells[i];
    // With 10 animations, animation 0 is held as -1 and becomes -10, and animation 9 is held as
    // -10 and becomes -1. Records keep their number, which must fit in 16 bits.
    out[i] = static_cast<int16_t>(v >= 0 ? v : (-v - 1) - anims);
  }
  return out;
}

}  // namespace

fmp::Map AssembleMap(const Layout &layout, uint64_t seed) {
  Tileset ts;
  StartTileset(ts);
  std::vector<int> main = MainLayer(ts, layout, seed);
  std::vector<int> back = BackLayer(ts, seed);
  // Both layers must be complete before this count is taken; an animation added later would shift
  // the meaning of every negative cell.
  int anims = static_cast<int>(ts.map.anims.size());
  // The order matters: the main layer has to be layer 1, where GridOfMap looks for the passage.
  ts.map.layers = {Finish(back, anims), Finish(main, anims)};
  return ts.map;
}

PassageGrid GridOfMap(const fmp::Map &map) {
  PassageGrid grid;
  grid.columns = map.width;
  grid.rows = map.height;
  grid.open.assign(static_cast<size_t>(map.width) * map.height, 0);
  const std::vector<int16_t> &layer = map.layers[1];
  int anims = static_cast<int>(map.anims.size());
  for (int r = 0; r < map.height; r++) {
    for (int c = 0; c < map.width; c++) {
      int v = layer[static_cast<size_t>(r) * map.width + c];
      bool open = true;
      if (v >= 0) {
        open = map.blocks[v].flags & kFlagOpen;
        int code = map.blocks[v].user1;
        if (code == SPAWN_PLATFORM_DOWN || code == SPAWN_PLATFORM_UP) grid.platforms.push_back({c, r});
      } else {
        // Adding the count undoes the step in Finish: with 10 animations, cell -10 is animation 0.
        // One solid frame closes the cell, as with lava.
        for (int32_t f : map.anims[anims + v].frames) open = open && (map.blocks[f].flags & kFlagOpen);
      }
      // The grid is stored column by column, unlike the layer, so the two indices differ on
      // purpose.
      grid.open[static_cast<size_t>(c) * map.height + r] = open ? 1 : 0;
    }
  }
  return grid;
}

}  // namespace level
