// The level: loading "Map.FMP" for each game, the random bonuses, the
// mini-map, scrolling both layers and drawing them.
//
// Callers: start-up (CheckLevel), InitGame (InitMap), the world tick
// (ScrollMap, UpdateMapAnims), the frame renderer (DrawMap, DrawMiniMap),
// shutdown (UnInitMap).
#ifndef VORTANA_MAP_H
#define VORTANA_MAP_H

#include <allegro.h>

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

extern BITMAP *mappanel;  // the mini-map, one pixel per block of layer 1

// What the next InitMap loads: "Map.FMP" in the game, another level file in
// the tests and the tools.
extern const char *gLevelFile;

// Loads the level and sets up scrolling, mini-map and random bonuses (drawn
// from the world's generator);
// 0 on success, 1 when the level cannot be loaded or is not 5000 x 14 blocks
// of 16 pixels with a background and a main layer (then no map is held).
int InitMap(void);
// Loads the level as InitMap would and releases it again, to tell at
// start-up whether a game can start: 0, or 1 with LevelError() saying why.
int CheckLevel(void);
// Why the last InitMap or CheckLevel failed, as a phrase; empty after a
// success.
const char *LevelError(void);
void UnInitMap(void);
void UpdateMapAnims(void);
// UpdateMapAnims' count of ticks towards the next animation step, 0..9. It
// runs on from one game into the next.
int AnimationTick(void);
void SetAnimationTick(int tick);
// One scroll tick; the pixels the main layer moved (0 or Map.speed).
int ScrollMap(void);
void DrawMap(void);
void DrawMiniMap(int x, int y, int w);

#endif
