// Runs flown again headless, as `vortana --verify` flies them: the golden
// runs of tests/data/runs on the shipped level with the built data file.
//
// - BM_VerifyGoldenRun: SimulateRun whole, the level's loading included, in
//   ticks per second of processor time (the target is 200,000, so that the
//   longest game, 72,800 ticks, verifies in well under a second).
// - BM_PlayGoldenRun: the ticks alone, the effects made as in the game, each
//   with its input pushed into a RunRecord as the game loop records it, and
//   not: recording must add no measurable time per tick. BM_RecordInputs
//   times the recording alone, BM_StartGoldenRun the level's loading.
// - BM_CopyWorld, BM_CopyWorldOnly, BM_PredictTick: what the autopilot would
//   pay to look ahead with the game's own tick on a copy of the world
//   (everything a tick touches, saved and put back), and the copy alone,
//   against its own copy of the flight rules (PredictTick). The planner
//   predicts about 120 ticks for every tick flown (BM_AutopilotShippedLevel,
//   predicted_per_tick).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "autopilot/predict.h"
#include "platform/display.h"
#include "presentation/explosion.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "app/main.h"
#include "core/world/map.h"
#include "core/run/run.h"
#include "thread_clock.h"
#include "core/level/tilemap.h"

namespace {

const char *const kRuns[] = {"hard-complete", "slow-complete"};
const std::string kLevel = std::string(VORTANA_GAME_DIR) + "/Map.FMP";

// The built data file, a golden run and the shipped level for the life of a
// benchmark; ok is false (and why says why) when any of them is missing.
struct GoldenScene {
  explicit GoldenScene(int run) {
    previous = data;
    set_color_depth(16);
    loaded = load_datafile(VORTANA_GAME_DIR "/data.dat");
    std::string path = std::string(VORTANA_SOURCE_DIR) + "/tests/data/runs/" + kRuns[run] + ".vrun";
    if (!loaded) {
      why = "the built data.dat is missing";
      return;
    }
    data = loaded;
    Settings.sound = 0;
    gLevelFile = kLevel.c_str();
    ok = LoadRun(path.c_str(), &this->run, &why);
  }
  ~GoldenScene() {
    SetEffectsMade(true);
    UnInitGame();
    RestoreCarriedState(CarriedState{});
    Ship.sprite = nullptr;
    gLevelFile = "Map.FMP";
    bombwave = 0;
    rendershake = 0;
    data = previous;
    if (loaded) unload_datafile(loaded);
  }
  GoldenScene(const GoldenScene &) = delete;
  GoldenScene &operator=(const GoldenScene &) = delete;

  DATAFILE *loaded = nullptr;
  DATAFILE *previous = nullptr;
  RunRecord run;
  bool ok = false;
  std::string why;
};

bool SameResult(const RunRecord &a, const RunRecord &b) {
  return a.inputs.size() == b.inputs.size() && a.end == b.end && a.score == b.score &&
         a.distance == b.distance && a.seconds == b.seconds;
}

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
    RunRecord flown;
    if (SimulateRun(scene.run, &flown) != 0 || !SameResult(flown, scene.run)) {
      state.SkipWithError("the run does not fly as recorded");
      break;
    }
    ticks += static_cast<long>(flown.inputs.size());
  }
  state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyGoldenRun)->Arg(0)->Arg(1)->ArgName("run")->Unit(benchmark::kMillisecond);

// Argument: the run. What a verification spends before its first tick: the
// level loaded and the world set up (StartRun).
void BM_StartGoldenRun(benchmark::State &state) {
  GoldenScene scene(static_cast<int>(state.range(0)));
  if (!scene.ok) {
    state.SkipWithError(scene.why.c_str());
    return;
  }
  for (auto _ : state)
    if (StartRun(scene.run) != 0) {
      state.SkipWithError(LevelError());
      break;
    }
}
BENCHMARK(BM_StartGoldenRun)->Arg(0)->ArgName("run")->Unit(benchmark::kMillisecond);

// The run's ticks from the start StartRun made, the input of each pushed
// into *record first when it is given, as the game loop records a game; the
// thread's processor time they took.
double PlayTicks(const RunRecord &run, RunRecord *record) {
  double start = ThreadSeconds();
  int result = TICK_GOING;
  for (size_t i = 0; i < run.inputs.size() && result == TICK_GOING; i++) {
    int input = run.inputs[i];
    if (record) record->inputs.push_back(static_cast<uint8_t>(input));
    result = PlayTick(input);
  }
  return ThreadSeconds() - start;
}

// Argument: the run. Each iteration plays it twice, the effects made as in
// the game: once as it is, once recorded into a fresh RunRecord, in turns
// (the first of the two changes every iteration), so that both meet the
// same load of the machine; the set-up of each game is not timed. The
// fastest game of each kind counts, as the one least disturbed by other
// programs; recording_ns_per_tick is the difference.
void BM_PlayGoldenRun(benchmark::State &state) {
  GoldenScene scene(static_cast<int>(state.range(0)));
  if (!scene.ok) {
    state.SkipWithError(scene.why.c_str());
    return;
  }
  double plain = 1e30, recorded = 1e30;
  long ticks = 0;
  bool recordfirst = false;
  for (auto _ : state) {
    RunRecord record;
    for (int turn = 0; turn < 2; turn++) {
      bool recording = (turn == 0) == recordfirst;
      StartRun(scene.run);
      double seconds = PlayTicks(scene.run, recording ? &record : nullptr);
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

// Everything a played tick reads and writes, the effects included: the
// records, the hazards, the clock, the generators' states, the speed keys'
// delay, the main layer's cells and animations, the fountains, the particles
// and the shock circles.
struct WorldCopy {
  ShipRecord ship;
  std::array<BonusRecord, MAX_BONUS> bonus;
  std::array<PlatformRecord, MAX_PLATFORMS> platform;
  std::array<AnimEnemyRecord, MAX_ANIMENEMIES> enemy;
  PodRecord pod;
  MapRecord map;
  CarriedState carry;
  std::array<int, 4> clock;  // bombwave, bombwavecounter, bombwavestart, gameticks
  RandomGenerator world, effects;
  std::vector<int16_t> cells;
  std::vector<MapAnim> anims;
  std::array<ParticleGenerator, MAX_GENERATORS> fountains;
  std::vector<Particle> particles;
  std::vector<Circle> circles;
};

void SaveWorld(WorldCopy &c) {
  c.ship = Ship;
  std::copy(std::begin(Bonus), std::end(Bonus), c.bonus.begin());
  std::copy(std::begin(Platform), std::end(Platform), c.platform.begin());
  std::copy(std::begin(AnimEnemy), std::end(AnimEnemy), c.enemy.begin());
  c.pod = Pod;
  c.map = Map;
  c.carry = SaveCarriedState();
  c.clock = {bombwave, bombwavecounter, bombwavestart, gameticks};
  c.world = worldrandom;
  c.effects = effectrandom;
  c.cells.assign(mapmappt[1], mapmappt[1] + LEVEL_COLUMNS * LEVEL_ROWS);
  c.anims.assign(mapanimstrpt, mapanimstrendpt);
  std::copy(std::begin(generators), std::end(generators), c.fountains.begin());
  c.particles.clear();
  for (Particle *p = first; p; p = p->next) c.particles.push_back(*p);
  c.circles.clear();
  for (Circle *k = firstcircle; k; k = k->next) c.circles.push_back(*k);
}

void RestoreWorld(const WorldCopy &c) {
  Ship = c.ship;
  std::copy(c.bonus.begin(), c.bonus.end(), Bonus);
  std::copy(c.platform.begin(), c.platform.end(), Platform);
  std::copy(c.enemy.begin(), c.enemy.end(), AnimEnemy);
  Pod = c.pod;
  Map = c.map;
  RestoreCarriedState(c.carry);
  bombwave = c.clock[0];
  bombwavecounter = c.clock[1];
  bombwavestart = c.clock[2];
  gameticks = c.clock[3];
  worldrandom = c.world;
  effectrandom = c.effects;
  std::copy(c.cells.begin(), c.cells.end(), mapmappt[1]);
  std::copy(c.anims.begin(), c.anims.end(), mapanimstrpt);
  std::copy(c.fountains.begin(), c.fountains.end(), generators);
  InitParticles();
  for (const Particle &p : c.particles)
    AddParticle(p.x, p.y, p.vx, p.vy, p.ay, p.r, p.g, p.b, p.life, p.sprite, p.size, p.scrolls);
  for (const Circle &k : c.circles) AddCircle(k.x, k.y, k.radius, k.r, k.g, k.b, k.maxradius, k.step);
}

// The hard run flown to the benchmark's first argument, a tick: the world as
// the autopilot would find it. False, the benchmark skipped, when it cannot.
bool FlyTo(const GoldenScene &scene, benchmark::State &state) {
  bool flown = scene.ok && StartRun(scene.run) == 0;
  for (int i = 0; flown && i < state.range(0); i++)
    flown = PlayTick(scene.run.inputs[static_cast<size_t>(i)]) == TICK_GOING;
  if (!flown) state.SkipWithError(scene.ok ? "the run ended before that tick" : scene.why.c_str());
  return flown;
}

int CountParticles(void) {
  int n = 0;
  for (Particle *p = first; p; p = p->next) n++;
  return n;
}

// Arguments: the tick of the hard run at which the world is copied, and
// whether effects are made (0: as while verifying, so that there are no
// particles to copy). One iteration saves the world, runs one real tick on
// it and puts it back, as one node of a search would.
void BM_CopyWorld(benchmark::State &state) {
  GoldenScene scene(0);
  int tick = static_cast<int>(state.range(0));
  SetEffectsMade(state.range(1) != 0);
  if (!FlyTo(scene, state)) return;
  int input = scene.run.inputs[static_cast<size_t>(tick)];
  WorldCopy copy;
  SaveWorld(copy);
  for (auto _ : state) {
    SaveWorld(copy);
    PlayTick(input);
    RestoreWorld(copy);
  }
  uint64_t before = WorldHash();
  PlayTick(input);
  uint64_t after = WorldHash();
  RestoreWorld(copy);
  if (WorldHash() != before || after == before) state.SkipWithError("the copy did not put the world back");
  state.counters["particles"] = CountParticles();
}
BENCHMARK(BM_CopyWorld)
    ->ArgsProduct({{300, 1500, 4000}, {1, 0}})
    ->ArgNames({"tick", "effects"})
    ->Unit(benchmark::kMicrosecond);

// The copy alone, saved and put back.
void BM_CopyWorldOnly(benchmark::State &state) {
  GoldenScene scene(0);
  if (!FlyTo(scene, state)) return;
  WorldCopy copy;
  for (auto _ : state) {
    SaveWorld(copy);
    RestoreWorld(copy);
  }
  state.counters["particles"] = CountParticles();
}
BENCHMARK(BM_CopyWorldOnly)->Arg(300)->Arg(1500)->Arg(4000)->ArgName("tick")->Unit(benchmark::kMicrosecond);

// One node of the autopilot's search today: its own flight rules on a copy
// of the small flight record.
void BM_PredictTick(benchmark::State &state) {
  GoldenScene scene(0);
  int tick = static_cast<int>(state.range(0));
  if (!FlyTo(scene, state)) return;
  pilot::ForgetRock();
  pilot::Setting setting = pilot::CaptureSetting();
  pilot::Flight now = pilot::CaptureFlight();
  pilot::Keys keys;
  keys.thrust = (scene.run.inputs[static_cast<size_t>(tick)] & INPUT_THRUST) != 0;
  for (auto _ : state) {
    pilot::Flight next = now;
    pilot::PredictTick(next, setting, keys);
    benchmark::DoNotOptimize(next);
  }
}
BENCHMARK(BM_PredictTick)->Arg(300)->Arg(1500)->Arg(4000)->ArgName("tick")->Unit(benchmark::kNanosecond);

}  // namespace
