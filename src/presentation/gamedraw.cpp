// The ship with the signature of its bonus, the objects, the shield orb and
// the hand.
#include "presentation/gamedraw.h"

#include "platform/display.h"
#include "presentation/explosion.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "app/main.h"

namespace {

struct Colour {
  int r, g, b;
};

void DrawShip(void) {
  rotate_sprite(buffer, Ship.sprite, static_cast<int>(Ship.x), static_cast<int>(Ship.y),
                itofix(Ship.tilt));
}

// The bonus time left, as a bar above the ship that shrinks toward its left.
void DrawBonusBar(void) {
  double x = Ship.x;
  double y = Ship.y;
  int w = Ship.sprite->w;
  rect(buffer, static_cast<int>(x - 1), static_cast<int>(y - 4), static_cast<int>(x + w / 2 + 2),
       static_cast<int>(y - 2), makecol(128, 128, 128));
  rectfill(buffer, static_cast<int>(x), static_cast<int>(y - 3),
           static_cast<int>(x + Ship.bonustime / 2), static_cast<int>(y - 3),
           makecol(192, 64, 64));
}

// fixtoi(k * v): the product rounded to the nearest integer, halves up.
int ScaledFix(int k, fixed v) { return fixtoi(k * v); }

double CentreX(void) { return Ship.x + Ship.sprite->w / 2; }
double CentreY(void) { return Ship.y + Ship.sprite->h / 2; }

// The horizontal position that sparks and trail share, on an ellipse of
// half-axis 32 about the ship's centre.
int OrbitX(void) {
  return static_cast<int>(CentreX() + ScaledFix(32, fixcos(itofix(Ship.bonusangle))));
}

int OrbitY(void) { return ScaledFix(24, fixsin(itofix(Ship.bonusangle))); }

// One spark of the invincibility, drawing its random numbers in the order
// vertical speed, red, green, blue, life.
void EmitSpark(int y, int rbase, int rrange, int bbase, int brange) {
  double vy = (EffectRandom() % 4) / 10.0;
  int r = rbase + EffectRandom() % rrange;
  int g = 20 + EffectRandom() % 40;
  int b = bbase + EffectRandom() % brange;
  int life = 10 + EffectRandom() % 10;
  AddParticle(OrbitX(), y, 0.5, vy, 0.1, r, g, b, life, nullptr, 3, 0);
}

// Two sparks mirrored about the ship's horizontal centre line.
void EmitSparks(void) {
  double cy = CentreY();
  int oy = OrbitY();
  EmitSpark(static_cast<int>(cy + oy), 200, 40, 0, 40);
  EmitSpark(static_cast<int>(cy - oy), 200, 20, 200, 20);
}

void EmitTrail(Colour c) {
  double y = Ship.y + Ship.sprite->h + 4;
  int life = 10 + EffectRandom() % 10;
  AddParticle(OrbitX(), y, 0.9, 0.0, 0.0, c.r, c.g, c.b, life, nullptr, 1, 0);
}

// The transparent ship glows additively over the cave with a pulsing
// strength; the usual additive blender is put back afterwards.
void DrawGlowingShip(void) {
  set_add_blender(255, 128, 64, Ship.bonusangle % 128 + 64);
  DrawBonusBar();
  if (Ship.scratch) {
    clear_to_color(Ship.scratch, makecol(255, 0, 255));
    rotate_sprite(Ship.scratch, Ship.sprite, 0, 0, itofix(Ship.tilt));
  }
  if (Ship.scratch)
    draw_trans_sprite(buffer, Ship.scratch, static_cast<int>(Ship.x), static_cast<int>(Ship.y));
  set_add_blender(255, 128, 64, 128);
}

// Angle of a spinning bonus or platform: 17 frames make a turn.
fixed SpinAngle(int frame) { return itofix(frame * 256 / 17); }

// A taken bonus or hit platform spins and grows as it flies off.
void DrawFlyingOff(BITMAP *sprite, int x, int y, int frame, int flystep) {
  rotate_scaled_sprite(buffer, sprite, x, y, SpinAngle(frame), itofix(flystep));
}

void DrawBonii(void) {
  for (const BonusRecord &bonus : Bonus) {
    if (bonus.state == STATE_ACTIVE)
      rotate_sprite(buffer, bonus.sprite, bonus.x, bonus.y, SpinAngle(bonus.frame));
    else if (bonus.state == STATE_FLYING)
      DrawFlyingOff(bonus.sprite, bonus.x, bonus.y, bonus.frame, bonus.flystep);
  }
}

void DrawPlatforms(void) {
  for (const PlatformRecord &platform : Platform) {
    if (platform.state == STATE_ACTIVE)
      draw_sprite(buffer, platform.sprite, platform.x, platform.y);
    else if (platform.state == STATE_FLYING)
      DrawFlyingOff(platform.sprite, platform.x, platform.y, platform.frame, platform.flystep);
  }
}

void DrawAnimEnemies(void) {
  for (const AnimEnemyRecord &enemy : AnimEnemy) {
    if (enemy.state != STATE_FREE)
      draw_sprite(buffer, DataBitmap(enemy.firstobject + enemy.frame), enemy.x, enemy.y);
  }
}

}  // namespace

// The ship and the visible signature of its bonus.
void DrawPlayer(void) {
  if (!Ship.alive) return;
  switch (Ship.bonus) {
    case EFFECT_NONE: DrawShip(); break;
    case EFFECT_INVINCIBLE:
    case EFFECT_SHIELD:
      DrawBonusBar();
      DrawShip();
      break;
    case EFFECT_TRANSPARENT: DrawGlowingShip(); break;
    case EFFECT_NOGRAVITY:
    case EFFECT_REVGRAVITY:
      DrawShip();
      DrawBonusBar();
      break;
    default: break;
  }
}

// Once a tick, so that their number does not follow the frame rate.
void EmitShipSparkle(void) {
  switch (Ship.bonus) {
    case EFFECT_INVINCIBLE: EmitSparks(); break;
    case EFFECT_TRANSPARENT: EmitTrail({0, 0, 125}); break;
    case EFFECT_NOGRAVITY: EmitTrail({128, 0, 35}); break;
    case EFFECT_REVGRAVITY: EmitTrail({128, 128, 128}); break;
    default: break;
  }
}

// Bonuses, platforms, enemies, the shield orb and the hand, each covering
// the ones before.
void DrawObjects(void) {
  DrawBonii();
  DrawPlatforms();
  DrawAnimEnemies();
  if (Ship.bonus == EFFECT_SHIELD && Ship.alive) draw_sprite(buffer, Pod.sprite, Pod.x, Pod.y);
  if (vicioushand) DrawHand();
}

// The hand turned about its bottom-right corner.
void DrawHand(void) {
  pivot_sprite(buffer, DataBitmap(OBJ_HAND), vicioushandx, vicioushandy, vicioushandrotx,
               vicioushandroty, itofix(vicioushandrot));
}
