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
#include "app/race.h"
#include "app/runs.h"
#include "app/shownname.h"
#include "core/world/gamerun.h"
#include "core/world/track.h"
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

// The time of each section of the run's cave as the run flies, a line
// each under the file's.
void PrintSplits(const RunRecord &run) {
  Track track;
  std::string why;
  if (FlyTrack(run, gLevel, &track, &why) != 0) return;
  std::string text = SplitsText(track, CaveSectionsOf(run));
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    std::printf("  %s\n", text.substr(at, end - at).c_str());
    at = end + 1;
  }
}

// One line for one file, and its splits when asked for; true when it
// matches.
bool VerifyFile(const char *path, bool splits) {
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
  if (splits) PrintSplits(run);
  return differences.empty();
}

// The ghost's cave in words, for a refusal.
std::string CaveOf(const RunRecord &run) {
  if (run.cave != RUN_CAVE_SEEDED) return "the classic cave";
  return "cave " + std::to_string(run.caveseed) + " (version " + std::to_string(run.generator) + ")";
}

bool ChosenCaveIs(const RunRecord &run) {
  if (run.cave != RUN_CAVE_SEEDED) return !CaveIsSeeded();
  return SeededCaveChosen(run.caveseed, static_cast<int>(run.generator));
}

// A ghost beside a replay flies the replayed run's cave, already made
// ready; 0 with *ghost read, or 1 with the reason on stderr.
int ReadReplayGhost(RunRecord *ghost) {
  std::string why;
  if (LoadRun(gGhostFile.c_str(), ghost, &why)) why = GhostFault(*ghost);
  if (why.empty()) return 0;
  std::fprintf(stderr, "vortana: cannot race %s beside the run: %s\n",
               ShownFileName(gGhostFile.c_str()).c_str(), why.c_str());
  return 1;
}

}  // namespace

// No window, no sound and no data file: only the level and the rules.
int VerifyRuns(int count, char **paths) {
  bool splits = count > 0 && std::string(paths[0]) == "--splits";
  if (splits && count == 1) {
    std::fprintf(stderr, "vortana: --verify --splits needs FILE...\n");
    return 2;
  }
  bool all = true;
  for (int i = splits ? 1 : 0; i < count; i++)
    if (!VerifyFile(paths[i], splits)) all = false;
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
  RunRecord ghost;
  if (!gGhostFile.empty() && ReadReplayGhost(&ghost) != 0) {
    ReleaseCave();
    return 1;
  }
  RESX = 320;
  RESY = 240;
  Init();
  int status = WatchRun(run, gGhostFile.empty() ? nullptr : &ghost);
  ReleaseAll();
  allegro_exit();
  return status;
}

int TakeGhostFile(const char *path, bool cavelater, bool caveasked) {
  RunRecord run;
  std::string why, shown = ShownFileName(path);
  if (LoadRun(path, &run, &why)) why = RunHeaderFault(run);
  if (why.empty()) why = RunCaveFault(run);
  if (why.empty() && caveasked && !cavelater && !ChosenCaveIs(run))
    why = "it was flown in " + CaveOf(run) + ", not in the cave --cave chose";
  if (!why.empty()) {
    std::fprintf(stderr, "vortana: --ghost %s: %s\n", shown.c_str(), why.c_str());
    return 2;
  }
  gGhostFile = path;
  if (cavelater || caveasked) return COMMAND_RUN;
  if (run.cave == RUN_CAVE_SEEDED)
    ChooseSeededCaveOfVersion(run.caveseed, static_cast<int>(run.generator));
  else
    ChooseClassicCave();
  return COMMAND_RUN;
}
