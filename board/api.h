// The board's API, version 1 (docs/board-api.md): the day's cave, players,
// attempts, runs and the tables, over the HTTP server of http.h.
#ifndef VORTANA_BOARD_API_H
#define VORTANA_BOARD_API_H

#include <atomic>
#include <string>

#include "http.h"
#include "limits.h"
#include "pool.h"

namespace board {

struct BoardSettings {
  std::string db;      // an SQLite file or a postgresql:// address
  std::string secret;  // the days' caves are derived from it
  int verifiers = 2;         // threads flying runs
  size_t verifyqueue = 64;   // runs waiting to be flown; beyond them 503
  double addressrate = 20;   // requests per second from one address
  double tokenrate = 30;     // attempts, and runs, per minute of one player
  double registerrate = 10;  // players registered per hour from one address
};

struct BoardState {
  BoardSettings settings;
  WorkPool verifying;
  RateTable addresses, tokens, registrations;
  std::atomic<int64_t> accepted{0}, refused{0};
};

// Starts the verification pool and the rates.
void StartBoard(BoardState *board, const BoardSettings &settings);
// The routes of the API, for HttpServe.
HttpRoutes BoardRoutes(BoardState *board);
// Lets the runs being verified finish and be stored.
void StopBoard(BoardState *board);

}  // namespace board

#endif
