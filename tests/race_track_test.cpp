// A run's track and splits: the ghost's ship after every tick is the world's
// as the run flies it, the sections are entered where the ship passes their
// first columns, the section times add up to the flight, and the sections
// of a seeded cave are those its carving lays out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/gamerun.h"
#include "core/world/track.h"
#include "world_fixture.h"

namespace {

const std::string kRunFolder = std::string(VORTANA_SOURCE_DIR) + "/tests/data/runs/";
const std::string kShippedLevel = std::string(VORTANA_GAME_DIR) + "/Map.FMP";

class TrackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    level = new MapStore;
    MapError error;
    if (MapLoad(kShippedLevel.c_str(), MAPLOAD_CELLS, level, &error) != 0)
      problem = kShippedLevel + ": " + MapErrorText(error) + ": build the gamedata target";
  }
  static void TearDownTestSuite() {
    delete level;
    level = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(problem.empty()) << problem; }

  static RunRecord Golden(const char *name) {
    RunRecord run;
    std::string why;
    EXPECT_TRUE(LoadRun((kRunFolder + name + ".vrun").c_str(), &run, &why)) << name << ": " << why;
    return run;
  }
  static Track TrackOf(const RunRecord &run) {
    Track track;
    std::string why;
    EXPECT_EQ(FlyTrack(run, *level, &track, &why), 0) << why;
    return track;
  }
  static std::vector<int> Classic() { return level::SectionColumns(level::kShippedSeed, 1); }

  static MapStore *level;
  static std::string problem;
};

MapStore *TrackTest::level = nullptr;
std::string TrackTest::problem;

// Every point is the world after as many ticks of the run, and the flight
// ends where the ship stopped flying.
TEST_F(TrackTest, ThePointsAreTheWorldAsTheRunFliesIt) {
  for (const char *name : {"hard-complete", "platform-crash", "slow-complete"}) {
    SCOPED_TRACE(name);
    RunRecord run = Golden(name);
    Track track = TrackOf(run);
    World w;
    std::string why;
    ASSERT_EQ(StartRun(&w, run, *level, &why), 0) << why;
    ASSERT_EQ(track.points.size(), run.inputs.size() + 1);
    int lost = -1, result = TICK_GOING;
    for (size_t t = 0; t <= run.inputs.size(); t++) {
      const TrackPoint &p = track.points[t];
      ASSERT_EQ(p.distance, w.Map.scrollx) << "tick " << t;
      ASSERT_EQ(p.y, static_cast<int>(w.Ship.y)) << "tick " << t;
      ASSERT_EQ(p.tilt, w.Ship.tilt) << "tick " << t;
      ASSERT_EQ(p.alive, w.Ship.alive) << "tick " << t;
      if (lost < 0 && !w.Ship.alive) lost = static_cast<int>(t);
      if (t < run.inputs.size()) result = PlayTick(w, run.inputs[t], nullptr);
    }
    EXPECT_EQ(track.completed, result == TICK_WON);
    EXPECT_EQ(track.flight, lost) << "the tick the ship stopped flying";
    EXPECT_EQ(track.ship, run.ship);
  }
}

// A section is entered at the first tick whose distance puts the ship's
// left edge over its first column; none after the ship was lost.
TEST_F(TrackTest, SplitsAreWhereTheShipPassesTheSections) {
  std::vector<int> columns = Classic();
  ASSERT_EQ(columns.size(), 10u);
  for (const char *name : {"hard-complete", "platform-crash"}) {
    SCOPED_TRACE(name);
    Track track = TrackOf(Golden(name));
    std::vector<int> splits = SplitTicks(track, columns);
    ASSERT_EQ(splits.size(), columns.size());
    EXPECT_EQ(splits[0], 0);
    for (size_t i = 0; i < columns.size(); i++) {
      int expected = -1;
      for (int t = 0; t < track.flight && expected < 0; t++)
        if (track.points[t].distance + 20 >= 16 * columns[i]) expected = t;
      EXPECT_EQ(splits[i], expected) << "section " << i + 1;
    }
  }
  Track crash = TrackOf(Golden("platform-crash"));
  std::vector<int> splits = SplitTicks(crash, columns);
  EXPECT_GT(splits[3], 0) << "the crash is in section 4";
  EXPECT_EQ(splits[4], -1);
}

// Whole runs: the ten times add up to the ticks to the cave's end, and the
// slowest speed is slower in every section than the hardest level.
TEST_F(TrackTest, SectionTimesAddUpToTheFlight) {
  std::vector<int> columns = Classic();
  Track hard = TrackOf(Golden("hard-complete")), slow = TrackOf(Golden("slow-complete"));
  ASSERT_TRUE(hard.completed && slow.completed);
  std::vector<int> fast = SectionTimes(SplitTicks(hard, columns), hard.flight);
  std::vector<int> slowest = SectionTimes(SplitTicks(slow, columns), slow.flight);
  int sum = 0;
  for (size_t i = 0; i < fast.size(); i++) {
    ASSERT_GT(fast[i], 0) << "section " << i + 1;
    EXPECT_GT(slowest[i], fast[i]) << "section " << i + 1;
    sum += fast[i];
  }
  EXPECT_EQ(sum, hard.flight);
  Track crash = TrackOf(Golden("platform-crash"));
  std::vector<int> times = SectionTimes(SplitTicks(crash, columns), -1);
  EXPECT_GT(times[2], 0);
  EXPECT_EQ(times[3], -1) << "the section of the crash is not flown whole";
}

// A practice run enters its section at tick 0 and never those before it.
TEST_F(TrackTest, APracticeRunStartsInItsSection) {
  std::vector<int> columns = Classic();
  RunRecord run = Golden("hard-complete");
  run.format = RUN_FORMAT;
  run.start = columns[4];
  run.inputs.resize(1200);
  Track track = TrackOf(run);
  EXPECT_EQ(track.start, columns[4]);
  EXPECT_EQ(track.points[0].distance + 20, 16 * columns[4]);
  std::vector<int> splits = SplitTicks(track, columns);
  for (int i = 0; i < 4; i++) EXPECT_EQ(splits[i], -1) << "section " << i + 1;
  EXPECT_EQ(splits[4], 0);
  EXPECT_EQ(TickAtColumn(track, columns[3]), -1);
}

// The text a terminal shows: a line a section, the one the flight ended in
// with how, the flight; the times as printed add up to it, each within a
// hundredth of its own.
TEST_F(TrackTest, SplitsTextForATerminal) {
  std::vector<int> columns = {0, 10, 20};
  auto at = [](std::vector<int> distances, std::vector<int> alive) {
    Track track;
    for (size_t i = 0; i < distances.size(); i++)
      track.points.push_back({distances[i], 100, 0, static_cast<uint8_t>(alive[i])});
    return track;
  };
  struct Case {
    const char *name;
    Track track;
    int flight;
    bool completed;
    int start;
    const char *text;
  } cases[] = {
      {"completed", at({0, 150, 300, 600}, {1, 1, 1, 0}), 3, true, 0,
       "section  1: 0.02 s\nsection  2: 0.01 s\nsection  3: 0.02 s\nflight: 0.05 s\n"},
      {"crashed in the second", at({0, 150, 160, 161}, {1, 1, 0, 0}), 2, false, 0,
       "section  1: 0.02 s\nsection  2: 0.01 s, crashed\nsection  3: not flown\nflight: 0.03 s\n"},
      {"left in the third", at({0, 150, 300, 310}, {1, 1, 1, 1}), 3, false, 0,
       "section  1: 0.02 s\nsection  2: 0.01 s\nsection  3: 0.02 s, left\nflight: 0.05 s\n"},
      {"practice from the second", at({140, 300, 310}, {1, 1, 1}), 2, false, 10,
       "section  1: not flown\nsection  2: 0.02 s\nsection  3: 0.01 s, left\nflight: 0.03 s\n"},
  };
  for (Case &c : cases) {
    c.track.flight = c.flight;
    c.track.completed = c.completed;
    c.track.start = c.start;
    EXPECT_EQ(SplitsText(c.track, columns), c.text) << c.name;
  }
}

// The sections a seeded cave is flown in are those of the layout its
// carving chose (version 2), the classic ten for version 1; every one can
// start a practice game.
TEST_F(TrackTest, SectionColumnsAreTheCarvingsOwn) {
  std::vector<int> classic = Classic();
  for (int s = 0; s < level::kSections; s++) EXPECT_EQ(classic[s], level::SectionStart(s));
  EXPECT_EQ(level::SectionColumns(31337, 1), classic);
  for (uint64_t seed : {20270101ull, 7ull}) {
    level::Carving carving = level::CarveCave(seed, 2);
    ASSERT_TRUE(carving.verdict.ok) << seed;
    std::vector<int> starts;
    for (const level::Leg &leg : carving.legs) starts.push_back(leg.start);
    std::vector<int> columns = level::SectionColumns(seed, 2);
    EXPECT_EQ(columns, starts) << "seed " << seed;
    for (size_t i = 1; i < columns.size(); i++) EXPECT_EQ(PracticeFault(columns[i]), nullptr);
  }
}

}  // namespace
