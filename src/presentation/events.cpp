// What the world's events look and sound like: the engine's exhaust and its
// pitch, the sparks of the speed controls, the signature of the ship's
// bonus, explosions, fountains and the samples of each. Every random number
// comes from the effects' generator, in the order the events came.
#include <array>

#include "presentation/datafile.h"
#include "presentation/explosion.h"
#include "presentation/frame.h"

namespace {

// The engine's extra pitch after thrust, and the loudness of the retunes
// the speed controls make; both run on from game to game.
int enginefreq = 0;
int enginevol = 96;

struct Colour {
  int r, g, b;
};

// The sample each bonus kind plays (kinds 1..5).
const std::array<int, 6> kBonusSample = {OBJ_SND_INVINCIBILITY, OBJ_SND_INVINCIBILITY,
                                         OBJ_SND_SHIELD,        OBJ_SND_TRANSPARENCY,
                                         OBJ_SND_NOGRAVITY,     OBJ_SND_REVGRAVITY};

void Cue(SoundCues *cues, int kind, int sample, int volume, int pitch) {
  if (cues->count < static_cast<int>(cues->list.size()))
    cues->list[cues->count++] = SoundCue{kind, sample, volume, pitch};
}

void Play(SoundCues *cues, int sample, int volume, int pitch) {
  Cue(cues, CUE_PLAY, sample, volume, pitch);
}

// The looping engine at the speed the world had when the event came (a:
// the speed's step above the slowest).
void RetuneEngine(SoundCues *cues, int volume, int speedstep) {
  Cue(cues, CUE_RETUNE, OBJ_SND_ENGINE, volume, 1000 + enginefreq + 100 * speedstep);
}

void EmitExhaust(double x, double y) {
  for (int i = 0; i < 2; i++) {
    BITMAP *sprite = partlist[EffectRandom() % 3];
    int life = 40 + EffectRandom() % 40;
    int blue = 200 + EffectRandom() % 10;
    int green = EffectRandom() % 100;
    int red = 200 + EffectRandom() % 40;
    int vy = (EffectRandom() % 12 - 1) / 3;
    int vx = -1 - EffectRandom() % 3;
    double py = y + 10 + EffectRandom() % 2;
    AddParticle(x - 1, py, vx, vy, 0.01, red, green, blue, life, sprite, 0, 0);
  }
}

// Sparks of the speed controls: the brake at the nose, the boost at the tail.
void EmitSparks(int count, double x, double y, int vyrange, int vxsign, double ay) {
  for (int i = 0; i < count; i++) {
    int life = 10 + EffectRandom() % 10;
    int blue = 10 + EffectRandom() % 10;
    int green = EffectRandom() % 200;
    int red = 180 + EffectRandom() % 70;
    int vy = (EffectRandom() % vyrange - vyrange / 2) / 2;
    int vx = vxsign * (1 + EffectRandom() % 3);
    double py = y + 10 + EffectRandom() % 2;
    AddParticle(x, py, vx, vy, ay, red, green, blue, life, nullptr, 2, 0);
  }
}

// Where the sparks and the trail of the ship's bonus leave it: an ellipse of
// half-axes 32 and 24 about the ship's centre, at the bonus's angle.
struct Orbit {
  double cx, cy;
  int x, y;
};

// fixtoi(k * v): the product rounded to the nearest integer, halves up.
int ScaledFix(int k, fixed v) { return fixtoi(k * v); }

Orbit ShipOrbit(const World &w, const WorldEvent &e) {
  const ShipKind &kind = kShipKinds[w.Ship.kind];
  Orbit o;
  o.cx = e.x + kind.w / 2;
  o.cy = e.y + kind.h / 2;
  o.x = static_cast<int>(o.cx + ScaledFix(32, fixcos(itofix(e.b))));
  o.y = ScaledFix(24, fixsin(itofix(e.b)));
  return o;
}

// One spark of the invincibility, drawing its random numbers in the order
// vertical speed, red, green, blue, life.
void EmitSpark(int x, int y, int rbase, int rrange, int bbase, int brange) {
  double vy = (EffectRandom() % 4) / 10.0;
  int r = rbase + EffectRandom() % rrange;
  int g = 20 + EffectRandom() % 40;
  int b = bbase + EffectRandom() % brange;
  int life = 10 + EffectRandom() % 10;
  AddParticle(x, y, 0.5, vy, 0.1, r, g, b, life, nullptr, 3, 0);
}

void EmitTrail(const World &w, const WorldEvent &e, Colour c) {
  Orbit o = ShipOrbit(w, e);
  double y = e.y + kShipKinds[w.Ship.kind].h + 4;
  int life = 10 + EffectRandom() % 10;
  AddParticle(o.x, y, 0.9, 0.0, 0.0, c.r, c.g, c.b, life, nullptr, 1, 0);
}

// Once a tick, so that their number does not follow the frame rate: two
// sparks mirrored about the ship's centre line for invincibility, a trail
// for the other bonuses that show one.
void EmitShipSparkle(const World &w, const WorldEvent &e) {
  switch (e.a) {
    case EFFECT_INVINCIBLE: {
      Orbit o = ShipOrbit(w, e);
      EmitSpark(o.x, static_cast<int>(o.cy + o.y), 200, 40, 0, 40);
      EmitSpark(o.x, static_cast<int>(o.cy - o.y), 200, 20, 200, 20);
      break;
    }
    case EFFECT_TRANSPARENT: EmitTrail(w, e, {0, 0, 125}); break;
    case EFFECT_NOGRAVITY: EmitTrail(w, e, {128, 0, 35}); break;
    case EFFECT_REVGRAVITY: EmitTrail(w, e, {128, 128, 128}); break;
    default: break;
  }
}

// Two blue sparks at the orb, once per bonus time unit.
void OrbSparkle(double x, double y) {
  for (int i = 0; i < 2; i++) {
    int life = 14 + EffectRandom() % 4;
    int blue = (i == 0 ? 200 : 210) + EffectRandom() % 40;
    int green = (i == 0 ? 0 : 20) + EffectRandom() % 40;
    int red = (i == 0 ? 0 : 20) + EffectRandom() % 40;
    double vy = (EffectRandom() % 4) / 10.0;
    AddParticle(x, y, 0.5, vy, i == 0 ? 0.1 : 0.2, red, green, blue, life, nullptr,
                i == 0 ? 3 : 2, 0);
  }
}

int X(const WorldEvent &e) { return static_cast<int>(e.x); }
int Y(const WorldEvent &e) { return static_cast<int>(e.y); }

void Engine(const WorldEvent &e, SoundCues *cues) {
  if (e.kind == EVENT_THRUST) {
    enginefreq = 400;
    enginevol = 192;
    RetuneEngine(cues, 192, e.a);
    EmitExhaust(e.x, e.y);
  } else if (enginefreq > 0) {
    enginefreq -= 1;
    enginevol = 92;
    RetuneEngine(cues, 96, e.a);
  }
}

void SpeedControl(const WorldEvent &e, SoundCues *cues) {
  RetuneEngine(cues, enginevol, e.a);
  if (e.kind == EVENT_SLOWER)
    EmitSparks(5, e.x + 28, e.y, 4, 1, 0.03);
  else
    EmitSparks(3, e.x - 1, e.y, 6, -1, 0.01);
}

void Present(const WorldEvent &e, const World &w, SoundCues *cues) {
  switch (e.kind) {
    case EVENT_THRUST:
    case EVENT_COAST: Engine(e, cues); break;
    case EVENT_SLOWER:
    case EVENT_FASTER: SpeedControl(e, cues); break;
    case EVENT_SHIP_SPARKLE: EmitShipSparkle(w, e); break;
    case EVENT_CRASH:
      if (EffectRandom() % 4 == 3)
        Play(cues, OBJ_SND_BLAST, 64, 1000);
      else
        Play(cues, OBJ_SND_SHIP_EXPLODE, 64, 4000);
      break;
    case EVENT_KNOCK: CreateExplosion(X(e), Y(e), 6); break;
    case EVENT_SHIP_LOST:
      if (!w.demo) Play(cues, OBJ_SND_SHIP_EXPLODE, 102, 1000);
      CreateExplosion(X(e), Y(e), 40);
      break;
    case EVENT_BOMB:
      CreateExplosion(X(e), Y(e), e.a);
      if (!w.demo) Play(cues, EffectRandom() % 4 == 3 ? OBJ_SND_BLAST : OBJ_SND_BOMB, 64, 1000);
      break;
    case EVENT_BONUS: Play(cues, kBonusSample[e.a], 64, 1000); break;
    case EVENT_PLATFORM_HIT:
      Play(cues, OBJ_SND_SHIP_EXPLODE, 64, 2000);
      CreateExplosion(X(e), Y(e), 6);
      break;
    case EVENT_ORB_SPARKLE: OrbSparkle(e.x, e.y); break;
    case EVENT_ORB_BREAK:
      CreateExplosion(X(e), Y(e), 5);
      Play(cues, OBJ_SND_BLAST, 64, 1000);
      break;
    case EVENT_FOUNTAIN: CreateFountain(X(e), Y(e), e.a, e.b); break;
    case EVENT_EFFECTS_STEP:
      ProcessParticleGenerators();
      MoveParticles();
      MoveCircles();
      break;
    case EVENT_SCROLL:
      ScrollParticles(e.a, 0);
      ScrollParticleGenerators(e.a, 0);
      break;
    default: break;
  }
}

}  // namespace

void PresentEvents(const Events &events, const World &world, SoundCues *cues) {
  cues->count = 0;
  for (int i = 0; i < events.count; i++) Present(events.list[i], world, cues);
}

SoundCue EngineCue(const World &world) {
  return SoundCue{CUE_LOOP, OBJ_SND_ENGINE, 64, 1000 + 100 * (world.Map.speed - world.Map.minspeed)};
}

void ResetEffects(void) {
  InitParticles();
  InitParticleGenerators();
  rendershake = 0;
}
