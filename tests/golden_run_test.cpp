// The golden runs of tests/data/runs: games recorded once, flown again on the
// shipped level with the real data file. Each must end as recorded, meet
// every checkpoint of its check file with the same world hash, and still
// show the scenarios it is kept for. A change that alters them on purpose
// records them again (tests/data/runs/README.md).
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "autopilot/golden.h"
#include "platform/display.h"
#include "presentation/explosion.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "app/main.h"
#include "core/world/map.h"
#include "core/run/run.h"
#include "support/headless.h"

namespace {

const std::string kRunFolder = std::string(VORTANA_SOURCE_DIR) + "/tests/data/runs/";
const std::string kShippedLevel = std::string(VORTANA_GAME_DIR) + "/Map.FMP";
const std::string kShippedData = std::string(VORTANA_GAME_DIR) + "/data.dat";

// Every golden run, by the name of its files (NAME.vrun, NAME.check).
const char *const kGoldenRuns[] = {"hard-complete", "platform-crash", "slow-complete"};

// The built data file as `data` for a suite, the game's globals that a run
// changes put back after each test.
class GoldenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    previous = data;
    set_color_depth(16);
    loaded = load_datafile(kShippedData.c_str());
    if (loaded) data = loaded;
  }
  static void TearDownTestSuite() {
    data = previous;
    if (loaded) unload_datafile(loaded);
    loaded = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(loaded, nullptr) << kShippedData << " is missing: build the gamedata target";
    Settings.sound = 0;
    gLevelFile = kShippedLevel.c_str();
  }

  void TearDown() override {
    SetEffectsMade(true);
    UnInitGame();
    RestoreCarriedState(CarriedState{});
    Ship.sprite = nullptr;
    Settings.sound = 1;
    gLevelFile = "Map.FMP";
    difficulty[DIFF_GRAVITY] = 0;
    difficulty[DIFF_LEVEL] = 1;
    bombwave = bombwavecounter = 0;
    rendershake = 0;
    gameticks = 0;
  }

  // The run and its check file, or a fatal failure naming what is wrong.
  void Load(const std::string &name, RunRecord *run, golden::CheckFile *check) {
    std::string why;
    ASSERT_TRUE(LoadRun((kRunFolder + name + ".vrun").c_str(), run, &why)) << name << ": " << why;
    ASSERT_TRUE(golden::ReadCheckFile(kRunFolder + name + ".check", check, &why)) << why;
    uint64_t level = 0;
    ASSERT_TRUE(HashFile(gLevelFile, &level, &why)) << why;
    ASSERT_EQ(level, run->levelhash) << name << " was flown on another level than " << kShippedLevel
                                     << ": the level tool changed the shipped level; record the "
                                        "golden runs again if that was meant";
  }

  static DATAFILE *loaded;
  static DATAFILE *previous;
};

DATAFILE *GoldenTest::loaded = nullptr;
DATAFILE *GoldenTest::previous = nullptr;

// What differs between a recorded result and the one flown again.
std::string ResultDifferences(const RunRecord &recorded, const RunRecord &flown) {
  static const char *const kEnds[] = {"?", "crashed", "completed", "left"};
  std::string text;
  auto differ = [&text](const char *what, long flownvalue, long recordedvalue) {
    if (flownvalue != recordedvalue)
      text += std::string(" ") + what + " " + std::to_string(flownvalue) + " (recorded " +
              std::to_string(recordedvalue) + ")";
  };
  differ("ticks", static_cast<long>(flown.inputs.size()), static_cast<long>(recorded.inputs.size()));
  if (flown.end != recorded.end)
    text += std::string(" ") + kEnds[flown.end] + " (recorded " + kEnds[recorded.end] + ")";
  differ("score", flown.score, recorded.score);
  differ("distance", flown.distance, recorded.distance);
  differ("seconds", flown.seconds, recorded.seconds);
  return text;
}

class GoldenRun : public GoldenTest, public ::testing::WithParamInterface<const char *> {};

// The verification's own path (SimulateRun, without effects) gives the
// recorded result; flown again tick by tick, every checkpoint's world hash is
// the recorded one and the run shows what it is kept for.
TEST_P(GoldenRun, FliesAsRecorded) {
  const std::string name = GetParam();
  RunRecord run;
  golden::CheckFile check;
  ASSERT_NO_FATAL_FAILURE(Load(name, &run, &check));

  RunRecord simulated;
  ASSERT_EQ(SimulateRun(run, &simulated), 0) << LevelError();
  EXPECT_EQ(ResultDifferences(run, simulated), "") << "golden run " << name << " re-simulated";

  // The effects decide nothing: the world runs the same with them and without.
  for (bool effects : {true, false}) {
    SCOPED_TRACE(effects ? "with the effects" : "without the effects");
    SetEffectsMade(effects);
    RunRecord watched;
    golden::Watch watch;
    ASSERT_EQ(golden::WatchRunAgain(run, &watched, &watch), 0) << LevelError();
    SetEffectsMade(true);
    EXPECT_EQ(golden::CompareCheckpoints(check.checkpoints, watch.checkpoints), "")
        << "golden run " << name;
    EXPECT_EQ(golden::ScenarioList(check.covers & ~watch.seen), "")
        << "golden run " << name << " no longer shows these scenarios";
  }
}

INSTANTIATE_TEST_SUITE_P(Kept, GoldenRun, ::testing::ValuesIn(kGoldenRuns),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Every run kept in the folder is one of the table above, with its check
// file, and every run of the table is kept.
TEST(GoldenRunFolder, HoldsTheRunsTheTestFlies) {
  std::set<std::string> kept, checks;
  for (const auto &entry : std::filesystem::directory_iterator(kRunFolder)) {
    std::string file = entry.path().filename().string();
    std::string stem = entry.path().stem().string();
    if (entry.path().extension() == ".vrun") kept.insert(stem);
    if (entry.path().extension() == ".check") checks.insert(stem);
  }
  std::set<std::string> table(std::begin(kGoldenRuns), std::end(kGoldenRuns));
  EXPECT_EQ(kept, table);
  EXPECT_EQ(checks, table);
}

// A golden run changed in one input meets its checkpoints up to that tick
// and differs from the first one after it: the hashes see a change of the
// world at once and say from when.
TEST_F(GoldenTest, OneChangedInputDiffersFromTheNextCheckpoint) {
  struct Case {
    const char *run;
    int tick;  // the input changed
    int bits;  // toggled there
  };
  const Case cases[] = {
      {"hard-complete", 1000, INPUT_THRUST},
      {"platform-crash", 2999, INPUT_DOWN | INPUT_THRUST},
      {"slow-complete", 0, INPUT_FASTER},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.run);
    RunRecord run;
    golden::CheckFile check;
    ASSERT_NO_FATAL_FAILURE(Load(c.run, &run, &check));
    ASSERT_LT(static_cast<size_t>(c.tick), run.inputs.size());
    run.inputs[c.tick] ^= static_cast<uint8_t>(c.bits);
    RunRecord flown;
    golden::Watch watch;
    ASSERT_EQ(golden::WatchRunAgain(run, &flown, &watch), 0);
    int next = (c.tick / golden::kCheckEvery + 1) * golden::kCheckEvery;
    std::string difference = golden::CompareCheckpoints(check.checkpoints, watch.checkpoints);
    EXPECT_NE(difference.find("checkpoint after tick " + std::to_string(next) + ":"),
              std::string::npos)
        << difference;
    UnInitGame();
  }
}

// The reader of check files takes only what the writer writes.
TEST(GoldenCheckFile, ReaderRefusesWhatTheWriterNeverWrites) {
  TempDirGuard dir;
  const char *const kHash = "0123456789abcdef";
  struct Case {
    const char *name;
    std::string text;
    const char *reason;  // part of the reason, or nullptr: accepted
  };
  const Case cases[] = {
      {"whole", std::string("# made by hand\ncovers hand bombwave\ncheckpoint 0 ") + kHash +
                    "\ncheckpoint 600 " + kHash + "\n",
       nullptr},
      {"no covers", std::string("checkpoint 0 ") + kHash + "\n", "lacks"},
      {"no checkpoint", "covers hand\n", "lacks"},
      {"two covers", std::string("covers hand\ncovers\ncheckpoint 0 ") + kHash + "\n", ":2: a second"},
      {"unknown scenario", std::string("covers hand flying\ncheckpoint 0 ") + kHash + "\n",
       "\"flying\""},
      {"short hash", "covers\ncheckpoint 0 0123456789abcde\n", ":2: the hash"},
      {"upper-case hash", "covers\ncheckpoint 0 0123456789ABCDEF\n", ":2: the hash"},
      {"negative tick", std::string("covers\ncheckpoint -1 ") + kHash + "\n", ":2: the tick"},
      {"tick past a run", std::string("covers\ncheckpoint 90001 ") + kHash + "\n", ":2: the tick"},
      {"ticks not rising", std::string("covers\ncheckpoint 600 ") + kHash + "\ncheckpoint 600 " +
                               kHash + "\n",
       ":3: the ticks do not increase"},
      {"trailing word", std::string("covers\ncheckpoint 0 ") + kHash + " x\n", ":2: more than"},
      {"stray line", "covers\nchecks 0\n", ":2: neither"},
      {"larger than a check file", std::string(2 << 20, '#'), "larger"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes("run.check", c.text));
    golden::CheckFile check;
    std::string why;
    bool read = golden::ReadCheckFile("run.check", &check, &why);
    if (!c.reason) {
      EXPECT_TRUE(read) << why;
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  golden::CheckFile check;
  std::string why;
  EXPECT_FALSE(golden::ReadCheckFile("missing.check", &check, &why));
  EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

TEST(GoldenCheckFile, CheckpointsCompareTickByTick) {
  using golden::Checkpoint;
  const std::vector<Checkpoint> recorded = {{0, 1}, {600, 2}, {1200, 3}, {1250, 4}};
  struct Case {
    const char *name;
    std::vector<Checkpoint> flown;
    const char *difference;  // part of it; "" when they agree
  };
  const Case cases[] = {
      {"same", recorded, ""},
      {"second differs", {{0, 1}, {600, 9}, {1200, 8}, {1250, 4}}, "after tick 600: world hash 0000000000000009, recorded 0000000000000002"},
      {"set-up differs", {{0, 5}, {600, 2}, {1200, 3}, {1250, 4}}, "after tick 0:"},
      {"ended early", {{0, 1}, {600, 2}, {1000, 7}}, "after tick 1200 was not reached: the run flown again ended after 1000 ticks"},
      {"last differs", {{0, 1}, {600, 2}, {1200, 3}, {1250, 5}}, "after tick 1250:"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string difference = golden::CompareCheckpoints(recorded, c.flown);
    if (*c.difference == '\0')
      EXPECT_EQ(difference, "");
    else
      EXPECT_NE(difference.find(c.difference), std::string::npos) << difference;
  }
}

}  // namespace
