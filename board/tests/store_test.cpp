// The store, on SQLite and, when BOARD_TEST_POSTGRES names a database (the
// PostgreSQL load script sets it for a throw-away cluster), on PostgreSQL:
// each test in a store of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "db.h"
#include "store.h"

namespace board {
namespace {

// Runs each store test once for every engine that Engines() names. SetUp opens an empty database,
// as a new SQLite file or a new PostgreSQL schema, and migrates it; TearDown takes away what SetUp
// made. A test fills the store through AddPlayer, AddAttempt and Accept, in that order, since an
// attempt carries its player's id and a run carries its attempt's id and flags. It then reads back
// through the store's functions, or through Count for plain SQL. The helpers use EXPECT, so a
// failure in one is recorded while the test goes on.
class StoreTest : public ::testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    std::string error;
    // The parameter is a const char *, so it is made a string to compare the text and not the
    // pointers.
    if (std::string(GetParam()) == "postgresql") {
      db = DbOpen(std::getenv("BOARD_TEST_POSTGRES"), &error);
      ASSERT_TRUE(db) << error;
      // The process id keeps apart test programs that share a cluster, the counter the tests of
      // one process: process 4711 makes test4711_0, then test4711_1.
      schema = "test" + std::to_string(getpid()) + "_" + std::to_string(counter++);
      ASSERT_TRUE(DbScript(db.get(), "CREATE SCHEMA " + schema, &error)) << error;
      // Unqualified table names now resolve to the new schema. This has to come before
      // MigrateStore, or the tables would be made in the connection's default schema.
      ASSERT_TRUE(DbScript(db.get(), "SET search_path TO " + schema, &error)) << error;
    } else {
      // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
      // not a pointer to a literal.
      char folder[] = "/tmp/board-store-XXXXXX";
      ASSERT_TRUE(mkdtemp(folder));
      path = std::string(folder) + "/board.sqlite";
      db = DbOpen(path, &error);
      ASSERT_TRUE(db) << error;
    }
    ASSERT_EQ(MigrateStore(db.get(), &error), 1) << error;
  }
  void TearDown() override {
    std::string error;
    // TearDown also runs when an ASSERT ended SetUp half-way, so the database may be null here.
    // CASCADE drops the tables along with their schema.
    if (db && !schema.empty()) DbScript(db.get(), "DROP SCHEMA " + schema + " CASCADE", &error);
    db.reset();
    if (!path.empty()) {
      // SQLite keeps the -wal and -shm files beside a database in WAL mode. Either may be absent,
      // and unlink then just fails; but rmdir takes only an empty folder, so all three names are
      // tried first.
      for (const char *end : {"", "-wal", "-shm"}) unlink((path + end).c_str());
      rmdir(path.substr(0, path.rfind('/')).c_str());
    }
  }

  int64_t AddPlayer(const std::string &name) {
    // The key is the name in lower case, so "ACE" is stored under "ace". The token's hash is plain
    // text here, "hash of ACE", which the tests hand to StorePlayerOfToken.
    std::string key = name, error;
    for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int64_t id = 0;
    EXPECT_EQ(StoreAddPlayer(db.get(), name, key, "hash of " + name, 1, &id, &error), 1) << error;
    return id;
  }

  Attempt AddAttempt(int64_t player, uint64_t seed, const std::string &day = "2027-01-05") {
    Attempt attempt;
    attempt.player = player;
    attempt.cave = "cave42";
    attempt.seed = seed;
    attempt.begun = 1000;
    attempt.day = day;
    std::string error;
    // The store fills in the attempt's id and whether it is the first of its day. The returned
    // copy carries both on to Accept.
    EXPECT_EQ(StoreAddAttempt(db.get(), &attempt, &error), 1) << error;
    return attempt;
  }

  // An accepted run of the attempt into the day's and the cave's tables.
  int64_t Accept(const Attempt &attempt, int score, int *stored = nullptr) {
    RunRow row;
    row.player = attempt.player;
    row.attempt = attempt.id;
    row.cave = attempt.cave;
    row.seed = attempt.seed;
    // Runs of equal score get the same arrival time, so a tie between them is not settled by this
    // field.
    row.arrived = 1799107200000 + score;
    row.score = score;
    row.distance = score / 2;
    row.ticks = 100;
    row.filehash = "file of " + std::to_string(attempt.id);
    // The length is given because the literal holds a zero byte; without it the string would stop
    // after "VRUN".
    row.file = std::string("VRUN\0\xff\x01", 7) + std::to_string(score);
    std::vector<Board> boards = {{"best", attempt.day}, {"all", ""}};
    // A first attempt thus makes three entries, a later one two.
    if (attempt.first) boards.push_back({"first", attempt.day});
    int64_t id = 0;
    std::string error;
    int status = StoreAcceptedRun(db.get(), row, boards, &id, &error);
    // 0 is a proper answer, given when the attempt already has its run; only a negative status is
    // an error. A caller that wants to tell them apart passes stored.
    EXPECT_GE(status, 0) << error;
    if (stored) *stored = status;
    return status == 1 ? id : 0;
  }

  int64_t Count(const char *sql) {
    DbRows rows;
    std::string error;
    EXPECT_TRUE(DbRun(db.get(), sql, {}, &rows, &error)) << error;
    // -1 stands for no row at all, a value COUNT(*) cannot give.
    return rows.empty() ? -1 : rows[0][0].i;
  }

  DbPtr db;
  // Just one of the two is filled, and TearDown goes by which one it is.
  std::string path, schema;
  // Static, because GoogleTest makes a new fixture object for each test; a plain member would
  // begin at 0 every time and the schema names would repeat.
  static int counter;
};
int StoreTest::counter = 0;

TEST_P(StoreTest, MigratesOnceAndRefusesANewerSchema) {
  std::string error;
  // SetUp has migrated already, so this second call must succeed without recording a migration
  // twice.
  EXPECT_EQ(MigrateStore(db.get(), &error), 1) << error;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM board_migrations"), SchemaVersion());
  // 999 serves as a migration from a later server, so it has to stay above SchemaVersion().
  ASSERT_TRUE(DbRun(db.get(), "INSERT INTO board_migrations (number, applied) VALUES (999, 0)", {}, nullptr, &error));
  EXPECT_EQ(MigrateStore(db.get(), &error), -1);
  EXPECT_NE(error.find("newer server"), std::string::npos) << error;
}

TEST_P(StoreTest, NamesAreUniqueRegardlessOfCase) {
  int64_t ace = AddPlayer("ACE");
  std::string error;
  int64_t id = 0;
  EXPECT_EQ(StoreAddPlayer(db.get(), "ace", "ace", "another hash", 1, &id, &error), 0);
  Player player;
  ASSERT_EQ(StorePlayerOfToken(db.get(), "hash of ACE", &player, &error), 1) << error;
  EXPECT_EQ(player.id, ace);
  EXPECT_EQ(player.name, "ACE");
  EXPECT_EQ(StorePlayerOfToken(db.get(), "no such hash", &player, &error), 0);
  // The same lookup takes a name in any case or, below, an id in decimal.
  ASSERT_EQ(StoreFindPlayer(db.get(), "Ace", &player, &error), 1);
  EXPECT_EQ(player.id, ace);
  ASSERT_EQ(StoreFindPlayer(db.get(), std::to_string(ace), &player, &error), 1);
  EXPECT_EQ(player.name, "ACE");
}

TEST_P(StoreTest, AttemptsKnowTheFirstOfADay) {
  int64_t ace = AddPlayer("ACE"), bob = AddPlayer("BOB");
  EXPECT_TRUE(AddAttempt(ace, 11).first);
  EXPECT_FALSE(AddAttempt(ace, 12).first);
  EXPECT_TRUE(AddAttempt(bob, 13).first);
  EXPECT_TRUE(AddAttempt(ace, 14, "2027-01-06").first);
  EXPECT_FALSE(AddAttempt(ace, 15, "").first) << "an attempt of no day is no day's first";
  // Player and cave both differ from the attempt that holds seed 11, so the seed alone can be the
  // cause of the refusal.
  Attempt again;
  again.player = bob;
  again.cave = "classic";
  again.seed = 11;
  std::string error;
  EXPECT_EQ(StoreAddAttempt(db.get(), &again, &error), 0) << "a seed is given once";
  Attempt read;
  ASSERT_EQ(StoreAttemptOfSeed(db.get(), 11, &read, &error), 1) << error;
  EXPECT_EQ(read.player, ace);
  EXPECT_EQ(read.cave, "cave42");
  EXPECT_EQ(read.day, "2027-01-05");
  EXPECT_TRUE(read.first);
  EXPECT_EQ(read.run, 0);
  EXPECT_EQ(StoreAttemptOfSeed(db.get(), 99, &read, &error), 0);
  // This seed needs 55 significant bits. Passed through a double, which has 53, it would come back
  // as 2 to the 63rd and the comparison would fail.
  uint64_t big = 0x7fffffffffffff00ull;
  AddAttempt(bob, big);
  ASSERT_EQ(StoreAttemptOfSeed(db.get(), big, &read, &error), 1);
  EXPECT_EQ(read.seed, big);
}

TEST_P(StoreTest, AnAcceptedRunIsStoredWholeAndOnce) {
  int64_t ace = AddPlayer("ACE");
  Attempt attempt = AddAttempt(ace, 21);
  int64_t run = Accept(attempt, 500);
  ASSERT_GT(run, 0);
  int stored = -1;
  // The second run has the better score and is still turned away: an attempt is closed by its
  // first accepted run.
  EXPECT_EQ(Accept(attempt, 900, &stored), 0);
  EXPECT_EQ(stored, 0) << "an attempt takes one accepted run";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM runs"), 1) << "nothing of the second run was stored";
  // One entry each in the day's best, the all-time and the day's first table.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM entries"), 3);
  std::string error, file, hash;
  int64_t id = 0;
  ASSERT_EQ(StoreRunOfAttempt(db.get(), attempt.id, &id, &hash, &error), 1);
  EXPECT_EQ(id, run);
  EXPECT_EQ(hash, "file of " + std::to_string(attempt.id));
  ASSERT_EQ(StoreRunFile(db.get(), run, &file, &error), 1) << error;
  EXPECT_EQ(file, std::string("VRUN\0\xff\x01", 7) + "500") << "the file's bytes come back as they went in";
  StoreReport report;
  ASSERT_EQ(StoreCheck(db.get(), &report, &error), 1) << error;
  // The text after << is evaluated only when the check fails, so problems[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(report.problems.empty()) << report.problems[0];
  EXPECT_EQ(report.accepted, 1);
}

TEST_P(StoreTest, TablesRankEachPlayersBest) {
  int64_t ace = AddPlayer("ACE"), bob = AddPlayer("BOB"), cid = AddPlayer("CID");
  Accept(AddAttempt(ace, 31), 300);
  int64_t bobrun = Accept(AddAttempt(bob, 32), 500);
  Accept(AddAttempt(cid, 33), 300);
  Accept(AddAttempt(ace, 34), 200);  // worse: ACE keeps 300
  Board best{"best", "2027-01-05"}, first{"first", "2027-01-05"};
  std::vector<Entry> entries;
  int64_t count = 0;
  std::string error;
  ASSERT_EQ(StoreTable(db.get(), "cave42", best, 1, 10, &entries, &count, &error), 1) << error;
  ASSERT_EQ(count, 3);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "BOB");
  // ACE's and CID's runs share score and arrival time, so the order they were stored in decides.
  EXPECT_EQ(entries[1].name, "ACE") << "of equal scores the earlier run ranks first";
  EXPECT_EQ(entries[2].name, "CID");
  EXPECT_EQ(entries[1].score, 300);
  EXPECT_EQ(entries[2].rank, 3);
  int64_t rank = 0;
  ASSERT_EQ(StoreRankOf(db.get(), "cave42", best, cid, &rank, &error), 1);
  EXPECT_EQ(rank, 3);
  EXPECT_EQ(StoreRankOf(db.get(), "cave42", best, 999, &rank, &error), 0);
  // Asks for one entry from rank 2 on.
  ASSERT_EQ(StoreTable(db.get(), "cave42", best, 2, 1, &entries, &count, &error), 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "ACE");
  ASSERT_EQ(StoreTable(db.get(), "cave42", first, 1, 10, &entries, &count, &error), 1);
  EXPECT_EQ(count, 3) << "the first table holds each player's first attempt";
  Placing placing;
  // BOB's own 500 is left out, so 400 meets 300 and 300 and comes first.
  ASSERT_EQ(StorePlaceRun(db.get(), "cave42", best, bob, 400, bobrun + 100, &placing, &error), 1);
  EXPECT_EQ(placing.rank, 1) << "a run is placed among the other players' entries";
  EXPECT_EQ(placing.count, 3);
  // ACE's 250 is set against BOB's 500 and CID's 300, hence third.
  ASSERT_EQ(StorePlaceRun(db.get(), "cave42", best, ace, 250, 9999, &placing, &error), 1);
  EXPECT_EQ(placing.rank, 3);
  int64_t better = Accept(AddAttempt(cid, 35), 600);
  ASSERT_EQ(StoreTable(db.get(), "cave42", best, 1, 1, &entries, &count, &error), 1);
  EXPECT_EQ(entries[0].run, better) << "a better run takes the player's place";
  EXPECT_EQ(count, 3);
}

TEST_P(StoreTest, ARemovedPlayerLeavesTheTablesAndKeepsTheRuns) {
  int64_t ace = AddPlayer("ACE"), bob = AddPlayer("BOB");
  Accept(AddAttempt(ace, 41), 300);
  int64_t bobrun = Accept(AddAttempt(bob, 42), 500);
  int64_t runs = 0;
  std::string error, file;
  ASSERT_EQ(StoreRemovePlayer(db.get(), bob, &runs, &error), 1) << error;
  EXPECT_EQ(runs, 1);
  std::vector<Entry> entries;
  int64_t count = 0;
  ASSERT_EQ(StoreTable(db.get(), "cave42", Board{"all", ""}, 1, 10, &entries, &count, &error), 1);
  EXPECT_EQ(count, 1);
  // The run's row is still there, as the count below shows, but its file is no longer handed out.
  EXPECT_EQ(StoreRunFile(db.get(), bobrun, &file, &error), 0);
  Player player;
  EXPECT_EQ(StorePlayerOfToken(db.get(), "hash of BOB", &player, &error), 0) << "the token opens nothing";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM runs"), 2) << "the runs are kept";
  int64_t id = 0;
  EXPECT_EQ(StoreAddPlayer(db.get(), "Bob", "bob", "new hash", 1, &id, &error), 0) << "the name stays taken";
}

TEST_P(StoreTest, TheCheckFindsAHalfStoredRun) {
  int64_t ace = AddPlayer("ACE");
  Accept(AddAttempt(ace, 51), 300);
  std::string error;
  // Damages the stored run by hand in two ways: the attempt loses its link to the run, and the
  // all-time entry goes.
  ASSERT_TRUE(DbRun(db.get(), "UPDATE attempts SET run = NULL", {}, nullptr, &error)) << error;
  ASSERT_TRUE(DbRun(db.get(), "DELETE FROM entries WHERE board = 'all'", {}, nullptr, &error)) << error;
  StoreReport report;
  ASSERT_EQ(StoreCheck(db.get(), &report, &error), 1) << error;
  // The checks below also rely on the order in which StoreCheck reports the two.
  ASSERT_EQ(report.problems.size(), 2u);
  EXPECT_NE(report.problems[0].find("attempt does not point"), std::string::npos) << report.problems[0];
  EXPECT_NE(report.problems[1].find("all-time entry"), std::string::npos) << report.problems[1];
}

// PostgreSQL only when a database is named, so that the tests listed where
// there is none are the ones that run.
std::vector<const char *> Engines(void) {
  // The parameters point to string literals, so they stay valid after this vector is gone.
  std::vector<const char *> engines = {"sqlite"};
  if (std::getenv("BOARD_TEST_POSTGRES")) engines.push_back("postgresql");
  return engines;
}

// The function at the end names each test by its engine, as in ".../sqlite", instead of by its
// index.
INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::ValuesIn(Engines()),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
}  // namespace board
