// The high-score table and its scrambled 200-byte file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "hiscore.h"
#include "support/headless.h"

namespace {

struct Entry {
  const char *name;
  int score;
};

void ExpectTable(const Entry (&expected)[HISCORE_PLACES], const char *label) {
  for (int i = 0; i < HISCORE_PLACES; i++) {
    EXPECT_STREQ(sHiScorers[i], expected[i].name) << label << ", place " << i;
    EXPECT_EQ(iHiScores[i], expected[i].score) << label << ", place " << i;
  }
}

const Entry kDefaultTable[HISCORE_PLACES] = {
    {"PLY1", 200}, {"PLY1", 190}, {"PLY1", 180}, {"PLY1", 170}, {"PLY1", 160},
    {"PLY1", 150}, {"PLY1", 140}, {"PLY1", 130}, {"PLY1", 120}, {"PLY1", 110},
};

class HiScores : public ::testing::Test {
 protected:
  void SetUp() override { FillHiScores(); }
  void TearDown() override { FillHiScores(); }
  TempDirGuard dir;
};

TEST_F(HiScores, DefaultTable) { ExpectTable(kDefaultTable, "defaults"); }

TEST_F(HiScores, PlaceOfAScoreIsStrict) {
  const struct {
    int score;
    int place;
  } cases[] = {{110, -1}, {111, 9}, {-5, -1}, {200, 1}, {201, 0}, {155, 5}, {150, 6}};
  for (const auto &c : cases) EXPECT_EQ(CheckScore(c.score), c.place) << c.score;
}

TEST_F(HiScores, InsertionMovesTheLowerEntriesDown) {
  EXPECT_EQ(AddScore("ACE", 500), 0);
  EXPECT_EQ(AddScore("TIE", 200), 2);
  EXPECT_EQ(AddScore("LOW", 110), -1);
  EXPECT_EQ(AddScore("LAST", 131), 9);
  const Entry expected[HISCORE_PLACES] = {
      {"ACE", 500}, {"PLY1", 200}, {"TIE", 200}, {"PLY1", 190}, {"PLY1", 180},
      {"PLY1", 170}, {"PLY1", 160}, {"PLY1", 150}, {"PLY1", 140}, {"LAST", 131},
  };
  ExpectTable(expected, "after insertions");
}

TEST_F(HiScores, LongNamesAreCutToNineCharacters) {
  EXPECT_EQ(AddScore("ABCDEFGHIJKL", 999), 0);
  EXPECT_STREQ(sHiScorers[0], "ABCDEFGHI");
}

TEST_F(HiScores, FileRoundTrip) {
  AddScore("50%% %s", 1234567890);
  AddScore("minus", -7);  // does not qualify: the table keeps its order
  iHiScores[9] = -2147483647;
  std::strcpy(sHiScorers[9], "a b  ");
  EXPECT_EQ(WriteScores(), 0);
  ASSERT_EQ(ReadFileBytes("scores.dat").size(), 200u);
  FillHiScores();
  ReadScores();
  EXPECT_STREQ(sHiScorers[0], "50%% %s");
  EXPECT_EQ(iHiScores[0], 123456789) << "ten digits are written, nine read back";
  EXPECT_STREQ(sHiScorers[9], "a b  ");
  EXPECT_EQ(iHiScores[9], -21474836) << "the score field keeps nine characters";
  EXPECT_EQ(iHiScores[1], 200);
}

TEST_F(HiScores, DefaultTableRoundTripsAndIsScrambled) {
  WriteScores();
  std::string bytes = ReadFileBytes("scores.dat");
  ASSERT_EQ(bytes.size(), 200u);
  EXPECT_EQ(bytes.find("PLY1"), std::string::npos) << "names are not stored in the clear";
  ReadScores();
  ExpectTable(kDefaultTable, "round trip");
}

TEST_F(HiScores, NegativeScoreReadsBackUnchanged) {
  iHiScores[3] = -1234;
  WriteScores();
  FillHiScores();
  ReadScores();
  EXPECT_EQ(iHiScores[3], -1234);
}

TEST_F(HiScores, MissingFileKeepsTheTable) {
  AddScore("KEEP", 300);
  ReadScores();
  EXPECT_STREQ(sHiScorers[0], "KEEP");
}

// Bytes after the 200th are ignored; a short file reads as if padded with
// zero bytes: empty names and scores of 0.
TEST_F(HiScores, ExtraAndMissingBytes) {
  WriteScores();
  std::string bytes = ReadFileBytes("scores.dat");
  ASSERT_TRUE(WriteFileBytes("scores.dat", bytes + std::string(50, 'x')));
  FillHiScores();
  ReadScores();
  ExpectTable(kDefaultTable, "extra bytes");

  ASSERT_TRUE(WriteFileBytes("scores.dat", bytes.substr(0, 45)));
  ReadScores();
  EXPECT_STREQ(sHiScorers[1], "PLY1");
  EXPECT_EQ(iHiScores[1], 190);
  EXPECT_STREQ(sHiScorers[2], "PLY1") << "the name field of place 2 is whole";
  EXPECT_EQ(iHiScores[2], 0) << "its score field is missing";
  for (int i = 3; i < HISCORE_PLACES; i++) {
    EXPECT_STREQ(sHiScorers[i], "") << i;
    EXPECT_EQ(iHiScores[i], 0) << i;
  }
}

TEST_F(HiScores, UnsortedAndGarbledFileIsTakenAsItIs) {
  WriteScores();
  std::string bytes = ReadFileBytes("scores.dat");
  // Replace place 0's score text by "12ab" and make its name unterminated.
  const unsigned char scramble = static_cast<unsigned char>(bytes[19]);  // a zero byte, scrambled
  const char score[] = "12ab";
  for (int k = 0; k < 10; k++) {
    unsigned char plain = k < 4 ? static_cast<unsigned char>(score[k]) : 0;
    bytes[10 + k] = static_cast<char>(plain ^ scramble);
    bytes[k] = static_cast<char>('Z' ^ scramble);
  }
  ASSERT_TRUE(WriteFileBytes("scores.dat", bytes));
  ReadScores();
  EXPECT_STREQ(sHiScorers[0], "ZZZZZZZZZ");
  EXPECT_EQ(iHiScores[0], 12);
}

// A full disk: the old file stays whole, and the failure is told.
TEST_F(HiScores, FailedWriteKeepsTheOldFile) {
  WriteScores();
  const std::string old = ReadFileBytes("scores.dat");
  AddScore("NEW", 999);
  testing::internal::CaptureStderr();
  int error;
  {
    FileSizeLimitGuard full(100);  // room for the line on stderr, not for the file
    error = WriteScores();
  }
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(said, "vortana: cannot save the high scores to scores.dat: File too large\n");
  EXPECT_EQ(ReadFileBytes("scores.dat"), old);
}

TEST_F(HiScores, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
  ASSERT_TRUE(WriteFileBytes("victim", "not to be touched"));
  ASSERT_EQ(symlink("victim", "scores.dat.new"), 0);
  AddScore("NEW", 999);
  EXPECT_EQ(WriteScores(), 0);
  EXPECT_EQ(ReadFileBytes("victim"), "not to be touched");
  FillHiScores();
  ReadScores();
  EXPECT_STREQ(sHiScorers[0], "NEW");
}

}  // namespace
