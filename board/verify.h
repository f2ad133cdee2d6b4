// Flying a run again: given a decoded run and the bytes of its level,
// whether the run, flown from its start with its recorded inputs, comes to
// the result it records. This is the board's only contact with the world;
// everything else of the server is independent of how flying works.
//
// Flights run on the game's core alone, with no data file, display or
// sound: any number of threads may call FlyRun at once.
#ifndef VORTANA_BOARD_VERIFY_H
#define VORTANA_BOARD_VERIFY_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/run/run.h"

namespace board {

// The version of the game the flights are made with, as runs record it.
std::string FlightVersion(void);

// True when the run flies to its recorded result on the level; otherwise
// false with a reason: "does not fly to its recorded result: ..." naming
// what differs (for a run with checkpoints, the ten seconds in which the
// world first parted), or why it could not be flown at all.
bool FlyRun(const RunRecord &run, const std::vector<uint8_t> &level, std::string *reason);

}  // namespace board

#endif
