// The player's record of a board (its token kept private) and the outbox
// of runs waiting for it, in a folder of their own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/board_files.h"
#include "support/headless.h"

namespace {

const char kUrl[] = "http://127.0.0.1:8080";

BoardRecord FullRecord(void) {
  BoardRecord r;
  r.url = kUrl;
  r.player = {17, "A%s \"Z", std::string(64, 'c')};
  r.daily.day = "2027-01-05";
  r.daily.cave = "cave12345678";
  r.daily.seed = 12345678;
  r.daily.generator = 2;
  r.daily.ranked = true;
  r.daily.ends = 1799193600;
  r.attempt = {4711, 6150418851386915330ull, "cave12345678", "2027-01-05", true};
  return r;
}

void ExpectSame(const BoardRecord &a, const BoardRecord &b) {
  EXPECT_EQ(a.url, b.url);
  EXPECT_EQ(a.player.id, b.player.id);
  EXPECT_EQ(a.player.name, b.player.name);
  EXPECT_EQ(a.player.token, b.player.token);
  EXPECT_EQ(a.daily.day, b.daily.day);
  EXPECT_EQ(a.daily.cave, b.daily.cave);
  EXPECT_EQ(a.daily.seed, b.daily.seed);
  EXPECT_EQ(a.daily.generator, b.daily.generator);
  EXPECT_EQ(a.daily.ranked, b.daily.ranked);
  EXPECT_EQ(a.daily.ends, b.daily.ends);
  EXPECT_EQ(a.attempt.id, b.attempt.id);
  EXPECT_EQ(a.attempt.seed, b.attempt.seed);
  EXPECT_EQ(a.attempt.cave, b.attempt.cave);
  EXPECT_EQ(a.attempt.day, b.attempt.day);
  EXPECT_EQ(a.attempt.first, b.attempt.first);
}

std::string Replaced(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(BoardRecordFile, ReadsBackWhatItWrote) {
  BoardRecord written = FullRecord(), read;
  ASSERT_TRUE(ReadBoardRecordText(BoardRecordText(written), kUrl, &read));
  ExpectSame(read, written);
  BoardRecord empty;
  empty.url = kUrl;
  ASSERT_TRUE(ReadBoardRecordText(BoardRecordText(empty), kUrl, &read));
  ExpectSame(read, empty);
  EXPECT_FALSE(ReadBoardRecordText(BoardRecordText(written), "http://elsewhere", &read))
      << "a record of another board";
  EXPECT_FALSE(ReadBoardRecordText("not a record\n", kUrl, &read));
  EXPECT_FALSE(ReadBoardRecordText("", kUrl, &read));
}

// A part of the record that does not hold together is dropped, and only
// that part.
TEST(BoardRecordFile, DropsThePartsThatDoNotHold) {
  const std::string text = BoardRecordText(FullRecord());
  const struct {
    const char *from, *to;
    bool player, daily, attempt;  // kept
  } cases[] = {
      {"token cccc", "token zzzz", false, true, true},
      {"player 17", "player -3", false, true, true},
      {"name ", "name 0a", false, true, true},
      {"day 2027-01-05", "day 2027-02-30", true, false, true},
      {"cave cave12345678", "cave classic", true, false, true},
      {"generator 2", "generator x", true, false, true},
      {"attemptcave cave12345678", "attemptcave ../../etc", true, true, false},
      {"attempt 4711", "attempt 0", true, true, false},
  };
  for (const auto &c : cases) {
    BoardRecord read;
    ASSERT_TRUE(ReadBoardRecordText(Replaced(text, c.from, c.to), kUrl, &read)) << c.from;
    EXPECT_EQ(read.player.id > 0, c.player) << c.from;
    EXPECT_EQ(!read.daily.day.empty(), c.daily) << c.from;
    EXPECT_EQ(read.attempt.id > 0, c.attempt) << c.from;
  }
}

TEST(BoardRecordFile, IsKeptForThePlayerAlone) {
  TempDirGuard dir;
  std::string why;
  BoardRecord read;
  EXPECT_FALSE(LoadBoardRecord(kUrl, &read, &why));
  EXPECT_EQ(why, "") << "no record yet is no failure";
  ASSERT_TRUE(SaveBoardRecord(FullRecord(), &why)) << why;
  std::string path = std::string(gBoardFolder) + "/" + BoardKey(kUrl) + ".board";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(gBoardFolder, &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
  ASSERT_TRUE(LoadBoardRecord(kUrl, &read, &why)) << why;
  ExpectSame(read, FullRecord());

  chmod(path.c_str(), 0644);
  ASSERT_TRUE(LoadBoardRecord(kUrl, &read, &why)) << why;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a record others could read is made private";

  EXPECT_EQ(BoardKey(kUrl).size(), 16u);
  EXPECT_NE(BoardKey(kUrl), BoardKey("http://127.0.0.1:8081"));
  EXPECT_EQ(BoardKey(kUrl).find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(BoardRecordFile, NeverFollowsALinkOrReadsAPipe) {
  TempDirGuard dir;
  std::string why;
  BoardRecord read;
  ASSERT_EQ(mkdir("elsewhere", 0700), 0);
  ASSERT_EQ(symlink("elsewhere", gBoardFolder), 0);
  EXPECT_FALSE(SaveBoardRecord(FullRecord(), &why));
  EXPECT_NE(why.find("link"), std::string::npos) << why;
  EXPECT_FALSE(LoadBoardRecord(kUrl, &read, &why));
  EXPECT_TRUE(std::filesystem::is_empty("elsewhere")) << "nothing was made in the other folder";
  ASSERT_EQ(unlink(gBoardFolder), 0);
  ASSERT_EQ(mkdir(gBoardFolder, 0700), 0);
  std::string path = std::string(gBoardFolder) + "/" + BoardKey(kUrl) + ".board";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(LoadBoardRecord(kUrl, &read, &why)) << "a named pipe is refused without waiting on it";
  EXPECT_FALSE(why.empty());
}

std::vector<uint8_t> Bytes(const std::string &text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(Outbox, KeepsEachRunOnceForItsBoard) {
  TempDirGuard dir;
  std::string first, again, other, why, bytes;
  EXPECT_TRUE(OutboxRuns(kUrl).empty());
  ASSERT_TRUE(PutInOutbox(kUrl, Bytes("run one"), &first, &why)) << why;
  ASSERT_TRUE(PutInOutbox(kUrl, Bytes("run one"), &again, &why)) << why;
  EXPECT_EQ(first, again) << "the same run is one file";
  ASSERT_TRUE(PutInOutbox(kUrl, Bytes("run two"), &other, &why)) << why;
  std::string theirs;
  ASSERT_TRUE(PutInOutbox("https://other.example.org", Bytes("run one"), &theirs, &why)) << why;
  EXPECT_NE(theirs, first);
  std::vector<std::string> runs = OutboxRuns(kUrl);
  ASSERT_EQ(runs.size(), 2u) << "another board's run is not this one's";
  ASSERT_TRUE(ReadOutboxRun(first, &bytes, &why)) << why;
  EXPECT_EQ(bytes, "run one");
  RemoveFromOutbox(first);
  EXPECT_EQ(OutboxRuns(kUrl), std::vector<std::string>{other});
  EXPECT_FALSE(ReadOutboxRun(first, &bytes, &why));
  struct stat st {};
  ASSERT_EQ(stat(gOutboxFolder, &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(Outbox, PassesOverWhatTheGameDidNotWrite) {
  TempDirGuard dir;
  std::string name, why, bytes;
  ASSERT_TRUE(PutInOutbox(kUrl, Bytes("a run"), &name, &why)) << why;
  std::string folder = std::string(gOutboxFolder) + "/";
  std::string key = BoardKey(kUrl);
  std::ofstream(folder + key + "-notahash.vrun") << "x";
  std::ofstream(folder + key + "-0123456789abcdef.vrun.new-1") << "x";
  std::ofstream(folder + "README") << "x";
  std::string big = key + "-00000000000000ff.vrun";
  std::ofstream(folder + big) << std::string(200 * 1024, 'x');
  std::string linked = key + "-00000000000000aa.vrun";
  ASSERT_EQ(symlink("/etc/passwd", (folder + linked).c_str()), 0);
  std::vector<std::string> runs = OutboxRuns(kUrl);
  EXPECT_EQ(runs.size(), 3u) << "only names of the outbox's own form";
  EXPECT_FALSE(ReadOutboxRun(big, &bytes, &why)) << "larger than any run";
  EXPECT_FALSE(ReadOutboxRun(linked, &bytes, &why)) << "a link is never followed";
  EXPECT_TRUE(ReadOutboxRun(name, &bytes, &why)) << why;
}

}  // namespace
