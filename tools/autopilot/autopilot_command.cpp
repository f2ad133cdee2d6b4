// vortana_autopilot: flies the level headless on the game's own simulation
// and prints, per run, the setting, the seed and the outcome.
//
//   vortana_autopilot [--dir DIR] [--map FILE] [--level L] [--gravity G]
//                     [--seeds S,..] [--cruise N] [--ticks N] [--record FILE]
//
// --record writes the run of the one flight asked for as the game records
// it (a run file), whatever its outcome.
//
// L, G and the seeds take a number, a comma-separated list or "all". The
// status is 0 when every run completed the level, 1 when one was lost, 2 on
// a usage error or a level that cannot be loaded.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "options.h"
#include "run.h"
#include "pilot.h"
#include "session.h"

namespace {

struct Options {
  std::string dir = VORTANA_GAME_DIR;
  std::string map;
  std::vector<long> levels{1}, gravities{0}, seeds{1};
  long cruise = 99;
  long ticks = 80000;
  std::string record;
};

int Usage(void) {
  std::fprintf(stderr,
               "usage: vortana_autopilot [--dir DIR] [--map FILE] [--level L] [--gravity G]\n"
               "                         [--seeds S,..] [--cruise N] [--ticks N] [--record FILE]\n");
  return 2;
}

bool ParseOption(const char *name, const char *value, Options &o) {
  if (std::strcmp(name, "--dir") == 0) o.dir = value;
  else if (std::strcmp(name, "--map") == 0) o.map = value;
  else if (std::strcmp(name, "--level") == 0) return pilot::ReadList(value, 0, 3, &o.levels);
  else if (std::strcmp(name, "--gravity") == 0) return pilot::ReadList(value, 0, 2, &o.gravities);
  else if (std::strcmp(name, "--seeds") == 0) return pilot::ReadList(value, 0, 2147483647, &o.seeds);
  else if (std::strcmp(name, "--cruise") == 0) return pilot::ReadNumber(value, 1, 99, &o.cruise);
  else if (std::strcmp(name, "--ticks") == 0) return pilot::ReadNumber(value, 1, 10000000, &o.ticks);
  else if (std::strcmp(name, "--record") == 0) o.record = value;
  else return false;
  return true;
}

bool ParseOptions(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || !ParseOption(argv[i], argv[i + 1], o)) return false;
  }
  if (o.map.empty()) o.map = o.dir + "/Map.FMP";
  bool one = o.levels.size() == 1 && o.gravities.size() == 1 && o.seeds.size() == 1;
  return o.record.empty() || one;
}

// Every setting with every seed; the worst status.
int FlyAll(const Options &o) {
  int status = 0;
  for (long level : o.levels) {
    for (long gravity : o.gravities) {
      for (long seed : o.seeds) {
        pilot::RunSetup setup;
        setup.level = static_cast<int>(level);
        setup.gravity = static_cast<int>(gravity);
        setup.seed = static_cast<unsigned>(seed);
        setup.levelfile = o.map.c_str();
        setup.cruise = static_cast<int>(o.cruise);
        setup.ticklimit = static_cast<int>(o.ticks);
        RunRecord run;
        if (!o.record.empty()) setup.record = &run;
        pilot::RunResult result;
        if (pilot::FlyGame(setup, &result) != 0) return 2;
        pilot::PrintRun(stdout, setup, result);
        std::string why;
        if (setup.record && !SaveRun(o.record.c_str(), run, &why)) {
          std::fprintf(stderr, "vortana_autopilot: cannot write %s: %s\n", o.record.c_str(), why.c_str());
          return 2;
        }
        std::fflush(stdout);
        if (!result.completed) status = 1;
      }
    }
  }
  return status;
}

}  // namespace

int AutopilotMain(int argc, char **argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  pilot::OpenSession(options.dir);
  int status = FlyAll(options);
  pilot::CloseSession();
  return status;
}
