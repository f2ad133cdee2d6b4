// vortana_autopilot: flies the level headless with the game's own rules and
// prints, per run, the setting, the seed and the outcome.
//
//   vortana_autopilot [--dir DIR] [--map FILE] [--level L] [--gravity G]
//                     [--seeds S,..] [--cruise N] [--ticks N] [--ship 0|1]
//                     [--into-platform 0|1] [--hand T,..] [--format 1|2]
//                     [--record FILE [--check FILE [--covers S,..]]]
//   vortana_autopilot [--dir DIR] [--map FILE] --fly RUN [--format 1|2]
//                     [--record FILE] [--check FILE [--covers S,..]]
//
// --record writes the run of the one flight asked for as the game records
// it (a run file of --format, 2 by default), whatever its outcome; --check
// writes beside it the check file of a golden run (golden.h), and --covers
// names the scenarios the flight must show: without them nothing is
// written and the status is 1. --into-platform 1 steers the flight into the
// first platform it can reach; --hand holds the hand key on those ticks
// (counted from 0).
//
// --fly flies a recorded run again instead of the planner, as a
// verification does; it must end as recorded. --record then writes it
// again in --format (a copy with or without checkpoints) and --check its
// check file, with the hashes of the world as this build computes them.
//
// L, G and the seeds take a number, a comma-separated list or "all". The
// flights of a list follow each other as the game's do: each carries on what
// the one before left. The status is 0 when every run completed the level
// (with --covers: when the flight showed every scenario named; with --fly:
// when the run flew as recorded), 1 when one was lost, 2 on a usage error or
// a level or run that cannot be read.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/run/run.h"
#include "core/world/gamerun.h"
#include "golden.h"
#include "options.h"
#include "pilot.h"

namespace {

struct Options {
  std::string dir = VORTANA_GAME_DIR;
  std::string map;
  std::vector<long> levels{1}, gravities{0}, seeds{1};
  long cruise = 99;
  long ticks = 80000;
  long ship = 0;
  long intoplatform = 0;
  long format = RUN_FORMAT;
  std::vector<long> hand;
  std::string fly, record, check;
  bool coverslisted = false;
  unsigned covers = 0;
  std::string commandline;  // as given, for the check file
};

int Usage(void) {
  std::fprintf(stderr,
               "usage: vortana_autopilot [--dir DIR] [--map FILE] [--level L] [--gravity G]\n"
               "                         [--seeds S,..] [--cruise N] [--ticks N] [--ship 0|1]\n"
               "                         [--into-platform 0|1] [--hand T,..] [--format 1|2]\n"
               "                         [--record FILE [--check FILE [--covers S,..]]]\n"
               "       vortana_autopilot [--dir DIR] [--map FILE] --fly RUN [--format 1|2]\n"
               "                         [--record FILE] [--check FILE [--covers S,..]]\n");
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
  else if (std::strcmp(name, "--format") == 0)
    return pilot::ReadNumber(value, RUN_FORMAT_FIRST, RUN_FORMAT, &o.format);
  else if (std::strcmp(name, "--fly") == 0) o.fly = value;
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
  if (!o.check.empty() && o.record.empty() && o.fly.empty()) return false;
  if (o.coverslisted && o.check.empty()) return false;
  return o.record.empty() || one;
}

pilot::RunSetup Setup(const Options &o, const pilot::Level &map, long level, long gravity,
                      long seed) {
  pilot::RunSetup setup;
  setup.level = static_cast<int>(level);
  setup.gravity = static_cast<int>(gravity);
  setup.seed = static_cast<uint64_t>(seed);
  setup.map = &map;
  setup.cruise = static_cast<int>(o.cruise);
  setup.ticklimit = static_cast<int>(o.ticks);
  setup.ship = static_cast<int>(o.ship);
  setup.intoplatform = o.intoplatform != 0;
  setup.format = static_cast<int>(o.format);
  for (long tick : o.hand) setup.handticks.push_back(static_cast<int>(tick));
  std::sort(setup.handticks.begin(), setup.handticks.end());
  return setup;
}

bool WriteRunFile(const std::string &path, const RunRecord &run, std::string *why) {
  std::vector<uint8_t> bytes;
  if (!EncodeRun(run, &bytes, why)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) *why = "cannot write it";
  return static_cast<bool>(out);
}

// Writes the run and its check file when the flight showed what it must;
// the status of the command so far.
int SaveFlight(const Options &o, const RunRecord &run, const golden::Watch &watch,
               const std::string &description) {
  unsigned missing = o.covers & ~watch.seen;
  if (missing) {
    std::fprintf(stderr, "vortana_autopilot: the flight did not show: %s; nothing written\n",
                 golden::ScenarioList(missing).c_str());
    return 1;
  }
  std::string why;
  if (!o.record.empty() && !WriteRunFile(o.record, run, &why)) {
    std::fprintf(stderr, "vortana_autopilot: cannot write %s: %s\n", o.record.c_str(), why.c_str());
    return 2;
  }
  if (!o.check.empty() && !golden::WriteCheckFile(o.check, description, watch, &why)) {
    std::fprintf(stderr, "vortana_autopilot: %s\n", why.c_str());
    return 2;
  }
  return 0;
}

// Every setting with every seed, each flight carrying on what the one
// before left; the worst status.
int FlyAll(const Options &o, const pilot::Level &map) {
  int status = 0;
  CarriedState carry{};
  std::unique_ptr<World> world(new World);
  for (long level : o.levels) {
    for (long gravity : o.gravities) {
      for (long seed : o.seeds) {
        pilot::RunSetup setup = Setup(o, map, level, gravity, seed);
        setup.carry = carry;
        RunRecord run;
        golden::Watch watch;
        if (!o.record.empty()) setup.record = &run;
        if (!o.record.empty()) setup.watch = &watch;
        pilot::RunResult result;
        if (pilot::FlyGame(setup, &result, world.get()) != 0) return 2;
        carry = CarryOut(*world);
        pilot::PrintRun(stdout, setup, result);
        std::fflush(stdout);
        if (setup.record) {
          int saved = SaveFlight(o, run, watch, "Made by: " + o.commandline);
          if (saved == 2) return 2;
          if (o.coverslisted) return saved;
        }
        if (!result.completed) status = 1;
      }
    }
  }
  return status;
}

// A recorded run flown again, watched; it must end as recorded.
int FlyRecorded(const Options &o, const pilot::Level &map) {
  RunRecord run;
  std::string why;
  if (!LoadRun(o.fly.c_str(), &run, &why)) {
    std::fprintf(stderr, "vortana_autopilot: cannot read %s: %s\n", o.fly.c_str(), why.c_str());
    return 2;
  }
  if (run.levelhash != map.hash) {
    std::fprintf(stderr, "vortana_autopilot: %s was recorded on another level than %s\n",
                 o.fly.c_str(), o.map.c_str());
    return 2;
  }
  run.format = static_cast<int>(o.format);
  run.checkpoints.clear();
  RunRecord flown;
  golden::Watch watch;
  if (golden::WatchRunAgain(run, map.store, &flown, &watch, &why) != 0) {
    std::fprintf(stderr, "vortana_autopilot: %s cannot be flown: %s\n", o.fly.c_str(), why.c_str());
    return 2;
  }
  std::string differences = RunDifferences(run, flown);
  std::printf("%s: score %d, distance %d, %zu ticks: %s; seen: %s\n", o.fly.c_str(), flown.score,
              flown.distance, flown.inputs.size(),
              differences.empty() ? "as recorded" : ("differs: " + differences).c_str(),
              golden::ScenarioList(watch.seen).c_str());
  if (!differences.empty()) return 1;
  return SaveFlight(o, flown, watch, "Flown again from its run by: " + o.commandline);
}

}  // namespace

int main(int argc, char **argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  pilot::Level map;
  std::string why;
  if (!pilot::ReadLevel(options.map.c_str(), &map, &why)) {
    std::fprintf(stderr, "vortana_autopilot: cannot read the level %s: %s\n", options.map.c_str(),
                 why.c_str());
    return 2;
  }
  return options.fly.empty() ? FlyAll(options, map) : FlyRecorded(options, map);
}
