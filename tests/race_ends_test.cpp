// The record of where the games on a cave ended, beside its table: its
// text read and written, the last thousand ends and the bests kept over
// many games, a damaged file set aside, a full disk that loses only what
// could not be written, and a second copy of the game whose ends stay.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/ends.h"
#include "core/run/run.h"
#include "support/headless.h"

namespace {

class EndsTest : public ::testing::Test {
 protected:
  void SetUp() override { ForgetEnds(); }
  void TearDown() override { ForgetEnds(); }

  // The file as a fresh copy of the game would read it.
  static CaveEnds OnDisk(const char *path = "scores.dat.ends") {
    CaveEnds ends;
    std::string why;
    EXPECT_TRUE(ParseEnds(ReadFileBytes(path), &ends, &why)) << why;
    return ends;
  }
  static GameEnd Crash(int distance, int start = 0) {
    GameEnd e;
    e.distance = distance;
    e.y = 100;
    e.end = RUN_CRASHED;
    e.start = start;
    e.level = 1;
    return e;
  }
  TempDirGuard dir;
};

TEST_F(EndsTest, TheTextReadsBackAsWritten) {
  CaveEnds ends;
  ends.bestdistance = 31234;
  ends.reached = 1953;
  ends.bestsections = {992, 1051, 0, 0};
  ends.ends = {Crash(5120), Crash(28898, 1800)};
  ends.ends[1].end = RUN_LEFT;
  ends.ends[1].ship = 1;
  ends.ends[1].gravity = 2;
  ends.ends[1].y = -8;
  std::string text = EndsText(ends);
  EXPECT_EQ(text,
            "vortana ends 1\nbest 31234 1953 4 992 1051 0 0\n5120 100 1 0 1 0 0\n"
            "28898 -8 3 1800 1 2 1\n");
  CaveEnds back;
  std::string why;
  ASSERT_TRUE(ParseEnds(text, &back, &why)) << why;
  EXPECT_EQ(EndsText(back), text);
  EXPECT_EQ(back.ends, ends.ends);
  ASSERT_TRUE(ParseEnds("vortana ends 1\nbest -1 0 0\n", &back, &why)) << why;
  EXPECT_TRUE(back.ends.empty());
  EXPECT_EQ(back.bestdistance, -1);
}

// Whatever this program never writes is refused with the line that shows it.
TEST_F(EndsTest, ATextOfAnyOtherFormIsRefused) {
  const std::string head = "vortana ends 1\nbest 100 10 2 5 6\n";
  const struct {
    std::string text;
    const char *why;
  } cases[] = {
      {"", "it is empty"},
      {"vortana ends 2\nbest 0 0 0\n", "not a record of where games ended"},
      {"vortana ends 1\n", "the line of bests is missing"},
      {"vortana ends 1\nbest 0 0 0", "its last line is cut"},
      {"vortana ends 1\nbest 0 0 1\n", "line 2 is no line of bests"},
      {"vortana ends 1\nbest 0 0 17" + std::string(17 * 2, ' ') + "\n", "line 2 is no line of bests"},
      {"vortana ends 1\nbest 0 5001 0\n", "line 2 is no line of bests"},
      {"vortana ends 1\nbest 0 0 1 -3\n", "line 2 is no line of bests"},
      {head + "5120 100 1 0 1 0\n", "line 3 is no game's end"},
      {head + "5120 100 4 0 1 0 0\n", "line 3 is no game's end"},
      {head + "5120 100 1 0 4 0 0\n", "line 3 is no game's end"},
      {head + "5120 100 1 0 1 3 0\n", "line 3 is no game's end"},
      {head + "5120 100 1 0 1 0 2\n", "line 3 is no game's end"},
      {head + "-1 100 1 0 1 0 0\n", "line 3 is no game's end"},
      {head + "5120  100 1 0 1 0 0\n", "line 3 is no game's end"},
      {head + "5120 100 1 0 1 0 0 \n", "line 3 is no game's end"},
      {head + "9999999999 100 1 0 1 0 0\n", "line 3 is no game's end"},
      {head + "51x0 100 1 0 1 0 0\n", "line 3 is no game's end"},
      {head + "5120 100 1 0 1 0 0\n\n", "line 4 is no game's end"},
      {std::string(ENDS_MAX_FILE_SIZE + 1, 'x'), "larger than any record"},
  };
  for (const auto &c : cases) {
    CaveEnds ends;
    std::string why;
    EXPECT_FALSE(ParseEnds(c.text, &ends, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

// Many games: the file keeps the last thousand ends, the best distance of
// the games from the start, the furthest reach of any game and the best
// time of each section.
TEST_F(EndsTest, ManyGamesKeepTheLastThousandAndTheBests) {
  const int games = 1200;
  for (int g = 0; g < games; g++) {
    int start = g % 3 == 0 ? 1800 : 0;
    int distance = start ? 50000 + g : 1000 + g;
    std::vector<int> times = {g % 7 == 0 ? 900 + g : -1, 1000 + (g * 37) % 500, -1};
    ASSERT_EQ(RecordEnd("classic", Crash(distance, start), times), 0) << "game " << g;
  }
  CaveEnds disk = OnDisk();
  ASSERT_EQ(disk.ends.size(), 1000u);
  EXPECT_EQ(disk.ends.front(), Crash(1000 + 200, 0)) << "the oldest kept is game 200";
  EXPECT_EQ(disk.ends.back(), Crash(1000 + games - 1, 0));
  EXPECT_EQ(disk.bestdistance, 1000 + games - 1) << "practice games set no best distance";
  EXPECT_EQ(disk.reached, (50000 + 1197 + 20) / 16) << "but they reach further";
  ASSERT_EQ(disk.bestsections.size(), 3u);
  EXPECT_EQ(disk.bestsections[0], 900);
  EXPECT_EQ(disk.bestsections[1], 1000);
  EXPECT_EQ(disk.bestsections[2], 0) << "never flown whole";
  EXPECT_EQ(EndsText(EndsOf("classic")), EndsText(disk));
  EXPECT_EQ(ReadFileBytes("scores.dat.ends").size() < 40000, true);
}

// A file that is no record is set aside as .bad with a line saying so, and
// the record starts afresh with the game that ended; what is no regular
// file is never opened.
TEST_F(EndsTest, ADamagedFileIsSetAside) {
  const struct {
    const char *name;
    void (*make)(void);
  } cases[] = {
      {"another header", [] { WriteFileBytes("scores.dat.ends", "vortana ends 9\nbest 0 0 0\n"); }},
      {"a line cut", [] { WriteFileBytes("scores.dat.ends", "vortana ends 1\nbest 0 0 0\n12 3"); }},
      {"a named pipe", [] { mkfifo("scores.dat.ends", 0600); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ForgetEnds();
    std::remove("scores.dat.ends");
    std::remove("scores.dat.ends.bad");
    c.make();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RecordEnd("classic", Crash(777), {}), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("vortana: scores.dat.ends is damaged ("), 0u) << said;
    EXPECT_NE(said.find("); kept as scores.dat.ends.bad, starting afresh\n"), std::string::npos) << said;
    struct stat st {};
    EXPECT_EQ(stat("scores.dat.ends.bad", &st), 0);
    CaveEnds disk = OnDisk();
    ASSERT_EQ(disk.ends.size(), 1u);
    EXPECT_EQ(disk.ends[0], Crash(777));
  }
}

// A full disk: the old file stays whole, stderr says how many ends wait,
// and they are written with the next save, none lost; a save at the end
// writes what is left.
TEST_F(EndsTest, AFullDiskLosesNothingThatCanStillBeWritten) {
  for (int g = 0; g < 9; g++) ASSERT_EQ(RecordEnd("classic", Crash(10 + g), {}), 0);
  ASSERT_EQ(RecordEnd("classic", Crash(100), {500}), 0);
  const std::string before = ReadFileBytes("scores.dat.ends");
  ASSERT_GT(before.size(), 200u);
  const rlim_t room = 180;  // for the line on stderr, not for the file
  int error;
  testing::internal::CaptureStderr();
  {
    FileSizeLimitGuard full(room);
    error = RecordEnd("classic", Crash(200), {400});
  }
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(said,
            "vortana: cannot save where the game ended to scores.dat.ends: File too large; 1 not "
            "written, kept to save with the next game\n");
  EXPECT_EQ(ReadFileBytes("scores.dat.ends"), before);
  EXPECT_EQ(EndsOf("classic").ends.size(), 11u) << "the game sees the end it could not write";
  EXPECT_EQ(EndsOf("classic").bestsections[0], 400);

  testing::internal::CaptureStderr();
  {
    FileSizeLimitGuard full(room);
    EXPECT_EQ(SaveEndsLeft(), EFBIG);
  }
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(RecordEnd("classic", Crash(300), {}), 0);
  CaveEnds disk = OnDisk();
  ASSERT_EQ(disk.ends.size(), 12u);
  EXPECT_EQ(disk.ends[10], Crash(200));
  EXPECT_EQ(disk.bestsections[0], 400);
  EXPECT_EQ(SaveEndsLeft(), 0) << "nothing is left";

  testing::internal::CaptureStderr();
  {
    FileSizeLimitGuard full(room);
    EXPECT_EQ(RecordEnd("classic", Crash(400), {}), EFBIG);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(SaveEndsLeft(), 0);
  EXPECT_EQ(OnDisk().ends.size(), 13u) << "the save at the end wrote it";
}

// Another copy of the game saves meanwhile: its ends and bests are read
// back and kept by the next save of this one.
TEST_F(EndsTest, ASecondCopysEndsStay) {
  ASSERT_EQ(RecordEnd("classic", Crash(100), {900, -1}), 0);
  CaveEnds other = OnDisk();
  other.ends.push_back(Crash(5000));
  other.bestdistance = 5000;
  other.bestsections = {800, 700};
  ASSERT_TRUE(WriteFileBytes("scores.dat.ends", EndsText(other)));
  ASSERT_EQ(RecordEnd("classic", Crash(300), {850, -1}), 0);
  CaveEnds disk = OnDisk();
  ASSERT_EQ(disk.ends.size(), 3u);
  EXPECT_EQ(disk.ends[1], Crash(5000));
  EXPECT_EQ(disk.bestsections, (std::vector<int>{800, 700}));
  EXPECT_EQ(disk.bestdistance, 5000);
}

// Each cave has its own record, beside its own table.
TEST_F(EndsTest, EachCaveHasItsOwn) {
  ASSERT_EQ(RecordEnd("cave31337v2", Crash(123), {}), 0);
  ASSERT_EQ(RecordEnd("classic", Crash(456), {}), 0);
  EXPECT_EQ(OnDisk("scores-cave31337v2.dat.ends").ends, std::vector<GameEnd>{Crash(123)});
  EXPECT_EQ(OnDisk("scores.dat.ends").ends, std::vector<GameEnd>{Crash(456)});
}

}  // namespace
