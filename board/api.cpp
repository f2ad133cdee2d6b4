// The routes: the day's cave, players, attempts, tables, run files and the
// server's health; runs are sent to api_runs.cpp.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include "api_internal.h"
#include "log.h"
#include "rules.h"

namespace board {

namespace {

// Answers the board's HTTP requests. BoardRoutes gives the server a handler that wraps the reply
// in a logger and calls Route, which charges the caller's address first and then picks an answer
// by path and method. Helpers that may refuse return false with the refusal filled in, and the
// caller sends it as it stands. Store calls go through the calling thread's own connection from
// ThreadDb, while the rate limits, counters and verifying pool are shared in BoardState, which
// StartBoard sets up before requests are handled.
const int64_t kTableLimitMax = 100, kTableLimitDefault = 10;
// How often a new seed is drawn when the last one was given before.
const int kSeedDraws = 4;

// Gives -1 for empty text, a sign, any other character that is not a digit, or a value above max,
// so callers need a single comparison. Eighteen digits always fit in an int64_t, so std::stoll
// cannot throw here.
int64_t Digits(const std::string &text, int64_t max) {
  if (text.empty() || text.size() > 18) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  int64_t value = std::stoll(text);
  return value <= max ? value : -1;
}

// The JSON object of a request's body, or false with the answer to give.
bool BodyObject(const HttpRequest &request, Json *object, HttpResponse *refusal) {
  *object = Json::parse(request.body, nullptr, false);
  // Parsing with exceptions off marks bad JSON as discarded. Valid JSON that is an array or a bare
  // value is refused too, since the callers look fields up by name.
  if (object->is_discarded() || !object->is_object()) {
    *refusal = ErrorAnswer(400, "the body is not a JSON object");
    return false;
  }
  return true;
}

// Nothing is converted: a number or null under the name is refused like a missing field. An empty
// string passes, and is left to the caller to judge.
bool StringField(const Json &object, const char *name, std::string *value, HttpResponse *refusal) {
  auto found = object.find(name);
  if (found == object.end() || !found->is_string()) {
    *refusal = ErrorAnswer(400, std::string("the body needs \"") + name + "\" as a string");
    return false;
  }
  *value = found->get<std::string>();
  return true;
}

bool TakeAddress(BoardState *board, const HttpRequest &request, HttpResponse *refusal) {
  int64_t wait = 0;
  if (TakeRate(&board->addresses, request.address, SteadyMs(), &wait)) return true;
  *refusal = WaitAnswer(429, "too many requests from this address", wait);
  return false;
}

HttpResponse Daily(BoardState *board, const HttpRequest &request) {
  std::string day, today = DayOf(WallMs() / 1000);
  // QueryValue's false means the day was not asked for, so today's cave is the default.
  if (!QueryValue(request.query, "day", &day)) day = today;
  int64_t start = 0;
  if (!DayStart(day, &start)) return ErrorAnswer(400, "a day is written YYYY-MM-DD");
  // Days written YYYY-MM-DD sort as text in the order of time, so comparing strings is enough.
  // Refusing later days keeps their seeds from being told before they begin.
  if (day > today)
    return ErrorAnswer(404, "the cave of " + day + " is published when its day begins, at 00:00 UTC");
  Cave cave = DayCave(*board, day);
  std::string error;
  // The cave is worked out without the store, so a store that cannot be opened or written does not
  // stop the answer.
  if (Db *db = ThreadDb(*board, &error)) NoteDay(db, day, cave);
  return JsonAnswer(200, Json{{"day", day},
                              {"cave", CaveId(cave)},
                              {"seed", cave.seed},
                              {"generator", CaveGenerator()},
                              {"ranked", day == today},
                              {"ends", DayOf(start + 86400) + "T00:00:00Z"}});
}

HttpResponse Register(BoardState *board, const HttpRequest &request) {
  HttpResponse refusal;
  Json body;
  std::string text, name, key, reason, error;
  if (!BodyObject(request, &body, &refusal) || !StringField(body, "name", &text, &refusal)) return refusal;
  if (!ReadName(text, &name, &key, &reason)) return ErrorAnswer(400, reason);
  int64_t wait = 0;
  // The allowance is taken only once the name has been read as valid, so a malformed request costs
  // none of it. A name that turns out to be taken does.
  if (!TakeRate(&board->registrations, request.address, SteadyMs(), &wait))
    return WaitAnswer(429, "too many players registered from this address", wait);
  Db *db = ThreadDb(*board, &error);
  std::string token = NewToken();
  int64_t id = 0;
  // Only the token's hash goes to the store; the token itself leaves in the 201 answer and is not
  // kept here. A missing connection counts as -1, so both kinds of failure share one branch, while
  // 0 means the name is taken.
  int added = db ? StoreAddPlayer(db, name, key, TokenHash(token), WallMs() / 1000, &id, &error) : -1;
  if (added < 0) {
    Log("cannot register a player: " + error);
    return WaitAnswer(503, "the board cannot store players now", 5000);
  }
  if (added == 0) return ErrorAnswer(409, "the name " + name + " is taken");
  Log("player " + std::to_string(id) + " registered as " + name);
  return JsonAnswer(201, Json{{"player", id}, {"name", name}, {"token", token}});
}

// Draws seeds until one was never given (a repeat of 63 random bits is
// all but impossible, but a store is no place for "all but").
int AddAttempt(Db *db, Attempt *attempt, std::string *error) {
  for (int draw = 0; draw < kSeedDraws; draw++) {
    attempt->seed = NewWorldSeed();
    int added = StoreAddAttempt(db, attempt, error);
    // Only 0, a seed given before, leads to another draw. A stored attempt and a store failure
    // both end the loop at once.
    if (added != 0) return added;
  }
  *error = "every seed drawn was given before";
  return -1;
}

HttpResponse NewAttempt(BoardState *board, const HttpRequest &request) {
  HttpResponse refusal;
  std::string error, id;
  Db *db = ThreadDb(*board, &error);
  if (!db) return WaitAnswer(503, "the board cannot reach its store now", 5000);
  Player player;
  Json body;
  if (!Authorise(db, request, &player, &refusal)) return refusal;
  int64_t wait = 0;
  // The limit is per player, not per address, and the prefix keeps attempts apart from other keys
  // in the same limiter. It is charged before the body is read, so a malformed body uses it up
  // too.
  if (!TakeRate(&board->tokens, "attempt " + std::to_string(player.id), SteadyMs(), &wait))
    return WaitAnswer(429, "too many attempts: wait a little", wait);
  if (!BodyObject(request, &body, &refusal) || !StringField(body, "cave", &id, &refusal)) return refusal;
  Cave cave;
  if (!ParseCave(id, &cave)) return ErrorAnswer(400, "no such cave: \"classic\" or \"cave\" and a seed up to 99999999");
  Attempt attempt;
  attempt.player = player.id;
  attempt.cave = CaveId(cave);
  attempt.begun = WallMs();
  // The day comes from the same clock reading as begun, so an attempt made around midnight cannot
  // carry a time from one day and the date of another.
  std::string today = DayOf(attempt.begun / 1000);
  // Only the cave of the current day ties an attempt to a day. For any other cave the day stays
  // empty and is answered as null.
  if (DayCave(*board, today) == cave) {
    attempt.day = today;
    NoteDay(db, today, cave);
  }
  if (AddAttempt(db, &attempt, &error) < 0) {
    Log("cannot store an attempt: " + error);
    return WaitAnswer(503, "the board cannot store attempts now", 5000);
  }
  // The seed is sent as text because many JSON readers hold numbers as doubles, which are exact
  // only up to 2^53, and a seed may have 63 bits.
  return JsonAnswer(201, Json{{"attempt", attempt.id},
                              {"seed", std::to_string(attempt.seed)},
                              {"cave", attempt.cave},
                              {"day", attempt.day.empty() ? Json(nullptr) : Json(attempt.day)},
                              {"first", attempt.first}});
}

// The table a request asks for: its cave, board and day; false with the
// answer to give.
bool ChooseTable(BoardState *board, Db *db, const HttpRequest &request, const std::string &id, Cave *cave,
                 Board *table, HttpResponse *refusal) {
  std::string error, day;
  if (!ParseCave(id, cave)) {
    *refusal = ErrorAnswer(404, "no such cave");
    return false;
  }
  // A day in the query is taken as known and checked further down; otherwise the store is asked
  // which day had this cave, with 0 for none.
  bool dayasked = QueryValue(request.query, "day", &day);
  int known = dayasked ? 1 : StoreDayOfCave(db, id, &day, &error);
  if (known < 0) {
    *refusal = WaitAnswer(503, "the board cannot read its store now", 5000);
    return false;
  }
  // Without a board in the query, a day's cave shows its best table, and a cave that belongs to no
  // day shows all runs.
  if (!QueryValue(request.query, "board", &table->board)) table->board = known ? "best" : "all";
  // The table of all runs is not bound to a day, so table->day is left unset even if the query
  // named one.
  if (table->board == "all") return true;
  if (table->board != "best" && table->board != "first") {
    *refusal = ErrorAnswer(400, "a board is best, first or all");
    return false;
  }
  int64_t start = 0;
  // The order matters: day is looked at only when known is set. The cave is derived again from the
  // day, so a day asked for with another day's cave is refused.
  if (!known || !DayStart(day, &start) || day > DayOf(WallMs() / 1000) || !(DayCave(*board, day) == *cave)) {
    *refusal = ErrorAnswer(404, known ? "that is not the cave of " + day : "no day's cave is " + id);
    return false;
  }
  table->day = day;
  return true;
}

Json EntryJson(const Entry &entry) {
  return Json{{"rank", entry.rank},         {"player", entry.player}, {"name", entry.name},
              {"score", entry.score},       {"distance", entry.distance}, {"ticks", entry.ticks},
              {"day", entry.day},           {"run", entry.run}};
}

HttpResponse Table(BoardState *board, const HttpRequest &request, const std::string &id) {
  std::string error, text;
  Db *db = ThreadDb(*board, &error);
  if (!db) return WaitAnswer(503, "the board cannot reach its store now", 5000);
  Cave cave;
  Board table;
  HttpResponse refusal;
  if (!ChooseTable(board, db, request, id, &cave, &table, &refusal)) return refusal;
  // An around of -1 means no player was asked for, and a rank of 0 means that player has no place
  // in the table.
  int64_t limit = kTableLimitDefault, first = 1, around = -1, rank = 0;
  if (QueryValue(request.query, "limit", &text) && (limit = Digits(text, kTableLimitMax)) < 1)
    return ErrorAnswer(400, "limit is a number from 1 to 100");
  if (QueryValue(request.query, "from", &text) && (first = Digits(text, INT64_C(1) << 40)) < 1)
    return ErrorAnswer(400, "from is a rank, 1 or more");
  if (QueryValue(request.query, "around", &text) && (around = Digits(text, INT64_C(1) << 53)) < 0)
    return ErrorAnswer(400, "around is a player's id");
  if (around >= 0 && StoreRankOf(db, CaveId(cave), table, around, &rank, &error) < 0)
    return WaitAnswer(503, "the board cannot read its store now", 5000);
  // Puts the player about the middle of the page, overriding from. With a limit of 10, rank 50
  // starts the page at 45 and shows 45 to 54; rank 3 would start at -2 and is raised to 1.
  if (rank > 0) first = std::max<int64_t>(1, rank - limit / 2);
  std::vector<Entry> entries;
  int64_t count = 0;
  if (StoreTable(db, CaveId(cave), table, first, limit, &entries, &count, &error) < 0)
    return WaitAnswer(503, "the board cannot read its store now", 5000);
  Json list = Json::array();
  for (const Entry &entry : entries) list.push_back(EntryJson(entry));
  Json answer{{"cave", CaveId(cave)},
              {"board", table.board},
              {"day", table.day.empty() ? Json(nullptr) : Json(table.day)},
              {"count", count},
              {"entries", list}};
  // The player field appears only when around was asked for, and is null when that player is not
  // ranked in this table.
  if (around >= 0)
    answer["player"] = rank > 0 ? Json{{"player", around}, {"rank", rank}, {"percentile", Percentile(rank, count)}}
                                : Json(nullptr);
  return JsonAnswer(200, answer);
}

HttpResponse RunFile(BoardState *board, const std::string &id) {
  // An id that is not a number gets the same 404 as an unknown run, before the store is opened.
  int64_t number = Digits(id, INT64_C(1) << 53);
  if (number < 0) return ErrorAnswer(404, "no such run");
  std::string error, file;
  Db *db = ThreadDb(*board, &error);
  int found = db ? StoreRunFile(db, number, &file, &error) : -1;
  if (found < 0) return WaitAnswer(503, "the board cannot read its store now", 5000);
  if (found == 0) return ErrorAnswer(404, "no such run");
  HttpResponse answer;
  answer.type = "application/octet-stream";
  answer.body = file;
  return answer;
}

// The store is not asked, so ok tells only that the server is answering.
HttpResponse Health(BoardState *board) {
  return JsonAnswer(200, Json{{"ok", true},
                              {"verifying", PoolLoad(&board->verifying)},
                              {"accepted", board->accepted.load()},
                              {"refused", board->refused.load()}});
}

// True when exactly one non-empty segment follows the prefix: with "/v1/runs/", the path
// "/v1/runs/12" gives "12", while "/v1/runs/" and "/v1/runs/12/x" fail and leave rest alone.
bool Under(const std::string &path, const char *prefix, std::string *rest) {
  size_t n = std::strlen(prefix);
  if (path.compare(0, n, prefix) != 0 || path.size() == n || path.find('/', n) != std::string::npos)
    return false;
  *rest = path.substr(n);
  return true;
}

// Every route, by its path: the answer, or null for a route that answers
// later (a run).
void Route(BoardState *board, HttpRequest &request, HttpReply reply) {
  const std::string &path = request.path;
  const bool get = request.method == "GET", post = request.method == "POST";
  std::string rest;
  HttpResponse refusal;
  // Charged before the path is looked at, so unknown paths and wrong methods count against the
  // address as well.
  if (!TakeAddress(board, request, &refusal)) return reply(refusal);
  // PostRun is handed the reply itself, so it can answer after Route has returned.
  if (path == "/v1/runs" && post) return PostRun(board, request, reply);
  if (path == "/v1/daily" && get) return reply(Daily(board, request));
  if (path == "/v1/players" && post) return reply(Register(board, request));
  if (path == "/v1/attempts" && post) return reply(NewAttempt(board, request));
  if (path == "/v1/health" && get) return reply(Health(board));
  if (Under(path, "/v1/tables/", &rest) && get) return reply(Table(board, request, rest));
  if (Under(path, "/v1/runs/", &rest) && get) return reply(RunFile(board, rest));
  // Reached only when no path and method matched together: a path that exists gets 405, any other
  // 404.
  bool known = path == "/v1/runs" || path == "/v1/daily" || path == "/v1/players" || path == "/v1/attempts" ||
               path == "/v1/health" || Under(path, "/v1/tables/", &rest) || Under(path, "/v1/runs/", &rest);
  reply(known ? ErrorAnswer(405, "not with " + Printable(request.method, 16)) : ErrorAnswer(404, "no such resource"));
}

// Methods other than POST are allowed no body. Runs have a limit of their own, and every other
// POST path, known or not, gets the one for JSON.
size_t BodyLimit(const HttpRequest &request) {
  if (request.method != "POST") return 0;
  if (request.path == "/v1/runs") return RUN_BODY_MAX;
  return JSON_BODY_MAX;
}

// Errors on the runs path take the form of a refused run, with accepted and reason, so that a
// client posting runs reads one shape.
std::string ErrorBody(const std::string &path, const std::string &reason) {
  Json body = path == "/v1/runs" ? Json{{"accepted", false}, {"reason", reason}} : Json{{"error", reason}};
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// The limits are counted over a second for addresses, a minute for tokens and an hour for
// registrations, in milliseconds to match SteadyMs.
void StartBoard(BoardState *board, const BoardSettings &settings) {
  board->settings = settings;
  SetRate(&board->addresses, settings.addressrate, 1000);
  SetRate(&board->tokens, settings.tokenrate, 60 * 1000);
  SetRate(&board->registrations, settings.registerrate, 60 * 60 * 1000);
  StartPool(&board->verifying, settings.verifiers, settings.verifyqueue);
}

// The handler keeps the board's pointer, so the board must outlive the routes.
HttpRoutes BoardRoutes(BoardState *board) {
  HttpRoutes routes;
  routes.bodylimit = BodyLimit;
  routes.errorbody = ErrorBody;
  routes.handle = [board](HttpRequest &request, HttpReply reply) {
    int64_t began = SteadyMs();
    // Copied because the answer may come after this handler has returned, when the request can no
    // longer be relied on.
    std::string method = request.method, path = request.path, address = request.address;
    // Runs when the answer is given, so the logged time of a posted run includes its wait. Method
    // and path come from the client, so they go through Printable before they reach the log.
    Route(board, request, [reply, began, method, path, address](HttpResponse response) {
      Log(address + " " + Printable(method, 16) + " " + Printable(path, 80) + " " +
          std::to_string(response.status) + " " + std::to_string(SteadyMs() - began) + " ms");
      reply(std::move(response));
    });
  };
  return routes;
}

void StopBoard(BoardState *board) { StopPool(&board->verifying); }

// What the API's files share.

HttpResponse JsonAnswer(int status, const Json &body) {
  HttpResponse answer;
  answer.status = status;
  // Invalid UTF-8 in a string is replaced instead of making dump throw, so text echoed from a
  // request cannot break the answer.
  answer.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  return answer;
}

HttpResponse ErrorAnswer(int status, const std::string &reason) {
  return JsonAnswer(status, Json{{"error", reason}});
}

HttpResponse WaitAnswer(int status, const std::string &reason, int64_t waitms) {
  HttpResponse answer = ErrorAnswer(status, reason);
  // Retry-After is in whole seconds, rounded up so that a client does not come back too early:
  // 1500 ms gives 2, 5000 gives 5, and 0 is raised to 1.
  answer.headers.emplace_back("Retry-After", std::to_string(std::max<int64_t>(1, (waitms + 999) / 1000)));
  return answer;
}

// For dates and stored times. This clock can be set back or forward, so lengths of time are
// measured with SteadyMs.
int64_t WallMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Never runs backwards, which the rate limits and logged durations need; its value says nothing
// about the date.
int64_t SteadyMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Each thread opens its connection on first use and keeps it. The pointer stays owned here, so
// callers must neither close it nor pass it to another thread. Null means the store could not be
// opened, with the reason in *error; the next call tries again.
Db *ThreadDb(const BoardState &board, std::string *error) {
  thread_local DbPtr db;
  // A connection that has become unusable is dropped first, so this same call opens a new one.
  if (db && !DbUsable(db.get())) db.reset();
  if (!db) db = DbOpen(board.settings.db, error);
  if (!db) Log("cannot open the store: " + *error);
  return db.get();
}

bool Authorise(Db *db, const HttpRequest &request, Player *player, HttpResponse *refusal) {
  std::string header = HeaderOf(request, "authorization");
  const char kBearer[] = "bearer ";
  // The size less one leaves out the terminating zero but keeps the space, so 7 characters are
  // compared. The scheme matches in any case: "BEARER abc" gives the token "abc", and the scheme
  // with nothing after it is refused.
  std::string scheme = header.substr(0, sizeof kBearer - 1);
  for (char &c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != kBearer || header.size() == sizeof kBearer - 1) {
    *refusal = ErrorAnswer(401, "a player's token is needed: Authorization: Bearer TOKEN");
    refusal->headers.emplace_back("WWW-Authenticate", "Bearer");
    return false;
  }
  std::string error;
  int found = StorePlayerOfToken(db, TokenHash(header.substr(sizeof kBearer - 1)), player, &error);
  if (found < 0) {
    *refusal = WaitAnswer(503, "the board cannot read its store now", 5000);
    return false;
  }
  // The player's removed mark is read only when a player was found. Both cases answer 401 with
  // their own reason.
  if (found == 0 || player->removed) {
    *refusal = ErrorAnswer(401, found ? "this player was removed from the board" : "no player has this token");
    refusal->headers.emplace_back("WWW-Authenticate", "Bearer");
    return false;
  }
  return true;
}

// A day's cave depends only on the secret and the day. Under another secret, ChooseTable would
// refuse days already noted whose cave no longer matches.
Cave DayCave(const BoardState &board, const std::string &day) {
  Cave cave;
  cave.seeded = true;
  cave.seed = DaySeed(board.settings.secret, day);
  return cave;
}

// Records which cave a day had, so that ChooseTable can find the day from the cave alone. The set
// of days already noted is shared by all threads and spares the store a write on every request.
void NoteDay(Db *db, const std::string &day, const Cave &cave) {
  static std::mutex lock;
  static std::set<std::string> noted;
  {
    // The lock is let go before the store is written, so a slow write does not hold up other
    // threads. Two threads may therefore note the same day at once, and StoreNoteDay has to accept
    // the repeat.
    std::lock_guard<std::mutex> hold(lock);
    if (noted.count(day)) return;
  }
  std::string error;
  if (StoreNoteDay(db, day, CaveId(cave), &error) < 0) {
    Log("cannot note the day " + day + ": " + error);
    // The day is not remembered after a failure, so the next request for it tries again.
    return;
  }
  std::lock_guard<std::mutex> hold(lock);
  // Keeps the set from growing without end when many old days are asked for. Forgetting them costs
  // only one more store call for each day.
  if (noted.size() > 1000) noted.clear();
  noted.insert(day);
}

}  // namespace board
