// The world simulation headless: whole levels flown with nothing drawn, and
// the ticks of a bomb wave, the world's and the effects' it makes, with
// hundreds of particles and shock circles.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/level/fmpwriter.h"
#include "core/level/tilemap.h"
#include "core/world/game.h"
#include "core/world/map.h"
#include "presentation/explosion.h"
#include "support/headless.h"
#include "thread_clock.h"

namespace {

enum { OPEN = 0, SOLID = 1, FOUNTAIN = 2, ENEMY = 3, BLOCKS = 848 };

// A cave with a floor and a ceiling, a fountain and an animated enemy every
// 40 columns and a drawn bonus every 90; random bonuses come on top.
fmp::Map MakeCave(void) {
  fmp::Map level;
  level.width = LEVEL_COLUMNS;
  level.height = LEVEL_ROWS;
  fmp::Graphic plain;
  plain.rgb.assign(LEVEL_BLOCK * LEVEL_BLOCK * 3, 90);
  level.graphics = {plain, plain};
  level.blocks.resize(BLOCKS);
  for (fmp::Block &block : level.blocks) block.flags = BLOCK_OPEN | BLOCK_MASKED;
  level.blocks[SOLID].flags = 0;
  level.blocks[SOLID].bg = 1;
  level.blocks[FOUNTAIN].user1 = SPAWN_FOUNTAIN;
  level.blocks[ENEMY].user1 = SPAWN_ANIMENEMY;
  const int bonusblocks[] = {BLOCK_BONUS_A, BLOCK_BONUS_B, BLOCK_BONUS_C, BLOCK_BONUS_D,
                             BLOCK_BONUS_E};
  for (int kind = 1; kind <= 5; kind++) level.blocks[bonusblocks[kind - 1]].user1 = kind;
  std::vector<int16_t> main(LEVEL_COLUMNS * LEVEL_ROWS, OPEN);
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    main[column] = SOLID;
    main[13 * LEVEL_COLUMNS + column] = SOLID;
    if (column % 40 == 10) main[12 * LEVEL_COLUMNS + column] = FOUNTAIN;
    if (column % 40 == 30) main[2 * LEVEL_COLUMNS + column] = ENEMY;
    if (column % 90 == 45) main[6 * LEVEL_COLUMNS + column] = bonusblocks[column / 90 % 5];
  }
  level.layers = {std::vector<int16_t>(LEVEL_COLUMNS * LEVEL_ROWS, OPEN), main};
  return level;
}

// The cave as a store, a world and a fixed seed for the life of a
// benchmark; the stand-in data file for the effects' pictures.
struct WorldScene {
  FakeDataGuard fake;
  MapStore store;
  std::unique_ptr<World> w{new World};
  bool ok = false;
  WorldScene() {
    std::vector<uint8_t> bytes = fmp::WriteMap(MakeCave());
    MapError error;
    ok = MapDecode(bytes.data(), bytes.size(), MAPLOAD_CELLS, &store, &error) == 0;
  }
  bool Start() {
    std::string why;
    return ok && InitWorld(w.get(), store, WorldSettings{}, 5, CarriedState{}, &why) == 0;
  }
};

// Keeps the ship about the middle: thrust while below it (above it while
// gravity is reversed).
int SteerToTheMiddle(const World &w) {
  bool low = w.Ship.y > 100;
  return (w.Ship.bonus == EFFECT_REVGRAVITY ? !low : low) ? INPUT_THRUST : 0;
}

// Flies the whole level at a fixed speed; the number of ticks it took, or
// minus that when the ship was lost. Setting the world up is not timed.
long FlyLevel(benchmark::State &state, WorldScene &scene, int speed) {
  state.PauseTiming();
  scene.Start();
  World &w = *scene.w;
  w.Map.speed = speed;
  state.ResumeTiming();
  long ticks = 0;
  int result = TICK_GOING;
  while (result == TICK_GOING && w.Ship.alive) {
    result = PlayTick(w, SteerToTheMiddle(w), nullptr);
    ticks++;
  }
  return result == TICK_WON ? ticks : -ticks;
}

void BM_FlyLevel(benchmark::State &state) {
  WorldScene scene;
  if (!scene.Start()) {
    state.SkipWithError("the cave cannot be flown");
    return;
  }
  long total = 0;
  for (auto _ : state) {
    long ticks = FlyLevel(state, scene, static_cast<int>(state.range(0)));
    if (ticks < 0) {
      state.SkipWithError("the ship was lost before the end of the level");
      break;
    }
    total += ticks;
  }
  state.counters["ticks"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlyLevel)->Arg(2)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

int Count(Particle *p) {
  int n = 0;
  for (; p; p = p->next) n++;
  return n;
}

int Count(Circle *c) {
  int n = 0;
  for (; c; c = c->next) n++;
  return n;
}

// One tick of the world's side, and the effects its events make.
void WaveTick(World &w) {
  Events events;
  ProcessGame(w, 0, &events);
  SoundCues cues;
  PresentEvents(events, w, &cues);
}

// A game in the middle of a bomb wave, run long enough for the lists to
// reach their steady size.
void StartBombWave(WorldScene &scene) {
  scene.Start();
  ResetEffects();
  World &w = *scene.w;
  w.Ship.bonus = EFFECT_TRANSPARENT;
  w.Ship.bonustime = 1 << 30;
  w.bombwave = 1;
  for (int tick = 0; tick < 300; tick++) {
    w.bombwavestart = GameSeconds(w);
    WaveTick(w);
  }
}

// The wave begun again, untimed, once the level has scrolled to its end:
// completing it ends the wave.
void KeepBombWave(benchmark::State &state, WorldScene &scene) {
  if (scene.w->bombwave == 1) return;
  state.PauseTiming();
  StartBombWave(scene);
  state.ResumeTiming();
}

// Every tick of the wave, bomb or not.
void BM_BombWaveTick(benchmark::State &state) {
  WorldScene scene;
  StartBombWave(scene);
  World &w = *scene.w;
  long particles = 0, circles = 0;
  for (auto _ : state) {
    KeepBombWave(state, scene);
    w.bombwavestart = GameSeconds(w);
    WaveTick(w);
    particles += Count(first);
    circles += Count(firstcircle);
  }
  state.counters["particles"] =
      benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kAvgIterations);
  state.counters["circles"] =
      benchmark::Counter(static_cast<double>(circles), benchmark::Counter::kAvgIterations);
  ResetEffects();
}
BENCHMARK(BM_BombWaveTick)->Unit(benchmark::kMicrosecond);

// Only the ticks that drop a bomb (10 to 49 explosion passes), timed alone.
void BM_BombDropTick(benchmark::State &state) {
  WorldScene scene;
  StartBombWave(scene);
  World &w = *scene.w;
  long particles = 0, circles = 0;
  for (auto _ : state) {
    w.bombwavestart = GameSeconds(w);
    while (w.bombwavecounter < 4) {
      KeepBombWave(state, scene);
      WaveTick(w);
    }
    double start = ThreadSeconds();
    WaveTick(w);
    state.SetIterationTime(ThreadSeconds() - start);
    particles += Count(first);
    circles += Count(firstcircle);
  }
  state.counters["particles"] =
      benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kAvgIterations);
  state.counters["circles"] =
      benchmark::Counter(static_cast<double>(circles), benchmark::Counter::kAvgIterations);
  ResetEffects();
}
BENCHMARK(BM_BombDropTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
