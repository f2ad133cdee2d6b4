// The golden runs of tests/data/runs: games recorded once, flown again on the
// shipped level with nothing but its cells and the rules. Each must end as
// recorded, meet every checkpoint of its check file with the same world
// hash, still show the scenarios it is kept for, and agree with its copy in
// the run format with checkpoints. A change that alters them on purpose
// records them again (tests/data/runs/README.md).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "autopilot/golden.h"
#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/game.h"
#include "core/world/gamerun.h"
#include "core/world/map.h"
#include "world_fixture.h"

namespace {

const std::string kRunFolder = std::string(VORTANA_SOURCE_DIR) + "/tests/data/runs/";
const std::string kShippedLevel = std::string(VORTANA_GAME_DIR) + "/Map.FMP";

// Every golden run, by the name of its files (NAME.vrun, NAME.check and the
// copy with checkpoints, NAME-format2.vrun).
const char *const kGoldenRuns[] = {"hard-complete", "platform-crash", "slow-complete"};

std::string Format2Path(const std::string &name) { return kRunFolder + name + "-format2.vrun"; }

// The shipped level's cells, read once for the suite as a verification
// reads them, and the hash of its bytes.
class GoldenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<uint8_t> bytes;
    MapError error;
    level = new MapStore;
    if (MapReadFile(kShippedLevel.c_str(), &bytes, &error) != 0 ||
        MapDecode(bytes.data(), bytes.size(), MAPLOAD_CELLS, level, &error) != 0) {
      problem = kShippedLevel + ": " + MapErrorText(error) + ": build the gamedata target";
      return;
    }
    levelhash = HashBytes(bytes.data(), bytes.size());
  }
  static void TearDownTestSuite() {
    delete level;
    level = nullptr;
  }

  void SetUp() override { ASSERT_TRUE(problem.empty()) << problem; }

  // The run and its check file, or a fatal failure naming what is wrong.
  void Load(const std::string &name, RunRecord *run, golden::CheckFile *check) {
    std::string why;
    ASSERT_TRUE(LoadRun((kRunFolder + name + ".vrun").c_str(), run, &why)) << name << ": " << why;
    ASSERT_TRUE(golden::ReadCheckFile(kRunFolder + name + ".check", check, &why)) << why;
    ASSERT_EQ(levelhash, run->levelhash) << name << " was flown on another level than " << kShippedLevel
                                         << ": the level tool changed the shipped level; record the "
                                            "golden runs again if that was meant";
  }

  // The run and its world set up at the run's start.
  void Start(const std::string &name, RunRecord *run, World *w) {
    golden::CheckFile check;
    ASSERT_NO_FATAL_FAILURE(Load(name, run, &check));
    std::string why;
    ASSERT_EQ(StartRun(w, *run, *level, &why), 0) << why;
  }

  static MapStore *level;
  static uint64_t levelhash;
  static std::string problem;
};

MapStore *GoldenTest::level = nullptr;
uint64_t GoldenTest::levelhash = 0;
std::string GoldenTest::problem;

class GoldenRun : public GoldenTest, public ::testing::WithParamInterface<const char *> {};

// The verification's own path (SimulateRun) gives the recorded result; flown
// again tick by tick, every checkpoint's world hash is the recorded one and
// the run shows what it is kept for.
TEST_P(GoldenRun, FliesAsRecorded) {
  const std::string name = GetParam();
  RunRecord run;
  golden::CheckFile check;
  ASSERT_NO_FATAL_FAILURE(Load(name, &run, &check));
  EXPECT_EQ(run.format, RUN_FORMAT_FIRST) << "the golden runs are kept in the first format";

  RunRecord simulated;
  std::string why;
  ASSERT_EQ(SimulateRun(run, *level, &simulated, &why), 0) << why;
  EXPECT_EQ(RunDifferences(run, simulated), "") << "golden run " << name << " re-simulated";
  EXPECT_TRUE(simulated.checkpoints.empty()) << "a run of the first format records none";

  RunRecord watched;
  golden::Watch watch;
  ASSERT_EQ(golden::WatchRunAgain(run, *level, &watched, &watch, &why), 0) << why;
  EXPECT_TRUE(watched == simulated) << "watched, the run flies as SimulateRun flies it";
  EXPECT_EQ(golden::CompareCheckpoints(check.checkpoints, watch.checkpoints), "")
      << "golden run " << name;
  EXPECT_EQ(golden::ScenarioList(check.covers & ~watch.seen), "")
      << "golden run " << name << " no longer shows these scenarios";
}

// Its copy with checkpoints is the run flown again in the second format:
// the same bytes as SimulateRun makes of it, a checkpoint for every whole
// 600 ticks, each the low half of the check file's hash at that tick, and
// it verifies.
TEST_P(GoldenRun, ItsCopyWithCheckpointsAgrees) {
  const std::string name = GetParam();
  RunRecord run;
  golden::CheckFile check;
  ASSERT_NO_FATAL_FAILURE(Load(name, &run, &check));
  RunRecord second = run;
  second.format = RUN_FORMAT;
  RunRecord flown;
  std::string why;
  ASSERT_EQ(SimulateRun(second, *level, &flown, &why), 0) << why;
  ASSERT_EQ(flown.checkpoints.size(), run.inputs.size() / RUN_CHECKPOINT_TICKS);
  for (size_t i = 0; i < flown.checkpoints.size(); i++) {
    int tick = static_cast<int>((i + 1) * RUN_CHECKPOINT_TICKS);
    auto at = std::find_if(check.checkpoints.begin(), check.checkpoints.end(),
                           [tick](const golden::Checkpoint &c) { return c.tick == tick; });
    ASSERT_NE(at, check.checkpoints.end()) << "tick " << tick;
    EXPECT_EQ(flown.checkpoints[i], static_cast<uint32_t>(at->hash)) << "tick " << tick;
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeRun(flown, &bytes, &why)) << why;
  RunRecord kept;
  ASSERT_TRUE(LoadRun(Format2Path(name).c_str(), &kept, &why)) << why;
  EXPECT_TRUE(kept == flown) << Format2Path(name) << " is not the run flown again";
  RunRecord again;
  ASSERT_EQ(SimulateRun(kept, *level, &again, &why), 0) << why;
  EXPECT_EQ(RunDifferences(kept, again), "");
}

// On every tick of the run the crash test's masks give the answers of the
// plain pixel scan over the ship: whether it meets rock, at which pixel,
// and which block it knocks out. The world is looked at where the tick's
// own crash test sees it: the ship moved, the level not yet scrolled. The
// autopilot that flew the runs keeps clear of rock, so the ship is also put
// at eight other heights of the frame, different each tick, where it meets
// the rock of the level as the game has changed it.
TEST_P(GoldenRun, TheMasksAnswerAsThePixelScanOnEveryTick) {
  RunRecord run;
  World w;
  ASSERT_NO_FATAL_FAILURE(Start(GetParam(), &run, &w));
  int hits = 0, result = TICK_GOING;
  for (size_t tick = 0; tick < run.inputs.size() && result == TICK_GOING; tick++) {
    WorldRecords before = w;
    size_t mark = LevelMark(w.level);
    PlayTick(w, run.inputs[tick], nullptr);
    double y = w.Ship.y;
    LevelRollBack(w.level, mark);
    LevelEndJournal(w.level);  // the tick itself, flown again below, is not to be noted
    static_cast<WorldRecords &>(w) = before;
    for (int k = -1; k < 8; k++) {
      w.Ship.y = k < 0 ? y : static_cast<double>((tick * 7 + k * 29) % 232) - 3.5;
      hits += worldtest::ReferenceCrashScan(w).hit;
      ASSERT_EQ(worldtest::CompareCrashTests(w), "") << "tick " << tick << " y " << w.Ship.y;
    }
    w.Ship.y = before.Ship.y;
    result = PlayTick(w, run.inputs[tick], nullptr);
  }
  EXPECT_GT(hits, static_cast<int>(run.inputs.size())) << "the ship met little rock";
  World plain;
  ASSERT_NO_FATAL_FAILURE(Start(GetParam(), &run, &plain));
  for (size_t tick = 0; tick < run.inputs.size(); tick++)
    if (PlayTick(plain, run.inputs[tick], nullptr) != TICK_GOING) break;
  EXPECT_TRUE(SameWorld(w, plain)) << "the looks changed the flight";
}

// A game may be left at any tick: what the run's world would carry into the
// next game at each of them is a state the check takes.
TEST_P(GoldenRun, EveryStateItCouldCarryOnIsTaken) {
  RunRecord run;
  World w;
  ASSERT_NO_FATAL_FAILURE(Start(GetParam(), &run, &w));
  std::set<std::vector<int32_t>> states;
  for (size_t tick = 0; tick < run.inputs.size(); tick++) {
    int result = PlayTick(w, run.inputs[tick], nullptr);
    CarriedState carry = CarryOut(w);
    const char *fault = CarriedStateFault(carry);
    ASSERT_EQ(fault, nullptr) << "tick " << tick << ": " << fault;
    states.insert(std::vector<int32_t>(carry.begin(), carry.end()));
    if (result != TICK_GOING) break;
  }
  EXPECT_GT(states.size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Kept, GoldenRun, ::testing::ValuesIn(kGoldenRuns),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Every run kept in the folder is one of the table above, with its check
// file and its copy with checkpoints, and every run of the table is kept.
TEST(GoldenRunFolder, HoldsTheRunsTheTestFlies) {
  std::set<std::string> kept, checks;
  for (const auto &entry : std::filesystem::directory_iterator(kRunFolder)) {
    std::string stem = entry.path().stem().string();
    if (entry.path().extension() == ".vrun") kept.insert(stem);
    if (entry.path().extension() == ".check") checks.insert(stem);
  }
  std::set<std::string> table(std::begin(kGoldenRuns), std::end(kGoldenRuns));
  std::set<std::string> runs = table;
  for (const std::string &name : table) runs.insert(name + "-format2");
  EXPECT_EQ(kept, runs);
  EXPECT_EQ(checks, table);
}

// A golden run changed in one input meets its checkpoints up to that tick
// and differs from the first one after it: the hashes see a change of the
// world at once and say from when. In the run format with checkpoints the
// verification names the ten seconds in which it happened.
TEST_F(GoldenTest, OneChangedInputDiffersFromTheNextCheckpoint) {
  struct Case {
    const char *run;
    int tick;  // the input changed, counted from 0
    int bits;  // toggled there
    const char *seconds;  // what the verification says
  };
  const Case cases[] = {
      {"hard-complete", 1000, INPUT_THRUST, "between second 10 and second 20"},
      {"hard-complete", 599, INPUT_THRUST, "between second 0 and second 10"},
      {"hard-complete", 600, INPUT_THRUST, "between second 10 and second 20"},
      {"platform-crash", 2999, INPUT_DOWN | INPUT_THRUST, "between second 40 and second 50"},
      {"slow-complete", 0, INPUT_FASTER, "between second 0 and second 10"},
      {"slow-complete", 43210, INPUT_THRUST, "between second 720 and second 730"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.run << " tick " << c.tick);
    RunRecord run;
    golden::CheckFile check;
    ASSERT_NO_FATAL_FAILURE(Load(c.run, &run, &check));
    ASSERT_LT(static_cast<size_t>(c.tick), run.inputs.size());
    run.inputs[c.tick] ^= static_cast<uint8_t>(c.bits);
    RunRecord flown;
    golden::Watch watch;
    std::string why;
    ASSERT_EQ(golden::WatchRunAgain(run, *level, &flown, &watch, &why), 0) << why;
    int next = (c.tick / golden::kCheckEvery + 1) * golden::kCheckEvery;
    std::string difference = golden::CompareCheckpoints(check.checkpoints, watch.checkpoints);
    std::string at = "checkpoint after tick " + std::to_string(next);
    EXPECT_TRUE(difference.find(at + ":") != std::string::npos ||
                difference.find(at + " was not reached") != std::string::npos)
        << difference;

    RunRecord tampered;
    ASSERT_TRUE(LoadRun(Format2Path(c.run).c_str(), &tampered, &why)) << why;
    tampered.inputs[c.tick] ^= static_cast<uint8_t>(c.bits);
    ASSERT_EQ(SimulateRun(tampered, *level, &flown, &why), 0) << why;
    std::string said = RunDifferences(tampered, flown);
    EXPECT_EQ(said.find(std::string("the world first differs ") + c.seconds), 0u) << said;
  }
}

// A change after the last whole ten seconds meets every checkpoint: when
// the game then ends sooner, the verification names the ten seconds after
// the last checkpoint, in which the recorded game went on; a result changed
// in the file says nothing of the world.
TEST_F(GoldenTest, AChangeAfterTheLastCheckpointShowsInTheResult) {
  RunRecord run;
  std::string why;
  ASSERT_TRUE(LoadRun(Format2Path("hard-complete").c_str(), &run, &why)) << why;
  size_t last = run.checkpoints.size() * RUN_CHECKPOINT_TICKS;
  ASSERT_EQ(last, 7800u);
  RunRecord climbing = run;
  std::fill(climbing.inputs.begin() + static_cast<long>(last), climbing.inputs.end(), INPUT_THRUST);
  RunRecord flown;
  ASSERT_EQ(SimulateRun(climbing, *level, &flown, &why), 0) << why;
  ASSERT_LT(flown.inputs.size(), run.inputs.size()) << "the climb did not end the game";
  EXPECT_EQ(flown.checkpoints, run.checkpoints);
  std::string said = RunDifferences(climbing, flown);
  EXPECT_EQ(said.find("the world first differs between second 130 and second 140; the game ended after "),
            0u)
      << said;

  RunRecord scored = run;
  scored.score += 1;
  ASSERT_EQ(SimulateRun(scored, *level, &flown, &why), 0) << why;
  EXPECT_EQ(RunDifferences(scored, flown), "score 74843, recorded 74844");
}

// A golden run whose header carries a state no game leaves is refused
// before it is flown: StartRun and the verification say why.
TEST_F(GoldenTest, ARunCarryingAnImpossibleStateIsRefused) {
  RunRecord run;
  golden::CheckFile check;
  ASSERT_NO_FATAL_FAILURE(Load("hard-complete", &run, &check));
  const struct {
    int value;  // carried value changed
    int32_t to;
    const char *reason;
  } cases[] = {
      {0, INT32_MAX, "it starts from the giant hand neither still nor turning"},
      {5, INT32_MIN, "it starts from the giant hand turned as it never turns"},
      {9, INT32_MAX, "it starts from a block animation tick past its ten"},
      {10, -7, "it starts from a speed control delay past its ten ticks"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reason);
    RunRecord bad = run;
    bad.carry[static_cast<size_t>(c.value)] = c.to;
    World w;
    std::string why;
    EXPECT_EQ(StartRun(&w, bad, *level, &why), 1);
    EXPECT_EQ(why, c.reason);
    RunRecord flown;
    why.clear();
    EXPECT_EQ(SimulateRun(bad, *level, &flown, &why), 1);
    EXPECT_EQ(why, c.reason);
    golden::Watch watch;
    why.clear();
    EXPECT_EQ(golden::WatchRunAgain(bad, *level, &flown, &watch, &why), 1);
    EXPECT_EQ(why, c.reason);
  }
}

std::string TempPath(const std::string &name) {
  return testing::TempDir() + "golden-" + std::to_string(getpid()) + "-" + name;
}

bool WriteText(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// The reader of check files takes only what the writer writes.
TEST(GoldenCheckFile, ReaderRefusesWhatTheWriterNeverWrites) {
  const std::string path = TempPath("run.check");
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
    ASSERT_TRUE(WriteText(path, c.text));
    golden::CheckFile check;
    std::string why;
    bool read = golden::ReadCheckFile(path, &check, &why);
    if (!c.reason) {
      EXPECT_TRUE(read) << why;
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::remove(path.c_str());
  golden::CheckFile check;
  std::string why;
  EXPECT_FALSE(golden::ReadCheckFile(TempPath("missing.check"), &check, &why));
  EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

// What the writer writes, the reader reads back.
TEST(GoldenCheckFile, WrittenFilesReadBack) {
  const std::string path = TempPath("written.check");
  golden::Watch watch;
  watch.seen = (1u << golden::SCENARIO_HAND) | (1u << golden::SCENARIO_COMPLETED);
  watch.checkpoints = {{0, 0x0123456789abcdefULL}, {600, 2}, {611, 0xffffffffffffffffULL}};
  std::string why;
  ASSERT_TRUE(golden::WriteCheckFile(path, "Made by: a test", watch, &why)) << why;
  golden::CheckFile check;
  ASSERT_TRUE(golden::ReadCheckFile(path, &check, &why)) << why;
  EXPECT_EQ(check.covers, watch.seen);
  ASSERT_EQ(check.checkpoints.size(), 3u);
  EXPECT_EQ(golden::CompareCheckpoints(check.checkpoints, watch.checkpoints), "");
  std::remove(path.c_str());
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
