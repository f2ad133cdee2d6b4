// The two end screens: the result with its name entry, and the victory
// scene.
//
// Callers: the game loop.
#ifndef VORTANA_APP_ENDSCREENS_H
#define VORTANA_APP_ENDSCREENS_H

#include "core/run/run.h"
#include "core/world/game.h"

struct RaceResult;

// The result screen with name entry of the game w ended in; needs
// w.Ship.deathtime >= 1. A new table entry keeps the game's run when one is
// given; runlost says that the game's run could not be kept as the last
// run, which the screen tells. With the game's race, its splits show under
// the result; a practice game enters no table. True when the player beat
// the ghost and took the offer to race this game at once (Enter).
bool GameOver(const World &w, const RunRecord *run = nullptr, bool runlost = false,
              const RaceResult *race = nullptr);
// The victory scene of a completed level, until Back.
void GameWon(void);

#endif
