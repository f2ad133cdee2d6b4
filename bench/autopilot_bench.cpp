// The autopilot on the shipped level: whole flights, the course searched
// every tick. The full proof flies 60 such games (about 1.6 million ticks)
// on two cores; its time follows from the cost per tick reported here.
#include <benchmark/benchmark.h>

#include "autopilot/pilot.h"
#include "support/headless.h"

namespace {

// Arguments: level, gravity, cruise speed (1: the slowest the level allows,
// 99: the fastest the cave allows).
void BM_AutopilotShippedLevel(benchmark::State &state) {
  FakeDataGuard fake;
  pilot::RunSetup setup;
  setup.level = static_cast<int>(state.range(0));
  setup.gravity = static_cast<int>(state.range(1));
  setup.cruise = static_cast<int>(state.range(2));
  setup.seed = 2;
  setup.levelfile = VORTANA_GAME_DIR "/Map.FMP";
  long ticks = 0, nodes = 0;
  for (auto _ : state) {
    pilot::RunResult result;
    if (pilot::FlyGame(setup, &result) != 0 || !result.completed) {
      state.SkipWithError("the level was not completed");
      break;
    }
    ticks += result.ticks;
    nodes += result.nodes;
  }
  state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
  state.counters["tick_us"] = benchmark::Counter(static_cast<double>(ticks) * 1e-6,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["predicted_per_tick"] = ticks ? static_cast<double>(nodes) / ticks : 0.0;
}
BENCHMARK(BM_AutopilotShippedLevel)
    ->Args({3, 2, 99})
    ->Args({1, 1, 99})
    ->Args({0, 0, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
