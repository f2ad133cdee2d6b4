// The ship's flight, its controls, the bonus timer, the crash test and the
// loss of the ship.
#include <string>
#include <vector>

#include "world_fixture.h"

namespace {

using namespace worldtest;

class FlightTest : public WorldTest {
 protected:
  // Runs n player ticks with the given input held; the events are the last
  // tick's.
  void Fly(int n, int input = 0) {
    for (int i = 0; i < n; i++) ProcessPlayer(w, input, Fresh());
  }
};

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
    settings.gravity = c.gravity;
    StartGame();
    for (double sum : sums) {
      Fly(1);
      EXPECT_NEAR(w.Ship.y, 88 + c.pertick * sum, 1e-9) << "gravity " << c.gravity;
    }
    w.Ship.y = 88;
    w.Ship.vy = 0;
    for (double sum : sums) {
      Fly(1, INPUT_THRUST);
      EXPECT_NEAR(w.Ship.y, 88 - 0.1 * sum, 1e-9) << "gravity " << c.gravity;
    }
    w.Ship.y = 88;
    w.Ship.vy = 0;
    Fly(3, INPUT_THRUST);
    EXPECT_NEAR(w.Ship.y, 88 - 0.6, 1e-9);
  }
}

TEST_F(FlightTest, BouncesAtBothEdges) {
  StartGame();
  w.Ship.y = 1;
  w.Ship.vy = -3;
  Fly(1);  // vy -2.9, y -1.9: back to 0 with 2.0 downwards
  EXPECT_EQ(w.Ship.y, 0);
  EXPECT_EQ(w.Ship.vy, 2.0);
  Fly(1);
  EXPECT_NEAR(w.Ship.y, 2.1, 1e-9);
  w.Ship.y = 223;
  w.Ship.vy = 2;
  Fly(1);  // 225.1 is below the frame's height less 16
  EXPECT_EQ(w.Ship.y, kFrameHeight - 16);
  EXPECT_EQ(w.Ship.vy, -3.0);
  Fly(1);
  EXPECT_NEAR(w.Ship.y, 224 - 2.9, 1e-9);
}

// Holding a speed control changes the speed on its first tick and then
// every 10 ticks, within the level's limits.
TEST_F(FlightTest, SpeedControlsRepeatEveryTenTicks) {
  StartGame();
  ASSERT_EQ(w.Map.speed, 2);
  std::vector<int> speeds;
  for (int tick = 1; tick <= 25; tick++) {
    ProcessPlayer(w, INPUT_FASTER, Fresh());
    speeds.push_back(w.Map.speed);
  }
  EXPECT_EQ(speeds[0], 3);
  EXPECT_EQ(speeds[9], 3);
  EXPECT_EQ(speeds[10], 4);
  EXPECT_EQ(speeds[20], 5);
  EXPECT_EQ(speeds[24], 5);
  Fly(100, INPUT_FASTER);
  EXPECT_EQ(w.Map.speed, 7);
  Fly(10);
  Fly(1, INPUT_SLOWER);
  EXPECT_EQ(w.Map.speed, 6);
  Fly(9, INPUT_SLOWER);
  EXPECT_EQ(w.Map.speed, 6);
  Fly(1, INPUT_SLOWER);
  EXPECT_EQ(w.Map.speed, 5);
  Fly(100, INPUT_SLOWER);
  EXPECT_EQ(w.Map.speed, 2);
}

// The delay carried in from the game before holds the controls back for
// as many ticks.
TEST_F(FlightTest, TheCarriedDelayHoldsTheControlsBack) {
  carry[10] = 4;
  StartGame();
  std::vector<int> speeds;
  for (int tick = 0; tick < 6; tick++) {
    ProcessPlayer(w, INPUT_FASTER, Fresh());
    speeds.push_back(w.Map.speed);
  }
  EXPECT_EQ(speeds, (std::vector<int>{2, 2, 2, 2, 3, 3}));
}

TEST_F(FlightTest, SpeedRangeOfEachLevel) {
  const int limits[4][2] = {{1, 4}, {2, 7}, {3, 8}, {4, 9}};
  for (int level = 0; level < 4; level++) {
    settings.level = level;
    StartGame();
    EXPECT_EQ(w.Map.minspeed, limits[level][0]);
    EXPECT_EQ(w.Map.maxspeed, limits[level][1]);
    EXPECT_EQ(w.Map.speed, limits[level][0]);
    Fly(200, INPUT_FASTER);
    EXPECT_EQ(w.Map.speed, limits[level][1]) << "level " << level;
  }
}

// The slower control acts first and sets the delay, so the faster one only
// shows that it is held. At the lowest speed the slower control cannot act
// and the faster one does, so the speed then swings between 2 and 3 every
// 10 ticks.
TEST_F(FlightTest, BothSpeedControlsHeld) {
  StartGame();
  w.Map.speed = 4;
  const int both = INPUT_SLOWER | INPUT_FASTER;
  ProcessPlayer(w, both, Fresh());
  EXPECT_EQ(w.Map.speed, 3);
  EXPECT_EQ(Count(EVENT_SLOWER), 1);
  EXPECT_EQ(Count(EVENT_FASTER), 1);
  EXPECT_EQ(FindEvent(events, EVENT_SLOWER)->a, 2) << "the step before the change";
  EXPECT_EQ(FindEvent(events, EVENT_FASTER)->a, 1) << "the step after the slower control";
  for (int i = 0; i < 9; i++) {
    ProcessPlayer(w, both, Fresh());
    EXPECT_EQ(Count(EVENT_SLOWER), 0);
    EXPECT_EQ(Count(EVENT_FASTER), 1);
  }
  EXPECT_EQ(w.Map.speed, 3);
  std::vector<int> speeds;
  for (int tick = 11; tick <= 31; tick++) {
    ProcessPlayer(w, both, Fresh());
    speeds.push_back(w.Map.speed);
  }
  EXPECT_EQ(speeds[0], 2);   // tick 11
  EXPECT_EQ(speeds[9], 2);   // tick 20
  EXPECT_EQ(speeds[10], 3);  // tick 21
  EXPECT_EQ(speeds[19], 3);  // tick 30
  EXPECT_EQ(speeds[20], 2);  // tick 31
}

// The engine, the speed controls and the sparkle say where the ship is and
// how fast the level runs above its slowest, in the order they happen.
TEST_F(FlightTest, TheFlightsEventsSayWhereTheShipIs) {
  StartGame();
  w.Ship.y = 100;
  w.Map.speed = 4;
  ProcessPlayer(w, INPUT_THRUST | INPUT_SLOWER, Fresh());
  ASSERT_EQ(events.count, 3);
  const WorldEvent &thrust = events.list[0];
  EXPECT_EQ(thrust.kind, EVENT_THRUST);
  EXPECT_EQ(thrust.x, 20);
  EXPECT_EQ(thrust.y, 100);
  EXPECT_EQ(thrust.a, 2);
  EXPECT_EQ(events.list[1].kind, EVENT_SLOWER);
  EXPECT_EQ(events.list[1].a, 2);
  const WorldEvent &sparkle = events.list[2];
  EXPECT_EQ(sparkle.kind, EVENT_SHIP_SPARKLE);
  EXPECT_EQ(sparkle.y, w.Ship.y);
  EXPECT_EQ(sparkle.a, EFFECT_NONE);
  ProcessPlayer(w, 0, Fresh());
  EXPECT_EQ(Count(EVENT_COAST), 1);
  EXPECT_EQ(FindEvent(events, EVENT_COAST)->a, 1);
  EXPECT_EQ(Count(EVENT_THRUST), 0);
}

TEST_F(FlightTest, TiltClimbsWhileThrustingAndDecays) {
  StartGame();
  std::vector<int> tilts;
  for (int i = 0; i < 10; i++) {
    ProcessPlayer(w, INPUT_THRUST, Fresh());
    tilts.push_back(w.Ship.tilt);
    w.Ship.y = 88;  // keep clear of the edges
  }
  EXPECT_EQ(tilts, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 8, 9}));
  Fly(3);
  EXPECT_EQ(w.Ship.tilt, 6);
  Fly(10);
  EXPECT_EQ(w.Ship.tilt, 0);
}

TEST_F(FlightTest, SteadyShipNeverTilts) {
  settings.ship = SHIP_STEADY;
  StartGame();
  for (int i = 0; i < 12; i++) {
    Fly(1, INPUT_THRUST);
    EXPECT_EQ(w.Ship.tilt, 0);
  }
}

// One bonus time unit lasts 16 - 2 x level ticks; the orb angle turns 4 a tick.
TEST_F(FlightTest, BonusTimerPerLevel) {
  for (int level = 0; level < 4; level++) {
    settings.level = level;
    StartGame();
    int unit = 16 - 2 * level;
    w.Ship.bonus = EFFECT_SHIELD;
    w.Ship.bonustime = 2;
    w.Ship.bonustick = 0;
    w.Ship.bonusangle = 252;
    for (int i = 0; i < unit - 1; i++) {
      w.Ship.y = 88;
      Fly(1);
    }
    EXPECT_EQ(w.Ship.bonustime, 2) << "level " << level;
    EXPECT_EQ(w.Ship.bonusangle, (252 + 4 * (unit - 1)) % 256);
    Fly(1);
    EXPECT_EQ(w.Ship.bonustime, 1);
    EXPECT_EQ(w.Ship.bonustick, 0);
    EXPECT_EQ(w.Ship.bonus, EFFECT_SHIELD);
    for (int i = 0; i < unit; i++) {
      w.Ship.y = 88;
      Fly(1);
    }
    EXPECT_EQ(w.Ship.bonus, EFFECT_NONE) << "level " << level;
    int angle = w.Ship.bonusangle;
    Fly(1);
    EXPECT_EQ(w.Ship.bonusangle, angle);  // no bonus, no timer
  }
}

TEST_F(FlightTest, GravityOffMovesTwoPixels) {
  StartGame();
  w.Ship.bonus = EFFECT_NOGRAVITY;
  w.Ship.bonustime = 32;
  w.Ship.y = 100;
  w.Ship.vy = 0.2;
  Fly(1);
  EXPECT_EQ(w.Ship.y, 100);
  Fly(1, INPUT_THRUST);
  EXPECT_EQ(w.Ship.y, 98);
  Fly(2, INPUT_DOWN);
  EXPECT_EQ(w.Ship.y, 102);
  EXPECT_EQ(w.Ship.vy, 0.2);
  w.Ship.bonus = EFFECT_NONE;
  Fly(1, INPUT_DOWN);  // only with the bonus
  EXPECT_NEAR(w.Ship.y, 102 + 0.3, 1e-9);
}

// Reverse gravity pulls up by 0.1 a tick; thrust then pushes down.
TEST_F(FlightTest, ReverseGravityFlipsBoth) {
  StartGame();
  w.Ship.bonus = EFFECT_REVGRAVITY;
  w.Ship.bonustime = 32;
  w.Ship.y = 100;
  Fly(3);
  EXPECT_NEAR(w.Ship.y, 100 - 0.6, 1e-9);
  w.Ship.y = 100;
  w.Ship.vy = 0;
  Fly(3, INPUT_THRUST);
  EXPECT_NEAR(w.Ship.y, 100 + 0.6, 1e-9);
}

// A solid column in front of the ship's row band.
void Wall(fmp::Map &level, int column) {
  for (int row = 0; row < LEVEL_ROWS; row++) SetCell(level, column, row, TEST_SOLID);
}

TEST_F(FlightTest, WallDestroysTheShip) {
  Wall(level, 3);  // pixels 48..63, under the ship's right half
  StartGame();
  w.gameticks = 5 * 60;
  Fly(1);
  EXPECT_EQ(w.Ship.alive, 0);
  EXPECT_EQ(w.Ship.deathtime, 5);
  EXPECT_EQ(Count(EVENT_CRASH), 1);
  EXPECT_EQ(Count(EVENT_SHIP_LOST), 1);
  EXPECT_EQ(Count(EVENT_SHIP_SPARKLE), 0) << "a lost ship sparkles no more";
}

TEST_F(FlightTest, InvincibleShipBoresOneBlockPerTick) {
  Wall(level, 3);
  StartGame();
  w.Ship.bonus = EFFECT_INVINCIBLE;
  w.Ship.bonustime = 32;
  w.Ship.y = 100;  // rows 6 and 7
  w.Ship.vy = -0.1;
  Fly(1);  // gravity makes vy 0: y stays 100
  EXPECT_EQ(w.Ship.alive, 1);
  EXPECT_EQ(Cell(3, 6), 0);
  EXPECT_FALSE(LevelSolid(w.level, 3, 6));
  EXPECT_EQ(Cell(3, 7), TEST_SOLID);
  EXPECT_EQ(Count(EVENT_CRASH), 1);
  EXPECT_EQ(Count(EVENT_KNOCK), 1);
  EXPECT_EQ(Count(EVENT_SHIP_LOST), 0);
  Fly(1);
  EXPECT_EQ(w.Ship.alive, 1);
  EXPECT_EQ(Cell(3, 7), 0);
  EXPECT_EQ(Count(EVENT_KNOCK), 1);
  EXPECT_EQ(Cell(3, 5), TEST_SOLID);
  EXPECT_EQ(Cell(3, 8), TEST_SOLID);
}

TEST_F(FlightTest, TransparentShipPassesAndTakesNothing) {
  Wall(level, 3);
  StartGame();
  w.Ship.bonus = EFFECT_TRANSPARENT;
  w.Ship.bonustime = 32;
  w.Ship.y = 100;
  int crashes = 0;
  for (int i = 0; i < 10; i++) {
    Fly(1);
    crashes += Count(EVENT_CRASH);
  }
  EXPECT_EQ(w.Ship.alive, 1);
  for (int row = 0; row < LEVEL_ROWS; row++) EXPECT_EQ(Cell(3, row), TEST_SOLID);
  EXPECT_EQ(crashes, 0);
}

// The timer runs before the crash test: a bonus that ends in this tick no
// longer protects the ship.
TEST_F(FlightTest, BonusEndingThisTickNoLongerProtects) {
  const int effects[] = {EFFECT_TRANSPARENT, EFFECT_INVINCIBLE};
  Wall(level, 3);
  for (int effect : effects) {
    StartGame();
    w.Ship.bonus = effect;
    w.Ship.bonustime = 1;
    w.Ship.bonustick = 16 - 2 * w.difficulty[DIFF_LEVEL] - 1;
    Fly(1);
    EXPECT_EQ(w.Ship.bonus, EFFECT_NONE);
    EXPECT_EQ(w.Ship.alive, 0) << "effect " << effect;
  }
}

// The contact at map pixel (1000, 100) with scrollx 980 is reported at
// (20, 100) and that block is knocked out.
TEST_F(FlightTest, CrashReportsTheContactPoint) {
  SetCell(level, 1000 / 16, 100 / 16, TEST_SOLID);
  StartGame();
  w.Map.scrollx = 980;
  w.Ship.y = 100;
  int cx = -1, cy = -1;
  EXPECT_EQ(PlayerCrash(w, &cx, &cy, Fresh()), -1);
  EXPECT_EQ(cx, 20);
  EXPECT_EQ(cy, 100);
  EXPECT_EQ(Cell(1000 / 16, 100 / 16), 0);
  const WorldEvent *crash = FindEvent(events, EVENT_CRASH);
  ASSERT_NE(crash, nullptr);
  EXPECT_EQ(crash->x, 20);
  EXPECT_EQ(crash->y, 100);
  cx = cy = -1;
  EXPECT_EQ(PlayerCrash(w, &cx, &cy, Fresh()), 0);
  EXPECT_EQ(cx, -1);
  EXPECT_EQ(cy, -1);
  EXPECT_EQ(events.count, 0);
}

// Column by column: a block low in the first column is met before one high
// in a later column.
TEST_F(FlightTest, CrashScanGoesColumnByColumn) {
  SetCell(level, 2, 6, TEST_SOLID);  // x 32..47, y 96..111
  SetCell(level, 1, 7, TEST_SOLID);  // x 16..31, y 112..127
  StartGame();
  w.Ship.y = 100;  // ship 20..51 x 100..115
  int cx = 0, cy = 0;
  ASSERT_EQ(PlayerCrash(w, &cx, &cy, Fresh()), -1);
  EXPECT_EQ(cx, 20);
  EXPECT_EQ(cy, 112);
  ASSERT_EQ(PlayerCrash(w, &cx, &cy, Fresh()), -1);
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
    w.Ship.y = c.y;
    int cx = 0, cy = 0;
    EXPECT_EQ(PlayerCrash(w, &cx, &cy, Fresh()), c.crash) << "y " << c.y;
    level = saved;
  }
}

TEST_F(FlightTest, LastPixelColumnIsNotSampled) {
  SetCell(level, 65, 6, TEST_SOLID);  // x 1040..1055
  StartGame();
  w.Map.scrollx = 989;  // the ship covers 1009..1040; samples end at 1039
  w.Ship.y = 96;
  int cx = 0, cy = 0;
  EXPECT_EQ(PlayerCrash(w, &cx, &cy, Fresh()), 0);
  w.Map.scrollx = 990;
  EXPECT_EQ(PlayerCrash(w, &cx, &cy, Fresh()), -1);
  EXPECT_EQ(cx, 1040 - 990);
}

// The crash draws nothing from the world's generator.
TEST_F(FlightTest, ACrashLeavesTheWorldsDrawsAlone) {
  SetCell(level, 2, 6, TEST_SOLID);
  StartGame();
  w.Ship.y = 96;
  RandomGenerator before = w.worldrandom;
  int cx = 0, cy = 0;
  EXPECT_EQ(PlayerCrash(w, &cx, &cy, Fresh()), -1);
  EXPECT_EQ(w.worldrandom.state, before.state);
}

// Blocks whose animation shows a solid frame now and an open one later,
// blocks that are solid and blocks of records the level lacks: on every
// position of the ship, fine and coarse, and every frame of the animations,
// the masks answer as the plain pixel scan does, block and place.
TEST_F(FlightTest, TheMasksAnswerAsThePixelScan) {
  level.blocks[TEST_ANIMATED_A].flags = 0;  // the animation's first frame is solid
  uint32_t lcg = 12345;
  auto next = [&lcg](uint32_t range) {
    lcg = lcg * 1664525u + 1013904223u;
    return (lcg >> 8) % range;
  };
  for (int column = 0; column < 200; column++) {
    for (int row = 0; row < LEVEL_ROWS; row++) {
      uint32_t pick = next(10);
      if (pick == 0) SetCell(level, column, row, TEST_SOLID);
      if (pick == 1) SetCell(level, column, row, -1);
      if (pick == 2) SetCell(level, column, row, 2000);  // no such record: record 0
    }
  }
  StartGame();
  int compared = 0, hits = 0;
  for (int frame = 0; frame < 2; frame++) {
    for (int scrollx = 0; scrollx < 2900; scrollx += 7) {
      for (double y = -1.5; y < 226; y += 1.25) {
        w.Map.scrollx = scrollx;
        w.Ship.y = y;
        Contact want = ReferenceCrashScan(w);
        ASSERT_EQ(CompareCrashTests(w), "") << "scrollx " << scrollx << " y " << y;
        compared += 1;
        hits += want.hit;
      }
    }
    StepLevelAnims(w.level);
  }
  EXPECT_GT(hits, compared / 5);
  EXPECT_LT(hits, compared * 9 / 10);
}

struct ScoreCase {
  int distance, seconds, score;
};

TEST_F(FlightTest, KillShipRecordsTheResult) {
  const ScoreCase cases[] = {{600, 10, 660}, {600, 0, 0}, {1000, 3, 1333}, {0, 5, 0}};
  for (const ScoreCase &c : cases) {
    StartGame();
    w.Map.scrollx = c.distance;
    w.gameticks = c.seconds * 60 + 59;
    w.Ship.y = 50.5;
    KillShip(w, Fresh());
    EXPECT_EQ(w.Ship.alive, 0);
    EXPECT_EQ(w.Ship.score, c.score) << c.distance << " px in " << c.seconds << " s";
    EXPECT_EQ(w.Ship.deathtime, c.seconds);
    EXPECT_EQ(w.Ship.deathdistance, c.distance);
    const WorldEvent *lost = FindEvent(events, EVENT_SHIP_LOST);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->x, 36);  // about the ship's middle
    EXPECT_EQ(lost->y, 58);
  }
}

// After the loss the level slows to 1 pixel a tick and the game ends on the
// first tick at which the clock shows deathtime + 4 seconds.
TEST_F(FlightTest, GameEndsThreeToFourSecondsAfterTheLoss) {
  settings.level = 3;
  StartGame();
  w.Map.speed = 9;
  w.gameticks = 5 * 60;
  KillShip(w, Fresh());
  for (int speed = 8; speed >= 1; speed--) {
    EXPECT_EQ(ProcessPlayer(w, 0, Fresh()), 0);
    EXPECT_EQ(w.Map.speed, speed);
  }
  EXPECT_EQ(ProcessPlayer(w, 0, Fresh()), 0);
  EXPECT_EQ(w.Map.speed, 1);
  w.gameticks = 9 * 60 - 1;
  double y = w.Ship.y;
  EXPECT_EQ(ProcessPlayer(w, INPUT_THRUST, Fresh()), 0);  // no input is read any more
  EXPECT_EQ(w.Ship.y, y);
  EXPECT_EQ(events.count, 0);
  w.gameticks = 9 * 60;
  EXPECT_EQ(ProcessPlayer(w, 0, Fresh()), 1);
}

}  // namespace
