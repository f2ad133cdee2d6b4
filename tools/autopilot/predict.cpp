// The autopilot's copy of the played-game tick (see predict.h).
#include "predict.h"

#include <allegro.h>

#include <cmath>
#include <vector>

#include "platform/display.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "core/world/map.h"
#include "core/level/tilemap.h"

namespace pilot {

namespace {

// The level is completed once the main layer has scrolled past this.
const int kLevelEnd = 72799;
const int kOrbRadius = 36;
const int kBonusSize = 16;
const int kPlatformW = 32, kPlatformH = 16;

// The effect each bonus kind gives (kinds 1..5).
const std::array<int, 6> kEffectOfKind = {EFFECT_NONE,        EFFECT_INVINCIBLE, EFFECT_SHIELD,
                                          EFFECT_TRANSPARENT, EFFECT_NOGRAVITY,  EFFECT_REVGRAVITY};

// Cached RockMask results. An entry counts only while its stamp equals rockstamp; the stamps start
// at 0 and rockstamp at 1, so every column is read from the map on first use.
std::vector<unsigned> rockmasks(LEVEL_COLUMNS, 0);
std::vector<int> rockstamps(LEVEL_COLUMNS, 0);
int rockstamp = 1;

Body CopyBody(int x, int y, double vx, double vy, int flystep, int state) {
  Body body;
  body.x = x;
  body.y = y;
  body.vx = vx;
  body.vy = vy;
  body.flystep = flystep;
  body.state = state;
  return body;
}

double GravityDirection(const Flight &f) { return f.bonus == EFFECT_REVGRAVITY ? -1.0 : 1.0; }

// Runs before Fall, which adds gravity / 10 + 0.1 back in the same tick. Holding thrust therefore
// changes vy by a net -0.1 at any gravity: at gravity 2 it is -0.4 + 0.3. Reversed gravity flips
// both signs. Without gravity vy is left alone and y moves directly.
void Thrust(Flight &f, const Setting &s) {
  if (f.bonus == EFFECT_NOGRAVITY)
    f.y -= 2.0;
  else
    f.vy -= GravityDirection(f) * (s.gravity / 10.0 + 0.2);
}

// A change sets pressed to 10 and the last line takes it to 9 in the same tick, so a held key acts
// again ten ticks later. With both keys held, a successful slowing blocks the faster test through
// pressed; at minspeed the faster key gets through.
void SpeedKeys(Flight &f, const Setting &s, const Keys &k) {
  if (k.slower && f.speed > s.minspeed && f.pressed == 0) {
    f.speed -= 1;
    f.pressed = 10;
  }
  if (k.faster && f.speed < s.maxspeed && f.pressed == 0) {
    f.speed += 1;
    f.pressed = 10;
  }
  if (f.pressed > 0) f.pressed -= 1;
}

// Gravity, then the bounces at the playfield's edges.
void Fall(Flight &f, const Setting &s) {
  if (f.bonus != EFFECT_NOGRAVITY) {
    f.vy += GravityDirection(f) * (s.gravity / 10.0 + 0.1);
    f.y += f.vy;
  }
  // The bounce must see y while it is still negative, so the clamp to 0 comes last. The new vy
  // first moves the ship on the next tick.
  if (f.y < 0) f.vy = 2.0;
  if (f.y > RESY - 16) {
    f.vy = -3.0;
    f.y = RESY - 16;
  }
  if (f.y < 0) f.y = 0;
}

// Runs before CrashTest, so on the tick a bonus runs out the ship already meets rock unprotected.
void BonusTimer(Flight &f, const Setting &s, int bonus) {
  if (bonus == EFFECT_NONE) return;
  f.bonustick += 1;
  // Ticks per unit of bonustime: 16 at level 0, 10 at level 3. A bonustime of 32 thus lasts 512 or
  // 320 ticks.
  if (f.bonustick == 16 - 2 * s.level) {
    f.bonustick = 0;
    f.bonustime -= 1;
    if (f.bonustime <= 0) f.bonus = EFFECT_NONE;
  }
  // Allegro's fixed-point angles divide the circle into 256, so the shield orb goes round once in
  // 64 ticks.
  f.bonusangle = (f.bonusangle + 4) % 256;
}

bool Rock(int px, int py) {
  // Must come before the shift below, which needs a row inside the mask. Columns outside the map
  // are open instead, because RockMask gives 0 for them.
  if (py < 0 || py >= LEVEL_ROWS * LEVEL_BLOCK) return true;
  return (RockMask(px >> 4) >> (py >> 4)) & 1u;
}

// Whether any block the 2-pixel grid samples is rock: the grid is finer than
// a block, so it meets every block its first and last samples span.
bool AnyRock(int sx, int sy, const Setting &s) {
  // The last pixel the grid samples, not the rectangle's edge: a width of 32 gives sx + 30.
  int lastx = sx + (s.shipw - 1) / 2 * 2, lasty = sy + (s.shiph - 1) / 2 * 2;
  int r0 = sy >> 4, r1 = lasty >> 4;
  if (r0 < 0 || r1 >= LEVEL_ROWS) return true;
  // Bits r0 to r1 set: for rows 3 to 4 it is 31 & ~7 = 24. The range check above keeps both shifts
  // valid.
  unsigned rows = ((2u << r1) - 1) & ~((1u << r0) - 1);
  for (int c = sx >> 4; c <= lastx >> 4; c++)
    if (RockMask(c) & rows) return true;
  return false;
}

// The first rock the crash test's 2-pixel grid finds in the ship's rectangle,
// column by column; outside the map's rows counts as rock here.
bool FirstContact(const Flight &f, const Setting &s, int *px, int *py) {
  int sx = static_cast<int>(f.scrollx + s.shipx);
  int sy = static_cast<int>(f.y);
  // A cheap rejection by whole blocks; the pixel loop runs only when there is a contact to locate.
  if (!AnyRock(sx, sy, s)) return false;
  for (int x = sx; x < sx + s.shipw; x += 2) {
    for (int y = sy; y < sy + s.shiph; y += 2) {
      if (!Rock(x, y)) continue;
      *px = x;
      *py = y;
      return true;
    }
  }
  return false;
}

// The game tests the ship only between the playfield's limits and not while
// transparent; the autopilot avoids rock everywhere and always.
void CrashTest(Flight &f, const Setting &s) {
  int px = 0, py = 0;
  if (!FirstContact(f, s, &px, &py)) return;
  f.touched = 1;
  f.contactx = px;
  f.contacty = py;
  // The contact is already recorded at this point, so touched can be set on a tick where the
  // game's rules leave the ship unharmed. For a ship 16 high the tested range of y is 0 to 206.
  bool tested = f.y >= 0 && f.y <= 222 - s.shiph && py < LEVEL_ROWS * LEVEL_BLOCK;
  if (!tested || f.bonus == EFFECT_TRANSPARENT) return;
  if (f.bonus == EFFECT_INVINCIBLE) {
    f.bored = 1;
  } else {
    f.crashed = 1;
    f.alive = 0;
  }
}

// The order matters: thrust must reach vy before Fall applies it to y, and CrashTest must see the
// final position. Without gravity, thrust and down held together cancel out at 2 pixels each.
void Fly(Flight &f, const Setting &s, const Keys &k) {
  int bonus = f.bonus;
  if (k.thrust) Thrust(f, s);
  if (k.down && f.bonus == EFFECT_NOGRAVITY) f.y += 2.0;
  SpeedKeys(f, s, k);
  Fall(f, s);
  BonusTimer(f, s, bonus);
  CrashTest(f, s);
}

bool MeetsObjects(const Flight &f) { return f.alive && f.bonus != EFFECT_TRANSPARENT; }

// Works in screen coordinates: the ship's x is fixed and Scroll moves the bodies towards it.
bool OverlapsShip(const Flight &f, const Setting &s, int x, int y, int w, int h) {
  return detect_collision(x, y, w, h, static_cast<int>(s.shipx), static_cast<int>(f.y), s.shipw,
                          s.shiph) != 0;
}

void CreateBonusCopy(Flight &f, int y, int kind) {
  for (const Body &b : f.bonuses)
    if (b.state == STATE_ACTIVE && b.y == y && b.x == RESX) return;
  // Takes the first free slot; when all are in use the spawn is dropped without notice.
  for (Body &b : f.bonuses) {
    if (b.state != STATE_FREE) continue;
    b = CopyBody(RESX, y, 0, 0, 0, STATE_ACTIVE);
    b.kind = kind;
    return;
  }
}

// dir becomes vy, the pixels moved per platform step. Assigning a whole new Body also clears the
// step divider left in the slot.
void CreatePlatformCopy(Flight &f, int y, int dir) {
  for (Body &p : f.platforms) {
    if (p.state != STATE_FREE) continue;
    p = CopyBody(RESX, y, 0, dir, 0, STATE_ACTIVE);
    return;
  }
}

// The spawn codes of a column the first time it enters at the right edge.
void SpawnColumn(Flight &f) {
  int column = f.scrollx / 16 + RESX / 16;
  // At speed 4 a column stays the newest for four scroll steps; spawncolumn lets only the first of
  // them spawn.
  if (column >= LEVEL_COLUMNS || column <= f.spawncolumn) return;
  f.spawncolumn = column;
  for (int row = 0; row < LEVEL_ROWS; row++) {
    int code = MapGetBlock(column, row)->uservalue1;
    if (code >= KIND_INVINCIBILITY && code <= KIND_REVGRAVITY)
      CreateBonusCopy(f, row * 16, code);
    else if (code == SPAWN_PLATFORM_DOWN)
      CreatePlatformCopy(f, row * 16, 2);
    else if (code == SPAWN_PLATFORM_UP)
      CreatePlatformCopy(f, row * 16, -2);
  }
}

void Scroll(Flight &f, const Setting &s) {
  f.scrollcount += 1;
  // Steps once every scrolldelay + 1 ticks: each tick at 0, every third at 2.
  if (f.scrollcount <= s.scrolldelay) return;
  f.scrollcount = 0;
  f.scrollx += f.speed;
  for (Body &b : f.bonuses)
    if (b.state == STATE_ACTIVE) b.x -= f.speed;
  for (Body &p : f.platforms)
    if (p.state == STATE_ACTIVE) p.x -= f.speed;
  // Comes after the shift so that new bodies start exactly at RESX.
  SpawnColumn(f);
}

// The slot is freed on the 17th call after StartFlyOff. By then vx has run from 2 to 18, carrying
// the body 170 pixels to the right, unless an edge test frees it sooner.
void FlyOff(Body &b) {
  b.x = static_cast<int>(b.x + b.vx);
  b.y = static_cast<int>(b.y + b.vy);
  b.vx += 1.0;
  b.vy += sign(static_cast<int>(b.vy)) * b.vy;
  b.flystep += 1;
  if (b.flystep > 16) b.state = STATE_FREE;
}

void StartFlyOff(Body &b) {
  b.state = STATE_FLYING;
  b.vx = 2.0;
  b.vy = b.y > RESX / 2 ? 1.0 : -1.0;
  b.flystep = 0;
}

// A new bonus replaces the running effect and restarts its time instead of adding to it. The kind
// indexes kEffectOfKind, so it must lie within that table.
void TakeBonus(Flight &f, const Setting &s, Body &b) {
  StartFlyOff(b);
  f.bonus = kEffectOfKind[b.kind];
  f.bonustime = s.shipw;
  f.bonustick = 0;
  f.bonusangle = 0;
  if (b.kind == KIND_NOGRAVITY || b.kind == KIND_REVGRAVITY) f.vy = 0.2;
}

void StepBonus(Flight &f, const Setting &s, Body &b) {
  if (b.state == STATE_FLYING) FlyOff(b);
  if (b.x < -16 || b.y < 0 || b.y > RESY) b.state = STATE_FREE;
  if (MeetsObjects(f) && OverlapsShip(f, s, b.x, b.y, kBonusSize, kBonusSize)) TakeBonus(f, s, b);
}

bool PlatformBlocked(int x, int y) {
  MapBlock *block = MapGetBlockInPixels(x, y);
  return !block || !(block->flags & BLOCK_OPEN);
}

void MovePlatform(const Flight &f, Body &p) {
  p.tick += 1;
  // Moves on every third call only, so a vy of 2 means 2 pixels per three ticks.
  if (p.tick <= 2) return;
  p.tick = 0;
  int ny = static_cast<int>(p.y + p.vy);
  p.y = ny;
  int mapx = f.scrollx + p.x;
  // The probe is the platform's leading edge: the pixel just below its 16 rows when moving down,
  // its top row when moving up. A position without a block also turns it.
  bool turn = ny < 0 || ny > 224 ||
              (p.vy > 0 ? PlatformBlocked(mapx, ny + 16) : PlatformBlocked(mapx, ny));
  if (!turn) return;
  p.vy = -p.vy;
  // Undoes the blocked step: from y 96 with vy 2, ny is 98, and the reversed vy brings y back to
  // 96.
  p.y = static_cast<int>(ny + p.vy);
}

// A platform on the ship is a contact for the autopilot whatever the bonus.
void PlatformHits(Flight &f, const Setting &s, Body &p) {
  bool onship = OverlapsShip(f, s, p.x, p.y, kPlatformW, kPlatformH);
  if (onship && f.alive) {
    f.touched = 1;
    f.platform = 1;
    f.contactx = f.scrollx + p.x;
    f.contacty = p.y;
  }
  if (!MeetsObjects(f)) return;
  if (onship) {
    // An invincible ship survives the hit; the platform is thrown off either way.
    if (f.bonus != EFFECT_INVINCIBLE) {
      f.crashed = 1;
      f.alive = 0;
    }
    StartFlyOff(p);
  } else if (detect_collision(p.x, p.y, kPlatformW, kPlatformH, f.podx, f.pody, 16, 16)) {
    StartFlyOff(p);
  }
}

void StepPlatform(Flight &f, const Setting &s, Body &p) {
  MovePlatform(f, p);
  if (p.state == STATE_FLYING) FlyOff(p);
  if (f.alive && (p.x < -32 || p.y < 0 || p.y > RESY)) p.state = STATE_FREE;
  PlatformHits(f, s, p);
}

int OrbOffset(fixed trig) { return fixtoi(fixmul(itofix(kOrbRadius), trig)); }

// Runs after the platforms have moved, so they are tested against the orb's place from the tick
// before. Angle 0 puts it 36 pixels right of the ship's centre, angle 64 the same distance below.
void PlaceOrb(Flight &f, const Setting &s) {
  if (f.bonus != EFFECT_SHIELD || !f.alive) return;
  fixed angle = itofix(f.bonusangle);
  f.podx = static_cast<int>(s.shipw / 2 + s.shipx + OrbOffset(fixcos(angle)));
  f.pody = static_cast<int>(s.shiph / 2 + f.y + OrbOffset(fixsin(angle)));
}

// Bonuses step before platforms, so invincibility picked up in this tick already protects against
// a platform in the same tick.
void World(Flight &f, const Setting &s) {
  Scroll(f, s);
  for (Body &b : f.bonuses)
    if (b.state != STATE_FREE) StepBonus(f, s, b);
  for (Body &p : f.platforms)
    if (p.state != STATE_FREE) StepPlatform(f, s, p);
  PlaceOrb(f, s);
  // Winning also clears alive, so a caller must look at won or crashed to tell how the flight
  // ended.
  if (f.scrollx > kLevelEnd && f.alive) {
    f.won = 1;
    f.alive = 0;
  }
}

}  // namespace

// Reads the size from Ship.sprite, which must be set before the call.
Setting CaptureSetting(void) {
  Setting s;
  s.gravity = difficulty[DIFF_GRAVITY];
  s.level = difficulty[DIFF_LEVEL];
  s.shipx = Ship.x;
  s.shipw = Ship.sprite->w;
  s.shiph = Ship.sprite->h;
  s.minspeed = Map.minspeed;
  s.maxspeed = Map.maxspeed;
  s.scrolldelay = Map.scrolldelay;
  return s;
}

Flight CaptureFlight(void) {
  Flight f;
  f.y = Ship.y;
  f.vy = Ship.vy;
  f.alive = Ship.alive;
  f.bonus = Ship.bonus;
  f.bonustick = Ship.bonustick;
  f.bonusangle = Ship.bonusangle;
  f.bonustime = Ship.bonustime;
  f.speed = Map.speed;
  f.pressed = SpeedKeyDelay();
  f.scrollx = Map.scrollx;
  f.scrollcount = Map.scrollcount;
  // Until the first scroll step no column has been read.
  f.spawncolumn = Map.scrollx == 0 ? RESX / 16 - 1 : Map.scrollx / 16 + RESX / 16;
  for (int i = 0; i < MAX_BONUS; i++) {
    const BonusRecord &b = Bonus[i];
    f.bonuses[i] = CopyBody(b.x, b.y, b.vx, b.vy, b.flystep, b.state);
    f.bonuses[i].kind = b.kind;
  }
  for (int i = 0; i < MAX_PLATFORMS; i++) {
    const PlatformRecord &p = Platform[i];
    f.platforms[i] = CopyBody(p.x, p.y, p.vx, p.vy, p.flystep, p.state);
    f.platforms[i].tick = p.tick;
  }
  f.podx = Pod.x;
  f.pody = Pod.y;
  return f;
}

void PredictTick(Flight &flight, const Setting &setting, const Keys &keys) {
  // Only these three are reset each tick. bored and won persist once set, and contactx and
  // contacty keep old values, so they mean something only while touched is set.
  flight.crashed = flight.touched = flight.platform = 0;
  if (flight.alive) Fly(flight, setting, keys);
  World(flight, setting);
}

namespace {

bool SameBody(const Body &a, const Body &b) {
  if (a.state != b.state) return false;
  // Leftover values in a free slot don't matter, since a spawn overwrites the whole Body.
  if (a.state == STATE_FREE) return true;
  return a.x == b.x && a.y == b.y && a.vx == b.vx && a.vy == b.vy && a.flystep == b.flystep &&
         a.kind == b.kind && a.tick == b.tick;
}

}  // namespace

// Doubles are compared exactly, so the copy must do its arithmetic in the game's order. pressed,
// spawncolumn and the outcome fields are not compared.
bool SameFlight(const Flight &a, const Flight &b) {
  bool same = a.y == b.y && a.vy == b.vy && a.alive == b.alive && a.bonus == b.bonus &&
              a.bonustick == b.bonustick && a.bonusangle == b.bonusangle &&
              a.bonustime == b.bonustime && a.speed == b.speed && a.scrollx == b.scrollx &&
              a.scrollcount == b.scrollcount && a.podx == b.podx && a.pody == b.pody;
  for (size_t i = 0; same && i < a.bonuses.size(); i++) same = SameBody(a.bonuses[i], b.bonuses[i]);
  for (size_t i = 0; same && i < a.platforms.size(); i++)
    same = SameBody(a.platforms[i], b.platforms[i]);
  return same;
}

int KeysInput(const Keys &keys) {
  return (keys.thrust ? INPUT_THRUST : 0) | (keys.down ? INPUT_DOWN : 0) |
         (keys.slower ? INPUT_SLOWER : 0) | (keys.faster ? INPUT_FASTER : 0);
}

// Makes every cached column stale at once without touching the arrays.
void ForgetRock(void) { rockstamp += 1; }

unsigned RockMask(int column) {
  if (column < 0 || column >= LEVEL_COLUMNS) return 0;
  if (rockstamps[column] == rockstamp) return rockmasks[column];
  unsigned mask = 0;
  for (int row = 0; row < LEVEL_ROWS; row++) {
    // One bit per row, so LEVEL_ROWS must fit in an unsigned: rock in rows 0 and 3 gives 9.
    if (!(MapGetBlock(column, row)->flags & BLOCK_OPEN)) mask |= 1u << row;
  }
  rockmasks[column] = mask;
  rockstamps[column] = rockstamp;
  return mask;
}

}  // namespace pilot
