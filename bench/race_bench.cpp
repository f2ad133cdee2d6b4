// What racing costs, on the shipped level and the golden runs.
//
// - BM_RaceFrame: a frame of play composed as the game loop composes it
//   (DrawGame with the effects of the ticks before it), without a race and
//   with one, in turns, each timed in processor time so that both meet the
//   same machine: /0 the ghost's translucent ship on the frame (its place
//   worked out from its track) and the progress bar with the best distance
//   and the ghost, as most frames of a race are; /1 that and a split on the
//   HUD, as for two seconds at each section's end; /2 the ghost off the
//   frame, its mark at the edge, and its label, as over a game's first
//   seconds. The counters: the frame without (plain_us) and with the race
//   (race_us), and what the race adds (extra_percent; the target is under
//   2 for /0).
// - BM_RaceTick: the hardest golden run flown whole, tick by tick with
//   their events, alone and with the race looking on after each tick (the
//   splits), in turns: the counters are the time of a tick alone
//   (plain_ns), with the race (race_ns) and what the race adds; the world's
//   tick itself is the same function either way.
// - BM_GhostTrack: a ghost's track flown ahead of time, the longest golden
//   run's (72,800 ticks), as a game's start does it.
// - BM_JumpWatched: a jump of a watched run of the longest golden run:
//   /0 10 s on from its middle, /1 10 s back from its end (the whole run
//   but the last 10 s flown again from the start), in wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/ends.h"
#include "app/level.h"
#include "app/race.h"
#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/gamerun.h"
#include "core/world/track.h"
#include "presentation/explosion.h"
#include "presentation/frame.h"
#include "presentation/gamedraw.h"
#include "support/headless.h"
#include "thread_clock.h"

namespace {

const std::string kLevel = std::string(VORTANA_GAME_DIR) + "/Map.FMP";
const std::string kRuns = std::string(VORTANA_SOURCE_DIR) + "/tests/data/runs/";

bool Load(const char *name, RunRecord *run) {
  std::string why;
  return LoadRun((kRuns + name + ".vrun").c_str(), run, &why);
}

// The shipped level with its pictures, as the game loads it for a game.
struct Level {
  MapStore store;
  bool ok = false;
  Level() {
    MapError error;
    ok = MapLoad(kLevel.c_str(), MAPLOAD_GRAPHICS, &store, &error) == 0 &&
         PrepareLevelPictures(store, &error) == 0;
    gLevel = store;
  }
  ~Level() {
    ReleaseLevelPictures();
    gLevel = MapStore{};
  }
};

// The hardest golden run flown to tick `at` with its effects, the race of
// it against the slowest one as its ghost.
bool FlyTo(const RunRecord &run, int at, World *w, Race *race, const RunRecord *ghost) {
  std::string why;
  if (StartRun(w, run, gLevel, &why) != 0) return false;
  ResetEffects();
  StartRace(race, *w, 0, ghost, "ghost: yawn");
  for (int t = 0; t < at; t++) {
    Events events;
    int result = PlayTick(*w, run.inputs[t], &events);
    SoundCues cues;
    PresentEvents(events, *w, &cues);
    RaceTick(race, *w, result);
  }
  return true;
}

// The race's part of a frame in each mode of BM_RaceFrame.
void DrawRace(const Race &race, const World &w, int mode) {
  GhostSight ghost = GhostAt(race, w);
  if (mode < 2) ghost = GhostSight{120, 90, 3, SHIP_TILTING, 140, 100, 100, ""};
  if (mode == 2) ghost.label = "ghost: yawn";
  RaceHud hud = HudOf(race, w);
  hud.bestdistance = 40000;
  if (mode == 1) hud.flashsection = 2;
  DrawGame(w, &ghost);
  DrawRaceHud(hud);
}

void BM_RaceFrame(benchmark::State &state) {
  FakeDataGuard fake;
  TempDirGuard dir;
  ForgetEnds();
  Level level;
  RunRecord hard, slow;
  World w;
  Race race;
  if (!level.ok || !Load("hard-complete", &hard) || !Load("slow-complete", &slow) ||
      !FlyTo(hard, 2300, &w, &race, &slow)) {
    state.SkipWithError("the shipped level or the golden runs cannot be read");
    return;
  }
  int mode = static_cast<int>(state.range(0));
  double plain = 0, raced = 0;
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    DrawGame(w);
    double t1 = ThreadSeconds();
    DrawRace(race, w, mode);
    double t2 = ThreadSeconds();
    plain += t1 - t0;
    raced += t2 - t1;
    benchmark::DoNotOptimize(buffer->line[0][0]);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["plain_us"] = plain / n * 1e6;
  state.counters["race_us"] = raced / n * 1e6;
  state.counters["extra_percent"] = (raced - plain) / plain * 100;
  ResetEffects();
}
BENCHMARK(BM_RaceFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The run flown whole with its events, the race looking on when given;
// the processor time it took.
double FlyWhole(const World &start, const RunRecord &run, Race *race, const RunRecord *ghost) {
  World w = start;
  if (race) StartRace(race, w, 0, ghost, "");
  double t0 = ThreadSeconds();
  int result = TICK_GOING;
  for (size_t t = 0; t < run.inputs.size() && result == TICK_GOING; t++) {
    Events events;
    result = PlayTick(w, run.inputs[t], &events);
    if (race) RaceTick(race, w, result);
    benchmark::DoNotOptimize(events.count);
  }
  return ThreadSeconds() - t0;
}

void BM_RaceTick(benchmark::State &state) {
  TempDirGuard dir;
  ForgetEnds();
  RunRecord hard, slow;
  MapStore cells;
  MapError error;
  if (!Load("hard-complete", &hard) || !Load("slow-complete", &slow) ||
      MapLoad(kLevel.c_str(), MAPLOAD_CELLS, &cells, &error) != 0) {
    state.SkipWithError("the shipped level or the golden runs cannot be read");
    return;
  }
  gLevel = cells;
  World start;
  std::string why;
  if (StartRun(&start, hard, gLevel, &why) != 0) {
    state.SkipWithError(why.c_str());
    return;
  }
  double plain = 0, raced = 0;
  for (auto _ : state) {
    Race race;
    plain += FlyWhole(start, hard, nullptr, nullptr);
    raced += FlyWhole(start, hard, &race, &slow);
  }
  double ticks = static_cast<double>(state.iterations()) * static_cast<double>(hard.inputs.size());
  state.counters["plain_ns"] = plain / ticks * 1e9;
  state.counters["race_ns"] = raced / ticks * 1e9;
  state.counters["extra_percent"] = (raced - plain) / plain * 100;
  gLevel = MapStore{};
}
BENCHMARK(BM_RaceTick)->Unit(benchmark::kMillisecond);

// The longest golden run and the shipped level's cells it flies on; false
// with the benchmark skipped when either cannot be read.
bool LoadLongest(benchmark::State &state, RunRecord *slow, MapStore *cells) {
  MapError error;
  if (Load("slow-complete", slow) && MapLoad(kLevel.c_str(), MAPLOAD_CELLS, cells, &error) == 0) return true;
  state.SkipWithError("the shipped level or the golden runs cannot be read");
  return false;
}

void BM_GhostTrack(benchmark::State &state) {
  RunRecord slow;
  MapStore cells;
  if (!LoadLongest(state, &slow, &cells)) return;
  for (auto _ : state) {
    Track track;
    std::string why;
    FlyTrack(slow, cells, &track, &why);
    benchmark::DoNotOptimize(track.flight);
  }
  state.counters["ticks"] = static_cast<double>(slow.inputs.size());
}
BENCHMARK(BM_GhostTrack)->Unit(benchmark::kMillisecond);

// The watched run flown on without pictures or sounds, as a jump does it.
void BM_JumpWatched(benchmark::State &state) {
  RunRecord slow;
  MapStore cells;
  if (!LoadLongest(state, &slow, &cells)) return;
  const size_t jump = 600;
  bool back = state.range(0) != 0;
  size_t from = back ? slow.inputs.size() : slow.inputs.size() / 2;
  std::string why;
  World middle;
  if (StartRun(&middle, slow, cells, &why) != 0) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (size_t t = 0; t < from && !back; t++) PlayTick(middle, slow.inputs[t], nullptr);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    World w;
    size_t target = back ? from - jump : from + jump, next = back ? 0 : from;
    if (back)
      StartRun(&w, slow, cells, &why);  // as `middle` was started, above
    else
      w = middle;
    while (next < target) PlayTick(w, slow.inputs[next++], nullptr);
    benchmark::DoNotOptimize(w.Map.scrollx);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_JumpWatched)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
