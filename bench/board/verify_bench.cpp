// Runs verified per second per processor through the board's flight
// adapter (board/verify.h), as the server flies them: a mix of the golden
// runs of tests/data/runs on the shipped level, the level's loading
// included. Processor time is counted, not wall time, so the figures are
// per core.
//
// - BM_VerifyGoldenMix: the three golden runs in turn (8,100, 3,421 and
//   72,800 ticks); runs_per_core_second and ticks_per_core_second.
// - BM_VerifyHardest: the whole cave at the hardest setting (hard-complete,
//   level 3, gravity 2, 8,100 ticks), the run the target of 500 a second per
//   core is set for.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "caves.h"
#include "core/run/run.h"
#include "verify.h"

namespace {

const std::string kRuns = std::string(VORTANA_SOURCE_DIR) + "/tests/data/runs/";

struct Flights {
  std::vector<uint8_t> level;
  std::string why;
  bool open = false;
};

Flights &Open(void) {
  static Flights flights;
  if (flights.open || !flights.why.empty()) return flights;
  std::string reason;
  std::shared_ptr<const board::Level> level;
  if (board::OpenLevels(VORTANA_GAME_DIR, &reason) &&
      (level = board::CaveLevel(board::Cave{}, &reason))) {
    flights.level = level->bytes;
    flights.open = true;
  } else {
    flights.why = reason;
  }
  return flights;
}

void Verify(benchmark::State &state, const std::vector<const char *> &names) {
  Flights &flights = Open();
  if (!flights.open) return state.SkipWithError(flights.why.c_str());
  std::vector<RunRecord> runs(names.size());
  size_t ticks = 0;
  for (size_t i = 0; i < names.size(); i++) {
    std::string reason;
    if (!LoadRun((kRuns + names[i] + ".vrun").c_str(), &runs[i], &reason))
      return state.SkipWithError(reason.c_str());
    ticks += runs[i].inputs.size();
  }
  for (auto _ : state) {
    for (const RunRecord &run : runs) {
      std::string reason;
      if (!board::FlyRun(run, flights.level, &reason)) return state.SkipWithError(reason.c_str());
    }
  }
  double iterations = static_cast<double>(state.iterations());
  state.counters["runs_per_core_second"] =
      benchmark::Counter(iterations * runs.size(), benchmark::Counter::kIsRate);
  state.counters["ticks_per_core_second"] = benchmark::Counter(iterations * ticks, benchmark::Counter::kIsRate);
}

void BM_VerifyGoldenMix(benchmark::State &state) {
  Verify(state, {"hard-complete", "platform-crash", "slow-complete"});
}
BENCHMARK(BM_VerifyGoldenMix)->Unit(benchmark::kMillisecond);

void BM_VerifyHardest(benchmark::State &state) { Verify(state, {"hard-complete"}); }
BENCHMARK(BM_VerifyHardest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
