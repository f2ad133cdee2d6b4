// The busiest game frame composed and presented: the real level, a bomb wave
// in full swing, ten fountains, every object slot in use, the hand, and the
// ship with the shield orb or the transparency glow; DrawGame plus
// RenderScreen through each filter, with and without smoothing. The frame
// budget of a 60 Hz display is 16.7 ms; each figure also carries its share
// of that budget.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>
#include <vector>

#include "core/level/tilemap.h"
#include "core/world/game.h"
#include "platform/display.h"
#include "platform/settings.h"
#include "presentation/datafile.h"
#include "presentation/explosion.h"
#include "presentation/frame.h"
#include "presentation/gamedraw.h"
#include "presentation/scalers/scalers.h"
#include "support/headless.h"

namespace {

const double kFrameBudgetNanos = 1e9 / 60.0;
const std::string kLevel = std::string(VORTANA_GAME_DIR) + "/Map.FMP";

double ThreadNanos(void) {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// Every object slot in use: bonuses of every kind spinning and flying off,
// platforms moving and hit, the animated enemies, and the hand half-way.
void FillObjects(World &w) {
  for (int i = 0; i < MAX_BONUS; i++) {
    int flying = i >= 3;
    w.Bonus[i] = BonusRecord{120 + 30 * i, 40 + 25 * i, 2.0, 1.0, flying ? 9 : 0, i * 3,
                             flying ? STATE_FLYING : STATE_ACTIVE, 0, i + 1};
  }
  for (int i = 0; i < MAX_PLATFORMS; i++) {
    int hit = i == 4;
    w.Platform[i] = PlatformRecord{60 + 50 * i, 30 + 35 * i, 1.0, 2.0, hit ? 7 : 0, hit ? 20 : 0,
                                   hit ? STATE_FLYING : STATE_ACTIVE, 0};
  }
  for (int i = 0; i < MAX_ANIMENEMIES; i++)
    w.AnimEnemy[i] = AnimEnemyRecord{80 + 45 * i, 150 - 20 * i, 1, kEnemyFrames, i * 2, 3};
  CreateHand(w);
  w.vicioushandrot = -40;
  w.Pod.x = 70;
  w.Pod.y = 120;
}

// Ten fountains along the floor of the screen.
void FillFountains(void) {
  for (int i = 0; i < MAX_GENERATORS; i++) CreateFountain(20 + 30 * i, 200, 1000 + i, 12);
}

struct Snapshot {
  std::vector<Particle> particles;
  std::vector<Circle> circles;
};

Snapshot Take(void) {
  Snapshot s;
  for (Particle *p = first; p; p = p->next) s.particles.push_back(*p);
  for (Circle *c = firstcircle; c; c = c->next) s.circles.push_back(*c);
  return s;
}

// Puts the particle and circle lists back as they were, so that the trail
// particles each frame adds do not pile up.
void Restore(const Snapshot &s) {
  InitParticles();
  for (const Particle &p : s.particles)
    AddParticle(p.x, p.y, p.vx, p.vy, p.ay, p.r, p.g, p.b, p.life, p.sprite, p.size, p.scrolls);
  for (const Circle &c : s.circles)
    AddCircle(c.x, c.y, c.radius, c.r, c.g, c.b, c.maxradius, c.step);
}

// The level with its pictures and a world on it, 24000 pixels in.
bool SetUpWorld(MapStore *level, World *w) {
  MapError error;
  std::string why;
  if (MapLoad(kLevel.c_str(), MAPLOAD_GRAPHICS, level, &error) != 0) return false;
  if (PrepareLevelPictures(*level, &error) != 0) return false;
  if (InitWorld(w, *level, WorldSettings{}, 7, CarriedState{}, &why) != 0) return false;
  w->Map.scrollx = 24000;
  return true;
}

// A hundred ticks of a bomb wave with its effects shown.
void RunBombWave(World &w) {
  w.bombwave = 1;
  w.bombwavestart = 0;
  for (int tick = 0; tick < 100; tick++) {
    Events events;
    ProcessGame(w, 0, &events);
    SoundCues cues;
    PresentEvents(events, w, &cues);
  }
}

// The scene of the busiest frame for the life of one benchmark.
struct BusyScene {
  explicit BusyScene(int bonus) {
    saved = Settings;
    Settings.sound = 0;
    Settings.vsync = 0;
    gDemoMode = 0;
    ResetEffects();
    ready = SetUpWorld(&level, &w);
    if (!ready) return;
    FillFountains();
    RunBombWave(w);
    w.bombwave = 1;
    rendershake = 10;
    FillObjects(w);
    w.Ship.bonus = bonus;
    w.Ship.bonustime = 24;
    w.Ship.bonusangle = 96;
    w.Ship.tilt = 5;
    snapshot = Take();
  }
  ~BusyScene() {
    ReleaseLevelPictures();
    ResetEffects();
    filtering = 0;
    Settings = saved;
    SetHeadlessScreen(320, 240);
  }
  BusyScene(const BusyScene &) = delete;
  BusyScene &operator=(const BusyScene &) = delete;
  FakeDataGuard fake;
  SettingsRecord saved;
  MapStore level;
  World w{};
  Snapshot snapshot;
  bool ready = false;
};

// Arguments: the filter (1 NORMAL .. 5 DOUBLESLOW), smoothing off or on, and
// the ship's bonus (3 shield orb, 2 transparency glow).
void BM_BusiestFrame(benchmark::State &state) {
  int filter = static_cast<int>(state.range(0));
  BusyScene scene(static_cast<int>(state.range(2)));
  if (!scene.ready) {
    state.SkipWithError("the level Map.FMP has not been built or cannot be drawn");
    return;
  }
  Settings.filter = filter;
  SetHeadlessScreen(filter == FILTER_NORMAL ? 320 : 640, filter == FILTER_NORMAL ? 240 : 480);
  Init_2xSaI(16);
  filtering = static_cast<int>(state.range(1));
  double spent = 0;
  int frames = 0;
  for (auto _ : state) {
    if (frames % 64 == 0) {
      state.PauseTiming();
      Restore(scene.snapshot);
      state.ResumeTiming();
    }
    double start = ThreadNanos();
    DrawGame(scene.w);
    RenderScreen();
    benchmark::ClobberMemory();
    spent += ThreadNanos() - start;
    frames++;
  }
  state.counters["particles"] = static_cast<double>(scene.snapshot.particles.size());
  state.counters["circles"] = static_cast<double>(scene.snapshot.circles.size());
  state.counters["of_budget"] = spent / frames / kFrameBudgetNanos;
}
BENCHMARK(BM_BusiestFrame)
    ->ArgNames({"filter", "smooth", "bonus"})
    ->ArgsProduct({{FILTER_NORMAL, FILTER_SAIX2, FILTER_EAGLE, FILTER_DOUBLE, FILTER_DOUBLESLOW},
                   {0, 1},
                   {EFFECT_SHIELD, EFFECT_TRANSPARENT}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
