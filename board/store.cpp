// The board's queries, written once for both engines.
#include "store.h"

#include <algorithm>
#include <ctime>

#include "rules.h"

namespace board {

namespace {

// A seed is stored as the signed 64-bit number of the same bits.
DbValue Seed(uint64_t seed) { return DbInt(static_cast<int64_t>(seed)); }

// NULL reads as the empty string, the form the structs use for an attempt without a day.
std::string Text(const DbValue &value) { return value.kind == DbValue::NUL ? "" : value.s; }

// Lets a failing step undo the transaction and return its status in one statement; the status
// passes through unchanged, 0 for a refusal or -1 for an error.
int Rollback(Db *db, int status) {
  DbRollback(db);
  return status;
}

// Takes the columns by position: id, player, cave, seed, begun, day, run. A query that feeds it
// must select them in this order. The field first is not set here, as it comes from another table.
void ReadAttempt(const std::vector<DbValue> &row, Attempt *attempt) {
  attempt->id = row[0].i;
  attempt->player = row[1].i;
  attempt->cave = Text(row[2]);
  attempt->seed = static_cast<uint64_t>(row[3].i);
  attempt->begun = row[4].i;
  attempt->day = Text(row[5]);
  // NULL in the store means that no run has used the attempt; callers see that as 0.
  attempt->run = row[6].kind == DbValue::INT ? row[6].i : 0;
}

// Writes one row for accepted and refused runs alike and hands back its id. It opens no
// transaction, so it can stand alone or be a step of a larger one. Whether the run counts as
// accepted is derived from the reason: an empty one stores 1, any other text 0. Attempt 0 is
// stored as NULL.
int InsertRun(Db *db, const RunRow &run, int64_t *id, std::string *error) {
  DbRows rows;
  bool ok = DbRun(db,
                  "INSERT INTO runs (player, attempt, cave, seed, accepted, reason, arrived, endkind, score,"
                  " distance, ticks, seconds, filehash, file) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9,"
                  " $10, $11, $12, $13, $14) RETURNING id",
                  {DbInt(run.player), run.attempt ? DbInt(run.attempt) : DbNull(), DbText(run.cave),
                   Seed(run.seed), DbInt(run.reason.empty() ? 1 : 0), DbText(run.reason), DbInt(run.arrived),
                   DbInt(run.end), DbInt(run.score), DbInt(run.distance), DbInt(run.ticks),
                   DbInt(run.seconds), DbText(run.filehash), DbBlob(run.file)},
                  &rows, error);
  if (!ok) return -1;
  *id = rows[0][0].i;
  return 1;
}

// Puts the run into one table, where a player has one entry per board, cave and day. An existing
// entry is replaced only by a strictly higher score: 700 against 700 leaves the older run in
// place, 701 takes over every column. Keeping the old entry is still success; false means that the
// statement failed.
bool EnterRun(Db *db, const RunRow &run, int64_t id, const std::string &runday, const Board &board,
              std::string *error) {
  return DbRun(db,
               "INSERT INTO entries (board, cave, day, player, run, score, distance, ticks, runday)"
               " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (board, cave, day, player)"
               " DO UPDATE SET run = excluded.run, score = excluded.score, distance = excluded.distance,"
               " ticks = excluded.ticks, runday = excluded.runday WHERE excluded.score > entries.score",
               {DbText(board.board), DbText(run.cave), DbText(board.day), DbInt(run.player), DbInt(id),
                DbInt(run.score), DbInt(run.distance), DbInt(run.ticks), DbText(runday)},
               nullptr, error);
}

// Runs one check, whose query must return a single row with the number of offending rows. A number
// above 0 becomes a line such as "3 attempts pointing at no accepted run". A query that fails is
// reported as a problem too, so that a check that did not run is not mistaken for one that found
// nothing.
void Problem(StoreReport *report, Db *db, const char *what, const char *sql, std::string *error) {
  DbRows rows;
  if (!DbRun(db, sql, {}, &rows, error)) {
    report->problems.push_back(std::string(what) + ": cannot be checked: " + *error);
    return;
  }
  if (rows[0][0].i > 0) report->problems.push_back(std::to_string(rows[0][0].i) + " " + what);
}

// Only ever clears ok, never sets it, so a caller can make several calls with one flag and test it
// once after the last.
int64_t Count(Db *db, const char *sql, std::string *error, bool *ok) {
  DbRows rows;
  if (!DbRun(db, sql, {}, &rows, error)) {
    *ok = false;
    return 0;
  }
  return rows[0][0].i;
}

}  // namespace

// A conflict inserts nothing and so returns no row, which is how a taken name is told from a
// database error without a separate lookup that another request could overtake.
int StoreAddPlayer(Db *db, const std::string &name, const std::string &key,
                   const std::string &tokenhash, int64_t now, int64_t *id, std::string *error) {
  DbRows rows;
  if (!DbRun(db,
             "INSERT INTO players (name, namekey, tokenhash, created) VALUES ($1, $2, $3, $4)"
             " ON CONFLICT DO NOTHING RETURNING id",
             {DbText(name), DbText(key), DbText(tokenhash), DbInt(now)}, &rows, error))
    return -1;
  if (rows.empty()) return 0;
  *id = rows[0][0].i;
  return 1;
}

// Takes the hash, not the token, and must be given it as TokenHash writes it. StoreRemovePlayer
// overwrites the stored hash, so a removed player's old token finds nobody.
int StorePlayerOfToken(Db *db, const std::string &tokenhash, Player *player, std::string *error) {
  DbRows rows;
  if (!DbRun(db, "SELECT id, name, removed FROM players WHERE tokenhash = $1", {DbText(tokenhash)}, &rows,
             error))
    return -1;
  if (rows.empty()) return 0;
  player->id = rows[0][0].i;
  player->name = Text(rows[0][1]);
  // The column holds the time of removal; any value at all means removed.
  player->removed = rows[0][2].kind != DbValue::NUL;
  return 1;
}

// Text made of digits alone is looked up as an id, anything else as a name. Removed players are
// found as well, with their flag set.
int StoreFindPlayer(Db *db, const std::string &idorname, Player *player, std::string *error) {
  // Eighteen digits at most: the largest such number is below 2^63, about 9.2 * 10^18, so stoll
  // cannot overflow. Longer digit strings are looked up as names.
  bool digits = !idorname.empty() && idorname.size() < 19 &&
                std::all_of(idorname.begin(), idorname.end(), [](char c) { return c >= '0' && c <= '9'; });
  std::string key = idorname;
  // The same lowering of A to Z as in ReadName, which made the stored keys; the two must stay
  // alike or names would no longer be found. Spaces are not trimmed here.
  for (char &c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  DbRows rows;
  bool ok = digits ? DbRun(db, "SELECT id, name, removed FROM players WHERE id = $1",
                           {DbInt(std::stoll(idorname))}, &rows, error)
                   : DbRun(db, "SELECT id, name, removed FROM players WHERE namekey = $1", {DbText(key)},
                           &rows, error);
  if (!ok) return -1;
  if (rows.empty()) return 0;
  player->id = rows[0][0].i;
  player->name = Text(rows[0][1]);
  player->removed = rows[0][2].kind != DbValue::NUL;
  return 1;
}

// Noting a day again changes nothing and still returns 1, so it can be repeated freely; the cave
// noted first stays.
int StoreNoteDay(Db *db, const std::string &day, const std::string &cave, std::string *error) {
  return DbRun(db, "INSERT INTO days (day, cave) VALUES ($1, $2) ON CONFLICT DO NOTHING",
               {DbText(day), DbText(cave)}, nullptr, error)
             ? 1
             : -1;
}

int StoreDayOfCave(Db *db, const std::string &cave, std::string *day, std::string *error) {
  DbRows rows;
  // Days are written YYYY-MM-DD, so sorting them as text puts them in order of date.
  if (!DbRun(db, "SELECT day FROM days WHERE cave = $1 ORDER BY day DESC LIMIT 1", {DbText(cave)}, &rows,
             error))
    return -1;
  if (rows.empty()) return 0;
  *day = Text(rows[0][0]);
  return 1;
}

// Stores the attempt and, when it has a day, tries to claim the player's first attempt of that
// day. Both happen in one transaction, so a failed claim leaves no attempt behind. The id is
// filled in before the commit and means something only when 1 is returned.
int StoreAddAttempt(Db *db, Attempt *attempt, std::string *error) {
  if (!DbBegin(db, error)) return -1;
  DbRows rows;
  if (!DbRun(db,
             "INSERT INTO attempts (player, cave, seed, begun, day) VALUES ($1, $2, $3, $4, $5)"
             " ON CONFLICT DO NOTHING RETURNING id",
             {DbInt(attempt->player), DbText(attempt->cave), Seed(attempt->seed), DbInt(attempt->begun),
              attempt->day.empty() ? DbNull() : DbText(attempt->day)},
             &rows, error))
    return Rollback(db, -1);
  if (rows.empty()) return Rollback(db, 0);
  attempt->id = rows[0][0].i;
  attempt->first = false;
  // An attempt without a day is never a first one and leaves the firsts table alone.
  if (!attempt->day.empty()) {
    if (!DbRun(db,
               "INSERT INTO firsts (day, player, attempt) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"
               " RETURNING attempt",
               {DbText(attempt->day), DbInt(attempt->player), DbInt(attempt->id)}, &rows, error))
      return Rollback(db, -1);
    // A row comes back only if this insert made it. The database decides, so of two attempts begun
    // at once only one becomes the first.
    attempt->first = !rows.empty();
  }
  return DbCommit(db, error) ? 1 : -1;
}

int StoreAttemptOfSeed(Db *db, uint64_t seed, Attempt *attempt, std::string *error) {
  DbRows rows;
  if (!DbRun(db,
             "SELECT a.id, a.player, a.cave, a.seed, a.begun, a.day, a.run, f.attempt FROM attempts a"
             " LEFT JOIN firsts f ON f.attempt = a.id WHERE a.seed = $1",
             {Seed(seed)}, &rows, error))
    return -1;
  if (rows.empty()) return 0;
  ReadAttempt(rows[0], attempt);
  // The join finds a firsts row only if it names this very attempt; otherwise the column is NULL.
  attempt->first = rows[0][7].kind == DbValue::INT;
  return 1;
}

// The reason must not be empty: InsertRun would mark the run as accepted, though no attempt points
// at it.
int StoreRefusedRun(Db *db, const RunRow &run, int64_t *id, std::string *error) {
  return InsertRun(db, run, id, error);
}

int StoreAcceptedRun(Db *db, const RunRow &run, const std::vector<Board> &boards, int64_t *id,
                     std::string *error) {
  if (!DbBegin(db, error)) return -1;
  // The attempt is taken first: of two runs of one attempt at once, the
  // second waits here for the first and then finds it taken.
  DbRows rows;
  // The new run has no id yet, so 0 holds the place until the row exists. The condition on NULL
  // lets a single run claim the attempt.
  if (!DbRun(db, "UPDATE attempts SET run = 0 WHERE id = $1 AND run IS NULL RETURNING id", {DbInt(run.attempt)},
             &rows, error))
    return Rollback(db, -1);
  if (rows.empty()) return Rollback(db, 0);
  // The order matters: InsertRun fills in *id, which the second statement then writes over the 0.
  // If the insert fails, the update is not tried.
  if (InsertRun(db, run, id, error) < 0 ||
      !DbRun(db, "UPDATE attempts SET run = $1 WHERE id = $2", {DbInt(*id), DbInt(run.attempt)}, nullptr, error))
    return Rollback(db, -1);
  // arrived is in milliseconds and DayOf takes seconds. This is the day of receipt, which can
  // differ from the board's day when a run arrives after midnight.
  std::string runday = DayOf(run.arrived / 1000);
  // One table that cannot be written undoes the run, the claim and the tables already entered.
  for (const Board &board : boards) {
    if (!EnterRun(db, run, *id, runday, board, error)) return Rollback(db, -1);
  }
  return DbCommit(db, error) ? 1 : -1;
}

int StoreRunOfAttempt(Db *db, int64_t attempt, int64_t *id, std::string *filehash, std::string *error) {
  DbRows rows;
  if (!DbRun(db, "SELECT id, filehash FROM runs WHERE attempt = $1 AND accepted = 1", {DbInt(attempt)},
             &rows, error))
    return -1;
  if (rows.empty()) return 0;
  *id = rows[0][0].i;
  *filehash = Text(rows[0][1]);
  return 1;
}

// Ranks by the order StoreTable sorts in: higher score first, then lower run id. The player's own
// entry is left out, so an old result does not push the new one down. With others at 900, 700 and
// 500, a 700 with a later run id has two above it and gets rank 3.
int StorePlaceRun(Db *db, const std::string &cave, const Board &board, int64_t player, int64_t score,
                  int64_t run, Placing *placing, std::string *error) {
  DbRows above, all;
  if (!DbRun(db,
             "SELECT COUNT(*) FROM entries WHERE board = $1 AND cave = $2 AND day = $3 AND player <> $4"
             " AND (score > $5 OR (score = $5 AND run < $6))",
             {DbText(board.board), DbText(cave), DbText(board.day), DbInt(player), DbInt(score), DbInt(run)},
             &above, error) ||
      !DbRun(db, "SELECT COUNT(*) FROM entries WHERE board = $1 AND cave = $2 AND day = $3",
             {DbText(board.board), DbText(cave), DbText(board.day)}, &all, error))
    return -1;
  placing->rank = above[0][0].i + 1;
  // The player may have no entry yet: behind three others the rank is 4 while the table holds 3,
  // so the count is raised to 4.
  placing->count = std::max(all[0][0].i, placing->rank);
  return 1;
}

// first must be at least 1, since the offset is first - 1. The ranks are not stored but numbered
// from first on, which holds because the sort leaves no ties: equal scores are ordered by run id.
// The caller's list is replaced only once both queries have succeeded.
int StoreTable(Db *db, const std::string &cave, const Board &board, int64_t first, int64_t limit,
               std::vector<Entry> *entries, int64_t *count, std::string *error) {
  DbRows rows, all;
  if (!DbRun(db,
             "SELECT e.player, p.name, e.score, e.distance, e.ticks, e.runday, e.run FROM entries e"
             " JOIN players p ON p.id = e.player WHERE e.board = $1 AND e.cave = $2 AND e.day = $3"
             " ORDER BY e.score DESC, e.run LIMIT $4 OFFSET $5",
             {DbText(board.board), DbText(cave), DbText(board.day), DbInt(limit), DbInt(first - 1)}, &rows,
             error) ||
      !DbRun(db, "SELECT COUNT(*) FROM entries WHERE board = $1 AND cave = $2 AND day = $3",
             {DbText(board.board), DbText(cave), DbText(board.day)}, &all, error))
    return -1;
  entries->clear();
  for (size_t i = 0; i < rows.size(); i++) {
    Entry entry;
    entry.rank = first + static_cast<int64_t>(i);
    entry.player = rows[i][0].i;
    entry.name = Text(rows[i][1]);
    entry.score = rows[i][2].i;
    entry.distance = rows[i][3].i;
    entry.ticks = rows[i][4].i;
    entry.day = Text(rows[i][5]);
    entry.run = rows[i][6].i;
    entries->push_back(entry);
  }
  *count = all[0][0].i;
  return 1;
}

// Joins the player's entry with every entry of the same table and counts those at or above it. The
// <= on the run id makes the player's own entry count, so the best one gets 1. Without an entry
// there is nothing to join, and the count of 0 doubles as not found.
int StoreRankOf(Db *db, const std::string &cave, const Board &board, int64_t player, int64_t *rank,
                std::string *error) {
  DbRows rows;
  if (!DbRun(db,
             "SELECT COUNT(*) FROM entries e, entries mine WHERE mine.board = $1 AND mine.cave = $2"
             " AND mine.day = $3 AND mine.player = $4 AND e.board = $1 AND e.cave = $2 AND e.day = $3"
             " AND (e.score > mine.score OR (e.score = mine.score AND e.run <= mine.run))",
             {DbText(board.board), DbText(cave), DbText(board.day), DbInt(player)}, &rows, error))
    return -1;
  *rank = rows[0][0].i;
  return *rank > 0 ? 1 : 0;
}

// The join on players hides the file once its owner is removed, though the row itself stays.
int StoreRunFile(Db *db, int64_t id, std::string *file, std::string *error) {
  DbRows rows;
  if (!DbRun(db,
             "SELECT r.file FROM runs r JOIN players p ON p.id = r.player WHERE r.id = $1"
             " AND r.accepted = 1 AND p.removed IS NULL",
             {DbInt(id)}, &rows, error))
    return -1;
  if (rows.empty()) return 0;
  *file = rows[0][0].s;
  return 1;
}

// The three steps share a transaction, so no player is left half removed. The id is part of the
// replacement hash, which keeps the hashes of removed players distinct. runs counts accepted and
// refused runs together.
int StoreRemovePlayer(Db *db, int64_t id, int64_t *runs, std::string *error) {
  if (!DbBegin(db, error)) return -1;
  DbRows rows;
  int64_t now = static_cast<int64_t>(time(nullptr));
  // The token's hash is replaced by one no token has, so that it no longer
  // opens anything; the name stays taken.
  if (!DbRun(db,
             "UPDATE players SET removed = $2, tokenhash = 'removed ' || id WHERE id = $1 RETURNING id",
             {DbInt(id), DbInt(now)}, &rows, error))
    return Rollback(db, -1);
  if (rows.empty()) return Rollback(db, 0);
  if (!DbRun(db, "DELETE FROM entries WHERE player = $1", {DbInt(id)}, nullptr, error) ||
      !DbRun(db, "SELECT COUNT(*) FROM runs WHERE player = $1", {DbInt(id)}, &rows, error))
    return Rollback(db, -1);
  *runs = rows[0][0].i;
  return DbCommit(db, error) ? 1 : -1;
}

// The counts must all succeed, or the result is -1. After that the result is 1 even if problems
// were found or a check could not run, so the caller has to look at report->problems. Problems are
// appended, so the report should start empty.
int StoreCheck(Db *db, StoreReport *report, std::string *error) {
  bool ok = true;
  report->players = Count(db, "SELECT COUNT(*) FROM players", error, &ok);
  report->removed = Count(db, "SELECT COUNT(*) FROM players WHERE removed IS NOT NULL", error, &ok);
  report->attempts = Count(db, "SELECT COUNT(*) FROM attempts", error, &ok);
  report->accepted = Count(db, "SELECT COUNT(*) FROM runs WHERE accepted = 1", error, &ok);
  report->refused = Count(db, "SELECT COUNT(*) FROM runs WHERE accepted = 0", error, &ok);
  report->entries = Count(db, "SELECT COUNT(*) FROM entries", error, &ok);
  if (!ok) return -1;
  // The left join keeps runs whose attempt is missing altogether, which an inner join would drop
  // without a word.
  Problem(report, db, "accepted runs whose attempt does not point at them",
          "SELECT COUNT(*) FROM runs r LEFT JOIN attempts a ON a.id = r.attempt"
          " WHERE r.accepted = 1 AND (a.id IS NULL OR a.run IS NULL OR a.run <> r.id)",
          error);
  // The same link seen from the other side; it would also catch a 0 left over from
  // StoreAcceptedRun.
  Problem(report, db, "attempts pointing at no accepted run",
          "SELECT COUNT(*) FROM attempts a LEFT JOIN runs r ON r.id = a.run"
          " WHERE a.run IS NOT NULL AND (r.id IS NULL OR r.accepted <> 1 OR r.attempt <> a.id)",
          error);
  Problem(report, db, "run files accepted more than once",
          "SELECT COUNT(*) FROM (SELECT filehash FROM runs WHERE accepted = 1 GROUP BY filehash"
          " HAVING COUNT(*) > 1) twice",
          error);
  // Removed players are skipped because their entries are deleted while their runs stay.
  Problem(report, db, "accepted runs better than their player's all-time entry",
          "SELECT COUNT(*) FROM runs r JOIN players p ON p.id = r.player LEFT JOIN entries e"
          " ON e.board = 'all' AND e.cave = r.cave AND e.day = '' AND e.player = r.player"
          " WHERE r.accepted = 1 AND p.removed IS NULL AND (e.run IS NULL OR e.score < r.score)",
          error);
  // A score that differs from the run's is counted here as well.
  Problem(report, db, "entries whose run is no accepted run of their player and cave",
          "SELECT COUNT(*) FROM entries e LEFT JOIN runs r ON r.id = e.run WHERE r.id IS NULL"
          " OR r.accepted <> 1 OR r.player <> e.player OR r.cave <> e.cave OR r.score <> e.score",
          error);
  return 1;
}

}  // namespace board
