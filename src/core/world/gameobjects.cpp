// The objects spawned from the level: bonuses, moving platforms, animated
// enemies, fountains and bomb waves, and the rotating shield's orb.
#include <array>

#include "platform/display.h"
#include "presentation/explosion.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "app/main.h"
#include "core/world/map.h"
#include "core/level/tilemap.h"

namespace {

struct BonusKind {
  int effect;  // the Ship.bonus it gives
  int image;   // data-file objects
  int sample;
};

// Indexed by kind; entry 0 is unused.
const std::array<BonusKind, 6> kKinds = {{
    {EFFECT_NONE, OBJ_BONUS_INVINCIBILITY, OBJ_SND_INVINCIBILITY},
    {EFFECT_INVINCIBLE, OBJ_BONUS_INVINCIBILITY, OBJ_SND_INVINCIBILITY},
    {EFFECT_SHIELD, OBJ_BONUS_SHIELD, OBJ_SND_SHIELD},
    {EFFECT_TRANSPARENT, OBJ_BONUS_TRANSPARENCY, OBJ_SND_TRANSPARENCY},
    {EFFECT_NOGRAVITY, OBJ_BONUS_NOGRAVITY, OBJ_SND_NOGRAVITY},
    {EFFECT_REVGRAVITY, OBJ_BONUS_REVGRAVITY, OBJ_SND_REVGRAVITY},
}};

const int kOrbRadius = 36;

// Whether the ship can meet objects: not in demonstrations, not once it is
// gone, not while transparent.
bool ShipMeetsObjects(void) { return !gDemoMode && Ship.alive && Ship.bonus != EFFECT_TRANSPARENT; }

bool OverlapsShip(int x, int y, int w, int h) {
  return detect_collision(x, y, w, h, static_cast<int>(Ship.x), static_cast<int>(Ship.y),
                          Ship.sprite->w, Ship.sprite->h) != 0;
}

// Solid unless the block is open; outside the map (below the last row) the
// platforms meet solid ground.
bool PlatformBlocked(int x, int y) {
  MapBlock *block = MapGetBlockInPixels(x, y);
  return !block || !(block->flags & BLOCK_OPEN);
}

// The fly-off of a taken bonus or a hit platform: right, and down doubling
// or up one pixel and then level.
template <typename Record>
void FlyOff(Record &object) {
  object.x = static_cast<int>(object.x + object.vx);
  object.y = static_cast<int>(object.y + object.vy);
  object.vx += 1.0;
  object.vy += sign(static_cast<int>(object.vy)) * object.vy;
  object.flystep += 1;
  if (object.flystep > 16) object.state = STATE_FREE;
}

template <typename Record>
void StartFlyOff(Record &object) {
  object.state = STATE_FLYING;
  object.vx = 2.0;
  object.vy = object.y > RESX / 2 ? 1.0 : -1.0;
  object.flystep = 0;
}

void SpawnFromCell(int column, int row, int code) {
  if (code >= KIND_INVINCIBILITY && code <= KIND_REVGRAVITY) {
    if (!gDemoMode) CreateBonus(row * 16, code);
  } else if (code == SPAWN_BOMBWAVE) {
    bombwave = 1;
    bombwavecounter = 0;
    bombwavestart = GameSeconds();
  } else if (code == SPAWN_PLATFORM_DOWN) {
    CreatePlatform(row * 16, 2);
  } else if (code == SPAWN_FOUNTAIN) {
    CreateFountain(RESX + Map.scrollx % 16 + 8, row * 16 + 2, column, row);
    return;
  } else if (code == SPAWN_PLATFORM_UP) {
    CreatePlatform(row * 16, -2);
  } else if (code == SPAWN_ANIMENEMY) {
    CreateAnimEnemy(row * 16 + 2);
  } else {
    return;
  }
  MapSetBlock(column, row, 0);
}

void TakeBonus(BonusRecord &bonus) {
  StartFlyOff(bonus);
  const BonusKind &kind = kKinds[bonus.kind];
  Ship.bonus = kind.effect;
  Ship.bonustime = Ship.sprite->w;
  Ship.bonustick = 0;
  Ship.bonusangle = 0;
  if (bonus.kind == KIND_NOGRAVITY || bonus.kind == KIND_REVGRAVITY) Ship.vy = 0.2;
  PlayEffect(kind.sample, 64, 1000);
}

void ProcessBonus(BonusRecord &bonus) {
  bonus.tick += 1;
  if (bonus.tick > 2) {
    bonus.tick = 0;
    bonus.frame = bonus.frame == 16 ? 0 : bonus.frame + 1;
  }
  if (bonus.state == STATE_FLYING) FlyOff(bonus);
  if (bonus.x < -16 || bonus.y < 0 || bonus.y > RESY) bonus.state = STATE_FREE;
  if (ShipMeetsObjects() && OverlapsShip(bonus.x, bonus.y, 16, 16)) TakeBonus(bonus);
}

void ProcessAnimEnemies(void) {
  int alive = Ship.alive;
  for (AnimEnemyRecord &enemy : AnimEnemy) {
    if (enemy.state == STATE_FREE) continue;
    enemy.delay -= 1;
    if (enemy.delay == 0) {
      enemy.delay = 4;
      enemy.frame += 1;
      if (enemy.frame == enemy.nframes) enemy.frame = 0;
    }
  }
  if (!alive) return;
  for (AnimEnemyRecord &enemy : AnimEnemy) {
    if (enemy.x < -32 || enemy.y < 0 || enemy.y > RESY) enemy.state = STATE_FREE;
  }
}

// Every third tick a platform moves 2 pixels and turns back at the playfield's
// bounds and at solid blocks under its left edge.
void StepPlatform(PlatformRecord &platform) {
  platform.tick += 1;
  if (platform.tick <= 2) return;
  platform.tick = 0;
  int ny = static_cast<int>(platform.y + platform.vy);
  platform.frame += 1;
  platform.y = ny;
  int mapx = Map.scrollx + platform.x;
  bool turn = ny < 0 || ny > 224 ||
              (platform.vy > 0 ? PlatformBlocked(mapx, ny + 16) : PlatformBlocked(mapx, ny));
  if (!turn) return;
  platform.vy = -platform.vy;
  platform.y = static_cast<int>(ny + platform.vy);
}

void HitPlatform(PlatformRecord &platform) {
  platform.frame = 0;
  StartFlyOff(platform);
  PlayEffect(OBJ_SND_SHIP_EXPLODE, 64, 2000);
  CreateExplosion(platform.x, platform.y, 6);
}

// The ship or the orb (at its last position, shield or not) knocks it away.
void PlatformHitTest(PlatformRecord &platform) {
  if (!ShipMeetsObjects()) return;
  if (OverlapsShip(platform.x, platform.y, 32, 16)) {
    if (Ship.bonus != EFFECT_INVINCIBLE) KillShip();
    HitPlatform(platform);
  } else if (detect_collision(platform.x, platform.y, 32, 16, Pod.x, Pod.y, 16, 16)) {
    HitPlatform(platform);
  }
}

void ProcessPlatform(PlatformRecord &platform) {
  StepPlatform(platform);
  if (platform.state == STATE_FLYING) FlyOff(platform);
  if (Ship.alive && (platform.x < -32 || platform.y < 0 || platform.y > RESY))
    platform.state = STATE_FREE;
  PlatformHitTest(platform);
}

// Nearest integer to radius x the fixed-point cosine (or sine), halves up.
int OrbOffset(fixed trig) { return fixtoi(fixmul(itofix(kOrbRadius), trig)); }

void PlaceOrb(void) {
  fixed angle = itofix(Ship.bonusangle);
  Pod.x = static_cast<int>(Ship.sprite->w / 2 + Ship.x + OrbOffset(fixcos(angle)));
  Pod.y = static_cast<int>(Ship.sprite->h / 2 + Ship.y + OrbOffset(fixsin(angle)));
}

// Two blue sparks at the orb, once per bonus time unit.
void OrbSparkle(void) {
  for (int i = 0; i < 2; i++) {
    int life = 14 + EffectRandom() % 4;
    int blue = (i == 0 ? 200 : 210) + EffectRandom() % 40;
    int green = (i == 0 ? 0 : 20) + EffectRandom() % 40;
    int red = (i == 0 ? 0 : 20) + EffectRandom() % 40;
    double vy = (EffectRandom() % 4) / 10.0;
    AddParticle(Pod.x, Pod.y, 0.5, vy, i == 0 ? 0.1 : 0.2, red, green, blue, life, nullptr,
                i == 0 ? 3 : 2, 0);
  }
}

// Knocks out the solid block under the orb's centre, one per tick.
void OrbBreaksWall(void) {
  if (Pod.y < 1 || Pod.y > 207) return;
  int x = Map.scrollx + Pod.x + 8;
  int y = Pod.y + 8;
  MapBlock *block = MapGetBlockInPixels(x, y);
  if (!block || (block->flags & BLOCK_OPEN)) return;
  MapSetBlockInPixels(x, y, 0);
  CreateExplosion(Pod.x, Pod.y, 5);
  PlayEffect(OBJ_SND_BLAST, 64, 1000);
}

void ProcessOrb(void) {
  if (Ship.bonus != EFFECT_SHIELD || !Ship.alive) return;
  PlaceOrb();
  if (Ship.bonustick == 8) OrbSparkle();
  OrbBreaksWall();
}

}  // namespace

// Spawns the objects whose codes lie in the column entering at the right edge.
void CheckVisibleBonii(void) {
  int column = Map.scrollx / 16 + RESX / 16;
  if (column >= LEVEL_COLUMNS) return;
  for (int row = 0; row < LEVEL_ROWS; row++)
    SpawnFromCell(column, row, MapGetBlock(column, row)->uservalue1);
}

// A bonus just beyond the right edge, unless this cell already made one.
void CreateBonus(int y, int kind) {
  if (kind < KIND_INVINCIBILITY || kind > KIND_REVGRAVITY) return;
  for (const BonusRecord &bonus : Bonus) {
    if (bonus.state == STATE_ACTIVE && bonus.y == y && bonus.x == RESX) return;
  }
  for (BonusRecord &bonus : Bonus) {
    if (bonus.state != STATE_FREE) continue;
    bonus.x = RESX;
    bonus.y = y;
    bonus.state = STATE_ACTIVE;
    bonus.kind = kind;
    bonus.vx = bonus.vy = 0;
    bonus.flystep = 0;
    bonus.tick = 0;
    bonus.frame = 0;
    bonus.sprite = DataBitmap(kKinds[kind].image);
    return;
  }
}

void CreatePlatform(int y, int dir) {
  for (PlatformRecord &platform : Platform) {
    if (platform.state != STATE_FREE) continue;
    platform.x = RESX;
    platform.y = y;
    platform.state = STATE_ACTIVE;
    platform.tick = 0;
    platform.frame = 0;
    platform.vx = 0;
    platform.vy = dir;
    platform.flystep = 0;
    return;
  }
}

void CreateAnimEnemy(int y) {
  for (AnimEnemyRecord &enemy : AnimEnemy) {
    if (enemy.state != STATE_FREE) continue;
    enemy = AnimEnemyRecord{RESX, y, STATE_ACTIVE, OBJ_ENEMY_FIRST, OBJ_ENEMY_FRAMES, 0, 4};
    return;
  }
}

// Objects in play move left with the level; those flying off do not.
void ScrollObjects(int n) {
  for (BonusRecord &bonus : Bonus)
    if (bonus.state == STATE_ACTIVE) bonus.x -= n;
  for (PlatformRecord &platform : Platform)
    if (platform.state == STATE_ACTIVE) platform.x -= n;
  for (AnimEnemyRecord &enemy : AnimEnemy)
    if (enemy.state == STATE_ACTIVE) enemy.x -= n;
}

// Rectangles that only touch do not overlap.
int detect_collision(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
  int left = x1 > x2 ? x1 : x2;
  int right = x1 + w1 < x2 + w2 ? x1 + w1 : x2 + w2;
  int top = y1 > y2 ? y1 : y2;
  int bottom = y1 + h1 < y2 + h2 ? y1 + h1 : y2 + h2;
  return left < right && top < bottom ? 1 : 0;
}

void ProcessObjects(void) {
  for (BonusRecord &bonus : Bonus)
    if (bonus.state != STATE_FREE) ProcessBonus(bonus);
  ProcessAnimEnemies();
  for (PlatformRecord &platform : Platform)
    if (platform.state != STATE_FREE) ProcessPlatform(platform);
  ProcessOrb();
}
