// A run sent to the board: read, held against the attempt whose seed it
// flies with, flown again in the verification pool, and stored, accepted
// and ranked, or refused with its reason and kept as evidence.
#include <sodium.h>

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "api_internal.h"
#include "log.h"
#include "rules.h"
#include "verify.h"

namespace board {

namespace {

// A game's clock may run a little fast; this much sooner than its length
// is not yet too soon.
const int64_t kEarlyMs = 1000;

struct Submission {
  BoardState *board = nullptr;
  HttpReply reply;
  Player player;
  RunRecord run;
  RunRow row;
  Attempt attempt;
};

std::string Seconds(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64 ".%01" PRId64 " s", ms / 1000, (ms % 1000) / 100);
  return text;
}


HttpResponse Refusal(int status, const std::string &reason) {
  return JsonAnswer(status, Json{{"accepted", false}, {"reason", reason}});
}

// An error answer of the other routes as a run's refusal: the same status
// and headers, the error as its reason.
HttpResponse AsRefusal(HttpResponse answer) {
  Json body = Json::parse(answer.body, nullptr, false);
  std::string reason = body.is_object() && body.contains("error") && body["error"].is_string()
                           ? body["error"].get<std::string>()
                           : answer.body;
  answer.body = Refusal(answer.status, reason).body;
  return answer;
}

// Refuses the run: the reason to the log and the sender, the run kept.
void Refuse(Submission &s, int status, const std::string &reason) {
  s.row.reason = reason;
  int64_t id = 0;
  std::string error;
  Db *db = ThreadDb(*s.board, &error);
  if (!db || StoreRefusedRun(db, s.row, &id, &error) < 0) Log("cannot keep a refused run: " + error);
  s.board->refused += 1;
  Log("run refused (kept as " + (id ? std::to_string(id) : std::string("nothing")) + "): player " +
      std::to_string(s.player.id) + " " + s.player.name + ", " + s.row.cave + ", seed " +
      std::to_string(s.row.seed) + ": " + reason);
  s.reply(Refusal(status, reason));
}

Json Place(Db *db, const Submission &s, const Board &board, int64_t id, std::string *error, bool *ok) {
  Placing placing;
  if (StorePlaceRun(db, s.row.cave, board, s.player.id, s.row.score, id, &placing, error) < 0) {
    *ok = false;
    return Json(nullptr);
  }
  return Json{{"rank", placing.rank},
              {"of", placing.count},
              {"percentile", Percentile(placing.rank, placing.count)},
              {"day", board.day.empty() ? Json(nullptr) : Json(board.day)}};
}

// The answer to an accepted run: where it stands in each table it entered.
// The first of them (the day's best, or the cave's all-time table) gives
// the rank, of and percentile at the top.
void Accepted(Submission &s, Db *db, const std::vector<Board> &boards, int64_t id, bool again) {
  Json tables = Json::object(), main;
  std::string error;
  bool ok = true;
  for (const Board &board : boards) tables[board.board] = Place(db, s, board, id, &error, &ok);
  if (!ok) Log("cannot rank run " + std::to_string(id) + ": " + error);
  main = tables[boards.front().board];
  Json answer{{"accepted", true}, {"run", id}, {"cave", s.row.cave}, {"score", s.row.score},
              {"board", boards.front().board}, {"tables", tables}};
  if (main.is_object()) {
    answer["rank"] = main["rank"];
    answer["of"] = main["of"];
    answer["percentile"] = main["percentile"];
    answer["day"] = main["day"];
  }
  if (again) answer["again"] = true;
  Log("run " + std::to_string(id) + (again ? " sent again" : " accepted") + ": player " +
      std::to_string(s.player.id) + " " + s.player.name + ", " + s.row.cave + ", score " +
      std::to_string(s.row.score) + ", " + boards.front().board + " rank " +
      (main.is_object() ? main["rank"].dump() + " of " + main["of"].dump() : std::string("?")));
  s.reply(JsonAnswer(200, answer));
}

// The tables an accepted run enters: the day's when its attempt began on
// the day of its cave and it came before the day was long over.
std::vector<Board> BoardsOf(const Submission &s) {
  std::vector<Board> boards;
  int64_t start = 0;
  if (!s.attempt.day.empty() && DayStart(s.attempt.day, &start) &&
      s.row.arrived < (start + 86400) * 1000 + kLateMs) {
    boards.push_back({"best", s.attempt.day});
    if (s.attempt.first) boards.push_back({"first", s.attempt.day});
  }
  boards.push_back({"all", ""});
  return boards;
}

// The same file sent again for its attempt (the game did not hear the first
// answer) is answered as before, and stored once.
bool AnsweredBefore(Submission &s, Db *db) {
  int64_t id = 0;
  std::string hash, error;
  if (StoreRunOfAttempt(db, s.attempt.id, &id, &hash, &error) <= 0) return false;
  if (hash == s.row.filehash) {
    Accepted(s, db, BoardsOf(s), id, true);
    return true;
  }
  Refuse(s, 409, "its seed was already used, by run " + std::to_string(id));
  return true;
}

void Store(Submission &s) {
  std::string error;
  Db *db = ThreadDb(*s.board, &error);
  std::vector<Board> boards = BoardsOf(s);
  int64_t id = 0;
  int stored = db ? StoreAcceptedRun(db, s.row, boards, &id, &error) : -1;
  if (stored < 0) {
    Log("cannot store an accepted run: " + error);
    s.reply(AsRefusal(WaitAnswer(503, "the run flies, but the board cannot store it now: send it again", 5000)));
    return;
  }
  if (stored == 0) {
    if (!AnsweredBefore(s, db)) s.reply(AsRefusal(WaitAnswer(503, "send it again", 1000)));
    return;
  }
  s.board->accepted += 1;
  Accepted(s, db, boards, id, false);
}

// In the verification pool: the cave's level, then the flight.
void Verify(Submission &s) {
  Cave cave;
  ParseCave(s.row.cave, &cave);
  if (cave.seeded && static_cast<int>(s.run.generator) != CaveGenerator())
    return Refuse(s, 422, "not of the cave it claims: it was carved by version " + std::to_string(s.run.generator) +
                              " of the cave generator, this board carves with version " +
                              std::to_string(CaveGenerator()));
  std::string reason;
  std::shared_ptr<const Level> level = CaveLevel(cave, &reason);
  if (!level) {
    Log("cannot have the level of " + s.row.cave + ": " + reason);
    return s.reply(AsRefusal(WaitAnswer(503, "the board cannot make its cave now: send it again", 5000)));
  }
  if (level->hash != s.run.levelhash)
    return Refuse(s, 422, "not of the cave it claims: its level is not the one of " + s.row.cave);
  if (!FlyRun(s.run, level->bytes, &reason)) return Refuse(s, 422, reason);
  Store(s);
}

// What can be told before the flight: the game's version, the end, the
// attempt its seed belongs to and the time since it began. True when the
// run goes on to be flown.
bool CheckAttempt(Submission &s, Db *db) {
  std::string error;
  if (s.run.version != FlightVersion()) {
    Refuse(s, 422, "recorded by version " + s.run.version + " of the game; this board flies version " + FlightVersion());
    return false;
  }
  if (s.run.end == RUN_LEFT) {
    Refuse(s, 422, "the game was left before its end: only crashed and completed games are ranked");
    return false;
  }
  int found = StoreAttemptOfSeed(db, s.run.seed, &s.attempt, &error);
  if (found < 0) {
    s.reply(AsRefusal(WaitAnswer(503, "the board cannot read its store now: send it again", 5000)));
    return false;
  }
  if (found == 0) {
    Refuse(s, 422, "its seed was not given by this board: fly with the seed of an attempt");
    return false;
  }
  s.row.attempt = s.attempt.id;
  if (s.attempt.player != s.player.id) {
    Refuse(s, 403, "its seed was given to another player");
    return false;
  }
  if (s.attempt.cave != s.row.cave) {
    Refuse(s, 422, "its seed was given for " + s.attempt.cave + ", not for " + s.row.cave);
    return false;
  }
  if (s.attempt.run != 0) {
    if (!AnsweredBefore(s, db)) s.reply(AsRefusal(WaitAnswer(503, "the board cannot read its store now: send it again", 5000)));
    return false;
  }
  int64_t lasts = static_cast<int64_t>(s.run.inputs.size()) * 1000 / 60;
  int64_t since = s.row.arrived - s.attempt.begun;
  if (since + kEarlyMs + lasts / 100 < lasts) {
    Refuse(s, 425, "sent too soon: the run lasts " + Seconds(lasts) + ", its attempt began " + Seconds(since) + " ago");
    return false;
  }
  return true;
}

void FillRow(Submission &s, const std::string &file) {
  RunRow &row = s.row;
  row.player = s.player.id;
  Cave cave;
  cave.seeded = s.run.cave == RUN_CAVE_SEEDED;
  cave.seed = cave.seeded ? s.run.caveseed : 0;
  row.cave = CaveId(cave);
  row.seed = s.run.seed;
  row.arrived = WallMs();
  row.end = s.run.end;
  row.score = s.run.score;
  row.distance = s.run.distance;
  row.ticks = static_cast<int>(s.run.inputs.size());
  row.seconds = s.run.seconds;
  row.filehash = Sha256Hex(file);
  row.file = file;
}

}  // namespace

void PostRun(BoardState *board, HttpRequest &request, HttpReply reply) {
  std::string error;
  Db *db = ThreadDb(*board, &error);
  if (!db) return reply(AsRefusal(WaitAnswer(503, "the board cannot reach its store now: send it again", 5000)));
  auto s = std::make_shared<Submission>();
  s->board = board;
  s->reply = reply;
  HttpResponse refusal;
  if (!Authorise(db, request, &s->player, &refusal)) return reply(AsRefusal(refusal));
  int64_t wait = 0;
  if (!TakeRate(&board->tokens, "run " + std::to_string(s->player.id), SteadyMs(), &wait))
    return reply(AsRefusal(WaitAnswer(429, "too many runs: wait a little", wait)));
  const std::string &file = request.body;
  std::string reason;
  if (!DecodeRun(reinterpret_cast<const uint8_t *>(file.data()), file.size(), &s->run, &reason)) {
    Log("not a run file from player " + std::to_string(s->player.id) + ": " + reason);
    return reply(Refusal(400, "not a run file: " + reason));
  }
  FillRow(*s, file);
  if (!CheckAttempt(*s, db)) return;
  if (!OfferJob(&board->verifying, [s]() { Verify(*s); })) {
    size_t load = PoolLoad(&board->verifying);
    HttpResponse busy = AsRefusal(WaitAnswer(503, "the board is busy verifying runs: send it again",
                                             static_cast<int64_t>(load) * 10 + 1000));
    Log("run of player " + std::to_string(s->player.id) + " turned away: " + std::to_string(load) +
        " runs waiting to be flown");
    reply(busy);
  }
}

}  // namespace board
