// The objects spawned from the level: bonuses, platforms, animated enemies,
// fountains, bomb waves, and the shield's orb.
#include "world_fixture.h"

namespace {

using namespace worldtest;

// The column entering at the right edge while Map.scrollx is below 16.
const int kEdge = 20;

class ObjectsTest : public WorldTest {
 protected:
  void PutBonus(int i, int x, int y, int kind) {
    CreateBonus(w, y, kind);
    w.Bonus[i].x = x;
  }

  void PutPlatform(int i, int x, int y, int dir) {
    CreatePlatform(w, y, dir);
    w.Platform[i].x = x;
  }

  // The objects' part of a tick; its events are left in `events`.
  void Objects() { ProcessObjects(w, Fresh()); }
  void Spawn() { CheckVisibleBonii(w, Fresh()); }
};

struct OverlapCase {
  int x1, y1, w1, h1, x2, y2, w2, h2, expected;
};

TEST(DetectCollision, OverlapButNotTouch) {
  const OverlapCase cases[] = {
      {0, 0, 16, 16, 15, 15, 16, 16, 1},  // one pixel in common
      {0, 0, 16, 16, 16, 0, 16, 16, 0},   // touching on the right
      {0, 0, 16, 16, 0, 16, 16, 16, 0},   // touching below
      {0, 0, 16, 16, -16, 0, 16, 16, 0},  // touching on the left
      {0, 0, 32, 32, 8, 8, 4, 4, 1},      // inside
      {8, 8, 4, 4, 0, 0, 32, 32, 1},      // around
      {0, 0, 16, 16, 40, 40, 8, 8, 0},    // apart
      {20, 88, 32, 16, 36, 103, 16, 16, 1},
  };
  for (const OverlapCase &c : cases) {
    EXPECT_EQ(detect_collision(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.expected)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

struct SpawnCase {
  int block;
  bool cleared;
};

// Each code makes its object at the right edge and clears its cell, except
// the fountain, whose cell stays and which the world only tells of.
TEST_F(ObjectsTest, SpawnsFromEachCode) {
  const SpawnCase cases[] = {
      {BonusBlock(1), true},
      {BonusBlock(2), true},
      {BonusBlock(3), true},
      {BonusBlock(4), true},
      {BonusBlock(5), true},
      {SpawnBlock(SPAWN_PLATFORM_DOWN), true},
      {SpawnBlock(SPAWN_FOUNTAIN), false},
      {SpawnBlock(SPAWN_BOMBWAVE), true},
      {SpawnBlock(SPAWN_PLATFORM_UP), true},
      {SpawnBlock(SPAWN_ANIMENEMY), true},
      {TEST_SOLID, false},
  };
  for (const SpawnCase &c : cases) {
    fmp::Map saved = level;
    SetCell(level, kEdge, 5, c.block);
    StartGame();
    w.gameticks = 7 * 60;
    Spawn();
    int code = level.blocks[c.block].user1;
    SCOPED_TRACE(code);
    EXPECT_EQ(Cell(kEdge, 5), c.cleared ? 0 : c.block);
    EXPECT_EQ(LevelSpawnRows(w.level, kEdge) != 0, code == SPAWN_FOUNTAIN);
    bool bonus = code >= 1 && code <= 5;
    EXPECT_EQ(w.Bonus[0].state, bonus ? STATE_ACTIVE : STATE_FREE);
    if (bonus) {
      EXPECT_EQ(w.Bonus[0].x, kFrameWidth);
      EXPECT_EQ(w.Bonus[0].y, 80);
      EXPECT_EQ(w.Bonus[0].kind, code);
      EXPECT_EQ(w.Bonus[0].frame, 0);
    }
    bool platform = code == SPAWN_PLATFORM_DOWN || code == SPAWN_PLATFORM_UP;
    EXPECT_EQ(w.Platform[0].state, platform ? STATE_ACTIVE : STATE_FREE);
    if (platform) {
      EXPECT_EQ(w.Platform[0].x, kFrameWidth);
      EXPECT_EQ(w.Platform[0].y, 80);
      EXPECT_EQ(w.Platform[0].vy, code == SPAWN_PLATFORM_DOWN ? 2.0 : -2.0);
    }
    EXPECT_EQ(Count(EVENT_FOUNTAIN), code == SPAWN_FOUNTAIN ? 1 : 0);
    if (code == SPAWN_FOUNTAIN) {
      const WorldEvent *fountain = FindEvent(events, EVENT_FOUNTAIN);
      EXPECT_EQ(fountain->x, kFrameWidth + 8);
      EXPECT_EQ(fountain->y, 82);
      EXPECT_EQ(fountain->a, kEdge);
      EXPECT_EQ(fountain->b, 5);
    }
    EXPECT_EQ(w.bombwave, code == SPAWN_BOMBWAVE ? 1 : 0);
    if (code == SPAWN_BOMBWAVE) {
      EXPECT_EQ(w.bombwavestart, 7);
    }
    EXPECT_EQ(w.AnimEnemy[0].state, code == SPAWN_ANIMENEMY ? STATE_ACTIVE : STATE_FREE);
    if (code == SPAWN_ANIMENEMY) {
      EXPECT_EQ(w.AnimEnemy[0].x, kFrameWidth);
      EXPECT_EQ(w.AnimEnemy[0].y, 82);
      EXPECT_EQ(w.AnimEnemy[0].nframes, 11);
      EXPECT_EQ(w.AnimEnemy[0].delay, 4);
    }
    level = saved;
  }
}

// A spawn code on an animation's frame is read from the frame the
// animation shows when its column enters.
TEST_F(ObjectsTest, AnAnimatedCellSpawnsWhatItsFrameCarries) {
  level.blocks[TEST_ANIMATED_B].user1 = SPAWN_PLATFORM_UP;
  SetCell(level, kEdge, 4, -1);
  StartGame();
  Spawn();
  EXPECT_EQ(w.Platform[0].state, STATE_FREE) << "the first frame carries no code";
  EXPECT_EQ(Cell(kEdge, 4), -1);
  StepLevelAnims(w.level);
  Spawn();
  EXPECT_EQ(w.Platform[0].state, STATE_ACTIVE);
  EXPECT_EQ(w.Platform[0].vy, -2.0);
  EXPECT_EQ(Cell(kEdge, 4), 0);
}

// The fountain's spout is placed at the frame's width + scrollx mod 16 + 8.
TEST_F(ObjectsTest, FountainSpoutFollowsTheFineScroll) {
  SetCell(level, kEdge, 2, SpawnBlock(SPAWN_FOUNTAIN));
  StartGame();
  w.Map.scrollx = 5;
  Spawn();
  ASSERT_EQ(Count(EVENT_FOUNTAIN), 1);
  EXPECT_EQ(FindEvent(events, EVENT_FOUNTAIN)->x, kFrameWidth + 5 + 8);
}

TEST_F(ObjectsTest, FullTableDropsTheSpawnButClearsTheCell) {
  SetCell(level, kEdge, 9, SpawnBlock(SPAWN_PLATFORM_UP));
  StartGame();
  for (int i = 0; i < MAX_PLATFORMS; i++) PutPlatform(i, 100, 16 * i, 2);
  Spawn();
  EXPECT_EQ(Cell(kEdge, 9), 0);
  for (int i = 0; i < MAX_PLATFORMS; i++) EXPECT_EQ(w.Platform[i].y, 16 * i);
}

TEST_F(ObjectsTest, DemonstrationClearsBonusCellsWithoutBonuses) {
  SetCell(level, kEdge, 4, BonusBlock(2));
  SetCell(level, kEdge, 6, SpawnBlock(SPAWN_PLATFORM_DOWN));
  settings.demo = 1;
  StartGame();
  Spawn();
  EXPECT_EQ(Cell(kEdge, 4), 0);
  for (const BonusRecord &bonus : w.Bonus) EXPECT_EQ(bonus.state, STATE_FREE);
  EXPECT_EQ(w.Platform[0].state, STATE_ACTIVE);
}

TEST_F(ObjectsTest, NothingSpawnsBeyondTheLastColumn) {
  StartGame();
  w.Map.scrollx = (LEVEL_COLUMNS - 20) * 16;
  Spawn();
  for (const BonusRecord &bonus : w.Bonus) EXPECT_EQ(bonus.state, STATE_FREE);
  EXPECT_EQ(w.bombwave, 0);
  EXPECT_EQ(events.count, 0);
}

// A bonus cell seen again before the first scroll shift makes no second bonus.
TEST_F(ObjectsTest, BonusCellIsNotDoubled) {
  StartGame();
  CreateBonus(w, 48, 1);
  CreateBonus(w, 48, 3);
  EXPECT_EQ(w.Bonus[1].state, STATE_FREE);
  CreateBonus(w, 64, 3);
  EXPECT_EQ(w.Bonus[1].state, STATE_ACTIVE);
  ScrollObjects(w, 1);
  CreateBonus(w, 48, 5);
  EXPECT_EQ(w.Bonus[2].state, STATE_ACTIVE);
  EXPECT_EQ(w.Bonus[2].kind, 5);
  CreateBonus(w, 96, 6);
  EXPECT_EQ(w.Bonus[3].state, STATE_FREE) << "no bonus of a kind the game lacks";
}

// At speed 2 a column stays at the edge for eight scroll steps: its
// fountain is told of on each, at the place the spout has then.
TEST_F(ObjectsTest, FountainCellIsToldOfOverEightSteps) {
  SetCell(level, kEdge + 1, 3, SpawnBlock(SPAWN_FOUNTAIN));
  StartGame();
  std::vector<int> xs;
  for (int step = 0; step < 20; step++) {
    ProcessGame(w, 0, Fresh());
    if (const WorldEvent *fountain = FindEvent(events, EVENT_FOUNTAIN)) {
      EXPECT_EQ(fountain->a, kEdge + 1);
      EXPECT_EQ(fountain->b, 3);
      EXPECT_EQ(fountain->y, 3 * 16 + 2);
      xs.push_back(static_cast<int>(fountain->x));
    }
  }
  EXPECT_EQ(xs, (std::vector<int>{328, 330, 332, 334, 336, 338, 340, 342}));
  EXPECT_EQ(Cell(kEdge + 1, 3), SpawnBlock(SPAWN_FOUNTAIN));
}

TEST_F(ObjectsTest, OnlyObjectsInPlayScroll) {
  StartGame();
  PutBonus(0, 200, 16, 1);
  PutBonus(1, 200, 32, 1);
  w.Bonus[1].state = STATE_FLYING;
  PutPlatform(0, 200, 16, 2);
  PutPlatform(1, 200, 32, 2);
  w.Platform[1].state = STATE_FLYING;
  CreateAnimEnemy(w, 50);
  ScrollObjects(w, 3);
  EXPECT_EQ(w.Bonus[0].x, 197);
  EXPECT_EQ(w.Bonus[1].x, 200);
  EXPECT_EQ(w.Platform[0].x, 197);
  EXPECT_EQ(w.Platform[1].x, 200);
  EXPECT_EQ(w.AnimEnemy[0].x, kFrameWidth - 3);
}

struct PickupCase {
  int kind, effect;
  bool setsvy;
};

// A bonus gives its effect for the ship's width in time units (both ships
// are 32 pixels wide) and flies off.
TEST_F(ObjectsTest, EachBonusGivesItsEffect) {
  const PickupCase cases[] = {{1, EFFECT_INVINCIBLE, false},
                              {2, EFFECT_SHIELD, false},
                              {3, EFFECT_TRANSPARENT, false},
                              {4, EFFECT_NOGRAVITY, true},
                              {5, EFFECT_REVGRAVITY, true}};
  for (int ship : {SHIP_TILTING, SHIP_STEADY}) {
    settings.ship = ship;
    for (const PickupCase &c : cases) {
      SCOPED_TRACE(testing::Message() << "ship " << ship << " kind " << c.kind);
      StartGame();
      w.Ship.bonustick = 5;
      w.Ship.bonusangle = 100;
      w.Ship.vy = 3.5;
      PutBonus(0, 30, 90, c.kind);
      Objects();
      EXPECT_EQ(w.Ship.bonus, c.effect);
      EXPECT_EQ(w.Ship.bonustime, kShipKinds[ship].w);
      EXPECT_EQ(w.Ship.bonustime, 32);
      EXPECT_EQ(w.Ship.bonustick, 0);
      EXPECT_EQ(w.Ship.bonusangle, 0);
      EXPECT_EQ(w.Ship.vy, c.setsvy ? 0.2 : 3.5);
      EXPECT_EQ(w.Bonus[0].state, STATE_FLYING);
      EXPECT_EQ(w.Bonus[0].vx, 2.0);
      EXPECT_EQ(w.Bonus[0].vy, -1.0);
      EXPECT_EQ(w.Bonus[0].flystep, 0);
      ASSERT_EQ(Count(EVENT_BONUS), 1);
      EXPECT_EQ(FindEvent(events, EVENT_BONUS)->a, c.kind);
    }
  }
}

// Taken at y 160 a bonus rises one pixel and flies level; at 161 it falls
// with speeds 1, 2, 4, 8 .. Both speed up to the right by 1 a tick.
TEST_F(ObjectsTest, BonusFlyOffDirectionAt160) {
  StartGame();
  w.Ship.y = 150;
  PutBonus(0, 30, 160, 1);
  PutBonus(1, 30, 161, 1);
  Objects();
  ASSERT_EQ(w.Bonus[0].state, STATE_FLYING);
  ASSERT_EQ(w.Bonus[1].state, STATE_FLYING);
  EXPECT_EQ(w.Bonus[0].vy, -1.0);
  EXPECT_EQ(w.Bonus[1].vy, 1.0);
  w.Ship.y = 0;
  const int xs[] = {32, 35, 39, 44};
  const int falling[] = {162, 164, 168, 176};
  for (int tick = 0; tick < 4; tick++) {
    Objects();
    EXPECT_EQ(w.Bonus[0].x, xs[tick]);
    EXPECT_EQ(w.Bonus[0].y, 159);
    EXPECT_EQ(w.Bonus[1].x, xs[tick]);
    EXPECT_EQ(w.Bonus[1].y, falling[tick]);
  }
  for (int tick = 4; tick < 16; tick++) Objects();
  EXPECT_EQ(w.Bonus[0].state, STATE_FLYING);
  EXPECT_EQ(w.Bonus[1].state, STATE_FREE);  // fell out of the frame
  Objects();
  EXPECT_EQ(w.Bonus[0].state, STATE_FREE);  // 17 fly-off ticks
}

TEST_F(ObjectsTest, BonusStillOverlappingIsTakenAgain) {
  StartGame();
  PutBonus(0, 30, 90, 3);
  Objects();
  ASSERT_EQ(w.Bonus[0].state, STATE_FLYING);
  w.Ship.bonus = EFFECT_NONE;
  w.Ship.bonustime = 5;
  Objects();  // moved to (32, 89), still over the ship
  EXPECT_EQ(w.Bonus[0].x, 32);
  EXPECT_EQ(w.Bonus[0].vx, 2.0);
  EXPECT_EQ(w.Bonus[0].flystep, 0);
  EXPECT_EQ(w.Ship.bonus, EFFECT_TRANSPARENT);
  EXPECT_EQ(w.Ship.bonustime, 32);
}

struct NoPickupCase {
  const char *why;
  int demo, alive, bonus;
};

TEST_F(ObjectsTest, NoPickupWhenTheShipCannotMeetObjects) {
  const NoPickupCase cases[] = {{"demonstration", 1, 1, EFFECT_NONE},
                                {"ship lost", 0, 0, EFFECT_NONE},
                                {"transparent", 0, 1, EFFECT_TRANSPARENT}};
  for (const NoPickupCase &c : cases) {
    settings.demo = c.demo;
    StartGame();
    w.Ship.alive = c.alive;
    w.Ship.bonus = c.bonus;
    PutBonus(0, 30, 90, 1);
    PutPlatform(0, 30, 88, 2);
    Objects();
    EXPECT_EQ(w.Bonus[0].state, STATE_ACTIVE) << c.why;
    EXPECT_EQ(w.Platform[0].state, STATE_ACTIVE) << c.why;
    EXPECT_EQ(w.Ship.bonus, c.bonus) << c.why;
    EXPECT_EQ(w.Ship.alive, c.alive) << c.why;
    EXPECT_EQ(events.count, 0) << c.why;
  }
}

TEST_F(ObjectsTest, BonusSpinsEveryThirdTick) {
  StartGame();
  PutBonus(0, 200, 20, 1);
  for (int i = 0; i < 3; i++) Objects();
  EXPECT_EQ(w.Bonus[0].frame, 1);
  for (int i = 3; i < 48; i++) Objects();
  EXPECT_EQ(w.Bonus[0].frame, 16);
  for (int i = 48; i < 51; i++) Objects();
  EXPECT_EQ(w.Bonus[0].frame, 0);
}

struct LeaveCase {
  int x, y, state;
};

TEST_F(ObjectsTest, BonusLeavesTheScreen) {
  const LeaveCase cases[] = {{-16, 50, STATE_ACTIVE},  {-17, 50, STATE_FREE},
                             {100, 0, STATE_ACTIVE},   {100, -1, STATE_FREE},
                             {100, 240, STATE_ACTIVE}, {100, 241, STATE_FREE}};
  StartGame();
  for (const LeaveCase &c : cases) {
    w.Bonus[0].state = STATE_FREE;
    PutBonus(0, c.x, c.y, 2);
    Objects();
    EXPECT_EQ(w.Bonus[0].state, c.state) << c.x << "," << c.y;
  }
}

TEST_F(ObjectsTest, AnimatedEnemyLoopsEvery44Ticks) {
  StartGame();
  CreateAnimEnemy(w, 50);
  for (int i = 0; i < 4; i++) Objects();
  EXPECT_EQ(w.AnimEnemy[0].frame, 1);
  for (int i = 4; i < 40; i++) Objects();
  EXPECT_EQ(w.AnimEnemy[0].frame, 10);
  for (int i = 40; i < 44; i++) Objects();
  EXPECT_EQ(w.AnimEnemy[0].frame, 0);
  w.AnimEnemy[0].x = -33;
  w.Ship.alive = 0;
  Objects();
  EXPECT_EQ(w.AnimEnemy[0].state, STATE_ACTIVE);  // only removed while the ship flies
  w.Ship.alive = 1;
  Objects();
  EXPECT_EQ(w.AnimEnemy[0].state, STATE_FREE);
}

// Steps of 2 pixels every third tick; the probe under the left edge turns the
// platform at solid blocks (row 3 above, row 7 below), while a block under
// its right half does not.
TEST_F(ObjectsTest, PlatformTurnsAtSolidBlocks) {
  SetCell(level, 6, 3, TEST_SOLID);  // x 96..111, y 48..63
  SetCell(level, 6, 7, TEST_SOLID);  // y 112..127
  SetCell(level, 7, 8, TEST_SOLID);  // x 112..127: under the right half only
  StartGame();
  w.Ship.y = 200;
  PutPlatform(0, 100, 80, 2);
  for (int i = 0; i < 2; i++) Objects();
  EXPECT_EQ(w.Platform[0].y, 80);
  Objects();
  EXPECT_EQ(w.Platform[0].y, 82);
  for (int i = 3; i < 8 * 3; i++) Objects();  // eighth step: ny 96 meets row 7
  EXPECT_EQ(w.Platform[0].y, 94);
  EXPECT_EQ(w.Platform[0].vy, -2.0);
  for (int i = 0; i < 16 * 3; i++) Objects();  // up to ny 62, row 3
  EXPECT_EQ(w.Platform[0].y, 64);
  EXPECT_EQ(w.Platform[0].vy, 2.0);
  EXPECT_EQ(w.Platform[0].frame, 24);
  EXPECT_EQ(w.Platform[0].state, STATE_ACTIVE);
}

struct TurnCase {
  int y;
  double vy;
  int newy;
  double newvy;
};

// Bounds: ny below 0 or above 224 turns back; a probe below the last row
// (ny + 16 >= 224) counts as solid.
TEST_F(ObjectsTest, PlatformTurnsAtTheScreenBounds) {
  const TurnCase cases[] = {
      {2, -2, 0, -2}, {0, -2, 0, 2}, {204, 2, 206, 2}, {206, 2, 206, -2}, {226, 2, 226, -2},
  };
  StartGame();
  w.Ship.y = 100;
  for (const TurnCase &c : cases) {
    w.Platform[0].state = STATE_FREE;
    PutPlatform(0, 200, c.y, c.vy > 0 ? 2 : -2);
    w.Platform[0].tick = 2;
    Objects();
    EXPECT_EQ(w.Platform[0].y, c.newy) << "from " << c.y;
    EXPECT_EQ(w.Platform[0].vy, c.newvy) << "from " << c.y;
  }
}

// Before any shield the orb's position is (0, 0): a platform passing the top
// left corner is knocked away.
TEST_F(ObjectsTest, OrbAtItsLastPositionKnocksPlatforms) {
  StartGame();
  PutPlatform(0, 10, 10, 2);
  Objects();
  EXPECT_EQ(w.Platform[0].state, STATE_FLYING);
  EXPECT_EQ(Count(EVENT_PLATFORM_HIT), 1);
  EXPECT_EQ(w.Ship.alive, 1);
  // A shield places the orb; after it ends, the orb's last place still hits.
  w.Ship.bonus = EFFECT_SHIELD;
  w.Ship.bonusangle = 0;
  Objects();
  EXPECT_EQ(w.Pod.x, 72);
  EXPECT_EQ(w.Pod.y, 96);
  w.Ship.bonus = EFFECT_NONE;
  w.Ship.y = 150;
  PutPlatform(1, 80, 100, 2);
  Objects();
  EXPECT_EQ(w.Platform[1].state, STATE_FLYING);
}

// Within a tick the platforms are tested before the orb moves.
TEST_F(ObjectsTest, PlatformsMeetTheOrbOfTheLastTick) {
  StartGame();
  w.Ship.bonus = EFFECT_SHIELD;
  w.Ship.bonustime = 32;
  w.Ship.bonusangle = 0;
  PutPlatform(0, 70, 110, 2);  // over (72, 96) .. (87, 111), not over (0, 0)
  Objects();
  EXPECT_EQ(w.Platform[0].state, STATE_ACTIVE);
  EXPECT_EQ(w.Pod.x, 72);
  Objects();
  EXPECT_EQ(w.Platform[0].state, STATE_FLYING);
}

struct OrbCase {
  int angle;
  double shipy;
  int x, y;
};

// The orb's corner circles the ship's centre (36, 96) at radius 36.
TEST_F(ObjectsTest, ShieldOrbPosition) {
  const OrbCase cases[] = {
      {0, 88, 72, 96},   {64, 88, 36, 132}, {128, 88, 0, 96},
      {192, 88, 36, 60}, {32, 88, 61, 121},  // 36 x cos 45 degrees = 25.46
      {0, 88.7, 72, 96},
  };
  StartGame();
  w.Ship.bonus = EFFECT_SHIELD;
  for (const OrbCase &c : cases) {
    w.Ship.bonusangle = c.angle;
    w.Ship.y = c.shipy;
    Objects();
    EXPECT_EQ(w.Pod.x, c.x) << "angle " << c.angle;
    EXPECT_EQ(w.Pod.y, c.y) << "angle " << c.angle;
  }
  w.Ship.bonus = EFFECT_NONE;
  w.Ship.bonusangle = 64;
  Objects();
  EXPECT_EQ(w.Pod.x, 72);  // kept while no shield runs
}

struct WallCase {
  int angle;
  double shipy;
  int column, row;
  bool broken;
};

// The solid block under the orb's centre is knocked out while the orb's top
// lies within 1 .. 207.
TEST_F(ObjectsTest, OrbBreaksWalls) {
  const WallCase cases[] = {
      {0, 88, 5, 6, true},      // centre (80, 104)
      {192, 28, 2, 0, false},   // Pod.y 0
      {192, 29, 2, 0, true},    // Pod.y 1, centre y 9
      {64, 163, 2, 13, true},   // Pod.y 207, centre y 215
      {64, 164, 2, 13, false},  // Pod.y 208
  };
  for (const WallCase &c : cases) {
    fmp::Map saved = level;
    SetCell(level, c.column, c.row, TEST_SOLID);
    StartGame();
    w.Ship.bonus = EFFECT_SHIELD;
    w.Ship.bonusangle = c.angle;
    w.Ship.y = c.shipy;
    Objects();
    EXPECT_EQ(Cell(c.column, c.row), c.broken ? 0 : TEST_SOLID) << "angle " << c.angle;
    EXPECT_EQ(LevelSolid(w.level, c.column, c.row), !c.broken) << "angle " << c.angle;
    EXPECT_EQ(Count(EVENT_ORB_BREAK), c.broken ? 1 : 0);
    level = saved;
  }
}

TEST_F(ObjectsTest, OrbSparklesOncePerTimeUnit) {
  StartGame();
  w.Ship.bonus = EFFECT_SHIELD;
  w.Ship.bonusangle = 0;
  w.Ship.bonustick = 7;
  Objects();
  EXPECT_EQ(Count(EVENT_ORB_SPARKLE), 0);
  w.Ship.bonustick = 8;
  Objects();
  ASSERT_EQ(Count(EVENT_ORB_SPARKLE), 1);
  const WorldEvent *sparkle = FindEvent(events, EVENT_ORB_SPARKLE);
  EXPECT_EQ(sparkle->x, 72);
  EXPECT_EQ(sparkle->y, 96);
}

TEST_F(ObjectsTest, PlatformDestroysTheShip) {
  StartGame();
  w.gameticks = 4 * 60;
  w.Map.scrollx = 800;
  PutPlatform(0, 30, 90, 2);
  Objects();
  EXPECT_EQ(w.Ship.alive, 0);
  EXPECT_EQ(w.Ship.score, 1000);
  EXPECT_EQ(w.Platform[0].state, STATE_FLYING);
  EXPECT_EQ(Count(EVENT_SHIP_LOST), 1);
  EXPECT_EQ(Count(EVENT_PLATFORM_HIT), 1);
}

// An invincible ship knocks the platform away, and again on every tick it
// still overlaps.
TEST_F(ObjectsTest, InvinciblePlatformHitRepeats) {
  StartGame();
  w.Ship.bonus = EFFECT_INVINCIBLE;
  PutPlatform(0, 30, 90, 2);
  Objects();
  EXPECT_EQ(w.Ship.alive, 1);
  EXPECT_EQ(w.Platform[0].state, STATE_FLYING);
  EXPECT_EQ(w.Platform[0].vy, -1.0);
  EXPECT_EQ(Count(EVENT_PLATFORM_HIT), 1);
  Objects();  // flew to (32, 89)
  EXPECT_EQ(w.Platform[0].x, 32);
  EXPECT_EQ(w.Platform[0].flystep, 0);
  EXPECT_EQ(w.Platform[0].vx, 2.0);
  EXPECT_EQ(Count(EVENT_PLATFORM_HIT), 1);
  EXPECT_EQ(Count(EVENT_SHIP_LOST), 0);
  EXPECT_EQ(w.Ship.alive, 1);
}

TEST_F(ObjectsTest, PlatformOffTheLeftEdgeIsFreedOnlyWhileTheShipFlies) {
  StartGame();
  PutPlatform(0, -33, 50, 2);
  w.Ship.alive = 0;
  Objects();
  EXPECT_EQ(w.Platform[0].state, STATE_ACTIVE);
  w.Ship.alive = 1;
  Objects();
  EXPECT_EQ(w.Platform[0].state, STATE_FREE);
}

}  // namespace
