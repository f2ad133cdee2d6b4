// Runs seen from the world: what a recorded game starts from and how it
// ended, and a run flown again from its start with its recorded inputs.
#include <string>

#include "core/cave/carve.h"
#include "app/cave.h"
#include "presentation/explosion.h"
#include "core/world/game.h"
#include "app/main.h"
#include "core/world/map.h"
#include "core/run/run.h"

namespace {

const char kGameVersion[] = VORTANA_VERSION;

// The ship setting of a run: 0 the tilting ship, 1 the steady one.
int ShipSetting(void) { return Ship.sprite == DataBitmap(OBJ_SHIP_STEADY) ? 1 : 0; }

void ApplyShipSetting(int ship) {
  Ship.sprite = DataBitmap(ship ? OBJ_SHIP_STEADY : OBJ_SHIP_TILTING);
  Ship.tilts = ship ? 0 : 1;
}

}  // namespace

bool BeginRun(RunRecord *run, uint64_t seed, std::string *reason) {
  *run = RunRecord{};
  run->version = kGameVersion;
  if (CaveIsSeeded()) {
    run->cave = RUN_CAVE_SEEDED;
    run->caveseed = CaveSeed();
    run->generator = static_cast<uint32_t>(CaveGenerator());
  }
  if (!HashFile(gLevelFile, &run->levelhash, reason)) return false;
  run->level = difficulty[DIFF_LEVEL];
  run->gravity = difficulty[DIFF_GRAVITY];
  run->ship = ShipSetting();
  run->seed = seed;
  run->carry = SaveCarriedState();
  return true;
}

void EndRun(RunRecord *run, int result) {
  if (result == TICK_WON)
    run->end = RUN_COMPLETED;
  else
    run->end = Ship.alive ? RUN_LEFT : RUN_CRASHED;
  run->distance = Ship.alive ? Map.scrollx : Ship.deathdistance;
  run->score = Ship.score;
  run->seconds = Ship.alive ? GameSeconds() : Ship.deathtime;
}

int StartRun(const RunRecord &run) {
  difficulty[DIFF_LEVEL] = run.level;
  difficulty[DIFF_GRAVITY] = run.gravity;
  ApplyShipSetting(run.ship);
  RestoreCarriedState(run.carry);
  gDemoMode = 0;
  gHiScoreMode = 0;
  return InitGame(run.seed);
}

// Only the result is wanted: the effects, which decide nothing, are left out.
int SimulateRun(const RunRecord &run, RunRecord *outcome) {
  *outcome = run;
  if (StartRun(run) != 0) return 1;
  bool effects = EffectsMade();
  SetEffectsMade(false);
  int result = TICK_GOING;
  size_t ticks = 0;
  while (ticks < run.inputs.size() && result == TICK_GOING) result = PlayTick(run.inputs[ticks++]);
  SetEffectsMade(effects);
  outcome->inputs.resize(ticks);
  EndRun(outcome, result);
  return 0;
}

const char *GameVersion(void) { return kGameVersion; }

std::string RunCaveFault(const RunRecord &run) {
  if (run.version != kGameVersion)
    return "recorded by version " + run.version + " of the game, this is version " + kGameVersion;
  if (run.cave == RUN_CAVE_SEEDED && !level::KnownVersion(static_cast<int>(run.generator)))
    return "recorded in cave " + std::to_string(run.caveseed) + " as version " +
           std::to_string(run.generator) + " of the cave generator carved it; this game carves "
           "with versions 1 to " + std::to_string(level::kGeneratorVersion) + " and cannot fly it again";
  uint64_t hash = 0;
  std::string why;
  if (!HashFile(gLevelFile, &hash, &why)) return std::string("the level ") + gLevelFile + ": " + why;
  if (hash != run.levelhash) {
    if (run.cave == RUN_CAVE_SEEDED)
      return "the cave " + std::to_string(run.caveseed) + " carved here is not the one it was flown in";
    return std::string("recorded on another level than ") + gLevelFile;
  }
  return "";
}

std::string PrepareRunCave(const RunRecord &run) {
  bool carvable = run.cave == RUN_CAVE_CLASSIC || level::KnownVersion(static_cast<int>(run.generator));
  if (run.version != kGameVersion || !carvable) return RunCaveFault(run);
  if (run.cave == RUN_CAVE_SEEDED)
    ChooseSeededCaveOfVersion(run.caveseed, static_cast<int>(run.generator));
  else
    ChooseClassicCave();
  if (PrepareCave(nullptr) != 0) return "its cave cannot be carved";
  return RunCaveFault(run);
}
