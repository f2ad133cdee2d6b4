// The played game, the attract demonstration and a run watched, as
// fixed-step loops over the world, and the pause screen.
//
// Callers: the main loop (Game, Demo), the run commands (WatchRun), the
// in-game keys (PauseGame), the end screens and the options (the player's
// settings).
#ifndef VORTANA_APP_GAMELOOP_H
#define VORTANA_APP_GAMELOOP_H

#include "core/run/run.h"
#include "core/world/game.h"

// The level, gravity and ship the options menu chose; they last for the
// run of the program.
extern WorldSettings gPlayer;
// What the last game or demonstration left for the next: the hand still
// turning, the animations' tick and the speed controls' delay.
extern CarriedState gCarried;
// The world on screen: the game, demonstration or run being shown.
extern World gWorld;

// Both return 0 when they ran and 1 when the level could not be loaded (the
// reason is on stderr). A game starts at the level column start: 0, or the
// first column of a section for a practice game, recorded as such and never
// entered in a table.
int Game(int start = 0);
int Demo(void);
// Shows a run as it was flown, from its start, with a "REPLAY" mark; the
// pause works, Back leaves, the fast control plays four ticks a tick. 0
// when it ran; 1 when its level could not be loaded or it cannot start
// there (the reason is on stderr).
// A ghost, when given, races beside it (its cave is the run's). Left and
// Right jump 10 s back and on: the world is flown again from the start.
int WatchRun(const RunRecord &run, const RunRecord *ghost = nullptr);
// The pause screen (POSIX already owns the name pause).
void PauseGame(void);

#endif
