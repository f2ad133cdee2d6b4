// Flights of the golden runs through the board's adapter, and runs that do
// not fly to their result.
#include <gtest/gtest.h>

#include "caves.h"
#include "verify.h"

namespace board {
namespace {

// Flies recorded runs through FlyRun and expects the untouched ones to reach their results, and
// altered ones, or ones put in another cave, to fail. The levels are opened once for the whole
// suite, and SetUp stops each test with the stored reason if that failed.
const std::string kRuns = std::string(VORTANA_SOURCE_DIR) + "/tests/data/runs/";

class FlightTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string reason;
    opened = OpenLevels(VORTANA_GAME_DIR, &reason);
    why = reason;
  }
  void SetUp() override { ASSERT_TRUE(opened) << why; }

  RunRecord Load(const char *name) {
    RunRecord run;
    std::string reason;
    EXPECT_TRUE(LoadRun((kRuns + name + ".vrun").c_str(), &run, &reason)) << reason;
    return run;
  }
  std::vector<uint8_t> Classic() {
    std::string reason;
    auto level = CaveLevel(Cave{}, &reason);
    EXPECT_TRUE(level) << reason;
    // An empty vector keeps the test going after the failure above is recorded.
    return level ? level->bytes : std::vector<uint8_t>();
  }

  static bool opened;
  static std::string why;
};
bool FlightTest::opened = false;
std::string FlightTest::why;

TEST_F(FlightTest, GoldenRunsFlyToTheirResults) {
  for (const char *name : {"hard-complete", "platform-crash", "slow-complete"}) {
    std::string reason;
    EXPECT_TRUE(FlyRun(Load(name), Classic(), &reason)) << name << ": " << reason;
  }
}

TEST_F(FlightTest, ChangedRunsDoNot) {
  struct Change {
    const char *what;
    void (*change)(RunRecord *);
    const char *says;
  };
  // Each change is made to a freshly loaded run, so they do not add up. The exclusive or flips the
  // thrust bit of input 300, whichever way it stood.
  const Change changes[] = {
      {"a score raised", [](RunRecord *r) { r->score += 1000; }, "score"},
      {"a thrust left out", [](RunRecord *r) { r->inputs[300] ^= INPUT_THRUST; }, "recorded"},
      {"ticks cut", [](RunRecord *r) { r->inputs.resize(r->inputs.size() / 2); }, "recorded"},
      {"another world seed", [](RunRecord *r) { r->seed += 1; }, "recorded"},
      {"an easier level", [](RunRecord *r) { r->level = 0; }, "recorded"},
  };
  for (const Change &c : changes) {
    RunRecord run = Load("platform-crash");
    c.change(&run);
    std::string reason;
    EXPECT_FALSE(FlyRun(run, Classic(), &reason)) << c.what;
    EXPECT_NE(reason.find("does not fly to its recorded result"), std::string::npos) << c.what << ": " << reason;
    EXPECT_NE(reason.find(c.says), std::string::npos) << c.what << ": " << reason;
  }
}

TEST_F(FlightTest, ARunDoesNotFlyInAnotherCave) {
  std::string reason;
  auto carved = CaveLevel(Cave{true, 12345}, &reason);
  ASSERT_TRUE(carved) << reason;
  EXPECT_NE(carved->hash, Load("hard-complete").levelhash);
  EXPECT_FALSE(FlyRun(Load("hard-complete"), carved->bytes, &reason));
  std::string again;
  // The flight before left the carved cave in this thread's level cache, so this one succeeds only
  // if FlyRun sees that the bytes differ and decodes the classic level again.
  EXPECT_TRUE(FlyRun(Load("hard-complete"), Classic(), &again)) << "the level file is written anew: " << again;
}

}  // namespace
}  // namespace board
