// The game clock: the counting of one tick, and the loops' sleep between
// ticks on a simulated clock whose wake-ups come as late as a test says:
// exactly 60 ticks a second over ten minutes, a late wake-up neither losing
// nor doubling a tick, a backlog past the limit dropped, the pause and the
// stopped clock owing nothing; on the real clock, a stop signal cuts the
// sleep short.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <thread>
#include <vector>

#include "platform/global.h"

namespace {

constexpr int64_t kSecond = 1000000000;

// The first nanosecond at which tick n of a clock started at 0 is due.
int64_t Due(int64_t n) { return (n * kSecond + 59) / 60; }

void ResetCounters() {
  speed_counter = 0;
  time_counter = 0;
  time_lapsed = 0;
  fps_counter = 0;
  fps_actual = 0;
  quitrequested = 0;
}

class TickCounting : public ::testing::Test {
 protected:
  void SetUp() override { ResetCounters(); }
  void TearDown() override { ResetCounters(); }
};

TEST_F(TickCounting, SixtyTicksMakeASecond) {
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

TEST_F(TickCounting, SecondsKeepCountingOverMinutes) {
  for (int i = 0; i < 60 * 125 + 17; i++) increment_speed_counter();
  EXPECT_EQ(time_lapsed, 125);
  EXPECT_EQ(time_counter, 17);
}

// A simulated monotonic clock: every sleep records the moment asked for
// and ends that much later than asked as the next entry of `late` says (the
// last entry repeats; none: on time).
struct FakeClock {
  int64_t now = 0;
  std::vector<int64_t> late;
  size_t next = 0;
  std::vector<int64_t> asked;
};
FakeClock fake;

int64_t FakeNow(void) { return fake.now; }

void FakeSleepUntil(int64_t when) {
  fake.asked.push_back(when);
  int64_t late = 0;
  if (!fake.late.empty()) late = fake.late[std::min(fake.next++, fake.late.size() - 1)];
  fake.now = std::max(fake.now, when + late);
}

const TickClock kFakeClock{FakeNow, FakeSleepUntil};

class GameClock : public TickCounting {
 protected:
  void SetUp() override {
    TickCounting::SetUp();
    fake = FakeClock();
    SetTickClock(&kFakeClock);
  }
  void TearDown() override {
    StopGameTimer();
    SetTickClock(nullptr);
    TickCounting::TearDown();
  }
  // One pass of a loop: the wait, then every owed tick run.
  int Pass() {
    WaitForTick();
    int ticks = speed_counter.exchange(0);
    total_ += ticks;
    return ticks;
  }
  int64_t total_ = 0;
};

// Ten minutes of a loop that wakes up to three milliseconds late, and
// sometimes draws a frame as long as two ticks: whenever it wakes, it has
// run exactly the ticks due by then, and ten minutes make 36000 ticks and
// 600 seconds.
TEST_F(GameClock, TenMinutesGiveExactlySixtyTicksASecond) {
  for (int i = 0; i < 997; i++) fake.late.push_back((i * 7919) % 3000000);
  fake.late.push_back(0);
  InstallGameTimer();
  int frames = 0;
  while (fake.now < 600 * kSecond) {
    Pass();
    ASSERT_EQ(total_, fake.now * 60 / kSecond) << "at " << fake.now << " ns";
    if (++frames % 10 == 0) fake.now += 2 * kSecond / 60;  // a slow frame
  }
  int64_t expected = fake.now * 60 / kSecond;
  EXPECT_GE(expected, 36000);
  EXPECT_LT(expected, 36000 + 3);
  EXPECT_EQ(time_lapsed, expected / 60);
  EXPECT_EQ(time_counter, expected % 60);
}

// A wake-up late by up to the limit runs every tick due by then, and the
// next sleep asks for the first tick not yet run; from the limit on, only
// the limit is owed and the rest is dropped.
TEST_F(GameClock, ALateWakeUpNeitherLosesNorDoublesATick) {
  const struct {
    int64_t wake;  // when the sleep for tick 1 ends
    int owed;
  } cases[] = {
      {Due(1), 1},
      {Due(1) + 1000000, 1},
      {Due(2) - 1, 1},
      {Due(2), 2},
      {Due(3) + 400000, 3},
      {Due(kMaxOwedTicks), kMaxOwedTicks},
      {Due(kMaxOwedTicks + 1), kMaxOwedTicks},
      {10 * kSecond, kMaxOwedTicks},
  };
  for (const auto &c : cases) {
    SetUp();
    fake.late = {c.wake - Due(1), 0};
    InstallGameTimer();
    EXPECT_EQ(Pass(), c.owed) << "woken at " << c.wake << " ns";
    ASSERT_EQ(fake.asked.size(), 1u);
    EXPECT_EQ(fake.asked[0], Due(1));
    EXPECT_EQ(Pass(), 1) << "the next wait after waking at " << c.wake << " ns";
    ASSERT_EQ(fake.asked.size(), 2u);
    EXPECT_EQ(fake.asked[1], Due(c.wake * 60 / kSecond + 1)) << "after waking at " << c.wake;
    TearDown();
  }
}

// A process stopped for ten seconds goes on with at most the limit of
// ticks, its clock ten seconds behind none of them, and the second after
// has its sixty ticks.
TEST_F(GameClock, ABacklogBeyondTheLimitIsDropped) {
  InstallGameTimer();
  for (int i = 0; i < 30; i++) Pass();
  EXPECT_EQ(total_, 30);
  fake.now += 10 * kSecond;
  EXPECT_EQ(Pass(), kMaxOwedTicks);
  EXPECT_EQ(time_lapsed, 0);
  EXPECT_EQ(time_counter, 30 + kMaxOwedTicks);
  int64_t resumed = fake.now;
  total_ = 0;
  while (fake.now < resumed + kSecond) Pass();
  EXPECT_EQ(total_, 60);
}

// While paused the loop wakes once a tick; released, the counters are
// those of the moment of the hold and the next tick is due a tick later.
TEST_F(GameClock, ThePauseOwesNothing) {
  InstallGameTimer();
  for (int i = 0; i < 50; i++) Pass();
  HoldGameClock();
  for (int i = 0; i < 300; i++) {
    speed_counter = 0;
    WaitForTick();
  }
  EXPECT_EQ(time_lapsed, 5) << "the paused loop's wake-ups count";
  ReleaseGameClock();
  EXPECT_EQ(time_lapsed, 0);
  EXPECT_EQ(time_counter, 50);
  EXPECT_EQ(speed_counter, 0);
  int64_t released = fake.now;
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(fake.now, released + Due(1));
}

// Stopped, the clock owes nothing however long it stands; a wait sleeps
// one tick's length and returns. Started again, it counts from then.
TEST_F(GameClock, AStoppedClockOwesNothing) {
  InstallGameTimer();
  Pass();
  StopGameTimer();
  fake.now += 5 * kSecond;
  int64_t before = fake.now;
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(fake.now, before + kSecond / 60);
  StartGameTimer();
  int64_t started = fake.now;
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(fake.now, started + Due(1));
  EXPECT_EQ(total_, 2);
}

// Owed ticks or a stop already asked for: no sleep at all.
TEST_F(GameClock, NoSleepWhenATickIsOwedOrAStopAsked) {
  InstallGameTimer();
  increment_speed_counter();
  WaitForTick();
  speed_counter = 0;
  quitrequested = 1;
  WaitForTick();
  EXPECT_TRUE(fake.asked.empty());
}

// The headless clock: each sleep of a running clock is one tick.
TEST_F(GameClock, EachHeadlessSleepIsOneTick) {
  static int sleeps = 0;
  sleeps = 0;
  SetTickSleep([] { sleeps++; });
  InstallGameTimer();
  for (int i = 0; i < 100; i++) EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(sleeps, 100);
  StopGameTimer();
  SetTickSleep(nullptr);
}

// A clock that never moves and sleeps an hour whatever it is asked: only
// the stop signal, sent to the sleeping thread, can end the wait.
int64_t Frozen(void) { return 0; }

void SleepAnHour(int64_t) {
  timespec hour{3600, 0};
  nanosleep(&hour, nullptr);
}

TEST_F(TickCounting, AStopSignalCutsTheSleepShort) {
  const TickClock slow{Frozen, SleepAnHour};
  SetTickClock(&slow);
  InstallQuitSignals();
  InstallGameTimer();
  pthread_t sleeper = pthread_self();
  std::thread signaller([sleeper] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(sleeper, SIGTERM);
  });
  auto start = std::chrono::steady_clock::now();
  WaitForTick();
  auto slept = std::chrono::steady_clock::now() - start;
  signaller.join();
  StopGameTimer();
  SetTickClock(nullptr);
  EXPECT_EQ(quitrequested, 1);
  EXPECT_EQ(speed_counter, 0);
  EXPECT_LT(slept, std::chrono::minutes(1));
  for (int signum : {SIGTERM, SIGINT, SIGHUP}) signal(signum, SIG_DFL);
}

}  // namespace
