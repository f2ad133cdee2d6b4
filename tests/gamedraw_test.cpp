// The ship with its bonus signature, and the objects over it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display.h"
#include "presentation/explosion.h"
#include "core/world/game.h"
#include "presentation/gamedraw.h"
#include "gamedraw_testutil.h"
#include "app/main.h"
#include "support/headless.h"

namespace {

using playtest::CountColour;

int Background(void) { return makecol(40, 40, 40); }

// The colour of the opaque body of a stand-in data-file bitmap.
int BodyColour(int index) {
  BITMAP *bmp = DataBitmap(index);
  return getpixel(bmp, bmp->w / 2, bmp->h / 2);
}

std::vector<Particle> Particles(void) {
  std::vector<Particle> out;
  for (Particle *p = first; p; p = p->next) out.push_back(*p);
  return out;
}

// Whether two bitmaps hold the same pixels everywhere.
bool SameBitmap(BITMAP *a, BITMAP *b) {
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++)
      if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
  return true;
}

// What a blender makes of colour `over` drawn translucently onto `under`.
int Blended(int under, int over) {
  BITMAP *dst = create_bitmap(1, 1);
  BITMAP *src = create_bitmap(1, 1);
  putpixel(dst, 0, 0, under);
  putpixel(src, 0, 0, over);
  draw_trans_sprite(dst, src, 0, 0);
  int c = getpixel(dst, 0, 0);
  destroy_bitmap(src);
  destroy_bitmap(dst);
  return c;
}

class ShipDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    InitParticles();
    Ship.sprite = DataBitmap(OBJ_SHIP_TILTING);  // 32 x 16, body (1,1)-(30,14)
    Ship.scratch = create_bitmap(32, 16);
    Ship.x = 20.0;
    Ship.y = 88.0;
    Ship.tilt = 0;
    Ship.alive = 1;
    Ship.bonus = EFFECT_NONE;
    Ship.bonusangle = 0;
    Ship.bonustime = 32;
    clear_to_color(buffer, Background());
    set_add_blender(255, 128, 64, 128);
  }
  void TearDown() override {
    InitParticles();
    destroy_bitmap(Ship.scratch);
    Ship.scratch = nullptr;
    Ship.sprite = nullptr;
    set_add_blender(255, 128, 64, 128);
  }
  FakeDataGuard fake;
};

TEST_F(ShipDrawing, ADestroyedShipDrawsAndEmitsNothingWhateverItsBonus) {
  Ship.alive = 0;
  for (int bonus = EFFECT_NONE; bonus <= EFFECT_REVGRAVITY; bonus++) {
    Ship.bonus = bonus;
    DrawPlayer();
  }
  EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, Background()), RESX * RESY);
  EXPECT_TRUE(Particles().empty());
}

TEST_F(ShipDrawing, AnUnknownBonusDrawsNothing) {
  for (int bonus : {-1, 6}) {
    Ship.bonus = bonus;
    DrawPlayer();
  }
  EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, Background()), RESX * RESY);
  EXPECT_TRUE(Particles().empty());
}

TEST_F(ShipDrawing, TheShipStandsAtItsTruncatedPosition) {
  Ship.x = 20.9;
  Ship.y = 88.7;
  DrawPlayer();
  int body = BodyColour(OBJ_SHIP_TILTING);
  EXPECT_EQ(CountColour(buffer, 21, 89, 50, 102, body), 30 * 14);
  EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, body), 30 * 14);
}

// The bar: a grey frame from (x-1, y-4) to (x+w/2+2, y-2) and a one-pixel
// fill on row y-3 from x to x + bonustime/2.
struct BarCase {
  double x, y;
  int bonustime;
  int frame_x1, frame_y1, frame_x2, frame_y2;
  int fill_x2;
};

TEST_F(ShipDrawing, TheBonusBarShowsHalfTheTimeLeft) {
  const BarCase cases[] = {
      {20.0, 88.0, 32, 19, 84, 38, 86, 36},  // fresh: as wide as half the ship
      {20.0, 88.0, 33, 19, 84, 38, 86, 36},  // odd times are halved downward
      {20.0, 88.0, 1, 19, 84, 38, 86, 20},   // a single pixel
      {20.0, 88.0, 0, 19, 84, 38, 86, 20},
      {0.5, 50.5, 10, 0, 46, 18, 48, 5},     // x - 1 = -0.5 truncates to 0
  };
  int grey = makecol(128, 128, 128);
  int red = makecol(192, 64, 64);
  for (const BarCase &c : cases) {
    SCOPED_TRACE(c.bonustime);
    clear_to_color(buffer, Background());
    Ship.x = c.x;
    Ship.y = c.y;
    Ship.bonus = EFFECT_SHIELD;
    Ship.bonustime = c.bonustime;
    DrawPlayer();
    int fill_x1 = static_cast<int>(c.x);
    int fill_y = static_cast<int>(c.y - 3);
    int fill = c.fill_x2 - fill_x1 + 1;
    EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, red), fill);
    EXPECT_EQ(CountColour(buffer, fill_x1, fill_y, c.fill_x2, fill_y, red), fill);
    for (int x = c.frame_x1; x <= c.frame_x2; x++) {
      EXPECT_EQ(getpixel(buffer, x, c.frame_y1), grey) << x;
      EXPECT_EQ(getpixel(buffer, x, c.frame_y2), grey) << x;
    }
    if (fill_x1 > c.frame_x1) {
      EXPECT_EQ(getpixel(buffer, c.frame_x1, fill_y), grey);
    }
    EXPECT_EQ(getpixel(buffer, c.frame_x2, fill_y), grey);
    EXPECT_NE(getpixel(buffer, c.frame_x2 + 1, c.frame_y1), grey);
    EXPECT_NE(getpixel(buffer, c.frame_x1, c.frame_y1 - 1), grey);
  }
}

// Turned a quarter, the ship reaches up over the bar, so the order of the
// two shows: the shield draws the bar first, the gravity bonuses last.
TEST_F(ShipDrawing, EachBonusDrawsBarAndShipInItsOwnOrder) {
  const struct {
    int bonus;
    bool bar_on_top;
  } cases[] = {{EFFECT_INVINCIBLE, false},
               {EFFECT_SHIELD, false},
               {EFFECT_NOGRAVITY, true},
               {EFFECT_REVGRAVITY, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bonus);
    clear_to_color(buffer, Background());
    Ship.bonus = c.bonus;
    Ship.tilt = 64;
    DrawPlayer();
    int expected = c.bar_on_top ? makecol(192, 64, 64) : BodyColour(OBJ_SHIP_TILTING);
    EXPECT_EQ(getpixel(buffer, 20 + 16, 88 - 3), expected);
  }
}

// Sparks start on the ellipse of half-axes 32 and 24 about the ship's
// centre (36, 96): cos and sin of 45 degrees are 0.7071, so 22.6 and 16.97
// round to 23 and 17.
TEST_F(ShipDrawing, InvincibilitySparksOrbitInOppositeDirections) {
  const struct {
    int angle;
    int x, y1, y2;
  } cases[] = {{0, 68, 96, 96}, {32, 59, 113, 79}, {64, 36, 120, 72}, {128, 4, 96, 96}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    InitParticles();
    Ship.bonus = EFFECT_INVINCIBLE;
    Ship.bonusangle = c.angle;
    EmitShipSparkle();
    std::vector<Particle> sparks = Particles();
    ASSERT_EQ(sparks.size(), 2u);
    EXPECT_EQ(sparks[0].x, c.x);
    EXPECT_EQ(sparks[0].y, c.y1);
    EXPECT_EQ(sparks[1].x, c.x);
    EXPECT_EQ(sparks[1].y, c.y2);
  }
}

TEST_F(ShipDrawing, SparksAreReddishThenMagentaDotsThatFallAway) {
  Ship.bonus = EFFECT_INVINCIBLE;
  for (int round = 0; round < 50; round++) EmitShipSparkle();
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
TEST_F(ShipDrawing, TrailsOfTransparencyAndTheGravityBonuses) {
  const struct {
    int bonus;
    int r, g, b;
  } cases[] = {{EFFECT_TRANSPARENT, 0, 0, 125},
               {EFFECT_NOGRAVITY, 128, 0, 35},
               {EFFECT_REVGRAVITY, 128, 128, 128}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bonus);
    InitParticles();
    Ship.bonus = c.bonus;
    Ship.bonusangle = 64;
    Ship.y = 88.5;
    EmitShipSparkle();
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

TEST_F(ShipDrawing, NoBonusAndTheShieldEmitNothing) {
  for (int bonus : {EFFECT_NONE, EFFECT_SHIELD}) {
    Ship.bonus = bonus;
    EmitShipSparkle();
  }
  EXPECT_TRUE(Particles().empty());
}

// Drawing only draws: the sparks and trails come from the flight's tick.
TEST_F(ShipDrawing, DrawingTheShipEmitsNothing) {
  for (int bonus = EFFECT_NONE; bonus <= EFFECT_REVGRAVITY; bonus++) {
    Ship.bonus = bonus;
    DrawPlayer();
  }
  EXPECT_TRUE(Particles().empty());
}

// The ship is added onto the cave at strength angle % 128 + 64; its masked
// border leaves the cave alone.
TEST_F(ShipDrawing, TheTransparentShipGlowsWithAPulsingStrength) {
  for (int angle : {0, 100, 200}) {
    SCOPED_TRACE(angle);
    clear_to_color(buffer, Background());
    Ship.bonus = EFFECT_TRANSPARENT;
    Ship.bonusangle = angle;
    DrawPlayer();
    set_add_blender(255, 128, 64, angle % 128 + 64);
    int glow = Blended(Background(), BodyColour(OBJ_SHIP_TILTING));
    EXPECT_EQ(getpixel(buffer, 30, 95), glow);
    EXPECT_EQ(getpixel(buffer, 20, 88), Background()) << "masked corner";
    EXPECT_EQ(CountColour(buffer, 21, 89, 50, 102, glow), 30 * 14);
  }
}

TEST_F(ShipDrawing, TransparencyLeavesTheAdditiveBlenderAtHalfStrength) {
  int under = makecol(40, 80, 120);
  int over = makecol(200, 100, 50);
  set_add_blender(255, 128, 64, 128);
  int expected = Blended(under, over);
  set_trans_blender(0, 0, 0, 15);
  Ship.bonus = EFFECT_TRANSPARENT;
  Ship.bonusangle = 20;
  DrawPlayer();
  EXPECT_EQ(Blended(under, over), expected);
}

// Every object kind at (100, 100); each one covers those drawn before it.
class ObjectDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    for (BonusRecord &b : Bonus) b = BonusRecord{};
    for (PlatformRecord &p : Platform) p = PlatformRecord{};
    for (AnimEnemyRecord &e : AnimEnemy) e = AnimEnemyRecord{};
    Pod.sprite = DataBitmap(OBJ_BONUS_SHIELD);
    Ship.alive = 1;
    Ship.bonus = EFFECT_NONE;
    vicioushand = 0;
    clear_to_color(buffer, Background());
  }
  void TearDown() override {
    for (BonusRecord &b : Bonus) b.state = STATE_FREE;
    for (PlatformRecord &p : Platform) p.state = STATE_FREE;
    for (AnimEnemyRecord &e : AnimEnemy) e.state = STATE_FREE;
    vicioushand = 0;
  }
  void PlaceBonus(int slot, int image, int state) {
    Bonus[slot] = BonusRecord{100, 100, 0, 0, 1, DataBitmap(image), 0, state, 0, 1};
  }
  FakeDataGuard fake;
};

TEST_F(ObjectDrawing, LaterObjectsCoverEarlierOnes) {
  const int probe_x = 106;
  const int probe_y = 106;
  PlaceBonus(0, OBJ_BONUS_INVINCIBILITY, STATE_ACTIVE);
  DrawObjects();
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_BONUS_INVINCIBILITY));

  PlaceBonus(3, OBJ_BONUS_TRANSPARENCY, STATE_ACTIVE);
  DrawObjects();
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_BONUS_TRANSPARENCY));

  Platform[0] = PlatformRecord{100, 100, 0, 2.0, 0, DataBitmap(OBJ_PLATFORM), 0, STATE_ACTIVE, 0};
  DrawObjects();
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_PLATFORM));

  AnimEnemy[2] = AnimEnemyRecord{100, 100, 1, OBJ_ENEMY_FIRST, OBJ_ENEMY_FRAMES, 3, 0};
  DrawObjects();
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_ENEMY_FIRST + 3))
      << "the enemy's picture is data-file object firstobject + frame";

  Ship.bonus = EFFECT_SHIELD;
  Pod.x = 100;
  Pod.y = 100;
  DrawObjects();
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_BONUS_SHIELD));

  // The hand's bottom-right corner at (200, 200): its body covers the probe.
  vicioushand = 1;
  vicioushandx = 200;
  vicioushandy = 200;
  vicioushandrotx = 160;
  vicioushandroty = 120;
  vicioushandrot = 0;
  DrawObjects();
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_HAND));
}

// The orb belongs to a living ship with the rotating shield only.
TEST_F(ObjectDrawing, TheOrbNeedsALivingShipWithTheShield) {
  Pod.x = 100;
  Pod.y = 100;
  const struct {
    int bonus, alive;
    bool drawn;
  } cases[] = {{EFFECT_SHIELD, 1, true},     {EFFECT_SHIELD, 0, false},
               {EFFECT_NONE, 1, false},      {EFFECT_INVINCIBLE, 1, false},
               {EFFECT_TRANSPARENT, 1, false}, {EFFECT_REVGRAVITY, 1, false}};
  for (const auto &c : cases) {
    clear_to_color(buffer, Background());
    Ship.bonus = c.bonus;
    Ship.alive = c.alive;
    DrawObjects();
    EXPECT_EQ(getpixel(buffer, 106, 106) == BodyColour(OBJ_BONUS_SHIELD), c.drawn)
        << c.bonus << " " << c.alive;
  }
}

// A bonus turns by frame * 256 / 17 (frame 16: 240, not 256), grows by its
// fly-off step while flying off, and vanishes at step 0.
TEST_F(ObjectDrawing, SpinningAndFlyingOffFollowFrameAndStep) {
  BITMAP *expected = create_bitmap(RESX, RESY);
  BITMAP *icon = DataBitmap(OBJ_BONUS_NOGRAVITY);
  const struct {
    int state, frame, flystep;
  } cases[] = {{STATE_ACTIVE, 16, 0}, {STATE_ACTIVE, 5, 0}, {STATE_FLYING, 16, 3},
               {STATE_FLYING, 7, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.frame);
    clear_to_color(buffer, Background());
    clear_to_color(expected, Background());
    Bonus[1] = BonusRecord{90, 60, 0, 0, c.flystep, icon, c.frame, c.state, 0, 4};
    DrawObjects();
    fixed angle = itofix(c.frame * 256 / 17);
    if (c.state == STATE_ACTIVE)
      rotate_sprite(expected, icon, 90, 60, angle);
    else
      rotate_scaled_sprite(expected, icon, 90, 60, angle, itofix(c.flystep));
    EXPECT_TRUE(SameBitmap(buffer, expected));
  }
  destroy_bitmap(expected);
}

TEST_F(ObjectDrawing, FlyingOffAtStepZeroLeavesNoTrace) {
  Bonus[0] = BonusRecord{90, 60, 0, 0, 0, DataBitmap(OBJ_BONUS_SHIELD), 4, STATE_FLYING, 0, 2};
  Platform[4] = PlatformRecord{50, 50, 0, 0, 0, DataBitmap(OBJ_PLATFORM), 9, STATE_FLYING, 0};
  DrawObjects();
  EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, Background()), RESX * RESY);
}

// A hit platform keeps turning with its growing frame count.
TEST_F(ObjectDrawing, AHitPlatformSpinsAndGrows) {
  BITMAP *expected = create_bitmap(RESX, RESY);
  clear_to_color(expected, Background());
  Platform[2] = PlatformRecord{70, 40, 0, 0, 4, DataBitmap(OBJ_PLATFORM), 40, STATE_FLYING, 0};
  DrawObjects();
  rotate_scaled_sprite(expected, DataBitmap(OBJ_PLATFORM), 70, 40, itofix(40 * 256 / 17),
                       itofix(4));
  EXPECT_TRUE(SameBitmap(buffer, expected));
  destroy_bitmap(expected);
}

TEST_F(ObjectDrawing, TheHandTurnsAboutItsBottomRightCorner) {
  BITMAP *expected = create_bitmap(RESX, RESY);
  clear_to_color(expected, Background());
  vicioushand = 1;
  vicioushandx = 300;
  vicioushandy = 100;
  vicioushandrotx = 160;
  vicioushandroty = 120;
  vicioushandrot = 45;
  DrawObjects();
  pivot_sprite(expected, DataBitmap(OBJ_HAND), 300, 100, 160, 120, itofix(45));
  EXPECT_TRUE(SameBitmap(buffer, expected));
  EXPECT_LT(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, Background()), RESX * RESY);
  destroy_bitmap(expected);
}

}  // namespace
