// The run commands of the command line: --verify re-simulates run files
// without a window or sound, --replay shows one in the window.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/cave.h"
#include "app/shownname.h"
#include "platform/display.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "app/main.h"
#include "core/world/map.h"
#include "core/run/run.h"
#include "core/run/runcheck.h"

namespace {

// What differs between the recorded result and the re-simulated one, or ""
// when they match.
std::string Differences(const RunRecord &recorded, const RunRecord &flown) {
  static const char *const kEnds[] = {"", "a crash", "the cave completed", "the game left"};
  std::string text;
  auto add = [&text](const std::string &what) { text += (text.empty() ? "" : "; ") + what; };
  if (flown.inputs.size() != recorded.inputs.size())
    add("the game ended after " + std::to_string(flown.inputs.size()) + " of its " +
        std::to_string(recorded.inputs.size()) + " ticks");
  if (flown.end != recorded.end)
    add(std::string("it ended in ") + kEnds[flown.end] + ", recorded " + kEnds[recorded.end]);
  if (flown.score != recorded.score)
    add("score " + std::to_string(flown.score) + ", recorded " + std::to_string(recorded.score));
  if (flown.distance != recorded.distance)
    add("distance " + std::to_string(flown.distance) + ", recorded " +
        std::to_string(recorded.distance));
  if (flown.seconds != recorded.seconds)
    add("time " + std::to_string(flown.seconds) + " s, recorded " +
        std::to_string(recorded.seconds) + " s");
  return text;
}

// Reads a run from elsewhere and makes its cave ready; "" or why it cannot
// be flown. Its header is held to what a game records before anything is
// carved for it.
std::string LoadForeignRun(const char *path, RunRecord *run) {
  std::string why;
  if (!LoadRun(path, run, &why)) return why;
  why = RunHeaderFault(*run);
  if (why.empty()) why = PrepareRunCave(*run);
  return why;
}

// One line for one file; true when it matches.
bool VerifyFile(const char *path) {
  std::string shown = ShownFileName(path);
  RunRecord run;
  std::string why = LoadForeignRun(path, &run);
  if (!why.empty()) {
    std::printf("%s: not verified: %s\n", shown.c_str(), why.c_str());
    return false;
  }
  RunRecord flown;
  if (SimulateRun(run, &flown) != 0) {
    std::printf("%s: not verified: the level %s cannot be loaded: %s\n", shown.c_str(),
                gLevelFile, LevelError());
    return false;
  }
  std::string differences = Differences(run, flown);
  std::printf("%s: score %d, distance %d m, %zu ticks: %s\n", shown.c_str(), flown.score,
              flown.distance, flown.inputs.size(),
              differences.empty() ? "matches" : ("differs: " + differences).c_str());
  return differences.empty();
}

}  // namespace

int VerifyRuns(int count, char **paths) {
  RESX = 320;
  RESY = 240;
  if (OpenHeadless() != 0) {
    std::fprintf(stderr, "vortana: cannot start the library: %s\n", allegro_error);
    return 1;
  }
  Settings.sound = 0;
  LoadDataFile();
  bool all = true;
  for (int i = 0; i < count; i++)
    if (!VerifyFile(paths[i])) all = false;
  ReleaseCave();
  UnInitGame();
  unload_datafile(data);
  data = nullptr;
  CloseHeadless();
  return all ? 0 : 1;
}

// A file that is no run of this game and level is refused before any
// window opens; a seeded cave not kept is carved first, into a temporary
// file. Watching writes no setting, no score, no run and no cave.
int ReplayRunFile(const char *path) {
  RunRecord run;
  std::string why = LoadForeignRun(path, &run);
  if (!why.empty()) {
    std::fprintf(stderr, "vortana: cannot replay %s: %s\n", ShownFileName(path).c_str(),
                 why.c_str());
    ReleaseCave();
    return 1;
  }
  RESX = 320;
  RESY = 240;
  Init();
  int status = WatchRun(run);
  ReleaseAll();
  allegro_exit();
  return status;
}
