// Flying a run again: given a decoded run and the bytes of its level,
// whether the run, flown from its start with its recorded inputs, comes to
// the result it records. This is the board's only contact with the world;
// everything else of the server is independent of how flying works.
//
// Today the world still needs the game's data file and lives in global
// state, so flights are made one at a time behind a lock, on a level file
// written to a private temporary folder. Any thread may call FlyRun.
#ifndef VORTANA_BOARD_VERIFY_H
#define VORTANA_BOARD_VERIFY_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/run/run.h"

namespace board {

// Makes flights possible: the game folder holds data.dat. False with a
// reason. Called once at start, before any FlyRun.
bool OpenFlights(const std::string &gamedir, std::string *reason);
void CloseFlights(void);

// The version of the game the flights are made with, as runs record it.
std::string FlightVersion(void);

// True when the run flies to its recorded result on the level; otherwise
// false with a reason: "does not fly to its recorded result: ..." naming
// what differs, or why it could not be flown at all.
bool FlyRun(const RunRecord &run, const std::vector<uint8_t> &level, std::string *reason);

}  // namespace board

#endif
