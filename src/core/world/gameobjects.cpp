// The objects spawned from the level: bonuses, moving platforms, animated
// enemies, fountains and bomb waves, and the rotating shield's orb.
#include <array>

#include "core/world/game.h"
#include "core/world/orbit.h"

namespace {

// The effect each bonus kind gives; entry 0 is unused.
const std::array<int, 6> kEffectOfKind = {EFFECT_NONE,        EFFECT_INVINCIBLE, EFFECT_SHIELD,
                                          EFFECT_TRANSPARENT, EFFECT_NOGRAVITY,  EFFECT_REVGRAVITY};

// Whether the ship can meet objects: not in demonstrations, not once it is
// gone, not while transparent.
bool ShipMeetsObjects(const World &w) {
  return !w.demo && w.Ship.alive && w.Ship.bonus != EFFECT_TRANSPARENT;
}

bool OverlapsShip(const World &w, int x, int y, int width, int height) {
  const ShipRecord &ship = w.Ship;
  return detect_collision(x, y, width, height, static_cast<int>(ship.x), static_cast<int>(ship.y),
                          kShipKinds[ship.kind].w, kShipKinds[ship.kind].h) != 0;
}

// The block under a map pixel of the main layer, or null outside the map.
const MapBlock *BlockInPixels(const World &w, int x, int y) {
  if (x < 0 || y < 0 || x >= LEVEL_COLUMNS * LEVEL_BLOCK || y >= LEVEL_ROWS * LEVEL_BLOCK)
    return nullptr;
  return &LevelBlock(w.level, x / LEVEL_BLOCK, y / LEVEL_BLOCK);
}

// Solid unless the block is open; outside the map (below the last row) the
// platforms meet solid ground.
bool PlatformBlocked(const World &w, int x, int y) {
  const MapBlock *block = BlockInPixels(w, x, y);
  return !block || !(block->flags & BLOCK_OPEN);
}

// The fly-off of a taken bonus or a hit platform: right, and down doubling
// or up one pixel and then level.
template <typename Record>
void FlyOff(Record &object) {
  object.x = static_cast<int>(object.x + object.vx);
  object.y = static_cast<int>(object.y + object.vy);
  object.vx += 1.0;
  object.vy += (static_cast<int>(object.vy) > 0 ? 1 : -1) * object.vy;
  object.flystep += 1;
  if (object.flystep > 16) object.state = STATE_FREE;
}

template <typename Record>
void StartFlyOff(Record &object) {
  object.state = STATE_FLYING;
  object.vx = 2.0;
  object.vy = object.y > kFrameWidth / 2 ? 1.0 : -1.0;
  object.flystep = 0;
}

void SpawnFromCell(World &w, int column, int row, int code, Events *events) {
  if (code >= KIND_INVINCIBILITY && code <= KIND_REVGRAVITY) {
    if (!w.demo) CreateBonus(w, row * 16, code);
  } else if (code == SPAWN_BOMBWAVE) {
    w.bombwave = 1;
    w.bombwavecounter = 0;
    w.bombwavestart = GameSeconds(w);
  } else if (code == SPAWN_PLATFORM_DOWN) {
    CreatePlatform(w, row * 16, 2);
  } else if (code == SPAWN_FOUNTAIN) {
    PostEvent(events, EVENT_FOUNTAIN, kFrameWidth + w.Map.scrollx % 16 + 8, row * 16 + 2, column,
              row);
    return;
  } else if (code == SPAWN_PLATFORM_UP) {
    CreatePlatform(w, row * 16, -2);
  } else if (code == SPAWN_ANIMENEMY) {
    CreateAnimEnemy(w, row * 16 + 2);
  } else {
    return;
  }
  SetLevelCell(w.level, column, row, 0);
}

void TakeBonus(World &w, BonusRecord &bonus, Events *events) {
  StartFlyOff(bonus);
  ShipRecord &ship = w.Ship;
  ship.bonus = kEffectOfKind[bonus.kind];
  ship.bonustime = kShipKinds[ship.kind].w;
  ship.bonustick = 0;
  ship.bonusangle = 0;
  if (bonus.kind == KIND_NOGRAVITY || bonus.kind == KIND_REVGRAVITY) ship.vy = 0.2;
  PostEvent(events, EVENT_BONUS, bonus.x, bonus.y, bonus.kind);
}

void ProcessBonus(World &w, BonusRecord &bonus, Events *events) {
  bonus.tick += 1;
  if (bonus.tick > 2) {
    bonus.tick = 0;
    bonus.frame = bonus.frame == 16 ? 0 : bonus.frame + 1;
  }
  if (bonus.state == STATE_FLYING) FlyOff(bonus);
  if (bonus.x < -16 || bonus.y < 0 || bonus.y > kFrameHeight) bonus.state = STATE_FREE;
  if (ShipMeetsObjects(w) && OverlapsShip(w, bonus.x, bonus.y, 16, 16)) TakeBonus(w, bonus, events);
}

void ProcessAnimEnemies(World &w) {
  int alive = w.Ship.alive;
  for (AnimEnemyRecord &enemy : w.AnimEnemy) {
    if (enemy.state == STATE_FREE) continue;
    enemy.delay -= 1;
    if (enemy.delay == 0) {
      enemy.delay = 4;
      enemy.frame += 1;
      if (enemy.frame == enemy.nframes) enemy.frame = 0;
    }
  }
  if (!alive) return;
  for (AnimEnemyRecord &enemy : w.AnimEnemy) {
    if (enemy.x < -32 || enemy.y < 0 || enemy.y > kFrameHeight) enemy.state = STATE_FREE;
  }
}

// Every third tick a platform moves 2 pixels and turns back at the playfield's
// bounds and at solid blocks under its left edge.
void StepPlatform(World &w, PlatformRecord &platform) {
  platform.tick += 1;
  if (platform.tick <= 2) return;
  platform.tick = 0;
  int ny = static_cast<int>(platform.y + platform.vy);
  platform.frame += 1;
  platform.y = ny;
  int mapx = w.Map.scrollx + platform.x;
  bool turn = ny < 0 || ny > 224 ||
              (platform.vy > 0 ? PlatformBlocked(w, mapx, ny + 16) : PlatformBlocked(w, mapx, ny));
  if (!turn) return;
  platform.vy = -platform.vy;
  platform.y = static_cast<int>(ny + platform.vy);
}

void HitPlatform(PlatformRecord &platform, Events *events) {
  platform.frame = 0;
  StartFlyOff(platform);
  PostEvent(events, EVENT_PLATFORM_HIT, platform.x, platform.y);
}

// The ship or the orb (at its last position, shield or not) knocks it away.
void PlatformHitTest(World &w, PlatformRecord &platform, Events *events) {
  if (!ShipMeetsObjects(w)) return;
  if (OverlapsShip(w, platform.x, platform.y, 32, 16)) {
    if (w.Ship.bonus != EFFECT_INVINCIBLE) KillShip(w, events);
    HitPlatform(platform, events);
  } else if (detect_collision(platform.x, platform.y, 32, 16, w.Pod.x, w.Pod.y, 16, 16)) {
    HitPlatform(platform, events);
  }
}

void ProcessPlatform(World &w, PlatformRecord &platform, Events *events) {
  StepPlatform(w, platform);
  if (platform.state == STATE_FLYING) FlyOff(platform);
  if (w.Ship.alive && (platform.x < -32 || platform.y < 0 || platform.y > kFrameHeight))
    platform.state = STATE_FREE;
  PlatformHitTest(w, platform, events);
}

void PlaceOrb(World &w) {
  const ShipRecord &ship = w.Ship;
  int angle = ship.bonusangle & 255;
  w.Pod.x = static_cast<int>(kShipKinds[ship.kind].w / 2 + ship.x + kOrbitCos[angle]);
  w.Pod.y = static_cast<int>(kShipKinds[ship.kind].h / 2 + ship.y + kOrbitSin[angle]);
}

// Knocks out the solid block under the orb's centre, one per tick.
void OrbBreaksWall(World &w, Events *events) {
  if (w.Pod.y < 1 || w.Pod.y > 207) return;
  int x = w.Map.scrollx + w.Pod.x + 8;
  int y = w.Pod.y + 8;
  const MapBlock *block = BlockInPixels(w, x, y);
  if (!block || (block->flags & BLOCK_OPEN)) return;
  SetLevelCell(w.level, x / LEVEL_BLOCK, y / LEVEL_BLOCK, 0);
  PostEvent(events, EVENT_ORB_BREAK, w.Pod.x, w.Pod.y);
}

void ProcessOrb(World &w, Events *events) {
  if (w.Ship.bonus != EFFECT_SHIELD || !w.Ship.alive) return;
  PlaceOrb(w);
  if (w.Ship.bonustick == 8) PostEvent(events, EVENT_ORB_SPARKLE, w.Pod.x, w.Pod.y);
  OrbBreaksWall(w, events);
}

}  // namespace

// Spawns the objects whose codes lie in the column entering at the right edge.
void CheckVisibleBonii(World &w, Events *events) {
  int column = w.Map.scrollx / 16 + kFrameWidth / 16;
  if (column >= LEVEL_COLUMNS) return;
  uint16_t rows = LevelSpawnRows(w.level, column);
  for (int row = 0; rows && row < LEVEL_ROWS; row++, rows >>= 1)
    if (rows & 1) SpawnFromCell(w, column, row, LevelBlock(w.level, column, row).uservalue1, events);
}

// A bonus just beyond the right edge, unless this cell already made one.
void CreateBonus(World &w, int y, int kind) {
  if (kind < KIND_INVINCIBILITY || kind > KIND_REVGRAVITY) return;
  for (const BonusRecord &bonus : w.Bonus) {
    if (bonus.state == STATE_ACTIVE && bonus.y == y && bonus.x == kFrameWidth) return;
  }
  for (BonusRecord &bonus : w.Bonus) {
    if (bonus.state != STATE_FREE) continue;
    bonus = BonusRecord{kFrameWidth, y, 0, 0, 0, 0, STATE_ACTIVE, 0, kind};
    return;
  }
}

void CreatePlatform(World &w, int y, int dir) {
  for (PlatformRecord &platform : w.Platform) {
    if (platform.state != STATE_FREE) continue;
    platform = PlatformRecord{kFrameWidth, y, 0, static_cast<double>(dir), 0, 0, STATE_ACTIVE, 0};
    return;
  }
}

void CreateAnimEnemy(World &w, int y) {
  for (AnimEnemyRecord &enemy : w.AnimEnemy) {
    if (enemy.state != STATE_FREE) continue;
    enemy = AnimEnemyRecord{kFrameWidth, y, STATE_ACTIVE, kEnemyFrames, 0, 4};
    return;
  }
}

// Objects in play move left with the level; those flying off do not.
void ScrollObjects(World &w, int n) {
  for (BonusRecord &bonus : w.Bonus)
    if (bonus.state == STATE_ACTIVE) bonus.x -= n;
  for (PlatformRecord &platform : w.Platform)
    if (platform.state == STATE_ACTIVE) platform.x -= n;
  for (AnimEnemyRecord &enemy : w.AnimEnemy)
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

void ProcessObjects(World &w, Events *events) {
  for (BonusRecord &bonus : w.Bonus)
    if (bonus.state != STATE_FREE) ProcessBonus(w, bonus, events);
  ProcessAnimEnemies(w);
  for (PlatformRecord &platform : w.Platform)
    if (platform.state != STATE_FREE) ProcessPlatform(w, platform, events);
  ProcessOrb(w, events);
}
