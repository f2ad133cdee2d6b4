// SQLite: one file, write-ahead log, every commit synced to the disk before
// the server answers, writers waiting their turn for up to half a minute.
#include <string>

#include "db_internal.h"

namespace board {

namespace {

// synchronous and foreign_keys hold for one connection only, so they are set at each open.
const char *const kPragmas[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=FULL",
    "PRAGMA foreign_keys=ON",
};
const int kBusyMilliseconds = 30000;

bool Fail(Db *db, std::string *error) {
  *error = sqlite3_errmsg(db->lite);
  return false;
}

// Finds or prepares the statement, which stays in the map until LiteClose. The key is the pointer,
// not the text: the same SQL at two addresses is prepared twice, and a buffer reused for other SQL
// would run the old statement, so sql must be a literal.
sqlite3_stmt *Statement(Db *db, const char *sql, std::string *error) {
  auto found = db->statements.find(sql);
  if (found != db->statements.end()) return found->second;
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_prepare_v2(db->lite, sql, -1, &statement, nullptr) != SQLITE_OK) {
    Fail(db, error);
    return nullptr;
  }
  db->statements[sql] = statement;
  return statement;
}

bool Bind(Db *db, sqlite3_stmt *statement, std::initializer_list<DbValue> params, std::string *error) {
  int n = 0;
  for (const DbValue &value : params) {
    n += 1;
    std::string name = "$" + std::to_string(n);
    // An index of 0 means that the SQL does not name this parameter, and the value is skipped.
    // Looking up by name lets $2 stand before $1 in the text: SQLite numbers such names by first
    // appearance.
    int at = sqlite3_bind_parameter_index(statement, name.c_str());
    if (at == 0) continue;
    int status = SQLITE_OK;
    switch (value.kind) {
      case DbValue::NUL: status = sqlite3_bind_null(statement, at); break;
      case DbValue::INT: status = sqlite3_bind_int64(statement, at, value.i); break;
      case DbValue::TEXT:
        // SQLITE_TRANSIENT has SQLite copy the bytes, so the binding does not depend on how long
        // params lives.
        status = sqlite3_bind_text(statement, at, value.s.data(), static_cast<int>(value.s.size()),
                                   SQLITE_TRANSIENT);
        break;
      case DbValue::BLOB:
        status = sqlite3_bind_blob(statement, at, value.s.data(), static_cast<int>(value.s.size()),
                                   SQLITE_TRANSIENT);
        break;
    }
    if (status != SQLITE_OK) return Fail(db, error);
  }
  return true;
}

DbValue Cell(sqlite3_stmt *statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return DbInt(sqlite3_column_int64(statement, column));
    case SQLITE_NULL: return DbNull();
    case SQLITE_BLOB: {
      const void *bytes = sqlite3_column_blob(statement, column);
      int size = sqlite3_column_bytes(statement, column);
      return DbBlob(bytes ? std::string(static_cast<const char *>(bytes), size) : std::string());
    }
    // A float also ends here and is read as text. The text is fetched before its size, since
    // fetching may convert the value and change the byte count.
    default: {
      const unsigned char *text = sqlite3_column_text(statement, column);
      int size = sqlite3_column_bytes(statement, column);
      return DbText(text ? std::string(reinterpret_cast<const char *>(text), size) : std::string());
    }
  }
}

}  // namespace

bool LiteOpen(Db *db, const std::string &path, std::string *error) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(path.c_str(), &db->lite, flags, nullptr) != SQLITE_OK) {
    *error = db->lite ? sqlite3_errmsg(db->lite) : "out of memory";
    return false;
  }
  sqlite3_busy_timeout(db->lite, kBusyMilliseconds);
  sqlite3_extended_result_codes(db->lite, 1);
  for (const char *pragma : kPragmas) {
    if (sqlite3_exec(db->lite, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(db, error);
  }
  return true;
}

void LiteClose(Db *db) {
  // sqlite3_close refuses while prepared statements remain, so they are finalized first.
  for (auto &entry : db->statements) sqlite3_finalize(entry.second);
  db->statements.clear();
  if (db->lite) sqlite3_close(db->lite);
  db->lite = nullptr;
}

bool LiteRun(Db *db, const char *sql, std::initializer_list<DbValue> params, DbRows *rows,
             std::string *error) {
  sqlite3_stmt *statement = Statement(db, sql, error);
  if (!statement) return false;
  bool ok = Bind(db, statement, params, error);
  while (ok) {
    int status = sqlite3_step(statement);
    if (status == SQLITE_DONE) break;
    if (status != SQLITE_ROW) {
      ok = Fail(db, error);
      break;
    }
    // Without rows the statement is still stepped to its end.
    if (!rows) continue;
    rows->emplace_back();
    for (int c = 0; c < sqlite3_column_count(statement); c++) rows->back().push_back(Cell(statement, c));
  }
  // A statement left unreset could keep its read lock and refuse the next Bind. Rows gathered
  // before a failure stay in rows.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

bool LiteScript(Db *db, const std::string &sql, std::string *error) {
  char *message = nullptr;
  if (sqlite3_exec(db->lite, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message ? message : sqlite3_errmsg(db->lite);
  sqlite3_free(message);
  return false;
}

}  // namespace board
