// vortana_autopilot: flies the level headless on the game's own simulation
// and prints, per run, the setting, the seed and the outcome.
//
//   vortana_autopilot [--dir DIR] [--map FILE] [--level L] [--gravity G]
//                     [--seeds S,..] [--cruise N] [--ticks N] [--ship 0|1]
//                     [--into-platform 0|1] [--hand T,..]
//                     [--record FILE [--check FILE [--covers S,..]]]
//
// --record writes the run of the one flight asked for as the game records
// it (a run file), whatever its outcome; --check writes beside it the check
// file of a golden run (golden.h), and --covers names the scenarios the
// flight must show: without them nothing is written and the status is 1.
// --into-platform 1 steers the flight into the first platform it can reach;
// --hand holds the hand key on those ticks (counted from 0).
//
// L, G and the seeds take a number, a comma-separated list or "all". The
// status is 0 when every run completed the level (with --covers: when the
// flight showed every scenario named), 1 when one was lost, 2 on a usage
// error or a level that cannot be loaded.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "golden.h"
#include "options.h"
#include "core/run/run.h"
#include "pilot.h"
#include "session.h"

namespace {

struct Options {
  std::string dir = VORTANA_GAME_DIR;
  std::string map;
  std::vector<long> levels{1}, gravities{0}, seeds{1};
  long cruise = 99;
  long ticks = 80000;
  long ship = 0;
  long intoplatform = 0;
  std::vector<long> hand;
  std::string record, check;
  bool coverslisted = false;
  unsigned covers = 0;
  std::string commandline;  // as given, for the check file
};

int Usage(void) {
  std::fprintf(stderr,
               "usage: vortana_autopilot [--dir DIR] [--map FILE] [--level L] [--gravity G]\n"
               "                         [--seeds S,..] [--cruise N] [--ticks N] [--ship 0|1]\n"
               "                         [--into-platform 0|1] [--hand T,..]\n"
               "                         [--record FILE [--check FILE [--covers S,..]]]\n");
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
  else if (std::strcmp(name, "--ship") == 0) return pilot::ReadNumber(value, 0, 1, &o.ship);
  else if (std::strcmp(name, "--into-platform") == 0) return pilot::ReadNumber(value, 0, 1, &o.intoplatform);
  else if (std::strcmp(name, "--hand") == 0) return pilot::ReadList(value, 0, 10000000, &o.hand);
  else if (std::strcmp(name, "--record") == 0) o.record = value;
  else if (std::strcmp(name, "--check") == 0) o.check = value;
  else if (std::strcmp(name, "--covers") == 0) {
    std::string why;
    o.coverslisted = true;
    if (golden::ReadScenarios(value, &o.covers, &why)) return true;
    std::fprintf(stderr, "vortana_autopilot: %s\n", why.c_str());
    return false;
  }
  else return false;
  return true;
}

bool ParseOptions(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || !ParseOption(argv[i], argv[i + 1], o)) return false;
  }
  if (o.map.empty()) o.map = o.dir + "/Map.FMP";
  o.commandline = "vortana_autopilot";
  for (int i = 1; i < argc; i++) o.commandline += " " + std::string(argv[i]);
  bool one = o.levels.size() == 1 && o.gravities.size() == 1 && o.seeds.size() == 1;
  if (!o.check.empty() && o.record.empty()) return false;
  if (o.coverslisted && o.check.empty()) return false;
  return o.record.empty() || one;
}

pilot::RunSetup Setup(const Options &o, long level, long gravity, long seed) {
  pilot::RunSetup setup;
  setup.level = static_cast<int>(level);
  setup.gravity = static_cast<int>(gravity);
  setup.seed = static_cast<unsigned>(seed);
  setup.levelfile = o.map.c_str();
  setup.cruise = static_cast<int>(o.cruise);
  setup.ticklimit = static_cast<int>(o.ticks);
  setup.ship = static_cast<int>(o.ship);
  setup.intoplatform = o.intoplatform != 0;
  for (long tick : o.hand) setup.handticks.push_back(static_cast<int>(tick));
  std::sort(setup.handticks.begin(), setup.handticks.end());
  return setup;
}

// Writes the run and its check file; the status of the command so far.
int SaveFlight(const Options &o, const RunRecord &run, const golden::Watch &watch) {
  unsigned missing = o.covers & ~watch.seen;
  if (missing) {
    std::fprintf(stderr, "vortana_autopilot: the flight did not show: %s; nothing written\n",
                 golden::ScenarioList(missing).c_str());
    return 1;
  }
  std::string why;
  if (!SaveRun(o.record.c_str(), run, &why) ||
      (!o.check.empty() && !golden::WriteCheckFile(o.check, "Made by: " + o.commandline, watch, &why))) {
    std::fprintf(stderr, "vortana_autopilot: cannot write %s: %s\n", o.record.c_str(), why.c_str());
    return 2;
  }
  return 0;
}

// Every setting with every seed; the worst status.
int FlyAll(const Options &o) {
  int status = 0;
  for (long level : o.levels) {
    for (long gravity : o.gravities) {
      for (long seed : o.seeds) {
        pilot::RunSetup setup = Setup(o, level, gravity, seed);
        RunRecord run;
        golden::Watch watch;
        if (!o.record.empty()) setup.record = &run;
        if (!o.record.empty()) setup.watch = &watch;
        pilot::RunResult result;
        if (pilot::FlyGame(setup, &result) != 0) return 2;
        pilot::PrintRun(stdout, setup, result);
        std::fflush(stdout);
        if (setup.record) {
          int saved = SaveFlight(o, run, watch);
          if (saved == 2) return 2;
          if (o.coverslisted) return saved;
        }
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
