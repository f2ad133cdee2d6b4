// What the world's events look and sound like: the effects and sound cues
// each event makes, the signature of the ship's bonus, the engine's pitch,
// and whole flights whose effects and cues are those the game made while
// its world still made them itself.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/level/fmpwriter.h"
#include "core/run/run.h"
#include "core/world/game.h"
#include "core/world/gamerun.h"
#include "gamedraw_testutil.h"
#include "presentation/datafile.h"
#include "presentation/explosion.h"
#include "presentation/frame.h"
#include "support/headless.h"
#include "support/testlevel.h"

namespace {

std::vector<Particle> Particles(void) {
  std::vector<Particle> out;
  for (Particle *p = first; p; p = p->next) out.push_back(*p);
  return out;
}

int CircleCount(void) {
  int n = 0;
  for (Circle *c = firstcircle; c; c = c->next) n++;
  return n;
}

int ActiveGenerators(void) {
  int n = 0;
  for (const ParticleGenerator &gen : generators) n += gen.active;
  return n;
}

Events EventList(std::initializer_list<WorldEvent> list) {
  Events events;
  for (const WorldEvent &e : list) events.list[events.count++] = e;
  return events;
}

SoundCues Present(const World &w, std::initializer_list<WorldEvent> list) {
  SoundCues cues;
  PresentEvents(EventList(list), w, &cues);
  return cues;
}

bool SameCue(const SoundCue &a, const SoundCue &b) {
  return a.kind == b.kind && a.sample == b.sample && a.volume == b.volume && a.pitch == b.pitch;
}

std::string CueText(const SoundCue &c) {
  char text[64];
  std::snprintf(text, sizeof text, "{%d, %d, %d, %d}", c.kind, c.sample, c.volume, c.pitch);
  return text;
}

std::string CuesText(const SoundCues &cues) {
  std::string text;
  for (int i = 0; i < cues.count; i++) text += CueText(cues.list[i]) + " ";
  return text;
}

// The engine's extra pitch and loudness run on from game to game: this puts
// them at rest (no extra pitch, the loudness coasting leaves) and empties the
// effects again.
void SettleEngine(const World &w) {
  Present(w, {{EVENT_THRUST, 20, 88, 0, 0}});
  for (int i = 0; i < 400; i++) Present(w, {{EVENT_COAST, 20, 88, 0, 0}});
  ResetEffects();
}

// The open test level as a store, for ticks of a real world.
MapStore OpenLevel(void) {
  std::vector<uint8_t> bytes = fmp::WriteMap(worldtest::MakeLevel());
  MapStore store;
  MapError error;
  EXPECT_EQ(MapDecode(bytes.data(), bytes.size(), MAPLOAD_CELLS, &store, &error), 0)
      << MapErrorText(error);
  return store;
}

// A world with the tilting ship at (20, 88) at the slowest speed, the
// engine at rest and the particle dots of the exhaust made.
class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!partlist[0]) {
      MakeParticleDots();
      madedots = true;
    }
    w.Ship.kind = SHIP_TILTING;
    w.Ship.x = 20.0;
    w.Ship.y = 88.0;
    w.Ship.alive = 1;
    w.Map.minspeed = 2;
    w.Map.speed = 2;
    SettleEngine(w);
    savedrandom = effectrandom;
  }
  void TearDown() override {
    ResetEffects();
    effectrandom = savedrandom;
    if (madedots) FreeParticleDots();
  }
  World w{};
  RandomGenerator savedrandom{};
  bool madedots = false;
};

// ---------------------------------------------------------------------------
// One event at a time.

// Each event's effects and sounds, from the effects' generator: explosions
// of a bomb (its size from the world), a knock, the loss, a platform hit and
// the orb's break; the sounds of a crash, a bonus and each of those.
TEST_F(EffectsTest, EachEventMakesItsEffectsAndSounds) {
  const struct {
    const char *what;
    WorldEvent event;
    int particles, circles;
    std::vector<SoundCue> cues;  // one of them when several are listed
  } cases[] = {
      {"bomb", {EVENT_BOMB, 100, 60, 23, 0}, 23, 23,
       {{CUE_PLAY, OBJ_SND_BOMB, 64, 1000}, {CUE_PLAY, OBJ_SND_BLAST, 64, 1000}}},
      {"crash", {EVENT_CRASH, 52, 90, 0, 0}, 0, 0,
       {{CUE_PLAY, OBJ_SND_SHIP_EXPLODE, 64, 4000}, {CUE_PLAY, OBJ_SND_BLAST, 64, 1000}}},
      {"knock", {EVENT_KNOCK, 52, 90, 0, 0}, 6, 6, {}},
      {"loss", {EVENT_SHIP_LOST, 36, 96, 0, 0}, 40, 40, {{CUE_PLAY, OBJ_SND_SHIP_EXPLODE, 102, 1000}}},
      {"platform", {EVENT_PLATFORM_HIT, 200, 40, 0, 0}, 6, 6,
       {{CUE_PLAY, OBJ_SND_SHIP_EXPLODE, 64, 2000}}},
      {"orb breaks", {EVENT_ORB_BREAK, 60, 80, 0, 0}, 5, 5, {{CUE_PLAY, OBJ_SND_BLAST, 64, 1000}}},
      {"orb sparkles", {EVENT_ORB_SPARKLE, 60, 80, 0, 0}, 2, 0, {}},
      {"invincibility", {EVENT_BONUS, 80, 80, KIND_INVINCIBILITY, 0}, 0, 0,
       {{CUE_PLAY, OBJ_SND_INVINCIBILITY, 64, 1000}}},
      {"shield", {EVENT_BONUS, 80, 80, KIND_SHIELD, 0}, 0, 0, {{CUE_PLAY, OBJ_SND_SHIELD, 64, 1000}}},
      {"transparency", {EVENT_BONUS, 80, 80, KIND_TRANSPARENCY, 0}, 0, 0,
       {{CUE_PLAY, OBJ_SND_TRANSPARENCY, 64, 1000}}},
      {"no gravity", {EVENT_BONUS, 80, 80, KIND_NOGRAVITY, 0}, 0, 0,
       {{CUE_PLAY, OBJ_SND_NOGRAVITY, 64, 1000}}},
      {"reversed gravity", {EVENT_BONUS, 80, 80, KIND_REVGRAVITY, 0}, 0, 0,
       {{CUE_PLAY, OBJ_SND_REVGRAVITY, 64, 1000}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ResetEffects();
    SoundCues cues = Present(w, {c.event});
    EXPECT_EQ(static_cast<int>(Particles().size()), c.particles);
    EXPECT_EQ(CircleCount(), c.circles);
    EXPECT_EQ(rendershake, c.circles > 0 ? 1 : 0);
    if (c.cues.empty()) {
      EXPECT_EQ(cues.count, 0) << CuesText(cues);
      continue;
    }
    ASSERT_EQ(cues.count, 1);
    bool listed = false;
    for (const SoundCue &cue : c.cues) listed = listed || SameCue(cue, cues.list[0]);
    EXPECT_TRUE(listed) << CueText(cues.list[0]);
  }
}

// A crash and a bomb choose their sound from the effects' generator: one in
// four is the blast.
TEST_F(EffectsTest, ACrashAndABombSoundTheBlastOneTimeInFour) {
  for (int kind : {EVENT_CRASH, EVENT_BOMB}) {
    SCOPED_TRACE(kind);
    int blasts = 0;
    for (int i = 0; i < 400; i++) {
      ResetEffects();
      SoundCues cues = Present(w, {{static_cast<uint8_t>(kind), 100, 100, 10, 0}});
      ASSERT_EQ(cues.count, 1);
      blasts += cues.list[0].sample == OBJ_SND_BLAST;
    }
    EXPECT_GT(blasts, 60);
    EXPECT_LT(blasts, 140);
  }
}

// A demonstration plays none of the bombs' sounds nor the loss's, and draws
// no random number to choose one: its effects go on as in a game.
TEST_F(EffectsTest, ADemonstrationPlaysNoBombOrLossSound) {
  for (int kind : {EVENT_BOMB, EVENT_SHIP_LOST}) {
    SCOPED_TRACE(kind);
    WorldEvent event{static_cast<uint8_t>(kind), 100, 100, 12, 0};
    RandomGenerator start = effectrandom;
    ResetEffects();
    w.demo = 1;
    SoundCues demo = Present(w, {event});
    RandomGenerator afterdemo = effectrandom;
    std::vector<Particle> demoparticles = Particles();
    EXPECT_EQ(demo.count, 0) << CuesText(demo);
    effectrandom = start;
    ResetEffects();
    w.demo = 0;
    SoundCues game = Present(w, {event});
    EXPECT_EQ(game.count, 1);
    ASSERT_EQ(Particles().size(), demoparticles.size());
    EXPECT_EQ(Particles()[0].x, demoparticles[0].x) << "the same explosion";
    int choice = kind == EVENT_BOMB ? 1 : 0;  // the bomb's sound is drawn after its explosion
    RandomGenerator expected = afterdemo;
    for (int i = 0; i < choice; i++) NextRandom(&expected);
    EXPECT_EQ(effectrandom.state, expected.state);
  }
}

// The bonus sounds, the crash's, the platform's and the orb's are a game's
// and a demonstration's alike.
TEST_F(EffectsTest, OtherSoundsPlayInADemonstrationToo) {
  w.demo = 1;
  for (WorldEvent event : {WorldEvent{EVENT_CRASH, 1, 1, 0, 0}, WorldEvent{EVENT_BONUS, 1, 1, 2, 0},
                           WorldEvent{EVENT_PLATFORM_HIT, 1, 1, 0, 0},
                           WorldEvent{EVENT_ORB_BREAK, 1, 1, 0, 0}}) {
    SCOPED_TRACE(event.kind);
    EXPECT_EQ(Present(w, {event}).count, 1);
  }
}

// The explosions lie about the event's position, cut to whole pixels.
TEST_F(EffectsTest, ExplosionsLieAboutTheEventsPosition) {
  Present(w, {{EVENT_KNOCK, 150.9, 120.9, 0, 0}});
  for (const Particle &p : Particles()) {
    EXPECT_GE(p.x, 150 - 17);
    EXPECT_LE(p.x, 150 - 6);
    EXPECT_GE(p.y, 120 - 17);
    EXPECT_LE(p.y, 120 - 6);
  }
}

// A fountain's cell makes one generator at its place, the effects' step
// moves everything by a tick and the scroll shifts what travels with the
// level.
TEST_F(EffectsTest, FountainsStepAndScroll) {
  Present(w, {{EVENT_FOUNTAIN, 330, 50, 120, 3}, {EVENT_FOUNTAIN, 328, 50, 120, 3}});
  ASSERT_EQ(ActiveGenerators(), 1);
  EXPECT_EQ(generators[0].x, 330);
  EXPECT_EQ(generators[0].column, 120);
  EXPECT_EQ(generators[0].row, 3);
  AddParticle(100, 50, 1, 0, 0, 0, 0, 0, 10, nullptr, 0, 1);
  AddParticle(100, 50, 1, 0, 0, 0, 0, 0, 10, nullptr, 0, 0);
  Present(w, {{EVENT_SCROLL, 0, 0, 4, 0}});
  EXPECT_EQ(generators[0].x, 326);
  std::vector<Particle> list = Particles();
  EXPECT_EQ(list[0].x, 96);
  EXPECT_EQ(list[1].x, 100);
  for (int tick = 0; tick < 4; tick++) Present(w, {{EVENT_EFFECTS_STEP, 0, 0, 0, 0}});
  list = Particles();
  ASSERT_EQ(list.size(), 2u + 3u) << "the fountain's burst of the fourth tick";
  EXPECT_EQ(list[0].x, 100);
  EXPECT_EQ(list[0].life, 6);
}

// A tick's events act in the order they came, as if each came alone: an
// explosion before the effects' step is aged by it, one after it is not.
TEST_F(EffectsTest, EventsActInTheOrderTheyCame) {
  const WorldEvent knock{EVENT_KNOCK, 100, 100, 0, 0};
  const WorldEvent step{EVENT_EFFECTS_STEP, 0, 0, 0, 0};
  for (bool knockfirst : {true, false}) {
    SCOPED_TRACE(knockfirst ? "knock, step" : "step, knock");
    const WorldEvent &one = knockfirst ? knock : step;
    const WorldEvent &two = knockfirst ? step : knock;
    RandomGenerator start = effectrandom;
    ResetEffects();
    Present(w, {knock});
    std::vector<Particle> alone = Particles();
    effectrandom = start;
    ResetEffects();
    Present(w, {one, two});
    std::vector<Particle> together = Particles();
    effectrandom = start;
    ResetEffects();
    Present(w, {one});
    Present(w, {two});
    std::vector<Particle> apart = Particles();
    ASSERT_EQ(alone.size(), 6u);
    ASSERT_EQ(together.size(), 6u);
    ASSERT_EQ(apart.size(), 6u);
    for (size_t i = 0; i < apart.size(); i++) {
      EXPECT_EQ(together[i].life, apart[i].life);
      EXPECT_EQ(together[i].y, apart[i].y);
      EXPECT_EQ(together[i].life, alone[i].life - (knockfirst ? 1 : 0)) << "aged by the step";
    }
  }
}

// A run flown again only to learn its result, or a tick nobody looks at,
// makes no effect and draws nothing from the effects' generator: the world
// says what happened only to whoever asks.
TEST_F(EffectsTest, AFlightNobodyWatchesMakesNoEffect) {
  MapStore level = OpenLevel();
  RunRecord run;
  run.level = 3;
  run.seed = 5;
  run.inputs.assign(1200, INPUT_THRUST | INPUT_FASTER);
  for (int i = 0; i < 1200; i += 7) run.inputs[i] |= INPUT_HAND;
  RandomGenerator before = effectrandom;
  RunRecord outcome;
  std::string why;
  ASSERT_EQ(SimulateRun(run, level, &outcome, &why), 0) << why;
  World world{};
  ASSERT_EQ(StartRun(&world, run, level, &why), 0) << why;
  for (uint8_t input : run.inputs) PlayTick(world, input, nullptr);
  EXPECT_TRUE(Particles().empty());
  EXPECT_EQ(CircleCount(), 0);
  EXPECT_EQ(ActiveGenerators(), 0);
  EXPECT_EQ(rendershake, 0);
  EXPECT_EQ(effectrandom.state, before.state);
  // Watched, the same flight makes them.
  ASSERT_EQ(StartRun(&world, run, level, &why), 0) << why;
  for (uint8_t input : run.inputs) {
    Events events;
    PlayTick(world, input, &events);
    SoundCues cues;
    PresentEvents(events, world, &cues);
  }
  EXPECT_NE(effectrandom.state, before.state);
}

// ---------------------------------------------------------------------------
// The engine.

// Thrust sets the extra pitch to 400 and retunes loudly, with two exhaust
// particles behind the ship; every tick without it takes one off and
// retunes softly, until nothing is left and the engine is left alone.
TEST_F(EffectsTest, ThrustRaisesThePitchWhichFallsOffAfterwards) {
  SoundCues cues = Present(w, {{EVENT_THRUST, 20, 88, 1, 0}});
  ASSERT_EQ(cues.count, 1);
  EXPECT_TRUE(SameCue(cues.list[0], {CUE_RETUNE, OBJ_SND_ENGINE, 192, 1000 + 400 + 100}))
      << CueText(cues.list[0]);
  std::vector<Particle> exhaust = Particles();
  ASSERT_EQ(exhaust.size(), 2u);
  for (const Particle &p : exhaust) {
    EXPECT_EQ(p.x, 19);
    EXPECT_GE(p.y, 98);
    EXPECT_LE(p.y, 99);
    EXPECT_TRUE(p.sprite == partlist[0] || p.sprite == partlist[1] || p.sprite == partlist[2]);
    EXPECT_GE(p.life, 40);
    EXPECT_LT(p.life, 80);
  }
  for (int tick = 1; tick <= 400; tick++) {
    cues = Present(w, {{EVENT_COAST, 20, 88, 1, 0}});
    ASSERT_EQ(cues.count, 1) << tick;
    EXPECT_TRUE(SameCue(cues.list[0], {CUE_RETUNE, OBJ_SND_ENGINE, 96, 1000 + 400 - tick + 100}))
        << tick << " " << CueText(cues.list[0]);
  }
  EXPECT_EQ(Present(w, {{EVENT_COAST, 20, 88, 1, 0}}).count, 0);
  EXPECT_EQ(Particles().size(), 2u) << "coasting makes no exhaust";
}

// The speed controls retune with the loudness the engine last had (loud
// after thrust, soft while coasting) and throw sparks: five from the nose
// for the slower, three from the tail for the faster.
TEST_F(EffectsTest, TheSpeedControlsRetuneAndSpark) {
  const struct {
    const char *what;
    std::vector<WorldEvent> before;
    int volume, extra;
  } cases[] = {{"at rest", {}, 92, 0},
               {"after thrust", {{EVENT_THRUST, 20, 88, 0, 0}}, 192, 400},
               {"coasting", {{EVENT_THRUST, 20, 88, 0, 0}, {EVENT_COAST, 20, 88, 0, 0}}, 92, 399}};
  for (const auto &c : cases) {
    for (int kind : {EVENT_SLOWER, EVENT_FASTER}) {
      SCOPED_TRACE(std::string(c.what) + (kind == EVENT_SLOWER ? " slower" : " faster"));
      SettleEngine(w);
      for (const WorldEvent &e : c.before) Present(w, {e});
      ResetEffects();
      SoundCues cues = Present(w, {{static_cast<uint8_t>(kind), 20, 88, 2, 0}});
      ASSERT_EQ(cues.count, 1);
      EXPECT_TRUE(SameCue(cues.list[0], {CUE_RETUNE, OBJ_SND_ENGINE, c.volume, 1000 + c.extra + 200}))
          << CueText(cues.list[0]);
      std::vector<Particle> sparks = Particles();
      ASSERT_EQ(sparks.size(), kind == EVENT_SLOWER ? 5u : 3u);
      for (const Particle &p : sparks) {
        EXPECT_EQ(p.x, kind == EVENT_SLOWER ? 48 : 19);
        EXPECT_EQ(p.vx > 0, kind == EVENT_SLOWER);
        EXPECT_EQ(p.size, 2);
        EXPECT_EQ(p.sprite, nullptr);
      }
    }
  }
}

// The engine's first sound of a game loops at the level's speed.
TEST_F(EffectsTest, TheEngineStartsLoopingAtTheLevelsSpeed) {
  w.Map.minspeed = 3;
  w.Map.speed = 5;
  EXPECT_TRUE(SameCue(EngineCue(w), {CUE_LOOP, OBJ_SND_ENGINE, 64, 1200}));
  w.Map.speed = 3;
  EXPECT_TRUE(SameCue(EngineCue(w), {CUE_LOOP, OBJ_SND_ENGINE, 64, 1000}));
}

// The speed controls change the world's speed in the tick, after the engine
// was retuned: the pitch is that of the speed the world had when the event
// came, not of the speed it has once the tick is over.
TEST_F(EffectsTest, TheEnginesPitchIsTheSpeedWhenTheEventCame) {
  MapStore level = OpenLevel();
  World world{};
  std::string why;
  ASSERT_EQ(InitWorld(&world, level, WorldSettings{}, 1, CarriedState{}, &why), 0) << why;
  int step = world.Map.speed - world.Map.minspeed;
  const struct {
    int input;
    std::vector<SoundCue> cues;
  } ticks[] = {
      {INPUT_FASTER, {{CUE_RETUNE, OBJ_SND_ENGINE, 92, 1000 + 100 * step}}},
      {INPUT_THRUST | INPUT_FASTER,  // the faster control waits for its repeat
       {{CUE_RETUNE, OBJ_SND_ENGINE, 192, 1400 + 100 * (step + 1)},
        {CUE_RETUNE, OBJ_SND_ENGINE, 192, 1400 + 100 * (step + 1)}}},
      {0, {{CUE_RETUNE, OBJ_SND_ENGINE, 96, 1399 + 100 * (step + 1)}}},
  };
  for (const auto &t : ticks) {
    SCOPED_TRACE(t.input);
    Events events;
    PlayTick(world, t.input, &events);
    SoundCues cues;
    PresentEvents(events, world, &cues);
    ASSERT_EQ(cues.count, static_cast<int>(t.cues.size())) << CuesText(cues);
    for (int i = 0; i < cues.count; i++)
      EXPECT_TRUE(SameCue(cues.list[i], t.cues[i])) << CuesText(cues);
  }
  EXPECT_EQ(world.Map.speed - world.Map.minspeed, step + 1);
}

// ---------------------------------------------------------------------------
// The signature of the ship's bonus.

WorldEvent Sparkle(double x, double y, int bonus, int angle) {
  return WorldEvent{EVENT_SHIP_SPARKLE, x, y, bonus, angle};
}

// Sparks start on the ellipse of half-axes 32 and 24 about the ship's
// centre (36, 96): cos and sin of 45 degrees are 0.7071, so 22.6 and 16.97
// round to 23 and 17.
TEST_F(EffectsTest, InvincibilitySparksOrbitInOppositeDirections) {
  const struct {
    int angle;
    int x, y1, y2;
  } cases[] = {{0, 68, 96, 96}, {32, 59, 113, 79}, {64, 36, 120, 72}, {128, 4, 96, 96}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    ResetEffects();
    Present(w, {Sparkle(20, 88, EFFECT_INVINCIBLE, c.angle)});
    std::vector<Particle> sparks = Particles();
    ASSERT_EQ(sparks.size(), 2u);
    EXPECT_EQ(sparks[0].x, c.x);
    EXPECT_EQ(sparks[0].y, c.y1);
    EXPECT_EQ(sparks[1].x, c.x);
    EXPECT_EQ(sparks[1].y, c.y2);
  }
}

TEST_F(EffectsTest, SparksAreReddishThenMagentaDotsThatFallAway) {
  for (int round = 0; round < 50; round++) Present(w, {Sparkle(20, 88, EFFECT_INVINCIBLE, 0)});
  std::vector<Particle> sparks = Particles();
  ASSERT_EQ(sparks.size(), 100u);
  for (size_t i = 0; i < sparks.size(); i++) {
    const Particle &p = sparks[i];
    bool magenta = i % 2 == 1;
    EXPECT_EQ(p.vx, 0.5);
    EXPECT_TRUE(p.vy == 0.0 || p.vy == 0.1 || p.vy == 0.2 || p.vy == 0.3) << p.vy;
    EXPECT_EQ(p.ay, 0.1);
    EXPECT_GE(p.r, 200);
    EXPECT_LT(p.r, magenta ? 220 : 240);
    EXPECT_GE(p.g, 20);
    EXPECT_LT(p.g, 60);
    EXPECT_GE(p.b, magenta ? 200 : 0);
    EXPECT_LT(p.b, magenta ? 220 : 40);
    EXPECT_GE(p.life, 10);
    EXPECT_LT(p.life, 20);
    EXPECT_EQ(p.sprite, nullptr);
    EXPECT_EQ(p.size, 3);
    EXPECT_EQ(p.scrolls, 0);
  }
}

// One trail particle 4 pixels under the ship per tick, coloured by the bonus.
TEST_F(EffectsTest, TrailsOfTransparencyAndTheGravityBonuses) {
  const struct {
    int bonus;
    int r, g, b;
  } cases[] = {{EFFECT_TRANSPARENT, 0, 0, 125},
               {EFFECT_NOGRAVITY, 128, 0, 35},
               {EFFECT_REVGRAVITY, 128, 128, 128}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bonus);
    ResetEffects();
    Present(w, {Sparkle(20, 88.5, c.bonus, 64)});
    std::vector<Particle> trail = Particles();
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].x, 36);
    EXPECT_EQ(trail[0].y, 108.5) << "the y is not truncated";
    EXPECT_EQ(trail[0].vx, 0.9);
    EXPECT_EQ(trail[0].vy, 0.0);
    EXPECT_EQ(trail[0].ay, 0.0);
    EXPECT_EQ(trail[0].r, c.r);
    EXPECT_EQ(trail[0].g, c.g);
    EXPECT_EQ(trail[0].b, c.b);
    EXPECT_GE(trail[0].life, 10);
    EXPECT_LT(trail[0].life, 20);
    EXPECT_EQ(trail[0].size, 1);
    EXPECT_EQ(trail[0].scrolls, 0);
  }
}

TEST_F(EffectsTest, NoBonusTheShieldAndAnUnknownOneEmitNothing) {
  const int bonuses[] = {EFFECT_NONE, EFFECT_SHIELD, -1, 6};
  for (int bonus : bonuses) Present(w, {Sparkle(20, 88, bonus, 0)});
  EXPECT_TRUE(Particles().empty());
}

// Two blue sparks at the orb, the second a little smaller and falling
// faster.
TEST_F(EffectsTest, TheOrbThrowsTwoBlueSparks) {
  for (int round = 0; round < 20; round++) Present(w, {{EVENT_ORB_SPARKLE, 60, 80, 0, 0}});
  std::vector<Particle> sparks = Particles();
  ASSERT_EQ(sparks.size(), 40u);
  for (size_t i = 0; i < sparks.size(); i++) {
    const Particle &p = sparks[i];
    bool second = i % 2 == 1;
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 80);
    EXPECT_EQ(p.ay, second ? 0.2 : 0.1);
    EXPECT_EQ(p.size, second ? 2 : 3);
    EXPECT_GE(p.b, second ? 210 : 200);
    EXPECT_LT(p.r, second ? 60 : 40);
    EXPECT_GE(p.life, 14);
    EXPECT_LT(p.life, 18);
  }
}

// ---------------------------------------------------------------------------
// Whole flights against the effects and cues the game made before its world
// reported events (tests/data/effects/flights.digest says how they were
// recorded).

// FNV-1a over the fields of the record of a tick, in a fixed order.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void *p, size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  void Real(double v) { Bytes(&v, sizeof v); }
};

// A particle's sprite: one of the particle dots (0..3), another bitmap
// (99) or none (-1).
int SpriteIndex(BITMAP *sprite) {
  for (int i = 0; i < 4; i++)
    if (sprite == partlist[i]) return i;
  return sprite ? 99 : -1;
}

void AddParticles(Digest &d) {
  int n = 0;
  for (Particle *p = first; p; p = p->next, n++) {
    d.Real(p->x), d.Real(p->y), d.Real(p->vx), d.Real(p->vy), d.Real(p->ay);
    d.Int(p->r), d.Int(p->g), d.Int(p->b), d.Int(p->life);
    d.Int(SpriteIndex(p->sprite)), d.Int(p->size), d.Int(p->scrolls);
  }
  d.Int(n);
}

void AddCircles(Digest &d) {
  int n = 0;
  for (Circle *c = firstcircle; c; c = c->next, n++) {
    d.Int(c->x), d.Int(c->y), d.Int(c->radius), d.Int(c->r), d.Int(c->g), d.Int(c->b);
    d.Int(c->maxradius), d.Int(c->step);
  }
  d.Int(n);
}

void AddGenerators(Digest &d) {
  for (int i = 0; i < MAX_GENERATORS; i++) {
    const ParticleGenerator &g = generators[i];
    if (!g.active) continue;
    d.Int(i), d.Int(g.x), d.Int(g.y), d.Int(g.timer), d.Int(g.period), d.Int(g.count);
    d.Int(g.column), d.Int(g.row);
  }
}

void AddTick(Digest &d, const SoundCues &cues) {
  AddParticles(d);
  AddCircles(d);
  AddGenerators(d);
  d.Int(rendershake);
  d.Int(static_cast<int64_t>(effectrandom.state));
  d.Int(cues.count);
  for (int i = 0; i < cues.count; i++) {
    const SoundCue &c = cues.list[i];
    d.Int(c.kind), d.Int(c.sample), d.Int(c.volume), d.Int(c.pitch);
  }
}

typedef std::vector<std::pair<int, uint64_t>> Digests;

// The recorded digests of every flight, by name.
std::map<std::string, Digests> RecordedDigests(void) {
  std::map<std::string, Digests> flights;
  std::ifstream in(VORTANA_SOURCE_DIR "/tests/data/effects/flights.digest");
  EXPECT_TRUE(in) << "the recorded digests cannot be read";
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "flight") {
      words >> current;
    } else if (word == "digest") {
      int tick = 0;
      std::string hex;
      words >> tick >> hex;
      flights[current].push_back({tick, std::stoull(hex, nullptr, 16)});
    }
  }
  return flights;
}

// What a flight showed: its digests, how many events of each kind came and
// how many a tick had no room for.
struct Flown {
  Digests digests;
  std::array<long, EVENT_SCROLL + 1> kinds{};
  int dropped = 0;
};

// Turns a tick's events into effects and cues and adds them to the flight.
void ShowTick(const Events &events, const World &w, int tick, Digest &d, Flown *flown) {
  SoundCues cues;
  PresentEvents(events, w, &cues);
  AddTick(d, cues);
  for (int i = 0; i < events.count; i++) flown->kinds[events.list[i].kind] += 1;
  flown->dropped += events.dropped;
  if (tick % 600 == 0) flown->digests.push_back({tick, d.h});
}

// A run flown from its start with its inputs, its effects shown; with a
// bonus, the ship has it for bonustime from the start.
Flown FlyRun(const MapStore &level, const RunRecord &run, int bonus = EFFECT_NONE,
             int bonustime = 0) {
  Flown flown;
  World w{};
  std::string why;
  EXPECT_EQ(StartRun(&w, run, level, &why), 0) << why;
  SettleEngine(w);
  effectrandom.state = 0x5eed;
  if (bonus != EFFECT_NONE) {
    w.Ship.bonus = bonus;
    w.Ship.bonustime = bonustime;
  }
  Digest d;
  int result = TICK_GOING;
  int tick = 0;
  while (tick < static_cast<int>(run.inputs.size()) && result == TICK_GOING) {
    Events events;
    result = PlayTick(w, run.inputs[tick++], &events);
    ShowTick(events, w, tick, d, &flown);
  }
  if (tick % 600 != 0) flown.digests.push_back({tick, d.h});
  return flown;
}

Flown FlyDemonstration(const MapStore &level, uint64_t seed, int ticks, int handtick) {
  Flown flown;
  World w{};
  std::string why;
  WorldSettings settings;
  settings.demo = 1;
  EXPECT_EQ(InitWorld(&w, level, settings, seed, CarriedState{}, &why), 0) << why;
  SettleEngine(w);
  effectrandom.state = 0x5eed;
  StartDemo(w);
  Digest d;
  for (int tick = 1; tick <= ticks; tick++) {
    Events events;
    DemoTick(w, tick - 1 == handtick ? INPUT_HAND : 0, &events);
    ShowTick(events, w, tick, d, &flown);
  }
  return flown;
}

// The made-up flights: nothing held, or every control in a fixed pattern.
std::vector<uint8_t> Pattern(int kind, int ticks) {
  std::vector<uint8_t> in(ticks, 0);
  for (int i = 0; kind == 1 && i < ticks; i++) {
    if (i % 9 < 4) in[i] |= INPUT_THRUST;
    if ((i / 50) % 4 == 0) in[i] |= INPUT_FASTER;
    if ((i / 50) % 4 == 1) in[i] |= INPUT_SLOWER;
    if (i % 13 == 0) in[i] |= INPUT_DOWN;
    if (i == 30) in[i] |= INPUT_HAND;
  }
  return in;
}

struct MadeFlight {
  const char *name;
  int level, gravity, ship;
  uint64_t seed;
  int pattern, ticks;
  int bonus, bonustime;  // the bonus the ship has from the start
};

const MadeFlight kMadeFlights[] = {
    {"falls", 1, 0, SHIP_TILTING, 7, 0, 900, EFFECT_NONE, 0},
    {"controls", 2, 1, SHIP_TILTING, 11, 1, 3000, EFFECT_TRANSPARENT, 300},
    {"controls-steady", 0, 2, SHIP_STEADY, 12, 1, 3000, EFFECT_NONE, 0},
    {"invincible", 3, 2, SHIP_TILTING, 13, 0, 1200, EFFECT_INVINCIBLE, 200}};

RunRecord MadeRun(const MadeFlight &m) {
  RunRecord run;
  run.level = m.level;
  run.gravity = m.gravity;
  run.ship = m.ship;
  run.seed = m.seed;
  run.inputs = Pattern(m.pattern, m.ticks);
  return run;
}

// The first tick by which two flights' digests part, or "" when they agree.
std::string FirstDifference(const Digests &recorded, const Digests &flown) {
  for (size_t i = 0; i < recorded.size() && i < flown.size(); i++) {
    if (recorded[i].first != flown[i].first)
      return "flown to tick " + std::to_string(flown[i].first) + " where the recorded flight has tick " +
             std::to_string(recorded[i].first);
    if (recorded[i].second != flown[i].second)
      return "they part by tick " + std::to_string(recorded[i].first);
  }
  if (recorded.size() != flown.size())
    return std::to_string(recorded.size()) + " digests recorded, " + std::to_string(flown.size()) +
           " flown";
  return "";
}

// The shipped level and the recorded digests, read once.
class RecordedFlights : public EffectsTest {
 protected:
  static void SetUpTestSuite() {
    shipped = playtest::ShippedLevel(MAPLOAD_CELLS);
    recorded = RecordedDigests();
  }
  static void TearDownTestSuite() {
    shipped = MapStore{};
    recorded.clear();
  }
  // Compares a flight with its recorded digests and counts its events.
  void Check(const std::string &name, const Flown &flown) {
    SCOPED_TRACE(name);
    ASSERT_EQ(recorded.count(name), 1u) << "no recorded digests";
    EXPECT_EQ(FirstDifference(recorded[name], flown.digests), "");
    EXPECT_EQ(flown.dropped, 0) << "events without room in their tick";
    for (int kind = 0; kind <= EVENT_SCROLL; kind++) seen[kind] += flown.kinds[kind];
  }
  static MapStore shipped;
  static std::map<std::string, Digests> recorded;
  std::array<long, EVENT_SCROLL + 1> seen{};
};

MapStore RecordedFlights::shipped;
std::map<std::string, Digests> RecordedFlights::recorded;

// Every flight shows what the game showed, and together they show every
// kind of event, so that none is left unchecked; none has more events in a
// tick than there is room for.
TEST_F(RecordedFlights, EveryFlightShowsWhatTheGameShowed) {
  for (const char *name : {"hard-complete", "platform-crash", "slow-complete"})
    Check(name, FlyRun(shipped, playtest::GoldenRun(name)));
  for (const MadeFlight &m : kMadeFlights)
    Check(m.name, FlyRun(shipped, MadeRun(m), m.bonus, m.bonustime));
  Flown demo = FlyDemonstration(shipped, 21, 12000, 300);
  Check("demonstration", demo);
  EXPECT_GT(demo.kinds[EVENT_BOMB], 0) << "a demonstration with bombs, heard by nobody";
  for (int kind = 0; kind <= EVENT_SCROLL; kind++) EXPECT_GT(seen[kind], 0) << "event " << kind;
}

}  // namespace
