// Runs flown again headless, as `vortana --verify` flies them: the golden
// runs of tests/data/runs on the shipped level, with nothing but its cells
// and the rules.
//
// - BM_VerifyGoldenRun: a verification whole: the level's bytes read,
//   hashed and decoded, then SimulateRun, in ticks per second of processor
//   time (the target is 5,000,000 on the longest game, 72,800 ticks).
// - BM_VerifyProcess: `vortana --verify` of the hardest golden run as a
//   whole process, in a folder holding only the level, without a display,
//   in wall time (the target is under 5 ms).
// - BM_PlayGoldenRun: the ticks alone with their events, as the game loop
//   plays them, each input pushed into a RunRecord and each checkpoint
//   taken as the game records a run, and not: recording must add no
//   measurable time per tick. BM_RecordInputs times the recording alone,
//   BM_StartGoldenRun the level's loading and the world's set-up.
// - BM_CopyWorld: a whole world copied, and its records alone (what the
//   autopilot copies for each node of its search; the level's changes it
//   takes back with the journal).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/gamerun.h"
#include "core/world/map.h"
#include "thread_clock.h"

extern char **environ;

namespace {

const char *const kRuns[] = {"hard-complete", "slow-complete"};
const std::string kLevel = std::string(VORTANA_GAME_DIR) + "/Map.FMP";

std::string RunPath(int run) {
  return std::string(VORTANA_SOURCE_DIR) + "/tests/data/runs/" + kRuns[run] + ".vrun";
}

// The shipped level's cells as a verification reads them, with the hash of
// its bytes; false with a reason.
bool ReadShippedLevel(MapStore *store, uint64_t *hash, std::string *why) {
  std::vector<uint8_t> bytes;
  MapError error;
  if (MapReadFile(kLevel.c_str(), &bytes, &error) != 0 ||
      MapDecode(bytes.data(), bytes.size(), MAPLOAD_CELLS, store, &error) != 0) {
    *why = kLevel + ": " + MapErrorText(error);
    return false;
  }
  *hash = HashBytes(bytes.data(), bytes.size());
  char reason[160];
  if (LevelShapeFault(*store, reason, sizeof reason)) {
    *why = reason;
    return false;
  }
  return true;
}

// A golden run and the shipped level for the life of a benchmark; ok is
// false (and why says why) when either is missing.
struct GoldenScene {
  explicit GoldenScene(int which) {
    uint64_t hash = 0;
    ok = LoadRun(RunPath(which).c_str(), &run, &why) && ReadShippedLevel(&level, &hash, &why);
    if (ok && hash != run.levelhash) {
      ok = false;
      why = "the run was flown on another level";
    }
  }
  RunRecord run;
  MapStore level;
  bool ok = false;
  std::string why;
};

// Argument: the run (0 the whole cave at the hardest setting, 1 at the
// slowest speed).
void BM_VerifyGoldenRun(benchmark::State &state) {
  GoldenScene scene(static_cast<int>(state.range(0)));
  if (!scene.ok) {
    state.SkipWithError(scene.why.c_str());
    return;
  }
  long ticks = 0;
  for (auto _ : state) {
    MapStore level;
    uint64_t hash = 0;
    RunRecord flown;
    std::string why;
    if (!ReadShippedLevel(&level, &hash, &why) || hash != scene.run.levelhash ||
        SimulateRun(scene.run, level, &flown, &why) != 0 || !RunDifferences(scene.run, flown).empty()) {
      state.SkipWithError("the run does not fly as recorded");
      break;
    }
    ticks += static_cast<long>(flown.inputs.size());
  }
  state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyGoldenRun)->Arg(0)->Arg(1)->ArgName("run")->Unit(benchmark::kMillisecond);

// A folder holding only the level, removed at the end.
struct LevelFolder {
  LevelFolder() {
    const char *tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vortana-verify-bench-XXXXXX";
    ok = mkdtemp(&path[0]) != nullptr;
    std::error_code error;
    if (ok) std::filesystem::copy_file(kLevel, path + "/Map.FMP", error);
    ok = ok && !error;
  }
  ~LevelFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::string path;
  bool ok = false;
};

// The environment of the benchmark without DISPLAY.
std::vector<char *> Headless(void) {
  std::vector<char *> env;
  for (char **e = environ; *e; e++)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
  env.push_back(nullptr);
  return env;
}

// `vortana --verify RUN` in the folder, its output thrown away; its status.
int VerifyInProcess(const LevelFolder &folder, const std::string &run, std::vector<char *> &env) {
  std::string program = std::string(VORTANA_GAME_DIR) + "/vortana";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.path.c_str());
  char *argv[] = {&program[0], const_cast<char *>("--verify"), const_cast<char *>(run.c_str()), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The hardest golden run verified by the game's own program, from its start
// to its exit, in wall time.
void BM_VerifyProcess(benchmark::State &state) {
  LevelFolder folder;
  if (!folder.ok) {
    state.SkipWithError("cannot make a folder with the level");
    return;
  }
  std::vector<char *> env = Headless();
  std::string run = RunPath(0);
  for (auto _ : state) {
    if (VerifyInProcess(folder, run, env) != 0) {
      state.SkipWithError("vortana --verify did not verify the run");
      break;
    }
  }
}
BENCHMARK(BM_VerifyProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: the run. What a verification spends before its first tick: the
// level read and the world set up (StartRun).
void BM_StartGoldenRun(benchmark::State &state) {
  GoldenScene scene(static_cast<int>(state.range(0)));
  if (!scene.ok) {
    state.SkipWithError(scene.why.c_str());
    return;
  }
  std::unique_ptr<World> w(new World);
  for (auto _ : state) {
    MapStore level;
    uint64_t hash = 0;
    std::string why;
    if (!ReadShippedLevel(&level, &hash, &why) || StartRun(w.get(), scene.run, level, &why) != 0) {
      state.SkipWithError(why.c_str());
      break;
    }
  }
}
BENCHMARK(BM_StartGoldenRun)->Arg(0)->ArgName("run")->Unit(benchmark::kMillisecond);

// The run's ticks from the start StartRun made, with their events; the
// input of each pushed into *record and the checkpoints taken when a record
// is given, as the game loop records a game. The thread's processor time
// they took.
double PlayTicks(World &w, const RunRecord &run, RunRecord *record) {
  double start = ThreadSeconds();
  int result = TICK_GOING;
  Events events;
  for (size_t i = 0; i < run.inputs.size() && result == TICK_GOING; i++) {
    int input = run.inputs[i];
    if (record) record->inputs.push_back(static_cast<uint8_t>(input));
    result = PlayTick(w, input, &events);
    if (record) RecordCheckpoint(record, w);
  }
  return ThreadSeconds() - start;
}

// Argument: the run. Each iteration plays it twice: once as it is, once
// recorded into a fresh RunRecord, in turns (the first of the two changes
// every iteration), so that both meet the same load of the machine; the
// set-up of each game is not timed. The fastest game of each kind counts,
// as the one least disturbed by other programs; recording_ns_per_tick is
// the difference.
void BM_PlayGoldenRun(benchmark::State &state) {
  GoldenScene scene(static_cast<int>(state.range(0)));
  if (!scene.ok) {
    state.SkipWithError(scene.why.c_str());
    return;
  }
  std::unique_ptr<World> w(new World);
  double plain = 1e30, recorded = 1e30;
  long ticks = 0;
  bool recordfirst = false;
  for (auto _ : state) {
    RunRecord record;
    for (int turn = 0; turn < 2; turn++) {
      bool recording = (turn == 0) == recordfirst;
      std::string why;
      StartRun(w.get(), scene.run, scene.level, &why);
      double seconds = PlayTicks(*w, scene.run, recording ? &record : nullptr);
      double &best = recording ? recorded : plain;
      best = std::min(best, seconds);
    }
    recordfirst = !recordfirst;
    benchmark::DoNotOptimize(record.inputs.data());
    ticks = static_cast<long>(record.inputs.size());
  }
  if (ticks == 0) return;
  double perplain = plain * 1e9 / static_cast<double>(ticks);
  double perrecorded = recorded * 1e9 / static_cast<double>(ticks);
  state.counters["plain_ns_per_tick"] = perplain;
  state.counters["recorded_ns_per_tick"] = perrecorded;
  state.counters["recording_ns_per_tick"] = perrecorded - perplain;
}
BENCHMARK(BM_PlayGoldenRun)->Arg(0)->Arg(1)->ArgName("run")->MinTime(3)->Unit(benchmark::kMillisecond);

// Argument: the run. The recording alone, as the game loop does it: every
// input of the run pushed into a fresh RunRecord, in ticks (items) per
// second: the cost that BM_PlayGoldenRun's difference is too noisy to show
// on a busy machine.
void BM_RecordInputs(benchmark::State &state) {
  GoldenScene scene(static_cast<int>(state.range(0)));
  if (!scene.ok) {
    state.SkipWithError(scene.why.c_str());
    return;
  }
  for (auto _ : state) {
    RunRecord record;
    for (uint8_t input : scene.run.inputs) record.inputs.push_back(input);
    benchmark::DoNotOptimize(record.inputs.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                         static_cast<int64_t>(scene.run.inputs.size()));
}
BENCHMARK(BM_RecordInputs)->Arg(0)->Arg(1)->ArgName("run")->Unit(benchmark::kMicrosecond);

enum { COPY_WORLD = 0, COPY_RECORDS = 1 };

// Arguments: the tick of the hard run at which the world is copied, and
// what is copied: the whole world (its level's cells and masks with it)
// into another, or its records alone. The copy goes into a world that
// already holds one, as the autopilot's does.
void BM_CopyWorld(benchmark::State &state) {
  GoldenScene scene(0);
  int tick = static_cast<int>(state.range(0));
  std::unique_ptr<World> w(new World), copy(new World);
  std::string why;
  bool flown = scene.ok && StartRun(w.get(), scene.run, scene.level, &why) == 0;
  for (int i = 0; flown && i < tick; i++) flown = PlayTick(*w, scene.run.inputs[i], nullptr) == TICK_GOING;
  if (!flown) {
    state.SkipWithError(scene.ok ? "the run ended before that tick" : scene.why.c_str());
    return;
  }
  *copy = *w;
  for (auto _ : state) {
    if (state.range(1) == COPY_WORLD)
      *copy = *w;
    else
      static_cast<WorldRecords &>(*copy) = *w;
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  if (!SameWorld(*copy, *w)) state.SkipWithError("the copy is not the world");
  state.counters["bytes"] = static_cast<double>(
      state.range(1) == COPY_WORLD
          ? sizeof(World) + w->level.cells.size() * sizeof(int16_t) +
                3 * LEVEL_COLUMNS * sizeof(uint16_t) + w->level.blockkinds.size() +
                w->level.anims.size() * sizeof(MapAnim)
          : sizeof(WorldRecords));
}
BENCHMARK(BM_CopyWorld)
    ->ArgsProduct({{300, 1500, 4000}, {COPY_WORLD, COPY_RECORDS}})
    ->ArgNames({"tick", "records"})
    ->Unit(benchmark::kNanosecond);

}  // namespace
