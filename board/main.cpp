// vortana-board: the board server, and its two commands for the operator.
#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "api.h"
#include "caves.h"
#include "db.h"
#include "log.h"
#include "options.h"
#include "store.h"
#include "verify.h"

namespace {

using namespace board;

// Returns the exit status, so that a caller can print and leave in one statement. Wrong usage has
// its own status, 2, in main.
int Failed(const std::string &what) {
  std::fprintf(stderr, "vortana-board: %s\n", what.c_str());
  return 1;
}

DbPtr OpenStore(const Options &options, std::string *error) {
  DbPtr db = DbOpen(options.board.db, error);
  // The schema is brought up to date at each opening, by the operator's commands too. When that
  // fails the handle is dropped, so callers need to test only the pointer.
  if (db && MigrateStore(db.get(), error) < 0) db.reset();
  return db;
}

int RemovePlayer(const Options &options) {
  std::string error;
  DbPtr db = OpenStore(options, &error);
  if (!db) return Failed(options.board.db + ": " + error);
  Player player;
  // Three outcomes: negative for a store error, 0 for no such player, otherwise player is filled
  // in and its id names the one to remove.
  int found = StoreFindPlayer(db.get(), options.player, &player, &error);
  if (found < 0) return Failed(error);
  if (found == 0) return Failed("no player " + options.player);
  int64_t runs = 0;
  if (StoreRemovePlayer(db.get(), player.id, &runs, &error) < 0) return Failed(error);
  std::printf("player %lld (%s) removed from every table; their %lld runs are kept as evidence\n",
              static_cast<long long>(player.id), player.name.c_str(), static_cast<long long>(runs));
  return 0;
}

int Check(const Options &options) {
  std::string error;
  DbPtr db = OpenStore(options, &error);
  if (!db) return Failed(options.board.db + ": " + error);
  StoreReport report;
  if (StoreCheck(db.get(), &report, &error) < 0) return Failed(error);
  std::printf("players %lld (removed %lld), attempts %lld, runs accepted %lld, refused %lld, entries %lld\n",
              static_cast<long long>(report.players), static_cast<long long>(report.removed),
              static_cast<long long>(report.attempts), static_cast<long long>(report.accepted),
              static_cast<long long>(report.refused), static_cast<long long>(report.entries));
  for (const std::string &problem : report.problems) std::printf("problem: %s\n", problem.c_str());
  if (report.problems.empty()) std::printf("every accepted run is whole\n");
  // Problems found in the store give the same status as a store that cannot be read; the printed
  // lines tell them apart.
  return report.problems.empty() ? 0 : 1;
}

// Everything a flight, a store and a day need, before any thread starts.
bool Prepare(Options *options, std::string *reason) {
  std::string error;
  if (!LoadSecret(*options, &options->board.secret, reason)) return false;
  // LoadSecret has copied the value by now. The variable is dropped while there is still one
  // thread, since changing the environment is not thread-safe.
  unsetenv("VORTANA_BOARD_SECRET");
  // This handle closes on return. Opening it here makes a bad store or a failed migration stop the
  // start, before the listener and the threads exist.
  DbPtr db = OpenStore(*options, &error);
  if (!db) {
    *reason = options->board.db + ": " + error;
    return false;
  }
  return OpenLevels(options->gamedir, reason);
}

int Serve(Options &options) {
  // The connections' thread takes the stopping signals from a signalfd:
  // they are blocked in every thread, which inherit the mask.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  // Must stay ahead of StartBoard and HttpServe: a thread started earlier would not have the mask,
  // and a signal could end the process there.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // Writing to a connection the client has closed then fails with EPIPE instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  std::string reason;
  if (!Prepare(&options, &reason)) return Failed(reason);
  int port = 0;
  // The port is taken before the board starts, so a failure here can return without StopBoard.
  int listener = HttpListen(options.listen, &port, &reason);
  if (listener < 0) return Failed(reason);
  static BoardState state;
  StartBoard(&state, options.board);
  HttpRoutes routes = BoardRoutes(&state);
  // The last colon is the one before the port: "[::1]:0" gives "[::1]". The log then shows the
  // port really taken, not the 0.
  std::string host = options.listen.substr(0, options.listen.rfind(':'));
  // A PostgreSQL URL may carry a password, so only the kind of store is logged for it.
  Log("vortana-board " VORTANA_VERSION " listening on " + host + ":" + std::to_string(port) + ", store " +
      (IsPostgresUrl(options.board.db) ? std::string("PostgreSQL") : options.board.db) + ", schema " +
      std::to_string(SchemaVersion()) + ", " + std::to_string(options.board.verifiers) + " verifiers");
  int status = HttpServe(listener, options.http, routes);
  // The routes hold a pointer to state, so the board is stopped only after HttpServe has returned.
  StopBoard(&state);
  Log("stopped");
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  // libsodium must be initialised before its other functions are used; the call returns 1, not an
  // error, when that was done already.
  if (sodium_init() < 0) return Failed("cannot start libsodium");
  Options options;
  std::string reason;
  if (!ReadOptions(argc, argv, &options, &reason)) {
    std::fprintf(stderr, "vortana-board: %s\n", reason.c_str());
    std::fprintf(stderr, "Try 'vortana-board --help'.\n");
    return 2;
  }
  switch (options.command) {
    case COMMAND_HELP: PrintHelp(); return 0;
    case COMMAND_REMOVE_PLAYER: return RemovePlayer(options);
    case COMMAND_CHECK: return Check(options);
    case COMMAND_SERVE: break;
  }
  return Serve(options);
}
