// One connection to the board's database, SQLite or PostgreSQL, behind the
// same few calls, so that the schema and every query are written once.
// Statements use $1, $2, .. for their parameters and the SQL both engines
// share (RETURNING, ON CONFLICT, partial indexes). A connection belongs to
// one thread at a time.
#ifndef VORTANA_BOARD_DB_H
#define VORTANA_BOARD_DB_H

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace board {

struct DbValue {
  enum Kind { NUL, INT, TEXT, BLOB } kind = NUL;
  int64_t i = 0;
  std::string s;  // the text, or the blob's bytes
};
inline DbValue DbNull(void) { return DbValue{}; }
inline DbValue DbInt(int64_t i) { return DbValue{DbValue::INT, i, ""}; }
inline DbValue DbText(const std::string &s) { return DbValue{DbValue::TEXT, 0, s}; }
inline DbValue DbBlob(const std::string &s) { return DbValue{DbValue::BLOB, 0, s}; }

typedef std::vector<std::vector<DbValue>> DbRows;

struct Db;
struct DbClose {
  void operator()(Db *db) const;
};
typedef std::unique_ptr<Db, DbClose> DbPtr;

// Whether the --db text names PostgreSQL (postgresql:// or postgres://)
// rather than an SQLite file.
bool IsPostgresUrl(const std::string &where);

// Opens a connection; null with a reason. An SQLite file is made when it is
// missing, in write-ahead-log mode with every commit synced.
DbPtr DbOpen(const std::string &where, std::string *error);

// Runs one statement; its rows (when rows is not null) as the engine gives
// them: integers as INT, text as TEXT, blobs as BLOB, NULL as NUL. False
// with the engine's message.
bool DbRun(Db *db, const char *sql, std::initializer_list<DbValue> params, DbRows *rows,
           std::string *error);

// Runs one statement made at run time, without parameters or rows (the
// schema's).
bool DbScript(Db *db, const std::string &sql, std::string *error);

// A transaction that writes: on SQLite it takes the write lock at once, so
// that two writers never meet half-way.
bool DbBegin(Db *db, std::string *error);
bool DbCommit(Db *db, std::string *error);
void DbRollback(Db *db);

bool DbIsPostgres(const Db *db);
// Whether the connection is still usable (PostgreSQL: the server may have
// gone away; a broken connection is opened anew by its owner).
bool DbUsable(const Db *db);

}  // namespace board

#endif
