// The ship's flight and controls, the crash test and the loss of the ship.
#include "core/world/game.h"

namespace {

// How many steps above the level's slowest the scrolling runs: the engine
// sounds higher with each.
int SpeedStep(const MapRecord &map) { return map.speed - map.minspeed; }

// +1, or -1 while gravity is reversed.
double GravityDirection(const ShipRecord &ship) {
  return ship.bonus == EFFECT_REVGRAVITY ? -1.0 : 1.0;
}

void Thrust(World &w, Events *events) {
  ShipRecord &ship = w.Ship;
  PostEvent(events, EVENT_THRUST, ship.x, ship.y, SpeedStep(w.Map));
  if (ship.tilts == 1 && ship.tilt + 2 <= 9) ship.tilt += 2;
  if (ship.bonus == EFFECT_NOGRAVITY)
    ship.y -= 2.0;
  else
    ship.vy -= GravityDirection(ship) * (w.difficulty[DIFF_GRAVITY] / 10.0 + 0.2);
}

// The speed controls change the speed once every 10 ticks while held.
void SpeedKeys(World &w, int input, Events *events) {
  MapRecord &map = w.Map;
  if ((input & INPUT_SLOWER) && map.speed > map.minspeed && w.pressed == 0) {
    PostEvent(events, EVENT_SLOWER, w.Ship.x, w.Ship.y, SpeedStep(map));
    map.speed -= 1;
    w.pressed = 10;
  }
  if (input & INPUT_FASTER) {
    PostEvent(events, EVENT_FASTER, w.Ship.x, w.Ship.y, SpeedStep(map));
    if (map.speed < map.maxspeed && w.pressed == 0) {
      map.speed += 1;
      w.pressed = 10;
    }
  }
  if (w.pressed > 0) w.pressed -= 1;
}

// Gravity, then the bounces that keep the ship in the playfield.
void Fall(World &w) {
  ShipRecord &ship = w.Ship;
  if (ship.bonus != EFFECT_NOGRAVITY) {
    ship.vy += GravityDirection(ship) * (w.difficulty[DIFF_GRAVITY] / 10.0 + 0.1);
    ship.y += ship.vy;
  }
  if (ship.y < 0) ship.vy = 2.0;
  if (ship.y > kFrameHeight - 16) {
    ship.vy = -3.0;
    ship.y = kFrameHeight - 16;
  }
  if (ship.y < 0) ship.y = 0;
}

// Counts the running bonus down and turns the shield orb.
void BonusTimer(World &w, int bonus) {
  if (bonus == EFFECT_NONE) return;
  ShipRecord &ship = w.Ship;
  ship.bonustick += 1;
  if (ship.bonustick == 16 - 2 * w.difficulty[DIFF_LEVEL]) {
    ship.bonustick = 0;
    ship.bonustime -= 1;
    if (ship.bonustime <= 0) ship.bonus = EFFECT_NONE;
  }
  ship.bonusangle = (ship.bonusangle + 4) % 256;
}

// A crash destroys the ship unless it is invincible; an invincible one has
// knocked out a block and flies on.
void CrashTest(World &w, Events *events) {
  if (w.Ship.bonus == EFFECT_TRANSPARENT) return;
  int cx = 0, cy = 0;
  if (PlayerCrash(w, &cx, &cy, events) == 0) return;
  if (w.Ship.bonus != EFFECT_INVINCIBLE)
    KillShip(w, events);
  else
    PostEvent(events, EVENT_KNOCK, cx, cy);
}

int Fly(World &w, int input, Events *events) {
  ShipRecord &ship = w.Ship;
  int bonus = ship.bonus;
  if (ship.tilt > 0) ship.tilt -= 1;
  if (input & INPUT_THRUST)
    Thrust(w, events);
  else
    PostEvent(events, EVENT_COAST, ship.x, ship.y, SpeedStep(w.Map));
  if ((input & INPUT_DOWN) && ship.bonus == EFFECT_NOGRAVITY) ship.y += 2.0;
  SpeedKeys(w, input, events);
  Fall(w);
  BonusTimer(w, bonus);
  CrashTest(w, events);
  if (ship.alive) PostEvent(events, EVENT_SHIP_SPARKLE, ship.x, ship.y, ship.bonus, ship.bonusangle);
  return 0;
}

// After the loss the level coasts to a crawl; 1 once more than three whole
// seconds have passed.
int Coast(World &w) {
  if (w.Map.speed > 1) w.Map.speed -= 1;
  if (GameSeconds(w) - 3 > w.Ship.deathtime) return 1;
  BonusTimer(w, w.Ship.bonus);
  return 0;
}

// The first scanned pixel of a block that the scan starting at `from` in
// steps of 2 reaches: `from` itself, or the first of its parity in the
// block.
int FirstScanned(int from, int block) {
  int start = block * LEVEL_BLOCK;
  if (start <= from) return from;
  return start + ((start - from) & 1);
}

}  // namespace

int ProcessPlayer(World &w, int input, Events *events) {
  return w.Ship.alive == 1 ? Fly(w, input, events) : Coast(w);
}

// The ship's rectangle is scanned on a 2-pixel grid, column by column; the
// first solid block found is knocked out and its screen position reported.
// Blocks are 16 pixels, so the scan meets each block it covers first at a
// known pixel, and the masks of solid cells answer for whole blocks.
int PlayerCrash(World &w, int *cx, int *cy, Events *events) {
  const ShipRecord &ship = w.Ship;
  int sx = static_cast<int>(w.Map.scrollx + ship.x);
  int sy = static_cast<int>(ship.y);
  int sw = kShipKinds[ship.kind].w;
  int sh = kShipKinds[ship.kind].h;
  if (ship.y < 0 || ship.y > 222 - sh) return 0;
  int lastx = sx + 2 * ((sw - 1) / 2);
  int lasty = sy + 2 * ((sh - 1) / 2);
  for (int column = sx / LEVEL_BLOCK; column <= lastx / LEVEL_BLOCK; column++) {
    for (int row = sy / LEVEL_BLOCK; row <= lasty / LEVEL_BLOCK; row++) {
      if (!LevelSolid(w.level, column, row)) continue;
      int px = FirstScanned(sx, column);
      int py = FirstScanned(sy, row);
      SetLevelCell(w.level, column, row, 0);
      *cx = px - w.Map.scrollx;
      *cy = py;
      PostEvent(events, EVENT_CRASH, *cx, *cy);
      return -1;
    }
  }
  return 0;
}

// Ends the flight: the result and a large explosion.
void KillShip(World &w, Events *events) {
  int t = GameSeconds(w);
  int d = w.Map.scrollx;
  ShipRecord &ship = w.Ship;
  ship.alive = 0;
  ship.deathtime = t;
  ship.deathdistance = d;
  ship.score = t > 0 ? d + d / t : 0;
  PostEvent(events, EVENT_SHIP_LOST, static_cast<int>(ship.x + 16.0), static_cast<int>(ship.y + 8.0));
}
