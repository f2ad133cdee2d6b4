// The ship with the signature of its bonus, the objects, the shield orb and
// the hand.
#include "presentation/gamedraw.h"

#include "presentation/datafile.h"
#include "presentation/frame.h"

namespace {

// The work bitmap the transparent ship is turned in before it is laid over
// the frame, of the ship's size.
BITMAP *shipscratch = nullptr;

BITMAP *ShipSprite(const World &w) { return DataBitmap(ShipPicture(w.Ship.kind)); }

void DrawShip(const World &w) {
  rotate_sprite(buffer, ShipSprite(w), static_cast<int>(w.Ship.x), static_cast<int>(w.Ship.y),
                itofix(w.Ship.tilt));
}

// The bonus time left, as a bar above the ship that shrinks toward its left.
void DrawBonusBar(const World &w) {
  double x = w.Ship.x;
  double y = w.Ship.y;
  int width = ShipSprite(w)->w;
  rect(buffer, static_cast<int>(x - 1), static_cast<int>(y - 4),
       static_cast<int>(x + width / 2 + 2), static_cast<int>(y - 2), makecol(128, 128, 128));
  rectfill(buffer, static_cast<int>(x), static_cast<int>(y - 3),
           static_cast<int>(x + w.Ship.bonustime / 2), static_cast<int>(y - 3),
           makecol(192, 64, 64));
}

BITMAP *ShipScratch(BITMAP *ship) {
  if (shipscratch && (shipscratch->w != ship->w || shipscratch->h != ship->h)) {
    destroy_bitmap(shipscratch);
    shipscratch = nullptr;
  }
  if (!shipscratch) shipscratch = create_bitmap(ship->w, ship->h);
  return shipscratch;
}

// The transparent ship glows additively over the cave with a pulsing
// strength; the usual additive blender is put back afterwards.
void DrawGlowingShip(const World &w) {
  set_add_blender(255, 128, 64, w.Ship.bonusangle % 128 + 64);
  DrawBonusBar(w);
  BITMAP *ship = ShipSprite(w);
  if (BITMAP *scratch = ShipScratch(ship)) {
    clear_to_color(scratch, makecol(255, 0, 255));
    rotate_sprite(scratch, ship, 0, 0, itofix(w.Ship.tilt));
    draw_trans_sprite(buffer, scratch, static_cast<int>(w.Ship.x), static_cast<int>(w.Ship.y));
  }
  set_add_blender(255, 128, 64, 128);
}

// Angle of a spinning bonus or platform: 17 frames make a turn.
fixed SpinAngle(int frame) { return itofix(frame * 256 / 17); }

// A taken bonus or hit platform spins and grows as it flies off.
void DrawFlyingOff(BITMAP *sprite, int x, int y, int frame, int flystep) {
  rotate_scaled_sprite(buffer, sprite, x, y, SpinAngle(frame), itofix(flystep));
}

void DrawBonii(const World &w) {
  for (const BonusRecord &bonus : w.Bonus) {
    BITMAP *sprite = DataBitmap(BonusPicture(bonus.kind));
    if (bonus.state == STATE_ACTIVE)
      rotate_sprite(buffer, sprite, bonus.x, bonus.y, SpinAngle(bonus.frame));
    else if (bonus.state == STATE_FLYING)
      DrawFlyingOff(sprite, bonus.x, bonus.y, bonus.frame, bonus.flystep);
  }
}

void DrawPlatforms(const World &w) {
  BITMAP *sprite = DataBitmap(OBJ_PLATFORM);
  for (const PlatformRecord &platform : w.Platform) {
    if (platform.state == STATE_ACTIVE)
      draw_sprite(buffer, sprite, platform.x, platform.y);
    else if (platform.state == STATE_FLYING)
      DrawFlyingOff(sprite, platform.x, platform.y, platform.frame, platform.flystep);
  }
}

void DrawAnimEnemies(const World &w) {
  for (const AnimEnemyRecord &enemy : w.AnimEnemy) {
    if (enemy.state != STATE_FREE)
      draw_sprite(buffer, DataBitmap(OBJ_ENEMY_FIRST + enemy.frame), enemy.x, enemy.y);
  }
}

}  // namespace

// The ship and the visible signature of its bonus.
void DrawPlayer(const World &w) {
  if (!w.Ship.alive) return;
  switch (w.Ship.bonus) {
    case EFFECT_NONE: DrawShip(w); break;
    case EFFECT_INVINCIBLE:
    case EFFECT_SHIELD:
      DrawBonusBar(w);
      DrawShip(w);
      break;
    case EFFECT_TRANSPARENT: DrawGlowingShip(w); break;
    case EFFECT_NOGRAVITY:
    case EFFECT_REVGRAVITY:
      DrawShip(w);
      DrawBonusBar(w);
      break;
    default: break;
  }
}

// Bonuses, platforms, enemies, the shield orb and the hand, each covering
// the ones before.
void DrawObjects(const World &w) {
  DrawBonii(w);
  DrawPlatforms(w);
  DrawAnimEnemies(w);
  if (w.Ship.bonus == EFFECT_SHIELD && w.Ship.alive)
    draw_sprite(buffer, DataBitmap(OBJ_BONUS_SHIELD), w.Pod.x, w.Pod.y);
  if (w.vicioushand) DrawHand(w);
}

// The hand turned about its bottom-right corner.
void DrawHand(const World &w) {
  pivot_sprite(buffer, DataBitmap(OBJ_HAND), w.vicioushandx, w.vicioushandy, w.vicioushandrotx,
               w.vicioushandroty, itofix(w.vicioushandrot));
}

void ReleaseLevelPictures(void) {
  FreeMapTiles(&gametiles);
  if (mappanel) destroy_bitmap(mappanel);
  mappanel = nullptr;
  if (shipscratch) destroy_bitmap(shipscratch);
  shipscratch = nullptr;
  ReleaseGhostPicture();
}
