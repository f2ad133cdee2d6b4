// The autopilot flying whole levels made for the purpose: a straight tunnel,
// steep climbs, steep dives, platform shafts, a fork with a dead end, bonuses
// it cannot avoid, and a level that cannot be flown, which it must report as
// lost without running on; asked to, it crashes into a platform. What the
// golden runs' watch says each flight showed is checked with it.
#include <gtest/gtest.h>

#include <string>

#include "autopilot/pilot.h"
#include "core/world/gamerun.h"
#include "world_fixture.h"

namespace {

using worldtest::SetCell;
using worldtest::WorldTest;

struct Rows {
  int top, bottom;  // the open rows of a column
};

// What the frame hook saw during a flight.
int effectsseen = 0;        // bit n: Ship.bonus was n after some tick
int platformspassed = 0;    // platforms that went by the ship untouched

void Watch(const World &w, const Events &) {
  effectsseen |= 1 << w.Ship.bonus;
  for (const PlatformRecord &p : w.Platform) {
    if (p.state == STATE_ACTIVE && p.x + 32 < static_cast<int>(w.Ship.x) &&
        p.x + 32 >= static_cast<int>(w.Ship.x) - w.Map.speed)
      platformspassed += 1;
  }
}

class AutopilotFlightTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    effectsseen = 0;
    platformspassed = 0;
  }

  // Rock everywhere but the open rows of each column.
  template <typename Passage>
  void Carve(Passage passage) {
    for (int c = 0; c < LEVEL_COLUMNS; c++) {
      Rows rows = passage(c);
      for (int r = 0; r < LEVEL_ROWS; r++) {
        if (r < rows.top || r > rows.bottom) SetCell(level, c, r, worldtest::TEST_SOLID);
      }
    }
  }

  // Flies the level; the run it records is checked to fly again as it
  // went: the world the autopilot flew is the game's.
  pilot::RunResult Fly(int lvl, int gravity, int ticklimit = 80000) {
    map.store = worldtest::StoreOf(level);
    EXPECT_EQ(map.store.mapwidth, LEVEL_COLUMNS);
    pilot::RunSetup setup;
    setup.level = lvl;
    setup.gravity = gravity;
    setup.seed = 7;
    setup.map = &map;
    setup.ticklimit = ticklimit;
    setup.frame = Watch;
    setup.intoplatform = intoplatform;
    setup.watch = &watch;
    setup.record = &run;
    pilot::RunResult result;
    EXPECT_EQ(pilot::FlyGame(setup, &result, &flown), 0);
    RunRecord again;
    std::string why;
    EXPECT_EQ(SimulateRun(run, map.store, &again, &why), 0) << why;
    if (!result.timedout) {
      EXPECT_EQ(RunDifferences(run, again), "");
    }
    return result;
  }

  // A won game: the distance just past the end, the score of the rules
  // (distance + distance / seconds + 500 per level), no crash.
  void ExpectWon(const pilot::RunResult &r, int lvl) {
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.crashed) << "lost at column " << r.crashcolumn << " row " << r.crashrow
                            << " tick " << r.crashtick;
    EXPECT_GT(r.distance, 72799);
    EXPECT_LE(r.distance, 72799 + 9);
    ASSERT_GT(r.seconds, 0);
    EXPECT_EQ(r.score, r.distance + r.distance / r.seconds + 500 * lvl);
    EXPECT_EQ(run.end, RUN_COMPLETED);
  }

  // The scenarios the flight showed, as the golden runs name them.
  std::string Seen() const { return golden::ScenarioList(watch.seen); }

  bool intoplatform = false;
  pilot::Level map;
  World flown;
  RunRecord run;
  golden::Watch watch;
};

// The whole level one tunnel of four rows: nothing slows the autopilot, so it
// runs up to the top speed of level 3 as fast as the speed keys allow. The
// game starts at 4 pixels a tick with no repeat delay left from an earlier
// game, so the speed rises at ticks 0, 10, .. 40 to 9. After t >= 40 ticks
// the level has scrolled 50 + 60 + 70 + 80 + 9 (t - 40) = 9 t - 100 pixels,
// past 72799 first at t = 8100, at 72800 pixels. The run it records holds a
// checkpoint for every whole ten seconds.
TEST_F(AutopilotFlightTest, FliesAStraightTunnelAtTopSpeed) {
  Carve([](int) { return Rows{5, 8}; });
  pilot::RunResult r = Fly(3, 2);
  ExpectWon(r, 3);
  EXPECT_EQ(r.ticks, 8100);
  EXPECT_EQ(r.distance, 72800);
  EXPECT_EQ(Seen(), "completed");
  ASSERT_EQ(watch.checkpoints.size(), 8100u / golden::kCheckEvery + 2);
  EXPECT_EQ(watch.checkpoints.back().tick, 8100);
  EXPECT_EQ(run.format, RUN_FORMAT);
  EXPECT_EQ(run.checkpoints.size(), 8100u / RUN_CHECKPOINT_TICKS);
  EXPECT_EQ(run.inputs.size(), 8100u);
}

// A flight carries on what the game before it left, as the game's do: a
// speed control delay carried in holds the first speed step back.
TEST_F(AutopilotFlightTest, AFlightStartsFromTheCarriedState) {
  Carve([](int) { return Rows{5, 8}; });
  map.store = worldtest::StoreOf(level);
  pilot::RunSetup setup;
  setup.level = 3;
  setup.map = &map;
  setup.ticklimit = 20;
  setup.carry[10] = 6;
  setup.record = &run;
  pilot::RunResult result;
  ASSERT_EQ(pilot::FlyGame(setup, &result, &flown), 0);
  EXPECT_EQ(run.carry, setup.carry);
  ASSERT_EQ(run.inputs.size(), 20u);
  EXPECT_FALSE(run.inputs[0] & INPUT_FASTER) << "the autopilot knows the delay";
  EXPECT_TRUE(run.inputs[6] & INPUT_FASTER);
}

// A passage of five rows that climbs 7 rows in 21 columns (or, not `climbs`,
// dives as steeply), then eases back over 60 columns; every 120 columns. At
// column 0 it spans rows 4..8 (5..9 diving), around the ship's start.
Rows Sawtooth(int c, bool climbs) {
  int phase = (c + 66) % 120;
  int offset;  // rows above the lowest position
  if (phase < 21)
    offset = phase / 3;
  else if (phase < 40)
    offset = 7;
  else if (phase < 100)
    offset = 7 - (phase - 40) * 7 / 60;
  else
    offset = 0;
  if (!climbs) offset = 7 - offset;
  int top = 8 - offset;
  return Rows{top, top + 4};
}

class SlopeTest : public AutopilotFlightTest, public ::testing::WithParamInterface<int> {};

TEST_P(SlopeTest, ClimbsSteeply) {
  Carve([](int c) { return Sawtooth(c, true); });
  ExpectWon(Fly(3, GetParam()), 3);
}

TEST_P(SlopeTest, DivesSteeply) {
  Carve([](int c) { return Sawtooth(c, false); });
  ExpectWon(Fly(3, GetParam()), 3);
}

// A passage of eight rows between rock caps, with a platform every 50
// columns, alternately moving down and up from different rows. At level 3
// no bonus is scattered, so no shield orb knocks a platform away: each one
// has to go by the ship.
TEST_P(SlopeTest, PassesThePlatformsOfAShaft) {
  Carve([](int) { return Rows{3, 10}; });
  int placed = 0;
  for (int c = 40; c < 4500; c += 50, placed++) {
    int code = placed % 2 ? SPAWN_PLATFORM_UP : SPAWN_PLATFORM_DOWN;
    SetCell(level, c, 3 + placed % 8, worldtest::SpawnBlock(code));
  }
  ExpectWon(Fly(3, GetParam()), 3);
  EXPECT_EQ(platformspassed, placed);
}

// Asked to, it crashes into the first platform of the shaft, and the watch
// tells that crash from one into rock.
TEST_P(SlopeTest, CrashesIntoAPlatformWhenAsked) {
  Carve([](int) { return Rows{3, 10}; });
  SetCell(level, 40, 6, worldtest::SpawnBlock(SPAWN_PLATFORM_DOWN));
  intoplatform = true;
  pilot::RunResult r = Fly(3, GetParam());
  EXPECT_TRUE(r.crashed);
  EXPECT_TRUE(r.platform);
  EXPECT_EQ(run.end, RUN_CRASHED);
  EXPECT_EQ(platformspassed, 0);
  EXPECT_EQ(Seen(), "crash-platform");
}

INSTANTIATE_TEST_SUITE_P(Gravities, SlopeTest, ::testing::Values(0, 1, 2));

// Twelve open rows that fork at column 600 around a rock band in rows 6 and
// 7; the upper branch, the one the ship starts nearer to, is walled off at
// column 800. Only the lower branch leads on.
TEST_F(AutopilotFlightTest, TakesTheBranchThatLeadsOn) {
  Carve([](int) { return Rows{1, 12}; });
  for (int c = 600; c < 900; c++) {
    SetCell(level, c, 6, worldtest::TEST_SOLID);
    SetCell(level, c, 7, worldtest::TEST_SOLID);
  }
  for (int c = 800; c < 806; c++)
    for (int r = 1; r <= 5; r++) SetCell(level, c, r, worldtest::TEST_SOLID);
  ExpectWon(Fly(2, 1), 2);
}

// A wall across the passage at column 1000 (level 3: no bonus is scattered
// that could bore through it): the autopilot is lost against it, says where,
// and the run ends there instead of running on.
TEST_F(AutopilotFlightTest, ReportsALevelThatCannotBeFlownAsLost) {
  Carve([](int) { return Rows{4, 9}; });
  for (int r = 4; r <= 9; r++) SetCell(level, 1000, r, worldtest::TEST_SOLID);
  pilot::RunResult r = Fly(3, 1);
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(r.crashed);
  EXPECT_FALSE(r.timedout);
  EXPECT_FALSE(r.platform);
  EXPECT_EQ(r.crashcolumn, 1000);
  EXPECT_GE(r.crashrow, 4);
  EXPECT_LE(r.crashrow, 9);
  // The crash test's last grid column, scrollx + 20 + 30, reaches the wall
  // at scrollx >= 15950; the level moves at most 9 pixels a tick.
  EXPECT_GE(r.distance, 15950);
  EXPECT_LE(r.distance, 15950 + 8);
  EXPECT_GT(r.lostcourse, 0);
  EXPECT_EQ(Seen(), "crash-rock");
}

TEST_F(AutopilotFlightTest, StopsAtTheTickLimit) {
  Carve([](int) { return Rows{4, 9}; });
  pilot::RunResult r = Fly(1, 0, 300);
  EXPECT_FALSE(r.completed);
  EXPECT_FALSE(r.crashed);
  EXPECT_TRUE(r.timedout);
  EXPECT_EQ(r.ticks, 300);
}

// A column of bonuses across the climbing passage: the ship has to take one,
// and flies on under whatever it gives.
struct BonusCase {
  const char *name;
  int kind;
  int effect;
  const char *scenario;  // as the golden runs' watch names it
};

class BonusTest : public AutopilotFlightTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(BonusTest, CopesWithABonusItCannotAvoid) {
  Carve([](int c) { return Sawtooth(c, true); });
  Rows across = Sawtooth(60, true);
  for (int r = across.top; r <= across.bottom; r++)
    SetCell(level, 60, r, worldtest::BonusBlock(GetParam().kind));
  ExpectWon(Fly(1, 2), 1);
  EXPECT_TRUE(effectsseen & (1 << GetParam().effect));
  EXPECT_NE(Seen().find(GetParam().scenario), std::string::npos) << Seen();
}

const BonusCase kBonusCases[] = {
    {"Invincibility", KIND_INVINCIBILITY, EFFECT_INVINCIBLE, "bonus-invincibility"},
    {"Shield", KIND_SHIELD, EFFECT_SHIELD, "bonus-shield"},
    {"Transparency", KIND_TRANSPARENCY, EFFECT_TRANSPARENT, "bonus-transparency"},
    {"NoGravity", KIND_NOGRAVITY, EFFECT_NOGRAVITY, "bonus-nogravity"},
    {"ReverseGravity", KIND_REVGRAVITY, EFFECT_REVGRAVITY, "bonus-revgravity"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, BonusTest, ::testing::ValuesIn(kBonusCases),
                         [](const ::testing::TestParamInfo<BonusCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
