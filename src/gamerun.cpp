// Runs seen from the world: what a recorded game starts from and how it
// ended, and a run flown again from its start with its recorded inputs.
#include <string>

#include "game.h"
#include "main.h"
#include "map.h"
#include "run.h"

namespace {

// Recorded into every run and compared for exact equality in RunCaveFault, so any change to this
// string makes earlier runs refused.
const char kGameVersion[] = VORTANA_VERSION;

// The ship setting of a run: 0 the tilting ship, 1 the steady one.
int ShipSetting(void) { return Ship.sprite == DataBitmap(OBJ_SHIP_STEADY) ? 1 : 0; }

// The sprite and the tilt flag change together, since ShipSetting tells the two ships apart by the
// sprite alone.
void ApplyShipSetting(int ship) {
  Ship.sprite = DataBitmap(ship ? OBJ_SHIP_STEADY : OBJ_SHIP_TILTING);
  Ship.tilts = ship ? 0 : 1;
}

}  // namespace

bool BeginRun(RunRecord *run, uint64_t seed, std::string *reason) {
  *run = RunRecord{};
  run->version = kGameVersion;
  run->cave = RUN_CAVE_CLASSIC;
  if (!HashFile(gLevelFile, &run->levelhash, reason)) return false;
  run->level = difficulty[DIFF_LEVEL];
  run->gravity = difficulty[DIFF_GRAVITY];
  run->ship = ShipSetting();
  run->seed = seed;
  run->carry = SaveCarriedState();
  return true;
}

// Reads the live world, so it must run before another InitGame. Leaving with Back gives RUN_LEFT
// while the ship is alive, but RUN_CRASHED once it has been lost, even if the game had not yet
// ended.
void EndRun(RunRecord *run, int result) {
  if (result == TICK_WON)
    run->end = RUN_COMPLETED;
  else
    run->end = Ship.alive ? RUN_LEFT : RUN_CRASHED;
  run->distance = Ship.alive ? Map.scrollx : Ship.deathdistance;
  run->score = Ship.score;
  run->seconds = Ship.alive ? GameSeconds() : Ship.deathtime;
}

// Overwrites the player's difficulty and ship and does not put them back, even when InitGame
// fails; WatchRun saves them beforehand for that reason. The cave is not checked here.
int StartRun(const RunRecord &run) {
  difficulty[DIFF_LEVEL] = run.level;
  difficulty[DIFF_GRAVITY] = run.gravity;
  ApplyShipSetting(run.ship);
  RestoreCarriedState(run.carry);
  gDemoMode = 0;
  gHiScoreMode = 0;
  return InitGame(run.seed);
}

int SimulateRun(const RunRecord &run, RunRecord *outcome) {
  *outcome = run;
  if (StartRun(run) != 0) return 1;
  int result = TICK_GOING;
  size_t ticks = 0;
  while (ticks < run.inputs.size() && result == TICK_GOING) result = PlayTick(run.inputs[ticks++]);
  outcome->inputs.resize(ticks);
  EndRun(outcome, result);
  return 0;
}

const char *GameVersion(void) { return kGameVersion; }
