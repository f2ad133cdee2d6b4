// The board client: its requests, the answers taken as they come, and the
// player's record kept up to date with them.
#include "app/board_client.h"

#include <time.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/cave.h"
#include "app/config_controls.h"
#include "app/hiscore.h"
#include "app/json_reader.h"
#include "app/runs.h"
#include "core/cave/carve.h"
#include "core/world/gamerun.h"
#include "platform/http_client.h"

namespace {

// OpenBoard and PollBoard fill this one record, and Board() hands it out read-only. CloseBoard
// puts a fresh one in its place but carries the cave choice over.
BoardState state;
std::string cfgword;    // [BOARD] as vortana.cfg gave it
std::string cfgurl;     // its address, when it is one the game can use
std::string optionurl;  // --board's
bool optiongiven = false;
bool fetched = false;          // the run asked for last has come and was kept
// The reason is compared, not the event: a folder that stays unwritable is told of once, and a
// different reason is told anew.
std::string savefault;         // the last failure to keep the record, told once
// Requests asked anew before their answers came: their answers are taken
// and dropped as they come, so that none waits for ever.
std::vector<uint64_t> dropped;
// There is one name for all fetched runs, so keeping a run replaces the one fetched before it.
const char kFetchedRun[] = "runs/world.vrun";

// A request is asked again after this long when it came to nothing (the
// day's cave, an attempt), so that a board back on its feet is found.
const int64_t kRetrySeconds = 60;
// How long the screen says that the board cannot be reached.
const int64_t kNoteSeconds = 6;
// Get gives this limit to its requests; SendRun puts kRunMs in its place.
const int kRequestMs = 10000;
// A run is flown again before the board answers, perhaps after others.
const int kRunMs = 30000;
const size_t kSmallAnswer = 4096;
const size_t kTableAnswer = 64 * 1024;

// The monotonic clock keeps the retry and note intervals right when the system's date is changed.
// BoardDailyKnown uses calendar time instead, because a day's end is a date.
int64_t Now(void) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec);
}

// The option wins over the file. OpenBoard copies the result into state.url, so an address set
// after that has no effect on requests until the board is opened again.
std::string EffectiveUrl(void) { return optiongiven ? optionurl : cfgurl; }

// A failure to save leaves state.record as it is in memory, so the game goes on with what the
// board said.
void Save(void) {
  std::string why;
  if (SaveBoardRecord(state.record, &why)) return;
  if (why != savefault)
    std::fprintf(stderr, "vortana: cannot keep what the board said in %s/: %s\n", gBoardFolder, why.c_str());
  savefault = why;
}

HttpRequest Get(const std::string &path, size_t limit) {
  HttpRequest r;
  r.url = state.url + path;
  r.answerlimit = limit;
  r.timeoutms = kRequestMs;
  return r;
}

// A token goes with attempts and runs. Registration is sent without one, since its answer is what
// brings the token.
HttpRequest Post(const std::string &path, const std::string &body, const char *type, bool token) {
  HttpRequest r = Get(path, kSmallAnswer);
  r.post = true;
  r.body = body;
  r.contenttype = type;
  if (token) r.bearer = state.record.player.token;
  return r;
}

void Ask(BoardAsk *ask, const HttpRequest &request) {
  // FetchBoardRun alone can come here with a ticket still out; the other askers test for that
  // first. The old ticket must be remembered, or its answer would never be taken.
  if (ask->ticket) dropped.push_back(ask->ticket);
  ask->ticket = HttpSend(request);
  ask->asked = Now();
}

// A board that gave no answer at all is said once to be out of reach.
void NoteAnswer(const HttpAnswer &a) {
  // The first failure is kept until CloseBoard and not cleared by later answers, so the message is
  // printed once for each opening of the board.
  if (a.status != 0 || !state.unreachable.empty()) return;
  state.unreachable = a.failure.empty() ? "no answer" : a.failure;
  std::fprintf(stderr, "vortana: the board %s cannot be reached (%s); the game goes on without it\n",
               state.url.c_str(), state.unreachable.c_str());
}

// Takes the answer of an ask when it has come.
bool Taken(BoardAsk *ask, HttpAnswer *a) {
  if (!ask->ticket || !HttpTake(ask->ticket, a)) return false;
  // A ticket of 0 lets the next request go out. The ask counts as successful from here until the
  // caller, having looked at the status and the body, marks it with Failed.
  ask->ticket = 0;
  ask->status = a->status;
  ask->failed = false;
  ask->failure.clear();
  NoteAnswer(*a);
  return true;
}

void Failed(BoardAsk *ask, const std::string &why) {
  ask->failed = true;
  ask->failure = why;
}

std::string AnswerFault(const HttpAnswer &a) {
  if (a.status == 0) return "the board cannot be reached: " + a.failure;
  return BoardErrorText(a.status, a.body);
}

void TakeDaily(void) {
  HttpAnswer a;
  if (!Taken(&state.daily, &a)) return;
  BoardDaily d;
  std::string why;
  if (a.status != 200) return Failed(&state.daily, AnswerFault(a));
  // The answer is read into a local record, so a broken one leaves the day's cave already known in
  // place.
  if (!ParseDaily(a.body, &d, &why)) return Failed(&state.daily, "its cave of the day cannot be read: " + why);
  // An attempt's seed belongs to one cave. When the board moves on to another cave the waiting
  // attempt is cleared; when it names the same cave again the attempt stays.
  if (state.record.attempt.cave != d.cave) state.record.attempt = {};
  state.record.daily = d;
  Save();
}

void TakeRegistration(void) {
  HttpAnswer a;
  if (!Taken(&state.registration, &a)) return;
  BoardPlayer p;
  std::string why;
  if (a.status != 201) return Failed(&state.registration, AnswerFault(a));
  if (!ParsePlayer(a.body, &p, &why)) return Failed(&state.registration, "its answer cannot be read: " + why);
  state.record.player = p;
  Save();
  // The player must be in the record before this call, which does nothing without a player's id
  // and sends the token with its request.
  AskBoardAttempt();
}

void TakeAttempt(void) {
  HttpAnswer a;
  if (!Taken(&state.attempt, &a)) return;
  BoardAttempt attempt;
  std::string why;
  if (a.status != 201) return Failed(&state.attempt, AnswerFault(a));
  if (!ParseAttempt(a.body, &attempt, &why)) return Failed(&state.attempt, "its answer cannot be read: " + why);
  // The day can change while the request is out. If an attempt was asked for cave1 and TakeDaily
  // has since stored cave2, the answer for cave1 is refused here, and KeepUp asks again once 60
  // seconds have passed since the asking.
  if (attempt.cave != state.record.daily.cave) return Failed(&state.attempt, "it gave a seed for another cave");
  state.record.attempt = attempt;
  Save();
}

void TakeTable(BoardAsk *ask, BoardTable *table) {
  HttpAnswer a;
  if (!Taken(ask, &a)) return;
  std::string why;
  // On another status the table of an earlier answer stays as it was, and ask->failed tells that
  // the newest request brought nothing.
  if (a.status != 200) return Failed(ask, AnswerFault(a));
  if (!ParseTable(a.body, table, &why)) Failed(ask, "its table cannot be read: " + why);
}

// A fetched run is kept only when it reads as a run this game could have
// recorded.
void TakeFetch(void) {
  HttpAnswer a;
  if (!Taken(&state.fetch, &a)) return;
  if (a.status != 200) return Failed(&state.fetch, AnswerFault(a));
  RunRecord run;
  std::string why;
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(a.body.data());
  // When decoding fails, why holds the decoder's reason and the header is not looked at. When it
  // succeeds, why is overwritten with the header's fault, empty for none.
  if (!DecodeRun(bytes, a.body.size(), &run, &why) || !(why = RunHeaderFault(run)).empty())
    return Failed(&state.fetch, "the board's file is no run of this game: " + why);
  if (!SaveRun(kFetchedRun, run, &why)) return Failed(&state.fetch, "it cannot be kept: " + why);
  fetched = true;
}

void TakeRunAnswer(uint64_t ticket, const std::string &name, const HttpAnswer &a) {
  BoardRunAnswer r = ParseRunAnswer(a.status, a.body, a.failure);
  // An unsettled run keeps its outbox file for a later SendOutbox. The name is empty for a run
  // that could not be put in the outbox, so there is no file to remove.
  if (r.outcome != RUN_UNSENT && !name.empty()) RemoveFromOutbox(name);
  if (r.outcome == RUN_REFUSED) std::fprintf(stderr, "vortana: the board refused a run: %s\n", r.reason.c_str());
  // Runs of earlier games are answered here too; only the answer to the last game's own ticket may
  // reach its result.
  if (ticket != state.game.ticket) return;
  state.game.answered = true;
  state.game.answer = r;
}

void DropAnswers(void) {
  for (auto ticket = dropped.begin(); ticket != dropped.end();) {
    HttpAnswer a;
    ticket = HttpTake(*ticket, &a) ? dropped.erase(ticket) : ticket + 1;
  }
}

void TakeSends(void) {
  for (auto sent = state.sending.begin(); sent != state.sending.end();) {
    HttpAnswer a;
    if (!HttpTake(sent->first, &a)) {
      ++sent;
      continue;
    }
    NoteAnswer(a);
    TakeRunAnswer(sent->first, sent->second, a);
    // The entry is erased after TakeRunAnswer, which holds a reference to the name stored in it. A
    // run left unsent is not sent again from here, but at the next game's end or the next
    // OpenBoard.
    sent = state.sending.erase(sent);
  }
}

uint64_t SendRun(const std::string &name, const std::string &bytes) {
  HttpRequest r = Post("/v1/runs", bytes, "application/octet-stream", true);
  r.timeoutms = kRunMs;
  uint64_t ticket = HttpSend(r);
  state.sending[ticket] = name;
  return ticket;
}

// BoardGameEnded sends its run and then calls SendOutbox, which finds the same file in the outbox.
// This test keeps it from being sent twice.
bool Sending(const std::string &name) {
  for (const auto &sent : state.sending)
    if (sent.second == name) return true;
  return false;
}

// Every run waiting for the board and not on its way already.
void SendOutbox(void) {
  // Without a registered player there is no token to send with, so the runs stay in the outbox.
  if (state.record.player.id <= 0) return;
  for (const std::string &name : OutboxRuns(state.url)) {
    std::string bytes, why;
    if (Sending(name)) continue;
    if (ReadOutboxRun(name, &bytes, &why))
      SendRun(name, bytes);
    else
      std::fprintf(stderr, "vortana: cannot send %s/%s: %s\n", gOutboxFolder, name.c_str(), why.c_str());
  }
}

// What is asked again on its own: the day's cave while none is known, and
// an attempt for it while the board's cave is chosen.
void KeepUp(void) {
  int64_t now = Now();
  if (!BoardDailyKnown()) {
    // The wait counts from the asking, not from the failure: asked at second 100 and failed at
    // 110, it is asked again at 160. A day that ends long after its asking is followed by a new
    // request at the next poll.
    if (!state.daily.ticket && now - state.daily.asked >= kRetrySeconds) AskBoardDaily();
    return;
  }
  // Only a failed attempt has to wait. Otherwise, as after a change of cave, the next one is asked
  // for at once.
  bool due = !state.attempt.failed || now - state.attempt.asked >= kRetrySeconds;
  if (state.cavechosen && !BoardAttemptReady() && !state.attempt.ticket && due) AskBoardAttempt();
}

bool IsTheDaysCave(const BoardDaily &d) {
  return SeededCaveChosen(d.seed, d.generator);
}

}  // namespace

const BoardState &Board(void) { return state; }

// Returns true when the word was taken. After "[BOARD]" the next word is stored and expecting goes
// off, so a further word on the line gives false and is left to the caller. A later [BOARD]
// replaces the word of an earlier one.
bool TakeBoardWord(const char *word, bool toolong, BoardReading *r) {
  if (!toolong && std::strcmp(word, "[BOARD]") == 0) {
    r->expecting = true;
    return true;
  }
  if (!r->expecting) return false;
  r->expecting = false;
  r->given = true;
  r->toolong = toolong;
  r->word = toolong ? "" : word;
  return true;
}

// Without this, a [BOARD] with no word after it would swallow the first word of a following line.
void EndBoardLine(BoardReading *r) { r->expecting = false; }

void FinishBoard(const BoardReading &r, const char *file) {
  cfgword.clear();
  cfgurl.clear();
  if (!r.given) return;
  if (r.toolong) {
    std::fprintf(stderr, "vortana: %s: [BOARD]: a word longer than any board's address, ignored\n", file);
    return;
  }
  // The word is stored before the checks, so BoardConfigText can write it back even when they
  // fail.
  cfgword = r.word;
  std::string why;
  if (!CheckBoardUrl(r.word, &cfgurl, &why)) {
    cfgurl.clear();
    std::fprintf(stderr, "vortana: %s: [BOARD]: \"%s\" is no board's address (%s); playing without a board\n",
                 file, ShownWord(r.word).c_str(), why.c_str());
  } else if (!HttpAvailable()) {
    cfgurl.clear();
    std::fprintf(stderr, "vortana: %s: [BOARD]: %s, so no board can be used; playing without it\n", file,
                 HttpMissing());
  }
}

std::string BoardConfigText(void) { return cfgword.empty() ? "" : "[BOARD] = " + cfgword + "\n"; }

int SetBoardOption(const char *url, std::string *why) {
  if (!HttpAvailable()) {
    *why = std::string(HttpMissing()) + ", so no board can be used";
    return -1;
  }
  // The address goes through locals, so a refused option leaves the one in force untouched.
  std::string base, fault;
  if (!CheckBoardUrl(url, &base, &fault)) {
    *why = "\"" + ShownWord(url) + "\" is no board's address: " + fault;
    return -1;
  }
  optionurl = base;
  optiongiven = true;
  return 0;
}

void ChooseBoardCave(bool on) {
  state.cavechosen = on;
  if (!on || !BoardSet()) return;
  // The answer comes later, and SyncBoardCave does nothing while no day's cave is known. PollBoard
  // does not call it, so it must be called again once the answer is in.
  if (!BoardDailyKnown()) AskBoardDaily();
  SyncBoardCave();
}

const char *BoardChoiceFault(void) {
  // This asks EffectiveUrl rather than state.url, so it also answers before OpenBoard has run.
  if (!state.cavechosen || !EffectiveUrl().empty()) return nullptr;
  if (!HttpAvailable()) return "the board's cave needs a board, and this game has no libcurl to reach one";
  return "the board's cave needs a board: give --board URL, or [BOARD] = URL in vortana.cfg";
}

void OpenBoard(void) {
  state.url = EffectiveUrl();
  if (state.url.empty()) return;
  // The fresh record carries the address, so a Save after a failed load still writes a record of
  // this board.
  state.record = BoardRecord{};
  state.record.url = state.url;
  BoardRecord kept;
  std::string why;
  if (LoadBoardRecord(state.url, &kept, &why))
    state.record = kept;
  else if (!why.empty())
    std::fprintf(stderr, "vortana: cannot read what the game kept of the board %s: %s; starting afresh\n",
                 state.url.c_str(), why.c_str());
  AskBoardDaily();
  // The outbox needs the player from the record just loaded, so it cannot be sent earlier.
  SendOutbox();
  SyncBoardCave();
}

void CloseBoard(void) {
  // The client is stopped before the tickets it gave out are forgotten.
  HttpStop();
  bool chosen = state.cavechosen;
  dropped.clear();
  state = BoardState{};
  state.cavechosen = chosen;
}

bool BoardSet(void) { return !state.url.empty(); }

void PollBoard(void) {
  if (!BoardSet()) return;
  // The day's cave is taken first, so that an attempt arriving in the same poll is checked against
  // the newest cave. KeepUp comes last, when answered tickets are free again and failures are
  // marked.
  TakeDaily();
  TakeRegistration();
  TakeAttempt();
  TakeTable(&state.top, &state.toptable);
  TakeTable(&state.around, &state.neartable);
  TakeFetch();
  TakeSends();
  DropAnswers();
  KeepUp();
}

// The end itself no longer belongs to the day. The pointer leads into state.record, whose contents
// a later PollBoard may replace, and a call made after the day's end gives null, so ask again
// rather than keep it.
const BoardDaily *BoardDailyKnown(void) {
  const BoardDaily &d = state.record.daily;
  if (!BoardSet() || d.day.empty() || static_cast<int64_t>(std::time(nullptr)) >= d.ends) return nullptr;
  return &d;
}

void AskBoardDaily(void) {
  if (BoardSet() && !state.daily.ticket) Ask(&state.daily, Get("/v1/daily", kSmallAnswer));
}

std::string BoardCaveFault(void) {
  const BoardDaily *d = BoardDailyKnown();
  if (!d || level::KnownVersion(d->generator)) return "";
  return "the board's cave is carved by version " + std::to_string(d->generator) +
         " of the cave generator; this game has versions 1 to " + std::to_string(level::kGeneratorVersion);
}

void SyncBoardCave(void) {
  const BoardDaily *d = BoardDailyKnown();
  // When the day's cave is chosen already, nothing is touched, which makes repeated calls
  // harmless.
  if (!state.cavechosen || !d || !BoardCaveFault().empty() || IsTheDaysCave(*d)) return;
  ChooseSeededCaveOfVersion(d->seed, d->generator);
  SaveAddedScores();
  SelectScoreTable(CaveTableId());
}

void RegisterOnBoard(const std::string &name) {
  // "ADA  " has its last non-space at 2 and is cut to 3 characters, "ADA". For a name of spaces
  // alone, npos + 1 wraps to 0 and gives an empty name.
  std::string trimmed = name.substr(0, name.find_last_not_of(' ') + 1);
  if (!BoardSet() || state.registration.ticket) return;
  Ask(&state.registration, Post("/v1/players", "{\"name\": " + JsonQuoted(trimmed) + "}", "application/json", false));
}

void AskBoardAttempt(void) {
  const BoardDaily *d = BoardDailyKnown();
  if (!d || state.record.player.id <= 0 || state.attempt.ticket) return;
  Ask(&state.attempt, Post("/v1/attempts", "{\"cave\": " + JsonQuoted(d->cave) + "}", "application/json", true));
}

bool BoardAttemptReady(void) {
  const BoardDaily *d = BoardDailyKnown();
  return d && state.record.attempt.id > 0 && state.record.attempt.cave == d->cave;
}

// Call this once for each new game: it forgets the last game's result and may use up the waiting
// attempt. A game in the day's cave without an attempt ready is marked as the board's but not
// ranked, and flies with the fresh seed.
uint64_t BoardSeedFor(uint64_t fresh) {
  state.game = BoardGame{};
  const BoardDaily *d = BoardDailyKnown();
  if (!state.cavechosen || !d || !IsTheDaysCave(*d)) return fresh;
  state.game.board = true;
  if (!BoardAttemptReady()) return fresh;
  state.game.ranked = true;
  state.game.attempt = state.record.attempt;
  // The attempt leaves the saved record before the game starts, so a game cut short by the
  // program's end does not find the same seed waiting next time. Clearing it must also precede the
  // request for the next one.
  state.record.attempt = {};
  Save();
  AskBoardAttempt();
  return state.game.attempt.seed;
}

void BoardPracticeGame(void) { state.game = BoardGame{}; }

void BoardGameEnded(const RunRecord &run) {
  BoardGame &game = state.game;
  // A run flown with another seed than the attempt's is not sent.
  if (!game.ranked || run.seed != game.attempt.seed) return;
  if (run.end == RUN_LEFT) {
    game.left = true;
    return;
  }
  std::vector<uint8_t> bytes;
  std::string why, name;
  if (!EncodeRun(run, &bytes, &why)) {
    game.notkept = why;
    return;
  }
  if (!PutInOutbox(state.url, bytes, &name, &why)) {
    game.notkept = why;
    std::fprintf(stderr, "vortana: cannot keep the run to send it later in %s/: %s\n", gOutboxFolder, why.c_str());
    // The run is still sent from memory. The empty name tells TakeRunAnswer that no outbox file
    // belongs to it.
    name.clear();
  }
  game.ticket = SendRun(name, std::string(bytes.begin(), bytes.end()));
  SendOutbox();
}

void AskWorldTable(void) {
  const BoardDaily *d = BoardDailyKnown();
  if (!d) return;
  int64_t player = state.record.player.id;
  // An unregistered player gets the first ten entries. Player 42 gets the first five, and a second
  // request with "limit=5&around=42" brings the neighbours.
  if (!state.top.ticket) Ask(&state.top, Get("/v1/tables/" + d->cave + "?limit=" + (player > 0 ? "5" : "10"), kTableAnswer));
  if (player > 0 && !state.around.ticket)
    Ask(&state.around, Get("/v1/tables/" + d->cave + "?limit=5&around=" + std::to_string(player), kTableAnswer));
}

void FetchBoardRun(int64_t run) {
  if (!BoardSet() || run <= 0) return;
  // The earlier file no longer counts once another run is asked for, so FetchedRunFile gives ""
  // until TakeFetch has kept the new one.
  fetched = false;
  state.fetchrun = run;
  Ask(&state.fetch, Get("/v1/runs/" + std::to_string(run), RUN_MAX_FILE_SIZE));
}

const char *FetchedRunFile(void) { return fetched && !state.fetch.ticket ? kFetchedRun : ""; }

const char *BoardNote(void) {
  if (state.unreachable.empty()) return nullptr;
  // The time starts when a screen first asks, not when the board failed. With a failure at second
  // 100 and the first call at 130, the note shows up to 135 and is gone from 136.
  if (state.noteshown < 0) state.noteshown = Now();
  return Now() - state.noteshown < kNoteSeconds ? "the board cannot be reached" : nullptr;
}
