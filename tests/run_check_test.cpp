// The limits of a run's header: its cave, its settings and the state
// carried over from the game before, held to what a game of this program
// records. (Every state the world itself carries passes them: the world's
// tests of the carried state.)
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "core/cave/carve.h"
#include "core/world/gamerun.h"

namespace {

// A run as the game records it after a game in which the hand was set off
// (the game's hand picture, 640 x 164) and then finished its sweep.
RunRecord HandRun(void) {
  // A default RunRecord is itself a header that passes, as the first case of the table shows, so
  // only the version and the carried values need setting here.
  RunRecord run;
  run.version = "1.01";
  // The order matters, as the cases change these values by index: 0 the hand's flag, 1 and 2 its
  // pivot, 3 and 4 its width and height, 5 the angle, 6 the step, 7 the last angle, 8 the divider,
  // 9 the animation tick, 10 the repeat delay. The angle is where a sweep from 45 in steps of -4
  // first passes -128: 43 steps give -127, 44 give -131.
  run.carry = {0, 320 + 320, 240, 640, 164, -131, -4, -128, 0, 9, 9};
  return run;
}

// Sets the cave kind together with the seed and the generator, since a classic cave with a seed is
// a fault of its own. Both numbers are unsigned, so UINT32_MAX reaches the check as 4294967295 and
// not as -1.
RunRecord Seeded(uint32_t seed, uint32_t generator) {
  RunRecord run = HandRun();
  run.cave = RUN_CAVE_SEEDED;
  run.caveseed = seed;
  run.generator = generator;
  return run;
}

// Changes a single carried value of a run that otherwise passes, so the fault found is due to that
// value. The run is taken by value and each case gets its own copy; index must be 0 to 10, as
// nothing here checks it.
RunRecord Carrying(int index, int32_t value, RunRecord run = HandRun()) {
  run.carry[index] = value;
  return run;
}

// Limits are tried from both sides where it matters: seed 99999999 passes and 100000000 does not,
// angle 45 passes and 46 does not. The INT_MIN and INT_MAX cases hold the check to a proper answer
// at the ends of the type as well.
TEST(RunHeader, HeldToWhatAGameRecords) {
  // Taken from the generator itself, so the cases for the newest version and the one after it move
  // along when a version is added.
  const uint32_t newest = level::kGeneratorVersion;
  const struct {
    const char *what;
    RunRecord run;
    // Only a part of the message is needed: the generator 0 case stops at "1 to" because the
    // number after it changes with the newest version.
    const char *fault;  // "" for none
  } cases[] = {
      {"the classic cave, nothing carried", RunRecord{}, ""},
      {"after the hand's sweep", HandRun(), ""},
      {"the hand under way, above", [] {
         RunRecord r = HandRun();
         // Unlike the hand at rest, the flag and the divider are 1, the angle is still at its
         // start of 45 and the pivot is at -40.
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
      {"the hand's flag 2", Carrying(0, 2), "the giant hand neither still nor turning"},
      {"a hand wider than any", Carrying(3, INT_MAX), "the giant hand at a place it never takes"},
      {"a hand of no height", Carrying(4, 0), "the giant hand at rest where no sweep ends"},
      {"the hand turned far", Carrying(5, INT_MIN), "the giant hand turned as it never turns"},
      {"the hand past its start", Carrying(5, 46), "the giant hand turned as it never turns"},
      {"the hand turning the other way", Carrying(6, 4), "the giant hand turned as it never turns"},
      {"the hand turning at INT_MAX", Carrying(6, INT_MAX), "the giant hand turned as it never turns"},
      {"another last angle", Carrying(7, INT_MIN), "the giant hand turned as it never turns"},
      {"the divider at 2", Carrying(8, 2), "the giant hand turned as it never turns"},
      {"the pivot inside the playfield", Carrying(2, 100), "the giant hand at a place it never takes"},
      {"the pivot at INT_MAX", Carrying(1, INT_MAX), "the giant hand at a place it never takes"},
      {"a hand of state but no start", Carrying(8, 1, RunRecord{}),
       "the giant hand at rest where no sweep ends"},
      {"the animation tick 10", Carrying(9, 10), "a block animation tick past its ten"},
      {"the animation tick -1", Carrying(9, -1), "a block animation tick past its ten"},
      {"the animation tick INT_MAX", Carrying(9, INT_MAX), "a block animation tick past its ten"},
      {"the repeat delay 10", Carrying(10, 10), "a speed control delay past its ten ticks"},
      {"the repeat delay INT_MIN", Carrying(10, INT_MIN), "a speed control delay past its ten ticks"},
      {"a practice start before the level", [] { RunRecord r; r.start = -5; return r; }(),
       "a practice start outside the level"},
      {"a practice start past its end", [] { RunRecord r; r.start = 4600; return r; }(),
       "a practice start outside the level"},
      {"a practice start", [] { RunRecord r; r.start = 1340; return r; }(), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string fault = RunHeaderFault(c.run);
    // The empty text needs a branch of its own: find("") succeeds in any string, so the search
    // below would pass whatever fault was reported.
    if (!*c.fault) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
      EXPECT_EQ(fault.find('\n'), std::string::npos) << "more than one line";
    }
  }
}

}  // namespace
