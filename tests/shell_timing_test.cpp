// The 60 Hz timer callback's counting.
#include <gtest/gtest.h>

#include "global.h"

namespace {

void ResetCounters() {
  speed_counter = 0;
  time_counter = 0;
  time_lapsed = 0;
  fps_counter = 0;
  fps_actual = 0;
}

class TimerCallback : public ::testing::Test {
 protected:
  void SetUp() override { ResetCounters(); }
  void TearDown() override { ResetCounters(); }
};

TEST_F(TimerCallback, SixtyTicksMakeASecond) {
  for (int tick = 1; tick <= 59; tick++) {
    increment_speed_counter();
    if (tick % 3 == 0) fps_counter++;  // a frame every third tick
  }
  EXPECT_EQ(time_lapsed, 0);
  EXPECT_EQ(time_counter, 59);
  EXPECT_EQ(fps_actual, 0);
  increment_speed_counter();
  EXPECT_EQ(time_lapsed, 1);
  EXPECT_EQ(time_counter, 0);
  EXPECT_EQ(fps_actual, 19) << "frames counted during the second";
  EXPECT_EQ(fps_counter, 0);
  EXPECT_EQ(speed_counter, 60);
}

TEST_F(TimerCallback, OwedStepsAccumulateWhileTheLoopIsBehind) {
  for (int i = 0; i < 7; i++) increment_speed_counter();
  int steps = 0;
  while (speed_counter > 0) {
    steps++;
    speed_counter--;
  }
  EXPECT_EQ(steps, 7);
}

TEST_F(TimerCallback, SecondsKeepCountingOverMinutes) {
  for (int i = 0; i < 60 * 125 + 17; i++) increment_speed_counter();
  EXPECT_EQ(time_lapsed, 125);
  EXPECT_EQ(time_counter, 17);
}

}  // namespace
