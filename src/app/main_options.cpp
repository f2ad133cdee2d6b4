// The command line: one table of the options, each with what follows it, its
// line of help and the function that takes it.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/board_client.h"
#include "app/cave.h"
#include "app/main.h"

namespace {

struct CommandOption {
  const char *name;
  const char *value;  // the word that follows the option, nullptr for none
  const char *help;
  int (*take)(const char *value);  // COMMAND_RUN, or the status to exit with
  // Instead of take: an option that takes every word after it (at least one).
  int (*takeall)(int count, char **words);
};

// What the options chose that is done once they are all read: the run to
// watch, the ghost to race, and whether a cave was chosen.
const char *replay = nullptr;
const char *ghost = nullptr;
bool caveasked = false;
bool boardcave = false;  // the board's cave, known once the configuration is read

int TakeCave(const char *value) {
  char why[192];
  // The board and its day's cave are known only once the configuration is
  // read; start-up holds the choice to them.
  ChooseBoardCave(std::strcmp(value, "board") == 0);
  boardcave = std::strcmp(value, "board") == 0;
  if (boardcave) return COMMAND_RUN;
  if (ChooseCaveByName(value, why, sizeof why) != 0) {
    std::fprintf(stderr, "vortana: --cave: %s\n", why);
    return 2;
  }
  caveasked = true;
  if (std::strcmp(value, "random") == 0)
    std::printf("vortana: flying cave %u (vortana --cave %u flies it again)\n",
                static_cast<unsigned>(CaveSeed()), static_cast<unsigned>(CaveSeed()));
  return COMMAND_RUN;
}

int TakeReplay(const char *value) {
  replay = value;
  return COMMAND_RUN;
}

int TakeGhost(const char *value) {
  ghost = value;
  return COMMAND_RUN;
}

int TakeBoard(const char *value) {
  std::string why;
  if (SetBoardOption(value, &why) == 0) return COMMAND_RUN;
  std::fprintf(stderr, "vortana: --board: %s\n", why.c_str());
  return 2;
}

int TakeHelp(const char *);

const CommandOption kOptions[] = {
    {"--cave", "classic|today|random|board|SEED",
     "the cave to fly: the shipped one (the default), today's (seed YYYYMMDD of\n"
     "      the UTC date), a new one, the board's cave of the day (see --board), or\n"
     "      the one carved from SEED (0 to 99999999)",
     TakeCave, nullptr},
    {"--board", "URL",
     "the board (http:// or https://) whose cave of the day is played for the\n"
     "      world table and where the runs of its games are sent, for this run\n"
     "      instead of vortana.cfg's [BOARD]; without either the game talks to nobody",
     TakeBoard, nullptr},
    {"--replay", "FILE",
     "watch a recorded run (runs/last.vrun is the last game) in the window, then\n"
     "      quit; F or the pad's first button held plays it four times as fast,\n"
     "      Left and Right jump 10 s back and on",
     TakeReplay, nullptr},
    {"--ghost", "FILE",
     "race the run in FILE as a ghost in every game on its cave (chosen with it\n"
     "      unless --cave chooses the same); with --replay, show both runs together",
     TakeGhost, nullptr},
    {"--verify", "FILE...",
     "fly recorded runs again without a window or sound and say for each whether\n"
     "      it comes to the score it recorded; the status is 0 when all do; with\n"
     "      --splits before the files, also the time of each section of the cave",
     nullptr, VerifyRuns},
    {"--help", nullptr, "print this help and quit", TakeHelp, nullptr},
};

int TakeHelp(const char *) {
  std::printf("usage: vortana [OPTION]...\n");
  for (const CommandOption &option : kOptions) {
    std::printf("  %s%s%s\n      %s\n", option.name, option.value ? " " : "",
                option.value ? option.value : "", option.help);
  }
  return 0;
}

const CommandOption *FindOption(const char *name) {
  for (const CommandOption &option : kOptions)
    if (std::strcmp(option.name, name) == 0) return &option;
  return nullptr;
}

}  // namespace

int ReadCommandLine(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const CommandOption *option = FindOption(argv[i]);
    if (!option) {
      std::fprintf(stderr, "vortana: unknown option \"%.60s\" (vortana --help lists them)\n",
                   argv[i]);
      return 2;
    }
    if (option->takeall) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vortana: %s needs %s\n", option->name, option->value);
        return 2;
      }
      return option->takeall(argc - i - 1, argv + i + 1);
    }
    const char *value = nullptr;
    if (option->value) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vortana: %s needs %s\n", option->name, option->value);
        return 2;
      }
      value = argv[++i];
    }
    int status = option->take(value);
    if (status != COMMAND_RUN) return status;
  }
  if (ghost) {
    int status = TakeGhostFile(ghost, replay != nullptr || boardcave, caveasked);
    if (status != COMMAND_RUN) return status;
  }
  return replay ? ReplayRunFile(replay) : COMMAND_RUN;
}
