// The ship's flight, controls and engine sound, the crash test and the loss
// of the ship.
#include <cstdio>

#include "platform/display.h"
#include "presentation/explosion.h"
#include "core/world/game.h"
#include "presentation/gamedraw.h"
#include "platform/global.h"
#include "app/main.h"
#include "core/level/tilemap.h"

namespace {

// Kept between ticks and between games.
int pressed = 0;     // repeat delay of the speed keys
int enginefreq = 0;  // extra engine pitch after thrust
int enginevol = 96;  // engine volume for the retunes of the speed keys

// Retunes the looping engine to the current speed.
void UpdateEngine(int volume) {
  if (!Settings.sound) return;
  int pitch = 1000 + enginefreq + 100 * (Map.speed - Map.minspeed);
  adjust_sample(DataSample(OBJ_SND_ENGINE), volume, 128, pitch, 1);
}

// +1, or -1 while gravity is reversed.
double GravityDirection(void) { return Ship.bonus == EFFECT_REVGRAVITY ? -1.0 : 1.0; }

void EmitExhaust(void) {
  for (int i = 0; i < 2; i++) {
    BITMAP *sprite = partlist[EffectRandom() % 3];
    int life = 40 + EffectRandom() % 40;
    int blue = 200 + EffectRandom() % 10;
    int green = EffectRandom() % 100;
    int red = 200 + EffectRandom() % 40;
    int vy = (EffectRandom() % 12 - 1) / 3;
    int vx = -1 - EffectRandom() % 3;
    double y = Ship.y + 10 + EffectRandom() % 2;
    AddParticle(Ship.x - 1, y, vx, vy, 0.01, red, green, blue, life, sprite, 0, 0);
  }
}

// Sparks of the speed keys: the brake at the nose, the boost at the tail.
void EmitSparks(int count, double x, int vyrange, int vxsign, double ay) {
  for (int i = 0; i < count; i++) {
    int life = 10 + EffectRandom() % 10;
    int blue = 10 + EffectRandom() % 10;
    int green = EffectRandom() % 200;
    int red = 180 + EffectRandom() % 70;
    int vy = (EffectRandom() % vyrange - vyrange / 2) / 2;
    int vx = vxsign * (1 + EffectRandom() % 3);
    double y = Ship.y + 10 + EffectRandom() % 2;
    AddParticle(x, y, vx, vy, ay, red, green, blue, life, nullptr, 2, 0);
  }
}

void Thrust(void) {
  enginefreq = 400;
  enginevol = 192;
  UpdateEngine(192);
  EmitExhaust();
  if (Ship.tilts == 1 && Ship.tilt + 2 <= 9) Ship.tilt += 2;
  if (Ship.bonus == EFFECT_NOGRAVITY)
    Ship.y -= 2.0;
  else
    Ship.vy -= GravityDirection() * (difficulty[DIFF_GRAVITY] / 10.0 + 0.2);
}

// The speed controls change the speed once every 10 ticks while held.
void SpeedKeys(int input) {
  if ((input & INPUT_SLOWER) && Map.speed > Map.minspeed && pressed == 0) {
    UpdateEngine(enginevol);
    EmitSparks(5, Ship.x + 28, 4, 1, 0.03);
    Map.speed -= 1;
    pressed = 10;
  }
  if (input & INPUT_FASTER) {
    UpdateEngine(enginevol);
    EmitSparks(3, Ship.x - 1, 6, -1, 0.01);
    if (Map.speed < Map.maxspeed && pressed == 0) {
      Map.speed += 1;
      pressed = 10;
    }
  }
  if (pressed > 0) pressed -= 1;
}

// Gravity, then the bounces that keep the ship in the playfield.
void Fall(void) {
  if (Ship.bonus != EFFECT_NOGRAVITY) {
    Ship.vy += GravityDirection() * (difficulty[DIFF_GRAVITY] / 10.0 + 0.1);
    Ship.y += Ship.vy;
  }
  if (Ship.y < 0) Ship.vy = 2.0;
  if (Ship.y > RESY - 16) {
    Ship.vy = -3.0;
    Ship.y = RESY - 16;
  }
  if (Ship.y < 0) Ship.y = 0;
}

// Counts the running bonus down and turns the shield orb.
void BonusTimer(int bonus) {
  if (bonus == EFFECT_NONE) return;
  Ship.bonustick += 1;
  if (Ship.bonustick == 16 - 2 * difficulty[DIFF_LEVEL]) {
    Ship.bonustick = 0;
    Ship.bonustime -= 1;
    if (Ship.bonustime <= 0) Ship.bonus = EFFECT_NONE;
  }
  Ship.bonusangle = (Ship.bonusangle + 4) % 256;
}

// A crash destroys the ship unless it is invincible; an invincible one has
// knocked out a block and flies on.
void CrashTest(void) {
  if (Ship.bonus == EFFECT_TRANSPARENT) return;
  int cx = 0, cy = 0;
  if (PlayerCrash(&cx, &cy) == 0) return;
  if (Ship.bonus != EFFECT_INVINCIBLE)
    KillShip();
  else
    CreateExplosion(cx, cy, 6);
}

int Fly(int input) {
  int bonus = Ship.bonus;
  if (Ship.tilt > 0) Ship.tilt -= 1;
  if (input & INPUT_THRUST) {
    Thrust();
  } else if (enginefreq > 0) {
    enginefreq -= 1;
    enginevol = 92;
    UpdateEngine(96);
  }
  if ((input & INPUT_DOWN) && Ship.bonus == EFFECT_NOGRAVITY) Ship.y += 2.0;
  SpeedKeys(input);
  Fall();
  BonusTimer(bonus);
  CrashTest();
  if (Ship.alive) EmitShipSparkle();
  return 0;
}

// After the loss the level coasts to a crawl; 1 once more than three whole
// seconds have passed.
int Coast(void) {
  if (Map.speed > 1) Map.speed -= 1;
  if (GameSeconds() - 3 > Ship.deathtime) return 1;
  BonusTimer(Ship.bonus);
  return 0;
}

}  // namespace

int ProcessPlayer(int input) { return Ship.alive == 1 ? Fly(input) : Coast(); }

int SpeedKeyDelay(void) { return pressed; }

void SetSpeedKeyDelay(int ticks) { pressed = ticks; }

// Scans the ship's rectangle on a 2-pixel grid, column by column; the first
// solid block found is knocked out and its screen position reported.
int PlayerCrash(int *cx, int *cy) {
  int sx = static_cast<int>(Map.scrollx + Ship.x);
  int sy = static_cast<int>(Ship.y);
  int w = Ship.sprite->w;
  int h = Ship.sprite->h;
  if (Ship.y < 0 || Ship.y > 222 - h) return 0;
  MapChangeLayer(1);
  for (int px = sx; px < sx + w; px += 2) {
    for (int py = sy; py < sy + h; py += 2) {
      MapBlock *block = MapGetBlockInPixels(px, py);
      if (!block || (block->flags & BLOCK_OPEN)) continue;
      MapSetBlockInPixels(px, py, 0);
      if (EffectRandom() % 4 == 3)
        PlayEffect(OBJ_SND_BLAST, 64, 1000);
      else
        PlayEffect(OBJ_SND_SHIP_EXPLODE, 64, 4000);
      *cx = px - Map.scrollx;
      *cy = py;
      char note[48];
      std::snprintf(note, sizeof note, "crash pos is %d %d", px, py);
      ToLog(note);
      return -1;
    }
  }
  return 0;
}

// Ends the flight: the result, the sound and a large explosion.
void KillShip(void) {
  int t = GameSeconds();
  int d = Map.scrollx;
  Ship.alive = 0;
  Ship.deathtime = t;
  Ship.deathdistance = d;
  Ship.score = t > 0 ? d + d / t : 0;
  if (!gDemoMode) PlayEffect(OBJ_SND_SHIP_EXPLODE, 102, 1000);
  CreateExplosion(static_cast<int>(Ship.x + 16.0), static_cast<int>(Ship.y + 8.0), 40);
}
