// The limits of a run's header: its cave, its settings and the state
// carried over from the game before, held to what a game of this program
// records; and every state the world itself carries passes them.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "core/cave/carve.h"
#include "core/run/runcheck.h"
#include "world_fixture.h"

namespace {

// A run as the game records it after a game in which the hand was set off
// (the game's hand picture, 640 x 164) and then finished its sweep.
RunRecord HandRun(void) {
  RunRecord run;
  run.version = "1.01";
  run.carry = {0, 320 + 320, 240, 640, 164, -131, -4, -128, 0, 9, 9};
  return run;
}

RunRecord Seeded(uint32_t seed, uint32_t generator) {
  RunRecord run = HandRun();
  run.cave = RUN_CAVE_SEEDED;
  run.caveseed = seed;
  run.generator = generator;
  return run;
}

RunRecord Carrying(int index, int32_t value, RunRecord run = HandRun()) {
  run.carry[index] = value;
  return run;
}

TEST(RunHeader, HeldToWhatAGameRecords) {
  const uint32_t newest = level::kGeneratorVersion;
  const struct {
    const char *what;
    RunRecord run;
    const char *fault;  // "" for none
  } cases[] = {
      {"the classic cave, nothing carried", RunRecord{}, ""},
      {"after the hand's sweep", HandRun(), ""},
      {"the hand under way, above", [] {
         RunRecord r = HandRun();
         r.carry = {1, 640, -40, 640, 164, 45, -4, -128, 1, 0, 0};
         return r;
       }(), ""},
      {"seed 0", Seeded(0, 1), ""},
      {"the last seed", Seeded(99999999, 1), ""},
      {"the newest generator", Seeded(7, newest), ""},
      {"a seed beyond eight digits", Seeded(100000000, 1),
       "the cave seed 100000000 is beyond 99999999"},
      {"the largest seed", Seeded(UINT32_MAX, 1), "the cave seed 4294967295 is beyond 99999999"},
      {"generator 0", Seeded(7, 0), "unknown cave generator version 0 (this game knows 1 to"},
      {"a generator to come", Seeded(7, newest + 1), "unknown cave generator version"},
      {"the largest generator", Seeded(7, UINT32_MAX), "unknown cave generator version 4294967295"},
      {"the classic cave with a seed", [] { RunRecord r; r.caveseed = 5; return r; }(),
       "the classic cave with a cave seed"},
      {"an unknown cave kind", [] { RunRecord r; r.cave = 2; return r; }(), "unknown cave kind 2"},
      {"level 4", [] { RunRecord r; r.level = 4; return r; }(), "impossible level 4"},
      {"level INT_MIN", [] { RunRecord r; r.level = INT_MIN; return r; }(), "impossible level -2147483648"},
      {"gravity 3", [] { RunRecord r; r.gravity = 3; return r; }(), "impossible gravity 3"},
      {"ship 2", [] { RunRecord r; r.ship = 2; return r; }(), "impossible ship 2"},
      {"the hand's flag 2", Carrying(0, 2), "the hand's flag 2 (0 to 1)"},
      {"a hand wider than any", Carrying(3, INT_MAX), "the hand picture's width 2147483647"},
      {"a hand of no height", Carrying(4, 0), "the hand picture's height 0 (1 to 4096)"},
      {"the hand turned far", Carrying(5, INT_MIN), "the hand's angle -2147483648 (-131 to 45)"},
      {"the hand past its start", Carrying(5, 46), "the hand's angle 46"},
      {"the hand turning the other way", Carrying(6, 4), "the hand's turn 4, not -4"},
      {"the hand turning at INT_MAX", Carrying(6, INT_MAX), "the hand's turn 2147483647"},
      {"another last angle", Carrying(7, INT_MIN), "the hand's last angle -2147483648, not -128"},
      {"the divider at 2", Carrying(8, 2), "the hand's tick divider 2"},
      {"the pivot inside the playfield", Carrying(2, 100), "the hand's pivot at y 100"},
      {"the pivot at INT_MAX", Carrying(1, INT_MAX), "the hand's pivot at x 2147483647, not 640"},
      {"a hand of state but no start", Carrying(8, 1, RunRecord{}),
       "the hand picture's width 0"},
      {"the animation tick 10", Carrying(9, 10), "the block-animation tick 10 (0 to 9)"},
      {"the animation tick -1", Carrying(9, -1), "the block-animation tick -1"},
      {"the animation tick INT_MAX", Carrying(9, INT_MAX), "the block-animation tick 2147483647"},
      {"the repeat delay 10", Carrying(10, 10), "the speed keys' repeat delay 10 (0 to 9)"},
      {"the repeat delay INT_MIN", Carrying(10, INT_MIN), "the speed keys' repeat delay -2147483648"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string fault = RunHeaderFault(c.run);
    if (!*c.fault) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
      EXPECT_EQ(fault.find('\n'), std::string::npos) << "more than one line";
    }
  }
}

// Every state the world carries from one game to the next passes: the hand
// set off from either side, at every tick of its sweep, set off again while
// it sweeps, with the speed keys and the animations at every step of their
// counts.
class CarriedByTheWorld : public worldtest::WorldTest {};

TEST_F(CarriedByTheWorld, EveryStatePasses) {
  StartGame();
  RunRecord run;
  bool sweeping = false, swept = false, delayed = false, animated = false;
  int games = 1;
  for (int tick = 0; tick < 2000; tick++) {
    int input = tick % 2 ? INPUT_THRUST : 0;
    if (tick == 1000) KillShip();  // the game ends once the level has coasted
    if (tick % 300 == 10 || tick == 150) input |= INPUT_HAND;
    if (tick % 37 < 3) input |= tick % 4 < 2 ? INPUT_FASTER : INPUT_SLOWER;
    if (PlayTick(input) != TICK_GOING) {
      // The next game starts from what this one leaves.
      ASSERT_EQ(InitGame(seed + games), 0);
      games++;
    }
    CarriedState carry = SaveCarriedState();
    std::copy(carry.begin(), carry.end(), run.carry.begin());
    std::string fault = RunHeaderFault(run);
    ASSERT_EQ(fault, "") << "tick " << tick;
    sweeping |= carry[0] == 1;
    swept |= carry[0] == 0 && carry[5] == -131;
    delayed |= carry[10] == 9;
    animated |= carry[9] == 9;
  }
  EXPECT_TRUE(sweeping && swept && delayed && animated)
      << "not every kind of state was carried: " << sweeping << swept << delayed << animated;
  EXPECT_GT(games, 1) << "no game ended, so none was carried into the next";
}

}  // namespace
