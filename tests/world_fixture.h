// Small levels for the game-world tests: 5000 x 14 blocks of 16 pixels, a
// background and a main layer, written with the FMP writer into a temporary
// directory and loaded through InitGame.
#ifndef VORTANA_TEST_WORLD_FIXTURE_H
#define VORTANA_TEST_WORLD_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/display.h"
#include "presentation/explosion.h"
#include "core/level/fmpwriter.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "app/main.h"
#include "core/world/map.h"
#include "support/headless.h"
#include "support/testlevel.h"
#include "core/level/tilemap.h"

namespace worldtest {

// The value of a layer-1 cell of the loaded level.
inline int Cell(int column, int row) { return mapmappt[1][row * LEVEL_COLUMNS + column]; }

inline int CircleCount(void) {
  int n = 0;
  for (Circle *c = firstcircle; c; c = c->next) n++;
  return n;
}

inline int ParticleCount(void) {
  int n = 0;
  for (Particle *p = first; p; p = p->next) n++;
  return n;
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

// Fake data, a temporary directory, the tilting 32 x 16 ship, sound off, and
// the globals a game does not reset put back to rest.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearKeys();
    Settings.sound = 0;
    gDemoMode = 0;
    difficulty[DIFF_GRAVITY] = 0;
    difficulty[DIFF_LEVEL] = 1;
    Ship.sprite = DataBitmap(OBJ_SHIP_TILTING);
    Ship.tilts = 1;
    bombwave = bombwavecounter = bombwavestart = 0;
    vicioushand = 0;
    rendershake = 0;
  }

  void TearDown() override {
    ClearKeys();
    UnInitGame();
    Ship.sprite = nullptr;
    Settings.sound = 1;
    gDemoMode = 0;
    gLevelFile = "Map.FMP";
    bombwave = 0;
    vicioushand = 0;
    rendershake = 0;
    gameticks = 0;
  }

  // Starts a game on `level` from the seed, with nothing carried over from
  // an earlier game (no hand, the animations' and the speed keys' counters at
  // 0). Unless asked to keep them, the random bonuses are taken out again, so
  // that the level holds only what the test put there.
  void StartGame(bool keeprandom = false) {
    ASSERT_TRUE(fmp::SaveMap(level, dir.path + "/Map.FMP"));
    RestoreCarriedState(CarriedState{});
    ASSERT_EQ(InitGame(seed), 0);
    if (!keeprandom) {
      for (int i = 0; i < LEVEL_COLUMNS * LEVEL_ROWS; i++) mapmappt[1][i] = level.layers[1][i];
    }
  }

  FakeDataGuard fake;
  TempDirGuard dir;
  fmp::Map level = MakeLevel();
  uint64_t seed = 1;  // the world's seed of the next StartGame
};

}  // namespace worldtest

#endif
