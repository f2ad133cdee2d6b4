// The limits of a run's header. The carried state's come from the world's
// rules: the hand (CreateHand, ProcessHand) starts at the angle 45 with its
// pivot above or below the playfield, turns by -4 every second tick and
// stops once past -128, keeping its last values; the block animations step
// every tenth tick; the speed keys wait 10 ticks, of which the tick that
// pressed them counts the first.
#include "core/run/runcheck.h"

#include <cstdint>
#include <cstdio>

#include "core/cave/carve.h"

namespace {

// The world's playfield, where the hand's pivot is placed.
const int32_t kFrameW = 320;
const int32_t kFrameH = 240;

enum {
  CARRY_HAND,
  CARRY_HAND_X,
  CARRY_HAND_Y,
  CARRY_HAND_PIVOT_X,
  CARRY_HAND_PIVOT_Y,
  CARRY_HAND_ANGLE,
  CARRY_HAND_TURN,
  CARRY_HAND_END,
  CARRY_HAND_DIVIDER,
  CARRY_ANIMATION_TICK,
  CARRY_SPEED_DELAY,
  CARRY_HAND_VALUES = CARRY_HAND_DIVIDER + 1
};
static_assert(CARRY_SPEED_DELAY + 1 == RUN_CARRY_VALUES, "one entry a carried value");

struct CarryRange {
  int index;
  const char *what;
  int32_t low, high;
};

// Once the hand has been set off in some game; before that all its values
// are 0.
const CarryRange kHandRanges[] = {
    {CARRY_HAND, "the hand's flag", 0, 1},
    {CARRY_HAND_PIVOT_X, "the hand picture's width", 1, RUN_HAND_SIDE_MAX},
    {CARRY_HAND_PIVOT_Y, "the hand picture's height", 1, RUN_HAND_SIDE_MAX},
    {CARRY_HAND_ANGLE, "the hand's angle", -131, 45},
    {CARRY_HAND_TURN, "the hand's turn", -4, -4},
    {CARRY_HAND_END, "the hand's last angle", -128, -128},
    {CARRY_HAND_DIVIDER, "the hand's tick divider", 0, 1},
};

const CarryRange kOtherRanges[] = {
    {CARRY_ANIMATION_TICK, "the block-animation tick", 0, 9},
    {CARRY_SPEED_DELAY, "the speed keys' repeat delay", 0, 9},
};

std::string Say(const char *format, long long a, long long b = 0, long long c = 0) {
  char line[160];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

std::string OutOfRange(const CarryRange &r, int32_t value) {
  std::string what = std::string("impossible carried state: ") + r.what + " ";
  if (r.low == r.high) return what + Say("%lld, not %lld", value, r.low);
  return what + Say("%lld (%lld to %lld)", value, r.low, r.high);
}

template <size_t N>
std::string RangeFault(const RunRecord &run, const CarryRange (&ranges)[N]) {
  for (const CarryRange &r : ranges) {
    int32_t v = run.carry[r.index];
    if (v < r.low || v > r.high) return OutOfRange(r, v);
  }
  return "";
}

bool HandNeverStarted(const RunRecord &run) {
  for (int i = 0; i < CARRY_HAND_VALUES; i++)
    if (run.carry[i] != 0) return false;
  return true;
}

std::string HandFault(const RunRecord &run) {
  if (HandNeverStarted(run)) return "";
  std::string fault = RangeFault(run, kHandRanges);
  if (!fault.empty()) return fault;
  int32_t y = run.carry[CARRY_HAND_Y];
  if (y != -40 && y != kFrameH)
    return Say("impossible carried state: the hand's pivot at y %lld (-40 or %lld)", y, kFrameH);
  int32_t x = run.carry[CARRY_HAND_X];
  int32_t expected = kFrameW + run.carry[CARRY_HAND_PIVOT_X] / 2;
  if (x != expected)
    return Say("impossible carried state: the hand's pivot at x %lld, not %lld for its width",
               x, expected);
  return "";
}

std::string CaveFault(const RunRecord &run) {
  if (run.cave == RUN_CAVE_CLASSIC) {
    if (run.caveseed != 0 || run.generator != 0)
      return "the classic cave with a cave seed or a generator version";
    return "";
  }
  if (run.cave != RUN_CAVE_SEEDED) return Say("unknown cave kind %lld", run.cave);
  if (run.caveseed > level::kSeedMax)
    return Say("the cave seed %lld is beyond %lld", run.caveseed, level::kSeedMax);
  if (run.generator < 1 || run.generator > static_cast<uint32_t>(level::kGeneratorVersion))
    return Say("unknown cave generator version %lld (this game knows 1 to %lld)", run.generator,
               level::kGeneratorVersion);
  return "";
}

std::string SettingsFault(const RunRecord &run) {
  if (run.level < 0 || run.level > 3) return Say("impossible level %lld", run.level);
  if (run.gravity < 0 || run.gravity > 2) return Say("impossible gravity %lld", run.gravity);
  if (run.ship < 0 || run.ship > 1) return Say("impossible ship %lld", run.ship);
  return "";
}

}  // namespace

std::string RunHeaderFault(const RunRecord &run) {
  std::string fault = CaveFault(run);
  if (fault.empty()) fault = SettingsFault(run);
  if (fault.empty()) fault = HandFault(run);
  if (fault.empty()) fault = RangeFault(run, kOtherRanges);
  return fault;
}
