// The 60 Hz timer callback's counting, and the sleep of the loops between
// ticks: driven by a simulated timer thread, the real sleep runs every tick
// exactly once and draws frames only after ticks; a stop signal wakes it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <random>
#include <thread>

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

// A timer driver that accepts the callback and never calls it: the test's
// own thread stands in for the library's timer thread.
int AcceptInt(void (*)(void), long) { return 0; }
void AcceptRemove(void (*)(void)) {}

class LoopSleep : public TimerCallback {
 protected:
  void SetUp() override {
    TimerCallback::SetUp();
    std::memset(&driver_, 0, sizeof driver_);
    driver_.name = driver_.desc = driver_.ascii_name = "simulated timer";
    driver_.install_int = AcceptInt;
    driver_.remove_int = AcceptRemove;
    previous_ = timer_driver;
    timer_driver = &driver_;
    InstallGameTimer();
  }
  void TearDown() override {
    StopGameTimer();
    timer_driver = previous_;
    quitrequested = 0;
    TimerCallback::TearDown();
  }
  TIMER_DRIVER driver_;
  TIMER_DRIVER *previous_ = nullptr;
};

// Ten seconds of ticks come from another thread, in bursts and with gaps of
// varying length, while the loop sleeps between batches as every loop of
// the game does: each tick runs once, every frame follows at least one
// tick, and the clock reads ten seconds at the end.
TEST_F(LoopSleep, TenSimulatedSecondsRunSixHundredTicks) {
  std::atomic<bool> finished{false};
  std::thread timer([&finished] {
    std::mt19937 rng(60);
    for (int tick = 0; tick < 600; tick++) {
      increment_speed_counter();
      if (rng() % 4 != 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 400));
    }
    finished = true;
  });
  int logic = 0;
  int frames = 0;
  int emptyframes = 0;
  while (logic < 600) {
    WaitForTick();
    int batch = 0;
    while (speed_counter > 0) {
      logic++;
      batch++;
      speed_counter -= 1;
    }
    if (batch == 0) emptyframes++;
    frames++;
  }
  timer.join();
  EXPECT_EQ(logic, 600);
  EXPECT_EQ(speed_counter, 0);
  EXPECT_EQ(emptyframes, 0) << "a frame was drawn without a tick";
  EXPECT_LE(frames, 600);
  EXPECT_GT(frames, 1);
  EXPECT_EQ(time_lapsed, 10);
  EXPECT_EQ(time_counter, 0);
}

// A loop asleep with no tick coming wakes when a stop signal arrives.
TEST_F(LoopSleep, AStopSignalWakesASleepingLoop) {
  InstallQuitSignals();
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), SIGTERM);
  });
  WaitForTick();
  signaller.join();
  EXPECT_EQ(quitrequested, 1);
  EXPECT_EQ(speed_counter, 0);
  for (int signum : {SIGTERM, SIGINT, SIGHUP}) signal(signum, SIG_DFL);
}

// Owed ticks or a stop already asked for: no sleep at all.
TEST_F(LoopSleep, NoSleepWhenATickIsOwedOrAStopAsked) {
  static int sleeps = 0;
  SetTickSleep([] { sleeps++; });
  increment_speed_counter();
  WaitForTick();
  speed_counter = 0;
  quitrequested = 1;
  WaitForTick();
  SetTickSleep(nullptr);
  EXPECT_EQ(sleeps, 0);
}

}  // namespace
