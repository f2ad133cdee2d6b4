// Small levels for the game-world tests: 5000 x 14 blocks of 16 pixels, a
// background and a main layer, written with the FMP writer into a temporary
// directory and loaded through InitGame.
#ifndef VORTANA_TEST_WORLD_FIXTURE_H
#define VORTANA_TEST_WORLD_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "display.h"
#include "explosion.h"
#include "fmp/fmpwriter.h"
#include "game.h"
#include "global.h"
#include "main.h"
#include "map.h"
#include "support/headless.h"
#include "support/testlevel.h"
#include "tilemap.h"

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

// The first n values rand() gives after srand(seed).
inline std::vector<int> Draws(unsigned seed, int n) {
  std::srand(seed);
  std::vector<int> out;
  for (int i = 0; i < n; i++) out.push_back(std::rand());
  return out;
}

// How many rand() values fn consumes.
template <typename Fn>
int CountDraws(Fn fn) {
  std::srand(4242);
  fn();
  int next = std::rand();
  std::vector<int> d = Draws(4242, 20000);
  for (int i = 0; i < static_cast<int>(d.size()); i++)
    if (d[i] == next) return i;
  return -1;
}

// Fake data, a temporary directory, the tilting 32 x 16 ship, sound off, a
// fixed seed, and the globals a game does not reset put back to rest.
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
    gSeedFixed = 1;
    gSeed = 1;
    gLevelCompleted = nullptr;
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
    gSeedFixed = 0;
    gLevelFile = "Map.FMP";
    gLevelCompleted = nullptr;
    bombwave = 0;
    vicioushand = 0;
    rendershake = 0;
    time_lapsed = 0;
  }

  // Starts a game on `level`. Unless asked to keep them, the random bonuses
  // are taken out again, so that the level holds only what the test put there.
  // The speed keys' repeat delay is run out (the ship passing through
  // everything meanwhile), then the ship is put back at rest.
  void StartGame(bool keeprandom = false) {
    ASSERT_TRUE(fmp::SaveMap(level, dir.path + "/Map.FMP"));
    ASSERT_EQ(InitGame(), 0);
    if (!keeprandom) {
      for (int i = 0; i < LEVEL_COLUMNS * LEVEL_ROWS; i++) mapmappt[1][i] = level.layers[1][i];
    }
    Ship.bonus = EFFECT_TRANSPARENT;
    Ship.bonustime = 100;
    for (int i = 0; i < 10; i++) ProcessPlayer();
    Ship.bonus = EFFECT_NONE;
    Ship.bonustime = Ship.bonustick = Ship.bonusangle = 0;
    Ship.y = RESY / 2 - 32;
    Ship.vy = 0;
    Ship.tilt = 0;
    InitParticles();
    rendershake = 0;
  }

  FakeDataGuard fake;
  TempDirGuard dir;
  fmp::Map level = MakeLevel();
};

}  // namespace worldtest

#endif
