// What the API's files share: answers, the clock, the thread's store
// connection, the player a token names, and the days.
#ifndef VORTANA_BOARD_API_INTERNAL_H
#define VORTANA_BOARD_API_INTERNAL_H

#include <nlohmann/json.hpp>

#include <string>

#include "api.h"
#include "caves.h"
#include "db.h"
#include "store.h"

namespace board {

typedef nlohmann::ordered_json Json;

// Limits of the request bodies.
enum { RUN_BODY_MAX = 64 * 1024, JSON_BODY_MAX = 1024 };

HttpResponse JsonAnswer(int status, const Json &body);
HttpResponse ErrorAnswer(int status, const std::string &reason);
// 429 or 503 with the seconds to wait.
HttpResponse WaitAnswer(int status, const std::string &reason, int64_t waitms);

int64_t WallMs(void);
int64_t SteadyMs(void);

// The calling thread's connection to the store, opened when it has none or
// its old one broke; null with a reason.
Db *ThreadDb(const BoardState &board, std::string *error);

// The player of the request's "Authorization: Bearer TOKEN", or false with
// the answer to give.
bool Authorise(Db *db, const HttpRequest &request, Player *player, HttpResponse *refusal);

// The cave of a day, under the board's secret.
Cave DayCave(const BoardState &board, const std::string &day);
// Notes that the day's cave was published (once per day and process).
void NoteDay(Db *db, const std::string &day, const Cave &cave);

// Runs that come in this long after their day ended (its attempt began on
// the day) still enter the day's tables: a game lasts at most 25 minutes,
// and the game may have to send it again.
const int64_t kLateMs = 60 * 60 * 1000;

void PostRun(BoardState *board, HttpRequest &request, HttpReply reply);

}  // namespace board

#endif
