// The two engines behind db.h.
#ifndef VORTANA_BOARD_DB_INTERNAL_H
#define VORTANA_BOARD_DB_INTERNAL_H

#include <libpq-fe.h>
#include <sqlite3.h>

#include <unordered_map>

#include "db.h"

namespace board {

struct Db {
  bool postgres = false;
  sqlite3 *lite = nullptr;
  // Prepared statements by the address of their text, which is a literal.
  std::unordered_map<const char *, sqlite3_stmt *> statements;
  PGconn *pg = nullptr;
};

bool LiteOpen(Db *db, const std::string &path, std::string *error);
void LiteClose(Db *db);
bool LiteRun(Db *db, const char *sql, std::initializer_list<DbValue> params, DbRows *rows,
             std::string *error);

bool LiteScript(Db *db, const std::string &sql, std::string *error);

bool PgOpen(Db *db, const std::string &url, std::string *error);
void PgClose(Db *db);
bool PgRun(Db *db, const char *sql, std::initializer_list<DbValue> params, DbRows *rows,
           std::string *error);
bool PgScript(Db *db, const std::string &sql, std::string *error);

}  // namespace board

#endif
