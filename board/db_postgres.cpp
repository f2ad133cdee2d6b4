// PostgreSQL through libpq: parameters sent as text (blobs as binary),
// results read as text and turned back into the kinds db.h names.
#include <cstdlib>
#include <string>
#include <vector>

#include "db_internal.h"

namespace board {

namespace {

// Type numbers of the server's catalogue.
enum { kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23 };
// A statement that waits longer than this for a lock or its work fails
// rather than holding a worker.
const char kSessionSettings[] = "SET statement_timeout = '30s'";

// libpq prints the server's notices to stderr unless a processor is set; this one drops them.
void NoNotices(void *, const char *) {}

std::string Message(PGconn *conn) {
  std::string text = PQerrorMessage(conn);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Reads a cell by its column's type: the three integer types become INT and bytea BLOB, while
// other types keep the server's text, so a boolean arrives as t or f and a numeric sum as TEXT.
DbValue Cell(PGresult *result, int row, int column) {
  if (PQgetisnull(result, row, column)) return DbNull();
  const char *text = PQgetvalue(result, row, column);
  Oid type = PQftype(result, column);
  if (type == kInt8 || type == kInt4 || type == kInt2) return DbInt(std::strtoll(text, nullptr, 10));
  if (type != kBytea) return DbText(std::string(text, PQgetlength(result, row, column)));
  size_t size = 0;
  // In text format a bytea comes escaped, as \x4142 for the bytes AB, so it is decoded into a
  // buffer of libpq's, copied and freed.
  unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
  DbValue value = DbBlob(bytes ? std::string(reinterpret_cast<char *>(bytes), size) : std::string());
  PQfreemem(bytes);
  return value;
}

}  // namespace

bool PgOpen(Db *db, const std::string &url, std::string *error) {
  db->pg = PQconnectdb(url.c_str());
  // A failed connection usually still has a PGconn, which holds the message; it is left for
  // PgClose, reached when DbOpen drops the Db.
  if (!db->pg || PQstatus(db->pg) != CONNECTION_OK) {
    *error = db->pg ? Message(db->pg) : "out of memory";
    return false;
  }
  PQsetNoticeProcessor(db->pg, NoNotices, nullptr);
  return PgRun(db, kSessionSettings, {}, nullptr, error);
}

void PgClose(Db *db) {
  if (db->pg) PQfinish(db->pg);
  db->pg = nullptr;
}

bool PgRun(Db *db, const char *sql, std::initializer_list<DbValue> params, DbRows *rows,
           std::string *error) {
  std::vector<std::string> texts;
  // values points into these strings, so they must not move: growing the vector would relocate
  // short strings, whose bytes lie inside the objects, and leave the pointers dangling.
  texts.reserve(params.size());
  std::vector<const char *> values;
  std::vector<int> lengths, formats;
  for (const DbValue &value : params) {
    texts.push_back(value.kind == DbValue::INT ? std::to_string(value.i) : value.s);
    // A null pointer is how libpq takes NULL; its empty string is pushed all the same, since the
    // length below is read from texts.back().
    values.push_back(value.kind == DbValue::NUL ? nullptr : texts.back().data());
    lengths.push_back(static_cast<int>(texts.back().size()));
    formats.push_back(value.kind == DbValue::BLOB ? 1 : 0);
  }
  PGresult *result = PQexecParams(db->pg, sql, static_cast<int>(values.size()), nullptr, values.data(),
                                  lengths.data(), formats.data(), 0);
  ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok) {
    *error = result ? PQresultErrorMessage(result) : Message(db->pg);
    while (!error->empty() && error->back() == '\n') error->pop_back();
  }
  // A write without RETURNING ends as PGRES_COMMAND_OK and leaves rows empty.
  if (ok && rows && status == PGRES_TUPLES_OK) {
    for (int r = 0; r < PQntuples(result); r++) {
      rows->emplace_back();
      for (int c = 0; c < PQnfields(result); c++) rows->back().push_back(Cell(result, r, c));
    }
  }
  PQclear(result);
  return ok;
}

bool PgScript(Db *db, const std::string &sql, std::string *error) {
  // PQexec, unlike PQexecParams, takes several statements in one text.
  PGresult *result = PQexec(db->pg, sql.c_str());
  ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok) {
    *error = result ? PQresultErrorMessage(result) : Message(db->pg);
    while (!error->empty() && error->back() == '\n') error->pop_back();
  }
  PQclear(result);
  return ok;
}

}  // namespace board
