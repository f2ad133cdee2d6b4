// The board client against a stand-in board: the day's cave, a player
// registered, attempts ready before games, runs sent and kept in the outbox
// until the board settles them, and boards that answer garbage or nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "app/board_client.h"
#include "app/cave.h"
#include "app/hiscore.h"
#include "board_fake_server.h"
#include "platform/http_client.h"
#include "support/headless.h"

namespace {

std::string Day(std::time_t when) {
  char text[16];
  std::tm tm{};
  gmtime_r(&when, &tm);
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

std::string DailyBody(void) {
  std::time_t now = std::time(nullptr);
  return "{\"day\": \"" + Day(now) + "\", \"cave\": \"cave4242\", \"seed\": 4242, \"generator\": 1, \"ranked\": true,"
         " \"ends\": \"" + Day(now + 86400) + "T00:00:00Z\"}";
}

const std::string kToken(64, 'e');

// A board whose answers the test sets by path; what is not set gets 404.
struct FakeBoard {
  std::mutex lock;
  std::map<std::string, FakeReply> replies;
  int attempts = 0;
  FakeServer server{[this](const FakeRequest &r) { return Answer(r); }};

  FakeReply Answer(const FakeRequest &r) {
    std::lock_guard<std::mutex> hold(lock);
    if (r.path == "/v1/attempts" && !replies.count(r.path)) {
      attempts++;
      FakeReply a;
      a.bytes = FakeAnswer(201, "{\"attempt\": " + std::to_string(attempts) + ", \"seed\": \"" +
                                    std::to_string(1000 + attempts) + "\", \"cave\": \"cave4242\", \"first\": true}");
      return a;
    }
    auto found = replies.find(r.path);
    if (found != replies.end()) return found->second;
    FakeReply none;
    none.bytes = FakeAnswer(404, "{\"error\": \"no such resource\"}");
    return none;
  }
  void Set(const std::string &path, int status, const std::string &body) {
    std::lock_guard<std::mutex> hold(lock);
    replies[path].bytes = FakeAnswer(status, body);
  }
  void SetRaw(const std::string &path, const FakeReply &reply) {
    std::lock_guard<std::mutex> hold(lock);
    replies[path] = reply;
  }
  size_t Count(const std::string &path) {
    size_t n = 0;
    for (const FakeRequest &r : server.Seen()) n += r.path.compare(0, path.size(), path) == 0;
    return n;
  }
};

// Polls as the menus do, until done holds (at most 20 s).
bool PollUntil(const std::function<bool()> &done) {
  for (int i = 0; i < 2000; i++) {
    PollBoard();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Each test starts the client on its board in a folder of its own and
// leaves the game's choices as it found them.
struct ClientGuard {
  TempDirGuard dir;
  explicit ClientGuard(const std::string &url) {
    std::string why;
    EXPECT_EQ(SetBoardOption(url.c_str(), &why), 0) << why;
    ChooseBoardCave(true);
    OpenBoard();
  }
  ~ClientGuard() {
    CloseBoard();
    ChooseBoardCave(false);
    ChooseClassicCave();
    SelectScoreTable(CaveTableId());
  }
};

RunRecord RunWithSeed(uint64_t seed) {
  RunRecord run;
  run.version = "1.01";
  run.cave = RUN_CAVE_SEEDED;
  run.caveseed = 4242;
  run.generator = 1;
  run.seed = seed;
  run.inputs.assign(90, INPUT_THRUST);
  run.end = RUN_CRASHED;
  run.distance = 90;
  run.score = 180;
  run.seconds = 1;
  return run;
}

// Registered, with the day's cave chosen and an attempt ready.
void ReadyToPlay(FakeBoard *board) {
  ASSERT_TRUE(PollUntil([] { return BoardDailyKnown() != nullptr; })) << Board().daily.failure;
  SyncBoardCave();
  ASSERT_TRUE(CaveIsSeeded());
  ASSERT_EQ(CaveSeed(), 4242u);
  RegisterOnBoard("ACE      ");
  ASSERT_TRUE(PollUntil([] { return BoardAttemptReady(); })) << Board().registration.failure << Board().attempt.failure;
  ASSERT_NE(board->server.Seen().size(), 0u);
}

TEST(BoardClient, PlaysWithTheBoardsSeedAndSendsTheRun) {
  if (!HttpAvailable()) GTEST_SKIP() << "built without libcurl";
  FakeBoard board;
  board.Set("/v1/daily", 200, DailyBody());
  board.Set("/v1/players", 201, "{\"player\": 3, \"name\": \"ACE\", \"token\": \"" + kToken + "\"}");
  ClientGuard client(board.server.Url());
  ReadyToPlay(&board);
  bool registered = false;
  for (const FakeRequest &r : board.server.Seen())
    registered = registered || (r.path == "/v1/players" && r.body == "{\"name\": \"ACE\"}");
  EXPECT_TRUE(registered) << "the name without its blanks";

  std::string record = std::string(gBoardFolder) + "/" + BoardKey(board.server.Url()) + ".board";
  struct stat st {};
  ASSERT_EQ(stat(record.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the token's file";

  uint64_t seed = BoardSeedFor(77);
  EXPECT_EQ(seed, 1001u) << "the first attempt's seed";
  EXPECT_TRUE(Board().game.ranked);
  EXPECT_TRUE(PollUntil([] { return BoardAttemptReady(); })) << "the next attempt is asked for at once";
  EXPECT_EQ(board.attempts, 2);

  board.Set("/v1/runs", 200, "{\"accepted\": true, \"run\": 9, \"rank\": 12, \"of\": 340, \"percentile\": 4,"
                             " \"board\": \"best\"}");
  BoardGameEnded(RunWithSeed(seed));
  EXPECT_EQ(OutboxRuns(board.server.Url()).size(), 1u) << "kept before it is sent";
  ASSERT_TRUE(PollUntil([] { return Board().game.answered; }));
  EXPECT_EQ(Board().game.answer.outcome, RUN_RANKED);
  EXPECT_EQ(Board().game.answer.rank, 12);
  EXPECT_TRUE(OutboxRuns(board.server.Url()).empty()) << "a run the board settled leaves the outbox";
  for (const FakeRequest &r : board.server.Seen())
    if (r.path == "/v1/runs") {
      EXPECT_NE(r.head.find("Authorization: Bearer " + kToken), std::string::npos);
    }
  BoardPracticeGame();
  EXPECT_FALSE(Board().game.board) << "a practice game after it is no game on the board";
  EXPECT_EQ(Board().game.answer.rank, 0) << "nor shows the last game's rank";
}

TEST(BoardClient, KeepsTheRunUntilTheBoardSettlesIt) {
  if (!HttpAvailable()) GTEST_SKIP() << "built without libcurl";
  FakeBoard board;
  board.Set("/v1/daily", 200, DailyBody());
  board.Set("/v1/players", 201, "{\"player\": 3, \"name\": \"ACE\", \"token\": \"" + kToken + "\"}");
  board.Set("/v1/runs", 503, "{\"accepted\": false, \"reason\": \"busy\"}");
  std::string url = board.server.Url();
  ClientGuard client(url);
  ReadyToPlay(&board);
  BoardGameEnded(RunWithSeed(BoardSeedFor(77)));
  ASSERT_TRUE(PollUntil([] { return Board().game.answered; }));
  EXPECT_EQ(Board().game.answer.outcome, RUN_UNSENT);
  EXPECT_EQ(OutboxRuns(url).size(), 1u) << "a busy board leaves the run to be sent later";

  // The next game's end sends it again with its own.
  BoardGameEnded(RunWithSeed(BoardSeedFor(78)));
  ASSERT_TRUE(PollUntil([] { return Board().game.answered && Board().sending.empty(); }));
  EXPECT_EQ(OutboxRuns(url).size(), 2u);
  EXPECT_EQ(board.Count("/v1/runs"), 3u) << "the first run twice, the second once";

  // Started again, the game sends the outbox and a refusal settles them.
  board.Set("/v1/runs", 422, "{\"accepted\": false, \"reason\": \"does not fly to its recorded result\"}");
  CloseBoard();
  std::string why;
  ASSERT_EQ(SetBoardOption(url.c_str(), &why), 0);
  OpenBoard();
  EXPECT_EQ(Board().record.player.id, 3) << "the player's token was kept";
  ASSERT_TRUE(PollUntil([&url] { return Board().sending.empty() && OutboxRuns(url).empty(); }));
  EXPECT_EQ(board.Count("/v1/runs"), 5u);
}

TEST(BoardClient, ABrokenBoardCostsNothingButItsAnswers) {
  if (!HttpAvailable()) GTEST_SKIP() << "built without libcurl";
  FakeBoard board;
  std::string url = board.server.Url();
  const struct {
    const char *name;
    FakeReply reply;
    const char *failure;  // a part of what the client says
  } cases[] = {
      {"garbage", {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\n{\"day\": 5", 0, false, 0},
       "cannot be read"},
      {"html", {FakeAnswer(200, "<html>hello</html>"), 0, false, 0}, "cannot be read"},
      {"deep", {FakeAnswer(200, std::string(3000, '[')), 0, false, 0}, "cannot be read"},
      {"huge", {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 0, false, 8 * 1024 * 1024}, "larger than"},
      {"nothing", {"", 0, false, 0}, "cannot be reached"},
      {"proxy", {FakeAnswer(502, "<html>Bad Gateway</html>"), 0, false, 0}, "answered 502"},
  };
  for (const auto &c : cases) {
    board.SetRaw("/v1/daily", c.reply);
    ClientGuard client(url);
    ASSERT_TRUE(PollUntil([] { return Board().daily.failed; })) << c.name;
    EXPECT_NE(Board().daily.failure.find(c.failure), std::string::npos) << c.name << ": " << Board().daily.failure;
    EXPECT_EQ(BoardDailyKnown(), nullptr) << c.name;
    EXPECT_EQ(BoardSeedFor(77), 77u) << c.name << ": a game without the day's cave is the player's own";
    EXPECT_FALSE(Board().game.board);
  }
}

// A run asked for anew while the first is on its way: the one that comes
// is the last one asked for.
TEST(BoardClient, FetchesTheRunAskedForLast) {
  if (!HttpAvailable()) GTEST_SKIP() << "built without libcurl";
  FakeBoard board;
  board.Set("/v1/daily", 200, DailyBody());
  RunRecord first = RunWithSeed(1), last = RunWithSeed(2);
  std::vector<uint8_t> bytes;
  std::string why;
  ASSERT_TRUE(EncodeRun(first, &bytes, &why)) << why;
  FakeReply slow;
  slow.bytes = FakeAnswer(200, std::string(bytes.begin(), bytes.end()));
  slow.piece = 40;
  board.SetRaw("/v1/runs/1", slow);
  ASSERT_TRUE(EncodeRun(last, &bytes, &why)) << why;
  board.Set("/v1/runs/2", 200, std::string(bytes.begin(), bytes.end()));
  ClientGuard client(board.server.Url());
  FetchBoardRun(1);
  FetchBoardRun(2);
  ASSERT_TRUE(PollUntil([] { return !Board().fetch.ticket; }));
  ASSERT_FALSE(Board().fetch.failed) << Board().fetch.failure;
  RunRecord fetched;
  ASSERT_TRUE(LoadRun(FetchedRunFile(), &fetched, &why)) << why;
  EXPECT_EQ(fetched.seed, 2u);
}

TEST(BoardClient, SaysOnceThatTheBoardCannotBeReached) {
  if (!HttpAvailable()) GTEST_SKIP() << "built without libcurl";
  std::string url;
  {
    FakeServer gone([](const FakeRequest &) { return FakeReply(); });
    url = gone.Url();
  }
  ClientGuard client(url);
  ASSERT_TRUE(PollUntil([] { return Board().daily.failed; }));
  EXPECT_EQ(Board().daily.status, 0);
  EXPECT_FALSE(Board().unreachable.empty());
  ASSERT_NE(BoardNote(), nullptr);
  EXPECT_STREQ(BoardNote(), "the board cannot be reached");
}

}  // namespace
