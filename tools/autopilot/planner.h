// The autopilot's choice of keys: each tick it searches for a course of
// keys that keeps the ship clear of rock and platforms for the next two
// seconds, and holds the first keys of it. It looks ahead with the game's
// own rules: a copy of the world ticked by PlayTick, each node of the
// search taken back by copying the records and rolling back the level's
// journal, so that no node copies the level's cells.
#ifndef VORTANA_AUTOPILOT_PLANNER_H
#define VORTANA_AUTOPILOT_PLANNER_H

#include <cstdint>
#include <vector>

#include "core/world/game.h"

namespace pilot {

// Ticks the planner looks ahead.
constexpr int kPlanTicks = 120;

// The keys held during one tick.
struct Keys {
  bool thrust = false;
  bool down = false;  // with gravity switched off
  bool slower = false;
  bool faster = false;
};

// The tick's input that holds these keys.
int KeysInput(const Keys &keys);

// What one looked-ahead tick came to.
struct Prediction {
  int result = TICK_GOING;  // what PlayTick returned
  bool crashed = false;     // the game's rules destroyed the ship in this tick
  bool touched = false;     // rock or a platform met the ship (the autopilot's rule)
  bool platform = false;    // a platform met it
};

// One tick of the world with these keys, and whether the ship came through
// it clear by the autopilot's own rule, which is stricter than the game's:
// rock counts in every block the crash test's 2-pixel grid over the ship
// reaches, also outside the rows of the level and in the strips at the top
// and bottom of the playfield where the game tests nothing, and whatever
// the bonus; so does a platform over the ship. A course clear by this rule
// is one a player can fly without the help of a bonus.
Prediction PredictTick(World &w, const Keys &keys);

struct Planner {
  World probe;  // the world looked ahead in: a copy of the one flown
  // The passage the autopilot aims along: per column the first and last open
  // row of the run it follows (-1 where a column is rock from top to bottom).
  std::vector<int8_t> top, bottom;
  std::vector<uint8_t> platformcolumn;  // 1: the column holds a platform's spawn code
  std::vector<Keys> plan;  // the course found, from the current tick on
  int minspeed = 1, maxspeed = 4;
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

// Sets up for the game InitWorld has just begun: reads the level's passage.
// cruise: the preferred speed, clamped to the level's limits.
void StartPlanner(Planner &planner, const World &w, int cruise);

// The keys for the coming tick of the world flown.
Keys NextKeys(Planner &planner, const World &now);

// The rows of a level's column that are rock now: bit r for row r.
uint16_t RockRows(const LevelState &level, int column);

// The platform in play over the ship, or null.
const PlatformRecord *PlatformOnShip(const World &w);

}  // namespace pilot

#endif
