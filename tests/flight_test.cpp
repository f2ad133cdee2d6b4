// The ship's flight, its controls, the bonus timer, the crash test and the
// loss of the ship.
#include <functional>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

using FlightTest = WorldTest;

// Runs n player ticks with the given input held.
void Fly(int n, int input = 0) {
  for (int i = 0; i < n; i++) ProcessPlayer(input);
}

struct FallCase {
  int gravity;
  double pertick;  // gravity/10 + 0.1
};

// From rest the ship falls g, 3g, 6g after 1, 2, 3 ticks; a held thrust nets
// 0.1 upwards at every gravity, so it rises 0.1, 0.3, 0.6.
TEST_F(FlightTest, FallAndThrustFromRest) {
  const FallCase cases[] = {{0, 0.1}, {1, 0.2}, {2, 0.3}};
  const double sums[] = {1, 3, 6};
  for (const FallCase &c : cases) {
    difficulty[DIFF_GRAVITY] = c.gravity;
    StartGame();
    for (double sum : sums) {
      Fly(1);
      EXPECT_NEAR(Ship.y, 88 + c.pertick * sum, 1e-9) << "gravity " << c.gravity;
    }
    Ship.y = 88;
    Ship.vy = 0;
    for (double sum : sums) {
      Fly(1, INPUT_THRUST);
      EXPECT_NEAR(Ship.y, 88 - 0.1 * sum, 1e-9) << "gravity " << c.gravity;
    }
    Ship.y = 88;
    Ship.vy = 0;
    Fly(3, INPUT_THRUST);
    EXPECT_NEAR(Ship.y, 88 - 0.6, 1e-9);
  }
}

TEST_F(FlightTest, BouncesAtBothEdges) {
  StartGame();
  Ship.y = 1;
  Ship.vy = -3;
  Fly(1);  // vy -2.9, y -1.9: back to 0 with 2.0 downwards
  EXPECT_EQ(Ship.y, 0);
  EXPECT_EQ(Ship.vy, 2.0);
  Fly(1);
  EXPECT_NEAR(Ship.y, 2.1, 1e-9);
  Ship.y = 223;
  Ship.vy = 2;
  Fly(1);  // 225.1 is below RESY - 16
  EXPECT_EQ(Ship.y, RESY - 16);
  EXPECT_EQ(Ship.vy, -3.0);
  Fly(1);
  EXPECT_NEAR(Ship.y, 224 - 2.9, 1e-9);
}

// Holding a speed key changes the speed on its first tick and then every
// 10 ticks, within the level's limits.
TEST_F(FlightTest, SpeedKeysRepeatEveryTenTicks) {
  StartGame();
  ASSERT_EQ(Map.speed, 2);
  std::vector<int> speeds;
  for (int tick = 1; tick <= 25; tick++) {
    ProcessPlayer(INPUT_FASTER);
    speeds.push_back(Map.speed);
  }
  EXPECT_EQ(speeds[0], 3);
  EXPECT_EQ(speeds[9], 3);
  EXPECT_EQ(speeds[10], 4);
  EXPECT_EQ(speeds[20], 5);
  EXPECT_EQ(speeds[24], 5);
  Fly(100, INPUT_FASTER);
  EXPECT_EQ(Map.speed, 7);
  Fly(10);
  Fly(1, INPUT_SLOWER);
  EXPECT_EQ(Map.speed, 6);
  Fly(9, INPUT_SLOWER);
  EXPECT_EQ(Map.speed, 6);
  Fly(1, INPUT_SLOWER);
  EXPECT_EQ(Map.speed, 5);
  Fly(100, INPUT_SLOWER);
  EXPECT_EQ(Map.speed, 2);
}

TEST_F(FlightTest, SpeedRangeOfEachLevel) {
  const int limits[4][2] = {{1, 4}, {2, 7}, {3, 8}, {4, 9}};
  for (int level = 0; level < 4; level++) {
    difficulty[DIFF_LEVEL] = level;
    StartGame();
    EXPECT_EQ(Map.minspeed, limits[level][0]);
    EXPECT_EQ(Map.maxspeed, limits[level][1]);
    EXPECT_EQ(Map.speed, limits[level][0]);
    Fly(200, INPUT_FASTER);
    EXPECT_EQ(Map.speed, limits[level][1]) << "level " << level;
  }
}

// The slower key acts first and sets the delay, so the faster key only
// emits its sparks: 5 brake and 3 boost sparks, then 3 boost sparks a tick.
// At the lowest speed the slower key cannot act and the faster one does, so
// the speed then swings between 2 and 3 every 10 ticks.
TEST_F(FlightTest, BothSpeedKeysHeld) {
  StartGame();
  Map.speed = 4;
  const int both = INPUT_SLOWER | INPUT_FASTER;
  ProcessPlayer(both);
  EXPECT_EQ(Map.speed, 3);
  EXPECT_EQ(ParticleCount(), 8);
  for (int i = 0; i < 9; i++) ProcessPlayer(both);
  EXPECT_EQ(Map.speed, 3);
  EXPECT_EQ(ParticleCount(), 8 + 9 * 3);
  std::vector<int> speeds;
  for (int tick = 11; tick <= 31; tick++) {
    ProcessPlayer(both);
    speeds.push_back(Map.speed);
  }
  EXPECT_EQ(speeds[0], 2);   // tick 11
  EXPECT_EQ(speeds[9], 2);   // tick 20
  EXPECT_EQ(speeds[10], 3);  // tick 21
  EXPECT_EQ(speeds[19], 3);  // tick 30
  EXPECT_EQ(speeds[20], 2);  // tick 31
}

TEST_F(FlightTest, SparksAndExhaustLeaveFromTheShip) {
  StartGame();
  Ship.y = 100;
  Fly(1, INPUT_THRUST);
  ASSERT_EQ(ParticleCount(), 2);
  for (Particle *p = first; p; p = p->next) {
    EXPECT_EQ(p->x, 19);
    EXPECT_GE(p->y, 110);
    EXPECT_LE(p->y, 111);
    EXPECT_GE(p->vy, 0);
    EXPECT_LE(p->vy, 3);
    EXPECT_GE(p->life, 40);
    EXPECT_LT(p->life, 80);
    EXPECT_EQ(p->scrolls, 0);
  }
  InitParticles();
  Map.speed = 4;
  double y = Ship.y;
  Fly(1, INPUT_SLOWER);
  ASSERT_EQ(ParticleCount(), 5);
  for (Particle *p = first; p; p = p->next) {
    EXPECT_EQ(p->x, 48);
    EXPECT_GE(p->y, static_cast<int>(y) + 10);
    EXPECT_GE(p->vx, 1);
    EXPECT_LE(p->vx, 3);
    EXPECT_GE(p->vy, -1);
    EXPECT_LE(p->vy, 0);
    EXPECT_EQ(p->size, 2);
  }
}

TEST_F(FlightTest, TiltClimbsWhileThrustingAndDecays) {
  StartGame();
  std::vector<int> tilts;
  for (int i = 0; i < 10; i++) {
    ProcessPlayer(INPUT_THRUST);
    tilts.push_back(Ship.tilt);
    Ship.y = 88;  // keep clear of the edges
  }
  EXPECT_EQ(tilts, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 8, 9}));
  Fly(3);
  EXPECT_EQ(Ship.tilt, 6);
  Fly(10);
  EXPECT_EQ(Ship.tilt, 0);
}

TEST_F(FlightTest, SteadyShipNeverTilts) {
  Ship.sprite = DataBitmap(OBJ_SHIP_STEADY);
  Ship.tilts = 0;
  StartGame();
  for (int i = 0; i < 12; i++) {
    Fly(1, INPUT_THRUST);
    EXPECT_EQ(Ship.tilt, 0);
  }
}

// One bonus time unit lasts 16 - 2 x level ticks; the orb angle turns 4 a tick.
TEST_F(FlightTest, BonusTimerPerLevel) {
  for (int level = 0; level < 4; level++) {
    difficulty[DIFF_LEVEL] = level;
    StartGame();
    int unit = 16 - 2 * level;
    Ship.bonus = EFFECT_SHIELD;
    Ship.bonustime = 2;
    Ship.bonustick = 0;
    Ship.bonusangle = 252;
    for (int i = 0; i < unit - 1; i++) {
      Ship.y = 88;
      Fly(1);
    }
    EXPECT_EQ(Ship.bonustime, 2) << "level " << level;
    EXPECT_EQ(Ship.bonusangle, (252 + 4 * (unit - 1)) % 256);
    Fly(1);
    EXPECT_EQ(Ship.bonustime, 1);
    EXPECT_EQ(Ship.bonustick, 0);
    EXPECT_EQ(Ship.bonus, EFFECT_SHIELD);
    for (int i = 0; i < unit; i++) {
      Ship.y = 88;
      Fly(1);
    }
    EXPECT_EQ(Ship.bonus, EFFECT_NONE) << "level " << level;
    int angle = Ship.bonusangle;
    Fly(1);
    EXPECT_EQ(Ship.bonusangle, angle);  // no bonus, no timer
  }
}

TEST_F(FlightTest, GravityOffMovesTwoPixels) {
  StartGame();
  Ship.bonus = EFFECT_NOGRAVITY;
  Ship.bonustime = 32;
  Ship.y = 100;
  Ship.vy = 0.2;
  Fly(1);
  EXPECT_EQ(Ship.y, 100);
  Fly(1, INPUT_THRUST);
  EXPECT_EQ(Ship.y, 98);
  Fly(2, INPUT_DOWN);
  EXPECT_EQ(Ship.y, 102);
  EXPECT_EQ(Ship.vy, 0.2);
  Ship.bonus = EFFECT_NONE;
  Fly(1, INPUT_DOWN);  // only with the bonus
  EXPECT_NEAR(Ship.y, 102 + 0.3, 1e-9);
}

// Reverse gravity pulls up by 0.1 a tick; thrust then pushes down.
TEST_F(FlightTest, ReverseGravityFlipsBoth) {
  StartGame();
  Ship.bonus = EFFECT_REVGRAVITY;
  Ship.bonustime = 32;
  Ship.y = 100;
  Fly(3);
  EXPECT_NEAR(Ship.y, 100 - 0.6, 1e-9);
  Ship.y = 100;
  Ship.vy = 0;
  Fly(3, INPUT_THRUST);
  EXPECT_NEAR(Ship.y, 100 + 0.6, 1e-9);
}

// A solid column in front of the ship's row band.
void Wall(fmp::Map &level, int column) {
  for (int row = 0; row < LEVEL_ROWS; row++) SetCell(level, column, row, TEST_SOLID);
}

TEST_F(FlightTest, WallDestroysTheShip) {
  Wall(level, 3);  // pixels 48..63, under the ship's right half
  StartGame();
  gameticks = 5 * 60;
  Fly(1);
  EXPECT_EQ(Ship.alive, 0);
  EXPECT_EQ(Ship.deathtime, 5);
  EXPECT_EQ(CircleCount(), 40);
}

TEST_F(FlightTest, InvincibleShipBoresOneBlockPerTick) {
  Wall(level, 3);
  StartGame();
  Ship.bonus = EFFECT_INVINCIBLE;
  Ship.bonustime = 32;
  Ship.y = 100;  // rows 6 and 7
  Ship.vy = -0.1;
  Fly(1);  // gravity makes vy 0: y stays 100
  EXPECT_EQ(Ship.alive, 1);
  EXPECT_EQ(Cell(3, 6), 0);
  EXPECT_EQ(Cell(3, 7), TEST_SOLID);
  EXPECT_EQ(CircleCount(), 6);
  Fly(1);
  EXPECT_EQ(Ship.alive, 1);
  EXPECT_EQ(Cell(3, 7), 0);
  EXPECT_EQ(CircleCount(), 12);
  EXPECT_EQ(Cell(3, 5), TEST_SOLID);
  EXPECT_EQ(Cell(3, 8), TEST_SOLID);
}

TEST_F(FlightTest, TransparentShipPassesAndTakesNothing) {
  Wall(level, 3);
  StartGame();
  Ship.bonus = EFFECT_TRANSPARENT;
  Ship.bonustime = 32;
  Ship.y = 100;
  Fly(10);
  EXPECT_EQ(Ship.alive, 1);
  for (int row = 0; row < LEVEL_ROWS; row++) EXPECT_EQ(Cell(3, row), TEST_SOLID);
  EXPECT_EQ(CircleCount(), 0);
}

// The timer runs before the crash test: a bonus that ends in this tick no
// longer protects the ship.
TEST_F(FlightTest, BonusEndingThisTickNoLongerProtects) {
  const int effects[] = {EFFECT_TRANSPARENT, EFFECT_INVINCIBLE};
  for (int effect : effects) {
    fmp::Map saved = level;
    Wall(level, 3);
    StartGame();
    Ship.bonus = effect;
    Ship.bonustime = 1;
    Ship.bonustick = 16 - 2 * difficulty[DIFF_LEVEL] - 1;
    Fly(1);
    EXPECT_EQ(Ship.bonus, EFFECT_NONE);
    EXPECT_EQ(Ship.alive, 0) << "effect " << effect;
    level = saved;
  }
}

// The contact at map pixel (1000, 100) with scrollx 980 is reported at
// (20, 100) and that block is knocked out.
TEST_F(FlightTest, CrashReportsTheContactPoint) {
  SetCell(level, 1000 / 16, 100 / 16, TEST_SOLID);
  StartGame();
  Map.scrollx = 980;
  Ship.y = 100;
  int cx = -1, cy = -1;
  EXPECT_EQ(PlayerCrash(&cx, &cy), -1);
  EXPECT_EQ(cx, 20);
  EXPECT_EQ(cy, 100);
  EXPECT_EQ(Cell(1000 / 16, 100 / 16), 0);
  cx = cy = -1;
  EXPECT_EQ(PlayerCrash(&cx, &cy), 0);
  EXPECT_EQ(cx, -1);
  EXPECT_EQ(cy, -1);
}

// Column by column: a block low in the first column is met before one high
// in a later column.
TEST_F(FlightTest, CrashScanGoesColumnByColumn) {
  SetCell(level, 2, 6, TEST_SOLID);  // x 32..47, y 96..111
  SetCell(level, 1, 7, TEST_SOLID);  // x 16..31, y 112..127
  StartGame();
  Ship.y = 100;  // ship 20..51 x 100..115
  int cx = 0, cy = 0;
  ASSERT_EQ(PlayerCrash(&cx, &cy), -1);
  EXPECT_EQ(cx, 20);
  EXPECT_EQ(cy, 112);
  ASSERT_EQ(PlayerCrash(&cx, &cy), -1);
  EXPECT_EQ(cx, 32);
  EXPECT_EQ(cy, 100);
}

struct BandCase {
  double y;
  int solidrow;
  int crash;
};

// Samples at even offsets only; no test near the edges of the playfield.
TEST_F(FlightTest, CrashScanBlindSpots) {
  const BandCase cases[] = {
      {206, 13, -1},  // reaches row 13 at py 208
      {207, 13, 0},   // below 222 - 16: not tested
      {220, 13, 0},   // likewise
      {97, 7, 0},     // only the last pixel row (112) lies in row 7
      {98, 7, -1},    // row 7 sampled at py 112
      {-0.5, 0, 0},   // above the top: not tested
  };
  for (const BandCase &c : cases) {
    fmp::Map saved = level;
    SetCell(level, 2, c.solidrow, TEST_SOLID);
    StartGame();
    Ship.y = c.y;
    int cx = 0, cy = 0;
    EXPECT_EQ(PlayerCrash(&cx, &cy), c.crash) << "y " << c.y;
    level = saved;
  }
}

TEST_F(FlightTest, LastPixelColumnIsNotSampled) {
  SetCell(level, 65, 6, TEST_SOLID);  // x 1040..1055
  StartGame();
  Map.scrollx = 989;  // the ship covers 1009..1040; samples end at 1039
  Ship.y = 96;
  int cx = 0, cy = 0;
  EXPECT_EQ(PlayerCrash(&cx, &cy), 0);
  Map.scrollx = 990;
  EXPECT_EQ(PlayerCrash(&cx, &cy), -1);
  EXPECT_EQ(cx, 1040 - 990);
}

// Whether sound is on changes nothing the world draws: the crash chooses
// its sample from the effects' generator.
TEST_F(FlightTest, CrashSoundLeavesTheWorldsDrawsAlone) {
  SetCell(level, 2, 6, TEST_SOLID);
  StartGame();
  Ship.y = 96;
  int cx = 0, cy = 0;
  const int sound[] = {0, 1};
  for (int on : sound) {
    mapmappt[1][6 * LEVEL_COLUMNS + 2] = TEST_SOLID;
    Settings.sound = on;
    RandomGenerator before = worldrandom;
    EXPECT_EQ(PlayerCrash(&cx, &cy), -1);
    EXPECT_EQ(worldrandom.state, before.state) << "sound " << on;
  }
}

struct ScoreCase {
  int distance, seconds, score;
};

TEST_F(FlightTest, KillShipRecordsTheResult) {
  const ScoreCase cases[] = {{600, 10, 660}, {600, 0, 0}, {1000, 3, 1333}, {0, 5, 0}};
  for (const ScoreCase &c : cases) {
    StartGame();
    Map.scrollx = c.distance;
    gameticks = c.seconds * 60 + 59;
    Ship.y = 50.5;
    KillShip();
    EXPECT_EQ(Ship.alive, 0);
    EXPECT_EQ(Ship.score, c.score) << c.distance << " px in " << c.seconds << " s";
    EXPECT_EQ(Ship.deathtime, c.seconds);
    EXPECT_EQ(Ship.deathdistance, c.distance);
    EXPECT_EQ(rendershake, 1);
    EXPECT_EQ(CircleCount(), 40);
    for (Particle *p = first; p; p = p->next) {
      EXPECT_LE(p->x, 36 - 6);  // about (36, 58)
      EXPECT_GE(p->x, 36 - 17);
      EXPECT_LE(p->y, 58 - 6);
      EXPECT_GE(p->y, 58 - 17);
    }
  }
}

// After the loss the level slows to 1 pixel a tick and the game ends on the
// first tick at which the clock shows deathtime + 4 seconds.
TEST_F(FlightTest, GameEndsThreeToFourSecondsAfterTheLoss) {
  difficulty[DIFF_LEVEL] = 3;
  StartGame();
  Map.speed = 9;
  gameticks = 5 * 60;
  KillShip();
  for (int speed = 8; speed >= 1; speed--) {
    EXPECT_EQ(ProcessPlayer(0), 0);
    EXPECT_EQ(Map.speed, speed);
  }
  EXPECT_EQ(ProcessPlayer(0), 0);
  EXPECT_EQ(Map.speed, 1);
  gameticks = 9 * 60 - 1;
  double y = Ship.y;
  EXPECT_EQ(ProcessPlayer(INPUT_THRUST), 0);  // no input is read any more
  EXPECT_EQ(Ship.y, y);
  gameticks = 9 * 60;
  EXPECT_EQ(ProcessPlayer(0), 1);
}

// The pad asks the world for what the keys ask: the same tick input, held
// and let go. An idle input differs from each, so that the comparison cannot
// pass by both being ignored.
TEST_F(FlightTest, ThePadGivesTheInputTheKeysGive) {
  const struct {
    const char *what;
    int scancode;
    Pad control;
    int input;
  } cases[] = {
      {"thrust by A", KEY_SPACE, Pad::A, INPUT_THRUST},
      {"thrust by the stick", KEY_UP, Pad::Up, INPUT_THRUST},
      {"thrust by the d-pad", KEY_UP, Pad::DPadUp, INPUT_THRUST},
      {"slower", KEY_LEFT, Pad::Left, INPUT_SLOWER},
      {"slower by the d-pad", KEY_LEFT, Pad::DPadLeft, INPUT_SLOWER},
      {"faster", KEY_RIGHT, Pad::Right, INPUT_FASTER},
      {"faster by the d-pad", KEY_RIGHT, Pad::DPadRight, INPUT_FASTER},
      {"down", KEY_DOWN, Pad::Down, INPUT_DOWN},
      {"down by the d-pad", KEY_DOWN, Pad::DPadDown, INPUT_DOWN},
  };
  FakePadGuard pad;
  for (const auto &c : cases) {
    key[c.scancode] = 1;
    int bykey = TickInput();
    key[c.scancode] = 0;
    HoldPad(c.control, true);
    PollControls();
    int bypad = TickInput();
    HoldPad(c.control, false);
    PollControls();
    EXPECT_EQ(bykey, c.input) << c.what;
    EXPECT_EQ(bypad, c.input) << c.what;
    EXPECT_EQ(TickInput(), 0) << c.what;
  }
}

}  // namespace
