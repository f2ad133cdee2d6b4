// The level of the games: the chosen cave's file, loaded for each game or
// demonstration with the pictures it is drawn with, and the hash of its
// bytes that a run records.
//
// Callers: start-up (CheckLevel), the game, demonstration and replay loops
// (LoadGameLevel), the runs (the hash), shutdown (UnloadGameLevel).
#ifndef VORTANA_APP_LEVEL_H
#define VORTANA_APP_LEVEL_H

#include <cstdint>

#include "core/level/tilemap.h"

// What the next LoadGameLevel loads: "Map.FMP" in the game, another level
// file in the tests and the tools. The chosen cave sets it (cave.h).
extern const char *gLevelFile;

// The loaded level: its file with its graphics, and the hash of the file's
// bytes as they were read.
extern MapStore gLevel;
extern uint64_t gLevelHash;

// Loads gLevelFile into gLevel with its pictures (the display must be set);
// 0, or 1 with LevelError() saying why (a missing or broken file, or a
// level of another shape than the game needs).
int LoadGameLevel(void);
// Loads the level's cells only, as a game would, to tell at start-up (or
// before a verification) whether a game can start: 0, or 1 with
// LevelError() saying why. The level stays loaded, without its pictures.
int CheckLevel(void);
// Why the last load failed, as a phrase; empty after a success.
const char *LevelError(void);
void UnloadGameLevel(void);

#endif
