// The ship with its bonus signature, and the objects over it, drawn from
// the world they are given.
#include <gtest/gtest.h>

#include <vector>

#include "core/world/game.h"
#include "gamedraw_testutil.h"
#include "presentation/datafile.h"
#include "presentation/explosion.h"
#include "presentation/frame.h"
#include "presentation/gamedraw.h"
#include "support/headless.h"

namespace {

using playtest::CountColour;
using playtest::SameBitmap;

// Draws the ship and the objects into the shared frame `buffer` and reads the pixels back, while
// the particle tests let the ship emit and then inspect the particle list. Ship, Pod, the object
// arrays and the library's blender are global, so the two fixtures set them before a test and put
// them back or free them after it. Drawing starts from this flat grey, against which whole-frame
// counts show strays. Expected results are fixed coordinates and colours or, for blended and
// turned pictures, the same library calls made on a second bitmap.
int Background(void) { return makecol(40, 40, 40); }

// The colour of the opaque body of a stand-in data-file bitmap.
int BodyColour(int index) {
  BITMAP *bmp = DataBitmap(index);
  return getpixel(bmp, bmp->w / 2, bmp->h / 2);
}

// Copies the records in list order, so the result stays valid after InitParticles empties the
// list. The spark tests depend on that order to tell the two sparks of a pair apart.
std::vector<Particle> Particles(void) {
  std::vector<Particle> out;
  for (Particle *p = first; p; p = p->next) out.push_back(*p);
  return out;
}

// What a blender makes of colour `over` drawn translucently onto `under`.
int Blended(int under, int over) {
  BITMAP *dst = create_bitmap(1, 1);
  BITMAP *src = create_bitmap(1, 1);
  putpixel(dst, 0, 0, under);
  putpixel(src, 0, 0, over);
  // The mix depends on the blender set at the moment of the call. Callers set it first, or use
  // this to find out which blender DrawPlayer left behind.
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
    w.Ship.kind = SHIP_TILTING;  // 32 x 16, body (1,1)-(30,14)
    w.Ship.x = 20.0;
    w.Ship.y = 88.0;
    w.Ship.alive = 1;
    w.Ship.bonus = EFFECT_NONE;
    w.Ship.bonustime = 32;
    clear_to_color(buffer, Background());
    set_add_blender(255, 128, 64, 128);
  }
  void TearDown() override {
    InitParticles();
    ReleaseLevelPictures();
    set_add_blender(255, 128, 64, 128);
  }
  FakeDataGuard fake;
  World w{};
};

TEST_F(ShipDrawing, ADestroyedShipDrawsAndEmitsNothingWhateverItsBonus) {
  w.Ship.alive = 0;
  for (int bonus = EFFECT_NONE; bonus <= EFFECT_REVGRAVITY; bonus++) {
    w.Ship.bonus = bonus;
    DrawPlayer(w);
  }
  EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, Background()), RESX * RESY);
  EXPECT_TRUE(Particles().empty());
}

TEST_F(ShipDrawing, AnUnknownBonusDrawsNothing) {
  for (int bonus : {-1, 6}) {
    w.Ship.bonus = bonus;
    DrawPlayer(w);
  }
  EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, Background()), RESX * RESY);
  EXPECT_TRUE(Particles().empty());
}

// Each ship kind shows its own picture.
TEST_F(ShipDrawing, TheShipStandsAtItsTruncatedPosition) {
  const struct {
    int kind, picture;
  } cases[] = {{SHIP_TILTING, OBJ_SHIP_TILTING}, {SHIP_STEADY, OBJ_SHIP_STEADY}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    clear_to_color(buffer, Background());
    w.Ship.kind = c.kind;
    w.Ship.x = 20.9;
    w.Ship.y = 88.7;
    DrawPlayer(w);
    int body = BodyColour(c.picture);
    EXPECT_EQ(CountColour(buffer, 21, 89, 50, 102, body), 30 * 14);
    EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, body), 30 * 14);
  }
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
    w.Ship.x = c.x;
    w.Ship.y = c.y;
    w.Ship.bonus = EFFECT_SHIELD;
    w.Ship.bonustime = c.bonustime;
    DrawPlayer(w);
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
    w.Ship.bonus = c.bonus;
    w.Ship.tilt = 64;
    DrawPlayer(w);
    int expected = c.bar_on_top ? makecol(192, 64, 64) : BodyColour(OBJ_SHIP_TILTING);
    EXPECT_EQ(getpixel(buffer, 20 + 16, 88 - 3), expected);
  }
}

// Drawing only draws: the sparks and trails come from the flight's events.
TEST_F(ShipDrawing, DrawingTheShipEmitsNothing) {
  for (int bonus = EFFECT_NONE; bonus <= EFFECT_REVGRAVITY; bonus++) {
    w.Ship.bonus = bonus;
    DrawPlayer(w);
  }
  EXPECT_TRUE(Particles().empty());
}

// The ship is added onto the cave at strength angle % 128 + 64; its masked
// border leaves the cave alone.
TEST_F(ShipDrawing, TheTransparentShipGlowsWithAPulsingStrength) {
  for (int angle : {0, 100, 200}) {
    SCOPED_TRACE(angle);
    clear_to_color(buffer, Background());
    w.Ship.bonus = EFFECT_TRANSPARENT;
    w.Ship.bonusangle = angle;
    DrawPlayer(w);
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
  w.Ship.bonus = EFFECT_TRANSPARENT;
  w.Ship.bonusangle = 20;
  DrawPlayer(w);
  EXPECT_EQ(Blended(under, over), expected);
}

// Every object kind at (100, 100); each one covers those drawn before it.
class ObjectDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    w.Ship.alive = 1;
    w.Ship.bonus = EFFECT_NONE;
    clear_to_color(buffer, Background());
  }
  void PlaceBonus(int slot, int kind, int state) {
    w.Bonus[slot] = BonusRecord{100, 100, 0, 0, 1, 0, state, 0, kind};
  }
  // The hand turning about its bottom-right corner, which lies at (x, y).
  void PlaceHand(int x, int y, int rot) {
    w.vicioushand = 1;
    w.vicioushandx = x;
    w.vicioushandy = y;
    w.vicioushandrotx = kHandWidth;
    w.vicioushandroty = kHandHeight;
    w.vicioushandrot = rot;
  }
  FakeDataGuard fake;
  World w{};
};

TEST_F(ObjectDrawing, LaterObjectsCoverEarlierOnes) {
  const int probe_x = 106;
  const int probe_y = 106;
  PlaceBonus(0, KIND_INVINCIBILITY, STATE_ACTIVE);
  DrawObjects(w);
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_BONUS_INVINCIBILITY));

  PlaceBonus(3, KIND_TRANSPARENCY, STATE_ACTIVE);
  DrawObjects(w);
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_BONUS_TRANSPARENCY));

  w.Platform[0] = PlatformRecord{100, 100, 0, 2.0, 0, 0, STATE_ACTIVE, 0};
  DrawObjects(w);
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_PLATFORM));

  w.AnimEnemy[2] = AnimEnemyRecord{100, 100, 1, kEnemyFrames, 3, 0};
  DrawObjects(w);
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_ENEMY_FIRST + 3))
      << "the enemy's picture is the first frame's data-file object + frame";

  w.Ship.bonus = EFFECT_SHIELD;
  w.Pod.x = 100;
  w.Pod.y = 100;
  DrawObjects(w);
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_BONUS_SHIELD));

  // The hand's bottom-right corner at (200, 200): its body covers the probe.
  PlaceHand(200, 200, 0);
  DrawObjects(w);
  EXPECT_EQ(getpixel(buffer, probe_x, probe_y), BodyColour(OBJ_HAND));
}

// A bonus shows the picture of its kind, active or flying off.
TEST_F(ObjectDrawing, EachBonusKindShowsItsPicture) {
  const struct {
    int kind, picture;
  } cases[] = {{KIND_INVINCIBILITY, OBJ_BONUS_INVINCIBILITY},
               {KIND_SHIELD, OBJ_BONUS_SHIELD},
               {KIND_TRANSPARENCY, OBJ_BONUS_TRANSPARENCY},
               {KIND_NOGRAVITY, OBJ_BONUS_NOGRAVITY},
               {KIND_REVGRAVITY, OBJ_BONUS_REVGRAVITY}};
  for (const auto &c : cases) {
    for (int state : {STATE_ACTIVE, STATE_FLYING}) {
      SCOPED_TRACE(c.kind * 10 + state);
      clear_to_color(buffer, Background());
      PlaceBonus(1, c.kind, state);
      DrawObjects(w);
      EXPECT_EQ(getpixel(buffer, 108, 108), BodyColour(c.picture));
    }
  }
}

// The orb belongs to a living ship with the rotating shield only.
TEST_F(ObjectDrawing, TheOrbNeedsALivingShipWithTheShield) {
  w.Pod.x = 100;
  w.Pod.y = 100;
  const struct {
    int bonus, alive;
    bool drawn;
  } cases[] = {{EFFECT_SHIELD, 1, true},     {EFFECT_SHIELD, 0, false},
               {EFFECT_NONE, 1, false},      {EFFECT_INVINCIBLE, 1, false},
               {EFFECT_TRANSPARENT, 1, false}, {EFFECT_REVGRAVITY, 1, false}};
  for (const auto &c : cases) {
    clear_to_color(buffer, Background());
    w.Ship.bonus = c.bonus;
    w.Ship.alive = c.alive;
    DrawObjects(w);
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
    w.Bonus[1] = BonusRecord{90, 60, 0, 0, c.flystep, c.frame, c.state, 0, KIND_NOGRAVITY};
    DrawObjects(w);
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
  w.Bonus[0] = BonusRecord{90, 60, 0, 0, 0, 4, STATE_FLYING, 0, KIND_SHIELD};
  w.Platform[4] = PlatformRecord{50, 50, 0, 0, 0, 9, STATE_FLYING, 0};
  DrawObjects(w);
  EXPECT_EQ(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, Background()), RESX * RESY);
}

// A hit platform keeps turning with its growing frame count.
TEST_F(ObjectDrawing, AHitPlatformSpinsAndGrows) {
  BITMAP *expected = create_bitmap(RESX, RESY);
  clear_to_color(expected, Background());
  w.Platform[2] = PlatformRecord{70, 40, 0, 0, 4, 40, STATE_FLYING, 0};
  DrawObjects(w);
  rotate_scaled_sprite(expected, DataBitmap(OBJ_PLATFORM), 70, 40, itofix(40 * 256 / 17),
                       itofix(4));
  EXPECT_TRUE(SameBitmap(buffer, expected));
  destroy_bitmap(expected);
}

TEST_F(ObjectDrawing, TheHandTurnsAboutItsBottomRightCorner) {
  BITMAP *expected = create_bitmap(RESX, RESY);
  clear_to_color(expected, Background());
  PlaceHand(300, 100, 45);
  DrawObjects(w);
  pivot_sprite(expected, DataBitmap(OBJ_HAND), 300, 100, kHandWidth, kHandHeight, itofix(45));
  EXPECT_TRUE(SameBitmap(buffer, expected));
  EXPECT_LT(CountColour(buffer, 0, 0, RESX - 1, RESY - 1, Background()), RESX * RESY);
  destroy_bitmap(expected);
}

}  // namespace
