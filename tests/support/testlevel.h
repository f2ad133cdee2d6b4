// The open test level: 5000 x 14 blocks of 16 pixels with no wall at all,
// a background and a main layer, for the game-world tests and for the
// end-to-end tests that need a ship that cannot crash.
#ifndef VORTANA_TEST_TESTLEVEL_H
#define VORTANA_TEST_TESTLEVEL_H

#include <cstdint>
#include <vector>

#include "core/level/fmpwriter.h"
#include "core/world/game.h"
#include "core/world/map.h"
#include "core/level/tilemap.h"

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

}  // namespace worldtest

#endif
