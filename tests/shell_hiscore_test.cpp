// The high-score table and its scrambled 200-byte file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/hiscore.h"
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
  AddScore("a b  ", 125);
  EXPECT_EQ(WriteScores(), 0);
  ASSERT_EQ(ReadFileBytes("scores.dat").size(), 200u);
  FillHiScores();
  ReadScores();
  EXPECT_STREQ(sHiScorers[0], "50%% %s");
  EXPECT_EQ(iHiScores[0], 123456789) << "ten digits are written, nine read back";
  EXPECT_STREQ(sHiScorers[9], "a b  ");
  EXPECT_EQ(iHiScores[9], 125);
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

// The default table as the file holds it, unscrambled.
std::string PlainDefaultTable(void) {
  std::string plain;
  for (int i = 0; i < HISCORE_PLACES; i++) {
    std::string score = std::to_string(200 - 10 * i);
    plain += std::string("PLY1") + std::string(6, '\0');
    plain += score + std::string(10 - score.size(), '\0');
  }
  return plain;
}

// Writes plain bytes scrambled as the game stores them.
void WriteScrambled(const std::string &plain) {
  FillHiScores();
  WriteScores();
  const char scramble = ReadFileBytes("scores.dat")[19];  // a zero byte, scrambled
  std::string bytes = plain;
  for (char &b : bytes) b = static_cast<char>(b ^ scramble);
  ASSERT_TRUE(WriteFileBytes("scores.dat", bytes));
}

// A table whose names hold only what name entry can type (space to "z"), as
// far as the name is read, and whose scores are not negative is taken; any
// other is kept aside as scores.dat.bad and the game starts from the
// defaults, saying so on stderr.
TEST_F(HiScores, ATableThatIsNoTableIsKeptAside) {
  const struct {
    const char *what;
    int offset;          // where the bytes replace those of the default table
    std::string bytes;
    size_t size;         // the file is cut to this many bytes
    const char *second;  // the name of place 2 when taken, nullptr when kept aside
  } cases[] = {
      {"the default table", 0, "", 200, "PLY1"},
      {"every kind of character name entry types", 20, "z !0Z@`[a", 200, "z !0Z@`[a"},
      {"an empty name", 20, std::string(1, '\0'), 200, ""},
      {"bytes after the end of a name", 20, std::string("AB\0\x07\xff", 5), 200, "AB"},
      {"a tenth byte, never read", 20, "ABCDEFGHI\x07", 200, "ABCDEFGHI"},
      {"a short file cut inside a name", 0, "", 22, "PL"},
      {"an empty file", 0, "", 0, ""},
      {"a control character", 22, "\x07", 200, nullptr},
      {"an escape character", 20, "\x1b", 200, nullptr},
      {"a brace, beyond z", 23, "{", 200, nullptr},
      {"a tilde", 23, "~", 200, nullptr},
      {"a delete character", 23, "\x7f", 200, nullptr},
      {"a byte above 127", 21, "\xe9", 200, nullptr},
      {"a bad character in the last place", 183, "\x01", 200, nullptr},
      {"a negative score", 190, std::string("-5\0", 3), 200, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string plain = PlainDefaultTable();
    plain.replace(c.offset, c.bytes.size(), c.bytes);
    plain.resize(c.size);
    WriteScrambled(plain);
    const std::string file = ReadFileBytes("scores.dat");
    AddScore("KEEP", 300);
    testing::internal::CaptureStderr();
    ReadScores();
    std::string said = testing::internal::GetCapturedStderr();
    if (c.second) {
      EXPECT_STREQ(sHiScorers[1], c.second);
      EXPECT_EQ(said, "");
      EXPECT_EQ(ReadFileBytes("scores.dat"), file);
      EXPECT_FALSE(std::filesystem::exists("scores.dat.bad"));
    } else {
      ExpectTable(kDefaultTable, c.what);
      EXPECT_EQ(said.rfind("vortana: scores.dat is not a high-score table (", 0), 0u) << said;
      EXPECT_NE(said.find("); kept as scores.dat.bad, starting from the default table\n"),
                std::string::npos)
          << said;
      EXPECT_EQ(ReadFileBytes("scores.dat.bad"), file);
      EXPECT_FALSE(std::filesystem::exists("scores.dat"));
    }
    std::filesystem::remove("scores.dat.bad");
  }
}

// Random bytes, as any file that is not a table: the line names the first
// fault, and the next save writes the defaults beside the kept file.
TEST_F(HiScores, RandomBytesAreNoTable) {
  std::string noise(200, '\0');
  unsigned state = 12345;
  for (char &b : noise) {
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 16);
  }
  ASSERT_TRUE(WriteFileBytes("scores.dat", noise));
  testing::internal::CaptureStderr();
  ReadScores();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("(the name of place 1 holds the byte 0x"), std::string::npos) << said;
  ExpectTable(kDefaultTable, "after random bytes");
  EXPECT_EQ(WriteScores(), 0);
  EXPECT_EQ(ReadFileBytes("scores.dat.bad"), noise);
  ReadScores();
  ExpectTable(kDefaultTable, "the defaults written");
}

// When the bad file cannot be moved aside the game still starts from the
// defaults and says why.
TEST_F(HiScores, ABadTableThatCannotBeMovedAside) {
  std::string plain = PlainDefaultTable();
  plain[190] = '-';
  WriteScrambled(plain);
  ASSERT_EQ(mkdir("scores.dat.bad", 0755), 0);
  ASSERT_TRUE(WriteFileBytes("scores.dat.bad/x", "x"));
  AddScore("KEEP", 300);
  testing::internal::CaptureStderr();
  ReadScores();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "vortana: scores.dat is not a high-score table (place 10 has the score -10); "
            "starting from the default table (cannot keep it as scores.dat.bad: Is a "
            "directory)\n");
  ExpectTable(kDefaultTable, "defaults");
}

// Runs fn in a child process, as another copy of the game in the same
// folder; its exit status.
int InAnotherCopy(const std::function<int(void)> &fn) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A copy of the game as it starts: the table from the file.
void StartCopy(void) {
  FillHiScores();
  ReadScores();
}

// Two copies in one folder, each entering scores into the table it read at
// its start: a save merges the entries on the disk with the ones added here,
// so none of the other copy's is lost, and ties stay in the order they were
// saved in.
TEST_F(HiScores, ASaveKeepsTheEntriesAnotherCopySaved) {
  StartCopy();
  AddScore("MINE", 500);
  AddScore("TIE", 300);
  ASSERT_EQ(InAnotherCopy([] {
              StartCopy();
              AddScore("THEIRS", 600);
              AddScore("TIE", 300);
              return WriteScores();
            }),
            0);
  EXPECT_EQ(WriteScores(), 0);
  const Entry merged[HISCORE_PLACES] = {
      {"THEIRS", 600}, {"MINE", 500}, {"TIE", 300},  {"TIE", 300},  {"PLY1", 200},
      {"PLY1", 190},   {"PLY1", 180}, {"PLY1", 170}, {"PLY1", 160}, {"PLY1", 150},
  };
  ExpectTable(merged, "in memory after the save");
  StartCopy();
  ExpectTable(merged, "on the disk");
  // Saving again adds nothing twice.
  EXPECT_EQ(WriteScores(), 0);
  StartCopy();
  ExpectTable(merged, "saved again");
}

// Copies saving at the same moment, over and over: the lock beside the
// table lets one save at a time, so the table ends with the best of all
// their entries.
TEST_F(HiScores, CopiesSavingAtOnceLoseNoEntry) {
  const int copies = 4, games = 25;
  std::vector<pid_t> pids;
  std::fflush(nullptr);
  for (int c = 0; c < copies; c++) {
    pid_t pid = fork();
    if (pid == 0) {
      StartCopy();
      int status = 0;
      for (int g = 0; g < games; g++) {
        AddScore("COPY", 1000 + g * copies + c);
        status |= WriteScores();
      }
      _exit(status);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  StartCopy();
  for (int p = 0; p < HISCORE_PLACES; p++)
    EXPECT_EQ(iHiScores[p], 1000 + copies * games - 1 - p) << "place " << p;
}

// A lock another copy keeps holding is waited for two seconds at most: the
// save then fails with the reason, the entry stays for the next save, and
// the file keeps what it held.
TEST_F(HiScores, ALockHeldOnIsWaitedForAMomentOnly) {
  StartCopy();
  ASSERT_EQ(WriteScores(), 0);
  const std::string before = ReadFileBytes("scores.dat");
  int lock = open("scores.dat.lock", O_RDWR);
  ASSERT_GE(lock, 0);
  std::fflush(nullptr);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    flock(lock, LOCK_EX);
    char go = 1;
    ssize_t sent = write(ready[1], &go, 1);
    pause();
    _exit(sent == 1 ? 0 : 1);
  }
  char go = 0;
  ASSERT_EQ(read(ready[0], &go, 1), 1);
  AddScore("WAITS", 700);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteScores(), EWOULDBLOCK);
  std::string said = testing::internal::GetCapturedStderr();
  kill(holder, SIGTERM);
  waitpid(holder, nullptr, 0);
  close(lock);
  EXPECT_EQ(said, "vortana: cannot save the high scores to scores.dat: another copy of the game "
                  "holds the table's lock\n");
  EXPECT_EQ(ReadFileBytes("scores.dat"), before);
  EXPECT_EQ(SaveAddedScores(), 0) << "the entry was not kept for the next save";
  StartCopy();
  EXPECT_STREQ(sHiScorers[0], "WAITS");
}

// The table on the disk turned into something else since the start: a save
// keeps a file that is no table aside and merges with the table as this copy
// knew it; a missing file is the built-in table.
TEST_F(HiScores, ASaveOverAFileThatIsNoTable) {
  StartCopy();
  AddScore("KNOWN", 400);
  ASSERT_EQ(WriteScores(), 0);
  ASSERT_TRUE(WriteFileBytes("scores.dat", std::string(200, '\x01')));
  AddScore("NEW", 450);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteScores(), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("kept as scores.dat.bad"), std::string::npos) << said;
  EXPECT_EQ(ReadFileBytes("scores.dat.bad"), std::string(200, '\x01'));
  StartCopy();
  EXPECT_STREQ(sHiScorers[0], "NEW");
  EXPECT_STREQ(sHiScorers[1], "KNOWN");

  std::remove("scores.dat");
  AddScore("ALONE", 250);
  EXPECT_EQ(WriteScores(), 0);
  StartCopy();
  EXPECT_STREQ(sHiScorers[0], "ALONE");
  EXPECT_STREQ(sHiScorers[1], "PLY1");
}

}  // namespace
