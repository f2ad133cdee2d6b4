// The run commands of the command line: --verify flies run files again
// with nothing but the level and the rules, --replay shows one in the
// window.
#include <allegro.h>

#include <cstdio>
#include <string>

#include "app/cave.h"
#include "app/gameloop.h"
#include "app/level.h"
#include "app/main.h"
#include "app/runs.h"
#include "app/shownname.h"
#include "core/world/gamerun.h"
#include "presentation/frame.h"

namespace {

// Reads a run from elsewhere and makes its cave and level ready; "" or why
// it cannot be flown. Its header is held to what a game records before
// anything is carved for it.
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
  if (SimulateRun(run, gLevel, &flown, &why) != 0) {
    std::printf("%s: not verified: %s\n", shown.c_str(), why.c_str());
    return false;
  }
  std::string differences = RunDifferences(run, flown);
  std::printf("%s: score %d, distance %d m, %zu ticks: %s\n", shown.c_str(), flown.score,
              flown.distance, flown.inputs.size(),
              differences.empty() ? "matches" : ("differs: " + differences).c_str());
  return differences.empty();
}

}  // namespace

// No window, no sound and no data file: only the level and the rules.
int VerifyRuns(int count, char **paths) {
  bool all = true;
  for (int i = 0; i < count; i++)
    if (!VerifyFile(paths[i])) all = false;
  UnloadGameLevel();
  ReleaseCave();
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
