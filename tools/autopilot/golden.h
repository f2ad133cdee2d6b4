// Golden runs: games recorded once and kept as test data (tests/data/runs),
// each with a check file beside it that holds the world's hash (WorldHash)
// at checkpoints and the scenarios the run was seen to cover.
//
// The autopilot command writes both while it flies the run (--record and
// --check); the golden-run test and the verification benchmark fly the run
// again from its start and compare. Anything that changes what the world
// does changes a hash, and the first checkpoint that differs says from when.
#ifndef VORTANA_AUTOPILOT_GOLDEN_H
#define VORTANA_AUTOPILOT_GOLDEN_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/game.h"

namespace golden {

// Ticks between checkpoints, those of the run format. Tick 0 (the world as
// InitWorld set it up) and the run's last tick are checkpoints too.
constexpr int kCheckEvery = RUN_CHECKPOINT_TICKS;

// What a run can be seen to do.
enum Scenario {
  SCENARIO_COMPLETED,       // the cave completed
  SCENARIO_CRASH_ROCK,      // the ship lost against rock
  SCENARIO_CRASH_PLATFORM,  // the ship lost against a platform
  SCENARIO_INVINCIBILITY,   // a bonus taken, one scenario per kind, in the
  SCENARIO_SHIELD,          // order of the KIND_* codes
  SCENARIO_TRANSPARENCY,
  SCENARIO_NOGRAVITY,
  SCENARIO_REVGRAVITY,
  SCENARIO_FLY_NOGRAVITY,   // the ship steered up and down with gravity switched off
  SCENARIO_FLY_REVGRAVITY,  // thrust given against reversed gravity
  SCENARIO_HAND,            // the hand set off
  SCENARIO_BOMBWAVE,        // a bomb wave dropped a bomb
  SCENARIOS
};

// The scenario's name in check files and on the command line
// ("completed", "crash-platform", "bonus-shield", "fly-revgravity", ...).
const char *ScenarioName(int scenario);
// Names separated by spaces or commas, as bits (1 << Scenario); false with
// a reason at the first unknown name.
bool ReadScenarios(const std::string &text, unsigned *bits, std::string *reason);
// The names of the bits, separated by spaces.
std::string ScenarioList(unsigned bits);

struct Checkpoint {
  int tick;       // ticks run
  uint64_t hash;  // WorldHash after them
};

// Follows a played game tick by tick from InitWorld on.
struct Watch {
  std::vector<Checkpoint> checkpoints;
  unsigned seen = 0;  // bits of the scenarios seen so far
  int ticks = 0;      // ticks run
  // The world before the tick being watched.
  int alive = 0, bonus = 0, bombwave = 0;
  std::array<int, MAX_PLATFORMS> platforms{};  // their states
  unsigned nogravity = 0;  // 1: thrust, 2: down seen with gravity switched off
};

// Right after InitWorld: takes checkpoint 0.
void StartWatch(Watch &watch, const World &w);
// After each tick, with its input and what PlayTick returned.
void WatchTick(Watch &watch, const World &w, int input, int result);
// After the last tick: takes the last checkpoint unless it is taken.
void EndWatch(Watch &watch, const World &w);

// Flies the run again from its start on the level as SimulateRun does,
// watching every tick, and fills *outcome as SimulateRun does. 0, or 1 with
// *why saying why the run cannot start (see StartRun).
int WatchRunAgain(const RunRecord &run, const MapStore &level, RunRecord *outcome, Watch *watch,
                  std::string *why);

// What a check file holds.
struct CheckFile {
  unsigned covers = 0;  // scenario bits the run must show
  std::vector<Checkpoint> checkpoints;  // in the order of their ticks
};

// Writes the check file of a watched run (its description, the scenarios
// seen, the checkpoints). False with a reason.
bool WriteCheckFile(const std::string &path, const std::string &description, const Watch &watch,
                    std::string *reason);
// Reads a check file; false with a reason naming the line at fault.
bool ReadCheckFile(const std::string &path, CheckFile *check, std::string *reason);

// Compares the checkpoints of a run flown again with the recorded ones: ""
// when every recorded one was reached with the same hash, else a line naming
// the first that differs or was not reached.
std::string CompareCheckpoints(const std::vector<Checkpoint> &recorded,
                               const std::vector<Checkpoint> &flown);

}  // namespace golden

#endif
