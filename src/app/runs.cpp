// Runs seen from the game: what a recorded game records of the game and its
// cave, and whether a run from a file can be flown again here.
#include "app/runs.h"

#include "app/cave.h"
#include "app/level.h"
#include "core/cave/carve.h"
#include "core/world/gamerun.h"

namespace {

const char kGameVersion[] = VORTANA_VERSION;

}  // namespace

const char *GameVersion(void) { return kGameVersion; }

// Clearing the record first means a game on the classic cave keeps the default cave fields,
// whatever the caller's record held before. The level must already be loaded, since its hash is
// copied from gLevelHash.
void BeginGameRun(RunRecord *run, const World &w, uint64_t seed, int start) {
  *run = RunRecord{};
  run->version = kGameVersion;
  if (CaveIsSeeded()) {
    run->cave = RUN_CAVE_SEEDED;
    run->caveseed = CaveSeed();
    run->generator = static_cast<uint32_t>(CaveGenerator());
  }
  run->levelhash = gLevelHash;
  BeginRun(run, w, seed, start);
}

std::string RunCaveFault(const RunRecord &run) {
  // The version strings must match exactly, so a run from any other version is refused, even on
  // the classic cave.
  if (run.version != kGameVersion)
    return "recorded by version " + run.version + " of the game, this is version " + kGameVersion;
  if (run.cave == RUN_CAVE_SEEDED && !level::KnownVersion(static_cast<int>(run.generator)))
    return "recorded in cave " + std::to_string(run.caveseed) + " as version " +
           std::to_string(run.generator) + " of the cave generator carved it; this game carves "
           "with versions 1 to " + std::to_string(level::kGeneratorVersion) + " and cannot fly it again";
  return "";
}

std::string RunLevelFault(const RunRecord &run) {
  // The hash alone decides; the kind of cave only picks the wording.
  if (gLevelHash == run.levelhash) return "";
  if (run.cave == RUN_CAVE_SEEDED)
    return "the cave " + std::to_string(run.caveseed) + " carved here is not the one it was flown in";
  return std::string("recorded on another level than ") + gLevelFile;
}

// The run is checked before a cave is chosen, so one refused here leaves the current choice alone.
// A later failure returns with the run's cave still chosen.
std::string PrepareRunCave(const RunRecord &run) {
  std::string fault = RunCaveFault(run);
  if (!fault.empty()) return fault;
  if (run.cave == RUN_CAVE_SEEDED)
    ChooseSeededCaveOfVersion(run.caveseed, static_cast<int>(run.generator));
  else
    ChooseClassicCave();
  if (PrepareCaveToCheck() != 0) return "its cave cannot be carved";
  if (CheckLevel() != 0) return std::string("the level ") + gLevelFile + ": " + LevelError();
  // Compared last, because gLevelHash has to describe the run's own cave by then.
  return RunLevelFault(run);
}
