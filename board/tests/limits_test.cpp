// Rates: a burst, then a wait, then what a period gives back.
#include <gtest/gtest.h>
#include <sodium.h>

#include <memory>

#include "limits.h"

namespace board {
namespace {

// Time is passed in as a plain number, so the test moves the clock itself and never sleeps. One
// table holds a separate allowance for each key.
TEST(BoardLimits, ABurstThenAWait) {
  ASSERT_GE(sodium_init(), 0);
  auto table = std::make_unique<RateTable>();
  SetRate(table.get(), 3, 1000);
  int64_t wait = 0;
  for (int i = 0; i < 3; i++) EXPECT_TRUE(TakeRate(table.get(), "a", 0, &wait)) << i;
  EXPECT_FALSE(TakeRate(table.get(), "a", 0, &wait));
  EXPECT_GT(wait, 0);
  // Three takes per 1000 give one back every 333.3, so a whole wait is at most 334.
  EXPECT_LE(wait, 334);
  EXPECT_TRUE(TakeRate(table.get(), "b", 0, &wait)) << "another key has its own rate";
  EXPECT_FALSE(TakeRate(table.get(), "a", wait - 1, &wait));
  EXPECT_TRUE(TakeRate(table.get(), "a", 334, &wait));
  for (int i = 0; i < 3; i++) EXPECT_TRUE(TakeRate(table.get(), "a", 100000, &wait)) << "a full burst again";
  EXPECT_FALSE(TakeRate(table.get(), "a", 100000, &wait)) << "never more than the burst";
}

TEST(BoardLimits, NoLimit) {
  auto table = std::make_unique<RateTable>();
  // A burst of 0 switches the limit off: 10000 takes at one instant all pass.
  SetRate(table.get(), 0, 1000);
  int64_t wait = 0;
  for (int i = 0; i < 10000; i++) ASSERT_TRUE(TakeRate(table.get(), "a", 0, &wait));
}

}  // namespace
}  // namespace board
