// Flights on the game's core: the level read from its bytes, the run flown
// again with its recorded inputs.
#include "verify.h"

#include "core/level/tilemap.h"
#include "core/world/gamerun.h"

namespace board {

namespace {

// The level a thread flew last, read once for all the runs of its cave
// that follow: reading a level costs as much as a short flight.
struct LevelCache {
  std::vector<uint8_t> bytes;
  MapStore store;
};
thread_local LevelCache cache;

bool ReadLevel(const std::vector<uint8_t> &level, std::string *reason) {
  if (!cache.bytes.empty() && cache.bytes == level) return true;
  cache.bytes.clear();
  MapError error;
  if (MapDecode(level.data(), level.size(), MAPLOAD_CELLS, &cache.store, &error) != 0) {
    *reason = std::string("its level cannot be read: ") + MapErrorText(error);
    return false;
  }
  cache.bytes = level;
  return true;
}

}  // namespace

std::string FlightVersion(void) { return VORTANA_VERSION; }

bool FlyRun(const RunRecord &run, const std::vector<uint8_t> &level, std::string *reason) {
  if (!ReadLevel(level, reason)) return false;
  RunRecord flown;
  std::string why;
  if (SimulateRun(run, cache.store, &flown, &why) != 0) {
    *reason = "cannot be flown: " + why;
    return false;
  }
  std::string differences = RunDifferences(run, flown);
  if (differences.empty()) return true;
  *reason = "does not fly to its recorded result: " + differences;
  return false;
}

}  // namespace board
