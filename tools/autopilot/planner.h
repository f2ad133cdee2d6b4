// The autopilot's choice of keys: each tick it searches, with the copied
// flight rules, for a course of keys that keeps the ship clear of rock and
// platforms for the next two seconds, and holds the first keys of it.
#ifndef VORTANA_AUTOPILOT_PLANNER_H
#define VORTANA_AUTOPILOT_PLANNER_H

#include <cstdint>
#include <vector>

#include "predict.h"

namespace pilot {

// Ticks the planner looks ahead.
constexpr int kPlanTicks = 120;

struct Planner {
  Setting setting;
  // The passage the autopilot aims along: per column the first and last open
  // row of the run it follows (-1 where a column is rock from top to bottom).
  std::vector<int8_t> top, bottom;
  std::vector<uint8_t> platformcolumn;  // 1: the column holds a platform's spawn code
  std::vector<Keys> plan;  // the course found, from the current tick on
  int cruise = 0;          // the speed it flies where it can
  int holdtarget = 0;      // the speed it took when the cruise failed
  int holduntil = 0;       // before this tick it keeps to that speed
  int tick = 0;            // ticks since the game began
  long nodes = 0;          // ticks predicted while searching, in all
  int lostcourse = 0;      // ticks on which no full course was found
  int failing = 0;         // ticks since a full course was last found
  // For recording a run that ends so: it steers into the first platform it
  // can reach, and a crash into a platform counts as a course found.
  bool intoplatform = false;
};

// Sets up for the game InitGame has just begun: reads the level's passage.
// cruise: the preferred speed, clamped to the level's limits.
void StartPlanner(Planner &planner, int cruise);

// The keys for the coming tick, the flight being `now`.
Keys NextKeys(Planner &planner, const Flight &now);

}  // namespace pilot

#endif
