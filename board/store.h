// What the board keeps, in SQLite or PostgreSQL alike: players, the days'
// caves, attempts with the world seeds they were given, every run received
// (accepted or refused, with its file and the reason), and the tables'
// entries: each player's best run of a day ("best"), the run of each
// player's first attempt of a day ("first"), and each player's best run of
// a cave ever ("all").
//
// The schema is one list of numbered migrations (schema.cpp), applied in
// order at start; several servers may start on one database at once.
//
// Calls return 1 (done or found), 0 (not found, or a rule of the store said
// no) or -1 with the store's message in error.
#ifndef VORTANA_BOARD_STORE_H
#define VORTANA_BOARD_STORE_H

#include <cstdint>
#include <string>
#include <vector>

#include "db.h"

namespace board {

// Brings the schema up to the newest migration. -1 also when the database
// was migrated by a newer server than this one.
int MigrateStore(Db *db, std::string *error);
// The newest migration's number.
int SchemaVersion(void);

struct Player {
  int64_t id = 0;
  std::string name;
  bool removed = false;
};

// 0 when the name (its key) is taken.
int StoreAddPlayer(Db *db, const std::string &name, const std::string &key,
                   const std::string &tokenhash, int64_t now, int64_t *id, std::string *error);
int StorePlayerOfToken(Db *db, const std::string &tokenhash, Player *player, std::string *error);
// By id (digits) or by name, regardless of case.
int StoreFindPlayer(Db *db, const std::string &idorname, Player *player, std::string *error);

// Notes that the day's cave was published.
int StoreNoteDay(Db *db, const std::string &day, const std::string &cave, std::string *error);
// The latest published day whose cave it is.
int StoreDayOfCave(Db *db, const std::string &cave, std::string *day, std::string *error);

struct Attempt {
  int64_t id = 0;
  int64_t player = 0;
  std::string cave;
  uint64_t seed = 0;
  int64_t begun = 0;  // milliseconds since 1970
  std::string day;    // the day whose cave it flies when begun on that day, else ""
  int64_t run = 0;    // the accepted run that used it, 0 while none
  bool first = false;  // the player's first attempt of its day
};

// Stores a new attempt (id and first filled in); 0 when its seed was given
// before (the caller draws another).
int StoreAddAttempt(Db *db, Attempt *attempt, std::string *error);
int StoreAttemptOfSeed(Db *db, uint64_t seed, Attempt *attempt, std::string *error);

struct RunRow {
  int64_t player = 0;
  int64_t attempt = 0;  // 0 when its seed is no attempt's
  std::string cave;
  uint64_t seed = 0;
  std::string reason;  // why it was refused, "" when accepted
  int64_t arrived = 0;  // milliseconds since 1970
  int end = 0, score = 0, distance = 0, ticks = 0, seconds = 0;
  std::string filehash;  // SHA-256 of the file, hexadecimal
  std::string file;
};

// A table a run enters: "best", "first" or "all", and its day ("" for all).
struct Board {
  std::string board;
  std::string day;
};

// Keeps a refused run as evidence.
int StoreRefusedRun(Db *db, const RunRow &run, int64_t *id, std::string *error);
// Stores an accepted run with its file, marks its attempt used and enters
// it into the tables given, in one transaction. 0 (and nothing stored) when
// its attempt was used meanwhile.
int StoreAcceptedRun(Db *db, const RunRow &run, const std::vector<Board> &boards, int64_t *id,
                     std::string *error);
// The accepted run that used an attempt: its id and file hash.
int StoreRunOfAttempt(Db *db, int64_t attempt, int64_t *id, std::string *filehash, std::string *error);

struct Placing {
  int64_t rank = 0;   // 1 for the best
  int64_t count = 0;  // entries in the table
};
// Where a run of that score would stand among the other players' entries.
int StorePlaceRun(Db *db, const std::string &cave, const Board &board, int64_t player, int64_t score,
                  int64_t run, Placing *placing, std::string *error);

struct Entry {
  int64_t rank = 0;
  int64_t player = 0;
  std::string name;
  int64_t score = 0, distance = 0, ticks = 0;
  std::string day;  // the day the run was received
  int64_t run = 0;
};
// Entries from rank first (1 and up) on, at most limit; count is the
// table's size.
int StoreTable(Db *db, const std::string &cave, const Board &board, int64_t first, int64_t limit,
               std::vector<Entry> *entries, int64_t *count, std::string *error);
// The player's rank in the table; 0 when the player has no entry.
int StoreRankOf(Db *db, const std::string &cave, const Board &board, int64_t player, int64_t *rank,
                std::string *error);

// An accepted run's file, unless its player was removed.
int StoreRunFile(Db *db, int64_t id, std::string *file, std::string *error);

// Removes a player from every table and takes away their token; their runs
// are kept as evidence. runs is how many there are.
int StoreRemovePlayer(Db *db, int64_t id, int64_t *runs, std::string *error);

struct StoreReport {
  int64_t players = 0, removed = 0, attempts = 0, accepted = 0, refused = 0, entries = 0;
  std::vector<std::string> problems;  // what does not hold together
};
// Counts everything and checks that every accepted run is whole: its
// attempt points at it, no file was accepted twice, its player's all-time
// entry is at least as good, and every entry's run is an accepted run.
int StoreCheck(Db *db, StoreReport *report, std::string *error);

}  // namespace board

#endif
