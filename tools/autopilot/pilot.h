// The autopilot's flights: one played game run headless from InitGame to its
// end, the keys chosen each tick by the planner, and the outcome.
#ifndef VORTANA_AUTOPILOT_PILOT_H
#define VORTANA_AUTOPILOT_PILOT_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "golden.h"
#include "core/run/run.h"

namespace pilot {

struct RunSetup {
  int level = 0;    // 0..3
  int gravity = 0;  // 0..2
  uint64_t seed = 1;  // the world's, as a run records it
  const char *levelfile = "Map.FMP";
  int cruise = 99;          // preferred speed, clamped to the level's limits
  int ticklimit = 80000;    // a run never takes longer than this
  void (*frame)(void) = nullptr;  // called after every tick (drawing in the soak)
  RunRecord *record = nullptr;  // when set, receives the run as the game records it
  golden::Watch *watch = nullptr;  // when set, watches the game tick by tick
  int ship = 0;                    // 0 the tilting ship, 1 the steady one
  std::vector<int> handticks;      // ticks (from 0, ascending) with the hand key held
  bool intoplatform = false;       // steer into the first platform that can be reached
};

struct RunResult {
  int loaded = 0;     // the level could be loaded
  int completed = 0;  // the level was won with the ship alive
  int crashed = 0;
  int timedout = 0;   // the tick limit ended the run
  int distance = 0;   // pixels scrolled when the flight ended
  int seconds = 0;    // the game's clock when the flight ended
  int score = 0;
  int ticks = 0;      // ticks of flight
  // Where the ship was lost: the contact's map pixel and block, the tick.
  int crashx = 0, crashy = 0, crashcolumn = 0, crashrow = 0, crashtick = 0;
  int platform = 0;    // lost against a platform
  int mismatches = 0;  // ticks on which the real tick differed from the prediction
  int lostcourse = 0;  // ticks on which no full course was found
  long nodes = 0;      // ticks predicted by the planner
};

// Flies one game on the current data file; 0 when it ran, 1 when the level
// could not be loaded (the reason is on stderr). Leaves the game's records
// as the game ended them.
int FlyGame(const RunSetup &setup, RunResult *result);

// One line describing the run.
void PrintRun(std::FILE *out, const RunSetup &setup, const RunResult &result);

}  // namespace pilot

#endif
