// Runs seen from the world: what a recorded game starts from and how it
// ended, a run flown again from its start with its recorded inputs, and
// what differs between the recorded result and the flown one.
//
// Callers: the game loop (BeginRun, RecordCheckpoint, EndRun), watching and
// verifying runs (StartRun, SimulateRun, RunDifferences), the board server,
// the autopilot, the tests.
#ifndef VORTANA_CORE_WORLD_GAMERUN_H
#define VORTANA_CORE_WORLD_GAMERUN_H

#include <string>

#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/game.h"

// Why the world cannot start from this carried state, or null when it can:
// each value within what a game can leave behind (the hand's sweep, the
// animation counter 0..9, the speed controls' delay 0..9).
const char *CarriedStateFault(const CarriedState &carry);

// Why the run's header cannot be one a game of this program recorded, in
// one line: its cave (a seed beyond the seeds of caves, a cave generator
// version this program does not know), its settings, the state carried
// over from the game before (CarriedStateFault) or a practice start outside
// the level. "" when it can. The game's version and the level are not
// looked at here: a run from elsewhere is held to this before anything is
// carved or flown for it, so that a crafted file costs no more than
// reading it.
std::string RunHeaderFault(const RunRecord &run);

// What a game just set up by InitWorld records: its settings, its seed, the
// state it carried in and, for a practice game, the column it starts at
// (0 for a game from the start). The caller fills in the version and the
// cave.
void BeginRun(RunRecord *run, const World &w, uint64_t seed, int start = 0);
// After every tick of a recorded game: the checkpoint of every 600th tick.
void RecordCheckpoint(RunRecord *run, const World &w);
// The result of a game whose last tick ended in result (TICK_*).
void EndRun(RunRecord *run, const World &w, int result);

// Sets the world up at a run's start on the level: its settings, carried
// state and seed, and a practice game's start. 0, or 1 with *why saying why
// it cannot fly (a carried state no game leaves, a practice start outside
// the level, a level of another shape).
int StartRun(World *w, const RunRecord &run, const MapStore &level, std::string *why);
// Flies the run again from its start: *outcome is the run with the result
// the flight came to, its inputs those played before the game ended and its
// checkpoints those met. 0, or 1 with *why as StartRun.
int SimulateRun(const RunRecord &run, const MapStore &level, RunRecord *outcome, std::string *why);
// What differs between a recorded run and the flight of it, "" when they
// match: how many ticks were played, the end, score, distance and time, and
// for a run with checkpoints the ten seconds in which the world first
// parted from the recorded one.
std::string RunDifferences(const RunRecord &recorded, const RunRecord &flown);

#endif
