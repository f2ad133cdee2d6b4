// The two end screens: the result with its name entry, and the victory
// scene.
//
// Callers: the game loop.
#ifndef VORTANA_APP_ENDSCREENS_H
#define VORTANA_APP_ENDSCREENS_H

#include "core/run/run.h"
#include "core/world/game.h"

// The result screen with name entry of the game w ended in; needs
// w.Ship.deathtime >= 1. A new table entry keeps the game's run when one is
// given; runlost says that the game's run could not be kept as the last
// run, which the screen tells.
void GameOver(const World &w, const RunRecord *run = nullptr, bool runlost = false);
// The victory scene of a completed level, until Back.
void GameWon(void);

#endif
