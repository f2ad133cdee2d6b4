// The autopilot's flights: one played game on a level from its set-up to
// its end, the keys chosen each tick by the planner, and the outcome; and
// the levels they fly, read from a file or carved from a seed.
#ifndef VORTANA_AUTOPILOT_PILOT_H
#define VORTANA_AUTOPILOT_PILOT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/game.h"
#include "golden.h"

namespace pilot {

// A level's cells, as a verification reads them, and the hash of the file
// they were read from.
struct Level {
  MapStore store;
  uint64_t hash = 0;
};

// Reads a level file; false with a reason.
bool ReadLevel(const char *path, Level *level, std::string *why);
// Carves the cave of a seed as the game carves it; false with a reason.
bool CarveLevel(uint32_t seed, Level *level, std::string *why);

struct RunSetup {
  int level = 0;    // 0..3
  int gravity = 0;  // 0..2
  uint64_t seed = 1;  // the world's, as a run records it
  const Level *map = nullptr;  // the level flown
  CarriedState carry{};        // what the game before left
  int cruise = 99;          // preferred speed, clamped to the level's limits
  int ticklimit = 80000;    // a run never takes longer than this
  // Called after every tick with the world and what the tick did (drawing
  // in the soak).
  void (*frame)(const World &w, const Events &events) = nullptr;
  RunRecord *record = nullptr;  // when set, receives the run as the game records it
  int format = RUN_FORMAT;      // the run file format it is recorded in
  golden::Watch *watch = nullptr;  // when set, watches the game tick by tick
  int ship = SHIP_TILTING;
  std::vector<int> handticks;      // ticks (from 0, ascending) with the hand key held
  bool intoplatform = false;       // steer into the first platform that can be reached
};

struct RunResult {
  int loaded = 0;     // the game could start on the level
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
  int lostcourse = 0;  // ticks on which no full course was found
  long nodes = 0;      // ticks predicted by the planner
};

// Flies one game in *world; 0 when it ran, 1 when it could not start on the
// level (the reason is on stderr). Leaves *world as the game ended it.
int FlyGame(const RunSetup &setup, RunResult *result, World *world);

// One line describing the run.
void PrintRun(std::FILE *out, const RunSetup &setup, const RunResult &result);

}  // namespace pilot

#endif
