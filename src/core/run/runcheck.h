// What a run's header may hold: the limits a game of this program can
// record. A run from elsewhere is held to them before anything is carved or
// flown for it, so that a crafted file costs no more than reading it.
#ifndef VORTANA_RUNCHECK_H
#define VORTANA_RUNCHECK_H

#include <string>

#include "core/run/run.h"

// The largest side of a hand picture a run may carry (the pivot the hand
// turns about is its bottom-right corner). The game's own hand is 640 x 164;
// the bound keeps every coordinate the hand is drawn at far from overflow.
enum { RUN_HAND_SIDE_MAX = 4096 };

// Why the run's header cannot be one a game of this program recorded, in
// one line: its cave (a seed beyond the seeds of caves, a cave generator
// version this program does not know), its settings, or the state carried
// over from the game before (the giant hand, the block-animation tick, the
// speed keys' repeat delay) out of what the game can carry. "" when it can.
// The game's version and the level are not looked at here.
std::string RunHeaderFault(const RunRecord &run);

#endif
