// The objects spawned from the level: bonuses, platforms, animated enemies,
// fountains, bomb waves, and the shield's orb.
#include "world_fixture.h"

namespace {

using namespace worldtest;

using ObjectsTest = WorldTest;

// The column entering at the right edge while Map.scrollx is below 16.
const int kEdge = 20;

int ActiveGenerators(void) {
  int n = 0;
  for (const ParticleGenerator &gen : generators) n += gen.active;
  return n;
}

void PutBonus(int i, int x, int y, int kind) {
  CreateBonus(y, kind);
  Bonus[i].x = x;
}

void PutPlatform(int i, int x, int y, int dir) {
  CreatePlatform(y, dir);
  Platform[i].x = x;
}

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
// the fountain, whose cell stays.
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
  const int images[] = {0,
                        OBJ_BONUS_INVINCIBILITY,
                        OBJ_BONUS_SHIELD,
                        OBJ_BONUS_TRANSPARENCY,
                        OBJ_BONUS_NOGRAVITY,
                        OBJ_BONUS_REVGRAVITY};
  for (const SpawnCase &c : cases) {
    fmp::Map saved = level;
    SetCell(level, kEdge, 5, c.block);
    StartGame();
    bombwave = 0;
    gameticks = 7 * 60;
    CheckVisibleBonii();
    int code = level.blocks[c.block].user1;
    SCOPED_TRACE(code);
    EXPECT_EQ(Cell(kEdge, 5), c.cleared ? 0 : c.block);
    bool bonus = code >= 1 && code <= 5;
    EXPECT_EQ(Bonus[0].state, bonus ? STATE_ACTIVE : STATE_FREE);
    if (bonus) {
      EXPECT_EQ(Bonus[0].x, RESX);
      EXPECT_EQ(Bonus[0].y, 80);
      EXPECT_EQ(Bonus[0].kind, code);
      EXPECT_EQ(Bonus[0].frame, 0);
      EXPECT_EQ(Bonus[0].sprite, DataBitmap(images[code]));
    }
    bool platform = code == SPAWN_PLATFORM_DOWN || code == SPAWN_PLATFORM_UP;
    EXPECT_EQ(Platform[0].state, platform ? STATE_ACTIVE : STATE_FREE);
    if (platform) {
      EXPECT_EQ(Platform[0].x, RESX);
      EXPECT_EQ(Platform[0].y, 80);
      EXPECT_EQ(Platform[0].vy, code == SPAWN_PLATFORM_DOWN ? 2.0 : -2.0);
    }
    EXPECT_EQ(ActiveGenerators(), code == SPAWN_FOUNTAIN ? 1 : 0);
    if (code == SPAWN_FOUNTAIN) {
      EXPECT_EQ(generators[0].x, RESX + 8);
      EXPECT_EQ(generators[0].y, 82);
      EXPECT_EQ(generators[0].column, kEdge);
      EXPECT_EQ(generators[0].row, 5);
    }
    EXPECT_EQ(bombwave, code == SPAWN_BOMBWAVE ? 1 : 0);
    if (code == SPAWN_BOMBWAVE) {
      EXPECT_EQ(bombwavestart, 7);
    }
    EXPECT_EQ(AnimEnemy[0].state, code == SPAWN_ANIMENEMY ? STATE_ACTIVE : STATE_FREE);
    if (code == SPAWN_ANIMENEMY) {
      EXPECT_EQ(AnimEnemy[0].x, RESX);
      EXPECT_EQ(AnimEnemy[0].y, 82);
      EXPECT_EQ(AnimEnemy[0].firstobject, 12);
      EXPECT_EQ(AnimEnemy[0].nframes, 11);
      EXPECT_EQ(AnimEnemy[0].delay, 4);
    }
    level = saved;
  }
}

// The fountain's spout is placed at RESX + scrollx mod 16 + 8.
TEST_F(ObjectsTest, FountainSpoutFollowsTheFineScroll) {
  SetCell(level, kEdge, 2, SpawnBlock(SPAWN_FOUNTAIN));
  StartGame();
  Map.scrollx = 5;
  CheckVisibleBonii();
  EXPECT_EQ(generators[0].x, RESX + 5 + 8);
}

TEST_F(ObjectsTest, FullTableDropsTheSpawnButClearsTheCell) {
  SetCell(level, kEdge, 9, SpawnBlock(SPAWN_PLATFORM_UP));
  StartGame();
  for (int i = 0; i < MAX_PLATFORMS; i++) PutPlatform(i, 100, 16 * i, 2);
  CheckVisibleBonii();
  EXPECT_EQ(Cell(kEdge, 9), 0);
  for (int i = 0; i < MAX_PLATFORMS; i++) EXPECT_EQ(Platform[i].y, 16 * i);
}

TEST_F(ObjectsTest, DemonstrationClearsBonusCellsWithoutBonuses) {
  SetCell(level, kEdge, 4, BonusBlock(2));
  SetCell(level, kEdge, 6, SpawnBlock(SPAWN_PLATFORM_DOWN));
  StartGame();
  gDemoMode = 1;
  CheckVisibleBonii();
  EXPECT_EQ(Cell(kEdge, 4), 0);
  for (const BonusRecord &bonus : Bonus) EXPECT_EQ(bonus.state, STATE_FREE);
  EXPECT_EQ(Platform[0].state, STATE_ACTIVE);
}

TEST_F(ObjectsTest, NothingSpawnsBeyondTheLastColumn) {
  StartGame();
  Map.scrollx = (LEVEL_COLUMNS - 20) * 16;
  CheckVisibleBonii();
  for (const BonusRecord &bonus : Bonus) EXPECT_EQ(bonus.state, STATE_FREE);
  EXPECT_EQ(bombwave, 0);
}

// A bonus cell seen again before the first scroll shift makes no second bonus.
TEST_F(ObjectsTest, BonusCellIsNotDoubled) {
  StartGame();
  CreateBonus(48, 1);
  CreateBonus(48, 3);
  EXPECT_EQ(Bonus[1].state, STATE_FREE);
  CreateBonus(64, 3);
  EXPECT_EQ(Bonus[1].state, STATE_ACTIVE);
  ScrollObjects(1);
  CreateBonus(48, 5);
  EXPECT_EQ(Bonus[2].state, STATE_ACTIVE);
  EXPECT_EQ(Bonus[2].kind, 5);
}

// At speed 2 a column stays at the edge for eight scroll steps.
TEST_F(ObjectsTest, FountainCellMakesOneGeneratorOverEightSteps) {
  SetCell(level, kEdge + 1, 3, SpawnBlock(SPAWN_FOUNTAIN));
  StartGame();
  for (int step = 0; step < 7; step++) ProcessGame(0);
  EXPECT_EQ(Map.scrollx, 14);
  EXPECT_EQ(ActiveGenerators(), 0);
  for (int step = 0; step < 8; step++) ProcessGame(0);
  EXPECT_EQ(Map.scrollx, 30);
  EXPECT_EQ(ActiveGenerators(), 1);
  EXPECT_EQ(generators[0].column, kEdge + 1);
  EXPECT_EQ(generators[0].x, RESX + 8 - 7 * 2);  // made at scrollx 16, then shifted 7 times
  EXPECT_EQ(Cell(kEdge + 1, 3), SpawnBlock(SPAWN_FOUNTAIN));
}

TEST_F(ObjectsTest, OnlyObjectsInPlayScroll) {
  StartGame();
  PutBonus(0, 200, 16, 1);
  PutBonus(1, 200, 32, 1);
  Bonus[1].state = STATE_FLYING;
  PutPlatform(0, 200, 16, 2);
  PutPlatform(1, 200, 32, 2);
  Platform[1].state = STATE_FLYING;
  CreateAnimEnemy(50);
  ScrollObjects(3);
  EXPECT_EQ(Bonus[0].x, 197);
  EXPECT_EQ(Bonus[1].x, 200);
  EXPECT_EQ(Platform[0].x, 197);
  EXPECT_EQ(Platform[1].x, 200);
  EXPECT_EQ(AnimEnemy[0].x, RESX - 3);
}

struct PickupCase {
  int kind, effect;
  bool setsvy;
};

TEST_F(ObjectsTest, EachBonusGivesItsEffect) {
  const PickupCase cases[] = {{1, EFFECT_INVINCIBLE, false},
                              {2, EFFECT_SHIELD, false},
                              {3, EFFECT_TRANSPARENT, false},
                              {4, EFFECT_NOGRAVITY, true},
                              {5, EFFECT_REVGRAVITY, true}};
  for (const PickupCase &c : cases) {
    StartGame();
    Ship.bonustick = 5;
    Ship.bonusangle = 100;
    Ship.vy = 3.5;
    PutBonus(0, 30, 90, c.kind);
    ProcessObjects();
    EXPECT_EQ(Ship.bonus, c.effect) << "kind " << c.kind;
    EXPECT_EQ(Ship.bonustime, 32);
    EXPECT_EQ(Ship.bonustick, 0);
    EXPECT_EQ(Ship.bonusangle, 0);
    EXPECT_EQ(Ship.vy, c.setsvy ? 0.2 : 3.5);
    EXPECT_EQ(Bonus[0].state, STATE_FLYING);
    EXPECT_EQ(Bonus[0].vx, 2.0);
    EXPECT_EQ(Bonus[0].vy, -1.0);
    EXPECT_EQ(Bonus[0].flystep, 0);
  }
}

// Taken at y 160 a bonus rises one pixel and flies level; at 161 it falls
// with speeds 1, 2, 4, 8 .. Both speed up to the right by 1 a tick.
TEST_F(ObjectsTest, BonusFlyOffDirectionAt160) {
  StartGame();
  Ship.y = 150;
  PutBonus(0, 30, 160, 1);
  PutBonus(1, 30, 161, 1);
  ProcessObjects();
  ASSERT_EQ(Bonus[0].state, STATE_FLYING);
  ASSERT_EQ(Bonus[1].state, STATE_FLYING);
  EXPECT_EQ(Bonus[0].vy, -1.0);
  EXPECT_EQ(Bonus[1].vy, 1.0);
  Ship.y = 0;
  const int xs[] = {32, 35, 39, 44};
  const int falling[] = {162, 164, 168, 176};
  for (int tick = 0; tick < 4; tick++) {
    ProcessObjects();
    EXPECT_EQ(Bonus[0].x, xs[tick]);
    EXPECT_EQ(Bonus[0].y, 159);
    EXPECT_EQ(Bonus[1].x, xs[tick]);
    EXPECT_EQ(Bonus[1].y, falling[tick]);
  }
  for (int tick = 4; tick < 16; tick++) ProcessObjects();
  EXPECT_EQ(Bonus[0].state, STATE_FLYING);
  EXPECT_EQ(Bonus[1].state, STATE_FREE);  // fell out of the frame
  ProcessObjects();
  EXPECT_EQ(Bonus[0].state, STATE_FREE);  // 17 fly-off ticks
}

TEST_F(ObjectsTest, BonusStillOverlappingIsTakenAgain) {
  StartGame();
  PutBonus(0, 30, 90, 3);
  ProcessObjects();
  ASSERT_EQ(Bonus[0].state, STATE_FLYING);
  Ship.bonus = EFFECT_NONE;
  Ship.bonustime = 5;
  ProcessObjects();  // moved to (32, 89), still over the ship
  EXPECT_EQ(Bonus[0].x, 32);
  EXPECT_EQ(Bonus[0].vx, 2.0);
  EXPECT_EQ(Bonus[0].flystep, 0);
  EXPECT_EQ(Ship.bonus, EFFECT_TRANSPARENT);
  EXPECT_EQ(Ship.bonustime, 32);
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
    StartGame();
    gDemoMode = c.demo;
    Ship.alive = c.alive;
    Ship.bonus = c.bonus;
    PutBonus(0, 30, 90, 1);
    PutPlatform(0, 30, 88, 2);
    ProcessObjects();
    EXPECT_EQ(Bonus[0].state, STATE_ACTIVE) << c.why;
    EXPECT_EQ(Platform[0].state, STATE_ACTIVE) << c.why;
    EXPECT_EQ(Ship.bonus, c.bonus) << c.why;
    EXPECT_EQ(Ship.alive, c.alive) << c.why;
    gDemoMode = 0;
  }
}

TEST_F(ObjectsTest, BonusSpinsEveryThirdTick) {
  StartGame();
  PutBonus(0, 200, 20, 1);
  for (int i = 0; i < 3; i++) ProcessObjects();
  EXPECT_EQ(Bonus[0].frame, 1);
  for (int i = 3; i < 48; i++) ProcessObjects();
  EXPECT_EQ(Bonus[0].frame, 16);
  for (int i = 48; i < 51; i++) ProcessObjects();
  EXPECT_EQ(Bonus[0].frame, 0);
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
    Bonus[0].state = STATE_FREE;
    PutBonus(0, c.x, c.y, 2);
    ProcessObjects();
    EXPECT_EQ(Bonus[0].state, c.state) << c.x << "," << c.y;
  }
}

TEST_F(ObjectsTest, AnimatedEnemyLoopsEvery44Ticks) {
  StartGame();
  CreateAnimEnemy(50);
  for (int i = 0; i < 4; i++) ProcessObjects();
  EXPECT_EQ(AnimEnemy[0].frame, 1);
  for (int i = 4; i < 40; i++) ProcessObjects();
  EXPECT_EQ(AnimEnemy[0].frame, 10);
  for (int i = 40; i < 44; i++) ProcessObjects();
  EXPECT_EQ(AnimEnemy[0].frame, 0);
  AnimEnemy[0].x = -33;
  Ship.alive = 0;
  ProcessObjects();
  EXPECT_EQ(AnimEnemy[0].state, STATE_ACTIVE);  // only removed while the ship flies
  Ship.alive = 1;
  ProcessObjects();
  EXPECT_EQ(AnimEnemy[0].state, STATE_FREE);
}

// Steps of 2 pixels every third tick; the probe under the left edge turns the
// platform at solid blocks (row 3 above, row 7 below), while a block under
// its right half does not.
TEST_F(ObjectsTest, PlatformTurnsAtSolidBlocks) {
  SetCell(level, 6, 3, TEST_SOLID);  // x 96..111, y 48..63
  SetCell(level, 6, 7, TEST_SOLID);  // y 112..127
  SetCell(level, 7, 8, TEST_SOLID);  // x 112..127: under the right half only
  StartGame();
  Ship.y = 200;
  PutPlatform(0, 100, 80, 2);
  for (int i = 0; i < 2; i++) ProcessObjects();
  EXPECT_EQ(Platform[0].y, 80);
  ProcessObjects();
  EXPECT_EQ(Platform[0].y, 82);
  for (int i = 3; i < 8 * 3; i++) ProcessObjects();  // eighth step: ny 96 meets row 7
  EXPECT_EQ(Platform[0].y, 94);
  EXPECT_EQ(Platform[0].vy, -2.0);
  for (int i = 0; i < 16 * 3; i++) ProcessObjects();  // up to ny 62, row 3
  EXPECT_EQ(Platform[0].y, 64);
  EXPECT_EQ(Platform[0].vy, 2.0);
  EXPECT_EQ(Platform[0].frame, 24);
  EXPECT_EQ(Platform[0].state, STATE_ACTIVE);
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
  Ship.y = 100;
  for (const TurnCase &c : cases) {
    Platform[0].state = STATE_FREE;
    PutPlatform(0, 200, c.y, c.vy > 0 ? 2 : -2);
    Platform[0].tick = 2;
    ProcessObjects();
    EXPECT_EQ(Platform[0].y, c.newy) << "from " << c.y;
    EXPECT_EQ(Platform[0].vy, c.newvy) << "from " << c.y;
  }
}

// Before any shield the orb's position is (0, 0): a platform passing the top
// left corner is knocked away.
TEST_F(ObjectsTest, OrbAtItsLastPositionKnocksPlatforms) {
  StartGame();
  PutPlatform(0, 10, 10, 2);
  ProcessObjects();
  EXPECT_EQ(Platform[0].state, STATE_FLYING);
  EXPECT_EQ(CircleCount(), 6);
  EXPECT_EQ(Ship.alive, 1);
  // A shield places the orb; after it ends, the orb's last place still hits.
  Ship.bonus = EFFECT_SHIELD;
  Ship.bonusangle = 0;
  ProcessObjects();
  EXPECT_EQ(Pod.x, 72);
  EXPECT_EQ(Pod.y, 96);
  Ship.bonus = EFFECT_NONE;
  Ship.y = 150;
  PutPlatform(1, 80, 100, 2);
  ProcessObjects();
  EXPECT_EQ(Platform[1].state, STATE_FLYING);
}

// Within a tick the platforms are tested before the orb moves.
TEST_F(ObjectsTest, PlatformsMeetTheOrbOfTheLastTick) {
  StartGame();
  Ship.bonus = EFFECT_SHIELD;
  Ship.bonustime = 32;
  Ship.bonusangle = 0;
  PutPlatform(0, 70, 110, 2);  // over (72, 96) .. (87, 111), not over (0, 0)
  ProcessObjects();
  EXPECT_EQ(Platform[0].state, STATE_ACTIVE);
  EXPECT_EQ(Pod.x, 72);
  ProcessObjects();
  EXPECT_EQ(Platform[0].state, STATE_FLYING);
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
  Ship.bonus = EFFECT_SHIELD;
  for (const OrbCase &c : cases) {
    Ship.bonusangle = c.angle;
    Ship.y = c.shipy;
    ProcessObjects();
    EXPECT_EQ(Pod.x, c.x) << "angle " << c.angle;
    EXPECT_EQ(Pod.y, c.y) << "angle " << c.angle;
  }
  Ship.bonus = EFFECT_NONE;
  Ship.bonusangle = 64;
  ProcessObjects();
  EXPECT_EQ(Pod.x, 72);  // kept while no shield runs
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
    Ship.bonus = EFFECT_SHIELD;
    Ship.bonusangle = c.angle;
    Ship.y = c.shipy;
    ProcessObjects();
    EXPECT_EQ(Cell(c.column, c.row), c.broken ? 0 : TEST_SOLID) << "angle " << c.angle;
    EXPECT_EQ(CircleCount(), c.broken ? 5 : 0);
    level = saved;
  }
}

TEST_F(ObjectsTest, OrbSparklesOncePerTimeUnit) {
  StartGame();
  Ship.bonus = EFFECT_SHIELD;
  Ship.bonusangle = 0;
  Ship.bonustick = 7;
  ProcessObjects();
  EXPECT_EQ(ParticleCount(), 0);
  Ship.bonustick = 8;
  ProcessObjects();
  ASSERT_EQ(ParticleCount(), 2);
  const Particle *a = first;
  const Particle *b = first->next;
  EXPECT_EQ(a->x, 72);
  EXPECT_EQ(a->y, 96);
  EXPECT_EQ(a->size, 3);
  EXPECT_DOUBLE_EQ(a->ay, 0.1);
  EXPECT_GE(a->b, 200);
  EXPECT_LT(a->b, 240);
  EXPECT_LT(a->r, 40);
  EXPECT_EQ(b->size, 2);
  EXPECT_DOUBLE_EQ(b->ay, 0.2);
  EXPECT_GE(b->b, 210);
  EXPECT_GE(b->g, 20);
  for (const Particle *p : {a, b}) {
    EXPECT_EQ(p->vx, 0.5);
    EXPECT_GE(p->life, 14);
    EXPECT_LT(p->life, 18);
    EXPECT_EQ(p->scrolls, 0);
  }
}

TEST_F(ObjectsTest, PlatformDestroysTheShip) {
  StartGame();
  gameticks = 4 * 60;
  Map.scrollx = 800;
  PutPlatform(0, 30, 90, 2);
  ProcessObjects();
  EXPECT_EQ(Ship.alive, 0);
  EXPECT_EQ(Ship.score, 1000);
  EXPECT_EQ(Platform[0].state, STATE_FLYING);
  EXPECT_EQ(CircleCount(), 40 + 6);
}

// An invincible ship knocks the platform away, and again on every tick it
// still overlaps.
TEST_F(ObjectsTest, InvinciblePlatformHitRepeats) {
  StartGame();
  Ship.bonus = EFFECT_INVINCIBLE;
  PutPlatform(0, 30, 90, 2);
  ProcessObjects();
  EXPECT_EQ(Ship.alive, 1);
  EXPECT_EQ(Platform[0].state, STATE_FLYING);
  EXPECT_EQ(Platform[0].vy, -1.0);
  EXPECT_EQ(CircleCount(), 6);
  ProcessObjects();  // flew to (32, 89)
  EXPECT_EQ(Platform[0].x, 32);
  EXPECT_EQ(Platform[0].flystep, 0);
  EXPECT_EQ(Platform[0].vx, 2.0);
  EXPECT_EQ(CircleCount(), 12);
  EXPECT_EQ(Ship.alive, 1);
}

TEST_F(ObjectsTest, PlatformOffTheLeftEdgeIsFreedOnlyWhileTheShipFlies) {
  StartGame();
  PutPlatform(0, -33, 50, 2);
  Ship.alive = 0;
  ProcessObjects();
  EXPECT_EQ(Platform[0].state, STATE_ACTIVE);
  Ship.alive = 1;
  ProcessObjects();
  EXPECT_EQ(Platform[0].state, STATE_FREE);
}

}  // namespace
