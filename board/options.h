// The command line of vortana-board, and the secret the days' caves are
// derived from.
#ifndef VORTANA_BOARD_OPTIONS_H
#define VORTANA_BOARD_OPTIONS_H

#include <string>
#include <vector>

#include "api.h"
#include "http.h"

namespace board {

enum Command { COMMAND_SERVE, COMMAND_REMOVE_PLAYER, COMMAND_CHECK, COMMAND_HELP };

struct Options {
  Command command = COMMAND_SERVE;
  std::string player;  // remove-player's
  std::string listen = "127.0.0.1:8080";
  std::string datadir;     // "" for the SQLite file's folder
  std::string secretfile;  // "" for the environment or the data folder
  std::string gamedir;
  BoardSettings board;
  HttpLimits http;
};

// False with a reason (the usage follows it).
bool ReadOptions(int argc, char **argv, Options *options, std::string *reason);
void PrintHelp(void);

// The secret: from --secret-file, else from VORTANA_BOARD_SECRET, else from
// "secret" in the data folder, made there (mode 0600) on the first start.
// A file must be a regular file that only its owner may read. False with a
// reason.
bool LoadSecret(const Options &options, std::string *secret, std::string *reason);

}  // namespace board

#endif
