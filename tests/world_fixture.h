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
#include "tilemap.h"

namespace worldtest {

// Block numbers of the test levels. Every block is open unless named here.
enum {
  TEST_OPEN = 0,
  TEST_SOLID = 1,
  TEST_SPAWN_FIRST = 2,  // blocks 2..6 carry the spawn codes 10..14
  TEST_ANIMATED_A = 7,   // the two frames of the test animation
  TEST_ANIMATED_B = 8,
  TEST_BLOCKS = 848,
};

// The block carrying spawn code 10..14.
inline int SpawnBlock(int code) { return TEST_SPAWN_FIRST + code - SPAWN_PLATFORM_DOWN; }

// The bonus block of each kind 1..5 (its uservalue1).
inline int BonusBlock(int kind) {
  const int blocks[] = {BLOCK_BONUS_A, BLOCK_BONUS_B, BLOCK_BONUS_C, BLOCK_BONUS_D, BLOCK_BONUS_E};
  return blocks[kind - 1];
}

inline fmp::Graphic PlainGraphic(int r, int g, int b) {
  fmp::Graphic graphic;
  for (int i = 0; i < LEVEL_BLOCK * LEVEL_BLOCK; i++)
    graphic.rgb.insert(graphic.rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
  return graphic;
}

// An open level: block 0 open and masked, block 1 solid, spawn and bonus
// blocks open with their codes, one looping animation of blocks 7 and 8.
inline fmp::Map MakeLevel(void) {
  fmp::Map level;
  level.width = LEVEL_COLUMNS;
  level.height = LEVEL_ROWS;
  level.graphics = {PlainGraphic(0, 0, 0), PlainGraphic(128, 128, 128), PlainGraphic(0, 200, 0)};
  level.blocks.resize(TEST_BLOCKS);
  for (fmp::Block &block : level.blocks) block.flags = BLOCK_OPEN | BLOCK_MASKED;
  level.blocks[TEST_SOLID].flags = 0;
  level.blocks[TEST_SOLID].bg = 1;
  for (int code = SPAWN_PLATFORM_DOWN; code <= SPAWN_ANIMENEMY; code++)
    level.blocks[SpawnBlock(code)].user1 = code;
  for (int kind = 1; kind <= 5; kind++) level.blocks[BonusBlock(kind)].user1 = kind;
  level.blocks[TEST_ANIMATED_B].bg = 2;
  fmp::Anim anim;
  anim.frames = {TEST_ANIMATED_A, TEST_ANIMATED_B};
  level.anims = {anim};
  level.layers.assign(2, std::vector<int16_t>(LEVEL_COLUMNS * LEVEL_ROWS, 0));
  return level;
}

inline void SetCell(fmp::Map &level, int column, int row, int value) {
  level.layers[1][row * LEVEL_COLUMNS + column] = static_cast<int16_t>(value);
}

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
