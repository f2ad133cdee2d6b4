// The autopilot's copy of the flight rules against the game's own tick: the
// same keys on the same level must give the same ship, scroll, bonuses,
// platforms and orb, tick for tick, and the same fate.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "autopilot/predict.h"
#include "world_fixture.h"

namespace {

using worldtest::SetCell;
using worldtest::WorldTest;

// A keyed stream of numbers of the test's own, apart from the world's generator.
struct Lcg {
  uint32_t state;
  uint32_t Next(uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  }
};

enum KeyPlan {
  KEYS_NONE,    // no key at all: the ship falls
  KEYS_THRUST,  // thrust held throughout: the ship rises
  KEYS_HOVER,   // thrust around the middle of the playfield with noise, random speed keys
};

struct PredictCase {
  const char *name;
  int gravity;
  int level;
  int kind;  // bonus kind met at column 22 (0: none)
  KeyPlan keys;
  int ticks;
};

std::string Describe(const pilot::Flight &f) {
  char text[200];
  std::snprintf(text, sizeof text,
                "y %.17g vy %.17g alive %d bonus %d tick %d angle %d time %d speed %d scroll %d "
                "pod %d,%d",
                f.y, f.vy, f.alive, f.bonus, f.bonustick, f.bonusangle, f.bonustime, f.speed,
                f.scrollx, f.podx, f.pody);
  return text;
}

class PredictTest : public WorldTest, public ::testing::WithParamInterface<PredictCase> {
 protected:
  // Rock in rows 0 and 13, a few rock pillars to bounce the platforms, the
  // platforms, and before them a column of five of the case's bonus across the ship's way.
  void BuildLevel(int kind) {
    for (int c = 0; c < LEVEL_COLUMNS; c++) {
      SetCell(level, c, 0, worldtest::TEST_SOLID);
      SetCell(level, c, 13, worldtest::TEST_SOLID);
    }
    const int spawns[][3] = {{40, 3, SPAWN_PLATFORM_DOWN}, {43, 9, SPAWN_PLATFORM_UP},
                             {52, 6, SPAWN_PLATFORM_DOWN}, {75, 11, SPAWN_PLATFORM_UP},
                             {95, 2, SPAWN_PLATFORM_DOWN}, {130, 7, SPAWN_PLATFORM_UP}};
    for (const auto &s : spawns) SetCell(level, s[0], s[1], worldtest::SpawnBlock(s[2]));
    for (int c : {52, 53, 75}) SetCell(level, c, 10, worldtest::TEST_SOLID);
    if (kind == 0) return;
    for (int r = 5; r <= 9; r++) SetCell(level, 22, r, worldtest::BonusBlock(kind));
  }

  pilot::Keys Choose(KeyPlan plan, const pilot::Flight &f, Lcg &lcg) {
    pilot::Keys k;
    if (plan == KEYS_THRUST) k.thrust = true;
    if (plan != KEYS_HOVER) return k;
    // Steer the speed towards one that closes on a wandering aim, and now
    // and then do the opposite.
    double aim = 104.0 + static_cast<double>(lcg.Next(40)) - 20.0;
    double want = (aim - f.y) * 0.03;
    bool lower = f.bonus == EFFECT_NOGRAVITY ? f.y > aim : f.vy > want;
    k.thrust = (f.bonus == EFFECT_REVGRAVITY ? !lower : lower) != (lcg.Next(10) == 0);
    k.down = lcg.Next(3) == 0;
    k.faster = lcg.Next(20) == 0;
    k.slower = lcg.Next(25) == 0;
    return k;
  }
};

TEST_P(PredictTest, TheCopyAgreesWithTheGameTickForTick) {
  const PredictCase &c = GetParam();
  difficulty[DIFF_GRAVITY] = c.gravity;
  difficulty[DIFF_LEVEL] = c.level;
  BuildLevel(c.kind);
  StartGame();
  pilot::Setting setting = pilot::CaptureSetting();
  Lcg lcg{static_cast<uint32_t>(c.gravity * 7 + c.kind * 131 + c.level)};
  int seen = 0, compared = 0;
  for (int tick = 0; tick < c.ticks && Ship.alive; tick++) {
    pilot::ForgetRock();
    pilot::Flight now = pilot::CaptureFlight();
    pilot::Keys keys = Choose(c.keys, now, lcg);
    pilot::Flight want = now;
    pilot::PredictTick(want, setting, keys);
    PlayTick(pilot::KeysInput(keys));
    if (want.bored) break;
    pilot::Flight got = pilot::CaptureFlight();
    ASSERT_TRUE(pilot::SameFlight(got, want))
        << "tick " << tick << "\n game:    " << Describe(got) << "\n copy:    " << Describe(want);
    seen |= 1 << Ship.bonus;
    compared += 1;
  }
  EXPECT_GT(compared, 100);
  if (c.kind != 0) {
    const int effects[] = {0, EFFECT_INVINCIBLE, EFFECT_SHIELD, EFFECT_TRANSPARENT,
                           EFFECT_NOGRAVITY, EFFECT_REVGRAVITY};
    EXPECT_TRUE(seen & (1 << effects[c.kind])) << "the bonus was never taken";
  }
}

const PredictCase kPredictCases[] = {
    {"Hover_G0", 0, 1, 0, KEYS_HOVER, 3000},
    {"Hover_G1_Level0", 1, 0, 0, KEYS_HOVER, 3000},
    {"Hover_G2_Level3", 2, 3, 0, KEYS_HOVER, 3000},
    {"Invincibility", 1, 1, KIND_INVINCIBILITY, KEYS_HOVER, 3000},
    {"Shield", 0, 2, KIND_SHIELD, KEYS_HOVER, 3000},
    {"Transparency", 2, 1, KIND_TRANSPARENCY, KEYS_HOVER, 3000},
    {"NoGravity", 1, 1, KIND_NOGRAVITY, KEYS_HOVER, 3000},
    {"ReverseGravity_G0", 0, 1, KIND_REVGRAVITY, KEYS_HOVER, 3000},
    {"ReverseGravity_G2", 2, 3, KIND_REVGRAVITY, KEYS_HOVER, 3000},
};

INSTANTIATE_TEST_SUITE_P(Flights, PredictTest, ::testing::ValuesIn(kPredictCases),
                         [](const ::testing::TestParamInfo<PredictCase> &info) {
                           return std::string(info.param.name);
                         });

// The tick of the loss worked out from the rules. Falling at gravity 0 from
// y = 88: after n ticks y = 88 + 0.05 n (n + 1); the 2-pixel grid reaches row
// 13 (y 208) once the ship's top is at 194 or below, first at n = 46. Rising
// under thrust: y = 88 - 0.05 n (n + 1) meets row 0 once y < 16, at n = 38.
struct LossCase {
  const char *name;
  KeyPlan keys;
  int tick;  // 1-based tick of the loss
  int row;   // the row of the contact
};

class LossTest : public WorldTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LossTest, TheCopySeesTheLossOnTheGamesTick) {
  const LossCase &c = GetParam();
  difficulty[DIFF_GRAVITY] = 0;
  for (int col = 0; col < LEVEL_COLUMNS; col++) {
    SetCell(level, col, 0, worldtest::TEST_SOLID);
    SetCell(level, col, 13, worldtest::TEST_SOLID);
  }
  StartGame();
  pilot::Setting setting = pilot::CaptureSetting();
  pilot::Keys keys;
  keys.thrust = c.keys == KEYS_THRUST;
  int lost = 0, seen = 0;
  pilot::Flight want;
  for (int tick = 1; tick <= 100 && !lost; tick++) {
    pilot::ForgetRock();
    want = pilot::CaptureFlight();
    pilot::PredictTick(want, setting, keys);
    if (want.crashed) seen = tick;
    PlayTick(pilot::KeysInput(keys));
    if (!Ship.alive) lost = tick;
  }
  EXPECT_EQ(lost, c.tick);
  EXPECT_EQ(seen, c.tick);
  EXPECT_EQ(want.contacty / LEVEL_BLOCK, c.row);
}

const LossCase kLossCases[] = {
    {"FallsOntoTheFloor", KEYS_NONE, 46, 13},
    {"RisesIntoTheCeiling", KEYS_THRUST, 38, 0},
};

INSTANTIATE_TEST_SUITE_P(Losses, LossTest, ::testing::ValuesIn(kLossCases),
                         [](const ::testing::TestParamInfo<LossCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
