// The autopilot on the shipped level: whole flights, the course searched
// every tick, and one node of that search. The full proof flies 60 such
// games (about 1.6 million ticks) on two cores; its time follows from the
// cost per tick reported here.
//
// - BM_AutopilotShippedLevel: a whole flight, in microseconds per tick flown
//   and ticks predicted per tick flown.
// - BM_PredictTick: one predicted tick as the search makes it: the game's
//   own tick on the planner's copy of the world with the autopilot's rule
//   over it, then the records copied back and the level's journal rolled
//   back; in nanoseconds per predicted tick, on the hardest golden run at
//   the tick given.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "autopilot/pilot.h"
#include "autopilot/planner.h"
#include "core/world/gamerun.h"
#include "core/world/map.h"

namespace {

const std::string kLevel = std::string(VORTANA_GAME_DIR) + "/Map.FMP";

// Arguments: level, gravity, cruise speed (1: the slowest the level allows,
// 99: the fastest the cave allows).
void BM_AutopilotShippedLevel(benchmark::State &state) {
  std::unique_ptr<pilot::Level> level(new pilot::Level);
  std::string why;
  if (!pilot::ReadLevel(kLevel.c_str(), level.get(), &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  pilot::RunSetup setup;
  setup.level = static_cast<int>(state.range(0));
  setup.gravity = static_cast<int>(state.range(1));
  setup.cruise = static_cast<int>(state.range(2));
  setup.seed = 2;
  setup.map = level.get();
  std::unique_ptr<World> world(new World);
  long ticks = 0, nodes = 0;
  for (auto _ : state) {
    pilot::RunResult result;
    if (pilot::FlyGame(setup, &result, world.get()) != 0 || !result.completed) {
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

// Argument: the tick of the hardest golden run at which the search starts.
void BM_PredictTick(benchmark::State &state) {
  std::unique_ptr<pilot::Level> level(new pilot::Level);
  RunRecord run;
  std::string why;
  std::string path = std::string(VORTANA_SOURCE_DIR) + "/tests/data/runs/hard-complete.vrun";
  if (!pilot::ReadLevel(kLevel.c_str(), level.get(), &why) || !LoadRun(path.c_str(), &run, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::unique_ptr<World> probe(new World);
  int tick = static_cast<int>(state.range(0));
  bool flown = StartRun(probe.get(), run, level->store, &why) == 0;
  for (int i = 0; flown && i < tick; i++) flown = PlayTick(*probe, run.inputs[i], nullptr) == TICK_GOING;
  if (!flown) {
    state.SkipWithError("the run ended before that tick");
    return;
  }
  pilot::Keys keys;
  keys.thrust = (run.inputs[static_cast<size_t>(tick)] & INPUT_THRUST) != 0;
  WorldRecords saved = *probe;
  size_t mark = LevelMark(probe->level);
  long clear = 0;
  for (auto _ : state) {
    pilot::Prediction next = pilot::PredictTick(*probe, keys);
    clear += !next.touched;
    LevelRollBack(probe->level, mark);
    static_cast<WorldRecords &>(*probe) = saved;
  }
  benchmark::DoNotOptimize(clear);
  state.counters["clear"] = benchmark::Counter(static_cast<double>(clear), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PredictTick)->Arg(300)->Arg(1500)->Arg(4000)->ArgName("tick")->Unit(benchmark::kNanosecond);

}  // namespace
