// Small levels for the game-world tests: 5000 x 14 blocks of 16 pixels, a
// background and a main layer, written with the FMP writer and read back
// into a store as the game reads a level, and a world set up on them. The
// world needs nothing but the core: no display, no data file, no folder.
#ifndef VORTANA_TEST_WORLD_FIXTURE_H
#define VORTANA_TEST_WORLD_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/level/fmpwriter.h"
#include "core/level/tilemap.h"
#include "core/world/game.h"
#include "core/world/map.h"
#include "support/testlevel.h"

namespace worldtest {

// A level from the bytes the writer makes of it, read with the cells only,
// as a verification reads one; an empty store (mapwidth 0) when the writer
// or the reader refuses it.
inline MapStore StoreOf(const fmp::Map &level) {
  std::vector<uint8_t> bytes = fmp::WriteMap(level);
  MapStore store;
  MapError error;
  if (bytes.empty() || MapDecode(bytes.data(), bytes.size(), MAPLOAD_CELLS, &store, &error) != 0)
    return MapStore{};
  return store;
}

// The events of one kind among those a tick posted.
inline int CountEvents(const Events &events, int kind) {
  int n = 0;
  for (int i = 0; i < events.count; i++) n += events.list[i].kind == kind;
  return n;
}

// The first event of a kind, or null.
inline const WorldEvent *FindEvent(const Events &events, int kind) {
  for (int i = 0; i < events.count; i++)
    if (events.list[i].kind == kind) return &events.list[i];
  return nullptr;
}

// What a crash test finds: whether the ship meets rock, and the map pixel
// where it first does.
struct Contact {
  bool hit = false;
  int px = 0, py = 0;
};

// The crash test as a plain pixel scan, the way the game always made it: a
// block query every 2 pixels over the ship's rectangle, column by column,
// the first block without BLOCK_OPEN the contact; no test above the top or
// in the bottom strip of the playfield. The masks must answer the same.
inline Contact ReferenceCrashScan(const World &w) {
  const ShipRecord &ship = w.Ship;
  int sx = static_cast<int>(w.Map.scrollx + ship.x);
  int sy = static_cast<int>(ship.y);
  int width = kShipKinds[ship.kind].w, height = kShipKinds[ship.kind].h;
  if (ship.y < 0 || ship.y > 222 - height) return Contact{};
  MapLayer layer = LevelLayer(w.level);
  for (int px = sx; px < sx + width; px += 2) {
    for (int py = sy; py < sy + height; py += 2) {
      const MapBlock *block = MapGetBlockInPixels(layer, px, py);
      if (block && !(block->flags & BLOCK_OPEN)) return Contact{true, px, py};
    }
  }
  return Contact{};
}

// The crash test of the world itself on the same world, its level given
// back afterwards and journaling as before; "" when it answers as the
// reference scan does, else what differs.
inline std::string CompareCrashTests(World &w) {
  Contact want = ReferenceCrashScan(w);
  bool journaling = w.level.journaling;
  size_t mark = LevelMark(w.level);
  int cx = -1, cy = -1;
  Events events;
  int got = PlayerCrash(w, &cx, &cy, &events);
  std::string difference;
  auto differ = [&difference](const std::string &what) { difference += what + "; "; };
  if ((got == -1) != want.hit) differ(want.hit ? "the masks missed the rock" : "the masks found rock");
  if (got == -1 && want.hit) {
    if (cx != want.px - w.Map.scrollx || cy != want.py)
      differ("contact (" + std::to_string(cx) + ", " + std::to_string(cy) + "), the scan's (" +
             std::to_string(want.px - w.Map.scrollx) + ", " + std::to_string(want.py) + ")");
    size_t knocked = static_cast<size_t>(want.py / LEVEL_BLOCK) * LEVEL_COLUMNS + want.px / LEVEL_BLOCK;
    if (w.level.journal.size() != mark + 1 || w.level.journal.back().cell != static_cast<int32_t>(knocked))
      differ("another block knocked out than the scan's");
  }
  LevelRollBack(w.level, mark);
  if (!journaling) LevelEndJournal(w.level);
  return difference;
}

// A level with objects of every kind, a floor and a ceiling.
inline void FurnishLevel(fmp::Map &level) {
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    SetCell(level, column, 0, TEST_SOLID);
    SetCell(level, column, 13, TEST_SOLID);
  }
  for (int column = 30; column < 1200; column += 23) {
    int code = SPAWN_PLATFORM_DOWN + (column / 23) % 5;
    SetCell(level, column, 2 + column % 10, SpawnBlock(code));
    SetCell(level, column + 11, 4 + column % 7, BonusBlock(1 + column % 5));
  }
}

// A world on the open test level: the tilting ship, level 1, gravity 0,
// nothing carried over from an earlier game. Tests change `level`,
// `settings`, `carry` and `seed` before StartGame.
class WorldTest : public ::testing::Test {
 protected:
  WorldTest() { settings.level = 1; }

  // Starts a game on `level`. Unless asked to keep them, the random bonuses
  // are taken out again, so that the level holds only what the test put
  // there.
  void StartGame(bool keeprandom = false) {
    store = StoreOf(level);
    ASSERT_EQ(store.mapwidth, LEVEL_COLUMNS) << "the test level cannot be read";
    std::string why;
    ASSERT_EQ(InitWorld(&w, store, settings, seed, carry, &why), 0) << why;
    if (!keeprandom) SetUpLevel(&w.level, store);
    events = Events{};
  }

  // The events list emptied, for a part of a tick run on its own.
  Events *Fresh() {
    events = Events{};
    return &events;
  }

  // The value of a main-layer cell of the world's level.
  int Cell(int column, int row) const {
    return w.level.cells[static_cast<size_t>(row) * LEVEL_COLUMNS + column];
  }

  int Count(int kind) const { return CountEvents(events, kind); }

  fmp::Map level = MakeLevel();
  MapStore store;
  WorldSettings settings;
  CarriedState carry{};
  uint64_t seed = 1;  // the world's seed of the next StartGame
  World w;
  Events events;
};

}  // namespace worldtest

#endif
