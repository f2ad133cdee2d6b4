/*
 * Sends each database call to SQLite or PostgreSQL by a flag that DbOpen sets from the address
 * before the engine opens. Later calls, closing included, follow that flag, so it must stay
 * unchanged for the connection's life. Transactions are plain statements sent through DbRun.
 */
#include "db.h"

#include "db_internal.h"

namespace board {

void DbClose::operator()(Db *db) const {
  if (db->postgres)
    PgClose(db);
  else
    LiteClose(db);
  delete db;
}

bool IsPostgresUrl(const std::string &where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

DbPtr DbOpen(const std::string &where, std::string *error) {
  DbPtr db(new Db);
  db->postgres = IsPostgresUrl(where);
  bool opened = db->postgres ? PgOpen(db.get(), where, error) : LiteOpen(db.get(), where, error);
  // Dropping db here runs DbClose, which frees what a failed open left behind.
  if (!opened) return nullptr;
  return db;
}

bool DbRun(Db *db, const char *sql, std::initializer_list<DbValue> params, DbRows *rows,
           std::string *error) {
  if (rows) rows->clear();
  return db->postgres ? PgRun(db, sql, params, rows, error) : LiteRun(db, sql, params, rows, error);
}

bool DbScript(Db *db, const std::string &sql, std::string *error) {
  return db->postgres ? PgScript(db, sql, error) : LiteScript(db, sql, error);
}

bool DbBegin(Db *db, std::string *error) {
  return DbRun(db, db->postgres ? "BEGIN" : "BEGIN IMMEDIATE", {}, nullptr, error);
}

bool DbCommit(Db *db, std::string *error) { return DbRun(db, "COMMIT", {}, nullptr, error); }

void DbRollback(Db *db) {
  std::string ignored;
  DbRun(db, "ROLLBACK", {}, nullptr, &ignored);
}

bool DbIsPostgres(const Db *db) { return db->postgres; }

// PQstatus asks the server nothing: it tells what earlier calls on the connection found.
bool DbUsable(const Db *db) { return !db->postgres || PQstatus(db->pg) == CONNECTION_OK; }

}  // namespace board
