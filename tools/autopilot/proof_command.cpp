// vortana_proof: the proof that the level can be won at every setting. The
// autopilot flies each of the 12 settings (level 0..3, gravity 0..2) with
// several seeds, the runs shared out over worker processes, and prints a
// table of the outcomes. The seeds in the first, third, .. place of the list
// fly at the slowest speed, the others as fast as the cave allows; either
// may change speed where no course is found at its own.
//
//   vortana_proof [--dir DIR] [--map FILE] [--jobs N] [--seeds S,..] [--reduced]
//   vortana_proof [--dir DIR] [--jobs N] --caves C,..
//
// --reduced flies five chosen runs only (the CTest test). --caves carves the
// caves of those seeds (a list, or ranges such as 20270101-20270120), each
// in its worker as the game carves it, and flies each at the hardest setting,
// level hard with strong gravity, at the slowest speed and as fast as the
// cave allows. The flights need nothing but the level's cells and the
// rules. The status is 0 when every run completed the level, 1 otherwise, 2
// on a usage error.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "core/world/map.h"
#include "options.h"
#include "pilot.h"

namespace {


struct Options {
  std::string dir = VORTANA_GAME_DIR;
  std::string map;
  long jobs = 2;
  std::vector<long> seeds{1, 2, 3, 4, 5};
  std::vector<long> caves;  // seeds of caves to carve, each flown at the hardest setting
  bool reduced = false;
};

struct Job {
  long cave = -1;  // the seed of the carved cave it flies, -1 for the map file
  pilot::RunSetup setup;
  pilot::RunResult result;
  int failed = 0;  // the worker ended without a result (its status)
  pid_t pid = 0;
  int pipe = -1;
};

const int kSlowest = 1;  // the cruise speed that the game clamps to the level's lowest

int Usage(void) {
  std::fprintf(stderr,
               "usage: vortana_proof [--dir DIR] [--map FILE] [--jobs N] [--seeds S,..] "
               "[--reduced]\n"
               "       vortana_proof [--dir DIR] [--jobs N] --caves C,..\n");
  return 2;
}

bool ParseOptions(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; i++) {
    const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    if (std::strcmp(argv[i], "--reduced") == 0) {
      o.reduced = true;
      continue;
    }
    if (!value) return false;
    if (std::strcmp(argv[i], "--dir") == 0) o.dir = value;
    else if (std::strcmp(argv[i], "--map") == 0) o.map = value;
    else if (std::strcmp(argv[i], "--jobs") == 0) ok = pilot::ReadNumber(value, 1, 64, &o.jobs);
    else if (std::strcmp(argv[i], "--seeds") == 0) ok = pilot::ReadList(value, 0, 2147483647, &o.seeds);
    else if (std::strcmp(argv[i], "--caves") == 0) ok = pilot::ReadList(value, 0, level::kSeedMax, &o.caves);
    else return false;
    if (!ok) return false;
    i++;
  }
  if (o.map.empty()) o.map = o.dir + "/Map.FMP";
  return true;
}

Job MakeJob(int level, int gravity, long seed, int cruise) {
  Job job;
  job.setup.level = level;
  job.setup.gravity = gravity;
  job.setup.seed = static_cast<uint64_t>(seed);
  job.setup.cruise = cruise;
  return job;
}

// Every setting with every seed; or, reduced, the hardest setting and a few
// others, slow and fast (level 0 with seed 5 at the slowest speed meets two
// platforms that can only be passed faster).
std::vector<Job> MakeJobs(const Options &o) {
  std::vector<Job> jobs;
  for (long cave : o.caves) {
    for (int cruise : {kSlowest, 99}) {
      jobs.push_back(MakeJob(3, 2, 1, cruise));
      jobs.back().cave = cave;
    }
  }
  if (!o.caves.empty()) return jobs;
  if (o.reduced) {
    const int runs[][4] = {{3, 2, 2, 99}, {0, 1, 5, kSlowest}, {0, 2, 2, 99}, {1, 1, 4, 99},
                           {2, 2, 1, kSlowest}};
    for (const auto &r : runs) jobs.push_back(MakeJob(r[0], r[1], r[2], r[3]));
    return jobs;
  }
  for (int level = 0; level <= 3; level++)
    for (int gravity = 0; gravity <= 2; gravity++)
      for (size_t i = 0; i < o.seeds.size(); i++)
        jobs.push_back(MakeJob(level, gravity, o.seeds[i], i % 2 == 0 ? kSlowest : 99));
  return jobs;
}

// The job's level: the map file, or its cave carved as the game carves it.
bool JobLevel(const Options &o, const Job &job, pilot::Level *level) {
  std::string why;
  bool ok = job.cave < 0 ? pilot::ReadLevel(o.map.c_str(), level, &why)
                         : pilot::CarveLevel(static_cast<uint32_t>(job.cave), level, &why);
  if (!ok) std::fprintf(stderr, "vortana_proof: %s\n", why.c_str());
  return ok;
}

// The worker: one flight on a level of its own, the result down the pipe.
void RunWorker(const Options &o, Job &job, int out) {
  int status = 1;
  std::unique_ptr<pilot::Level> level(new pilot::Level);
  std::unique_ptr<World> world(new World);
  if (JobLevel(o, job, level.get())) {
    job.setup.map = level.get();
    status = pilot::FlyGame(job.setup, &job.result, world.get());
  }
  ssize_t wrote = write(out, &job.result, sizeof job.result);
  _exit(status == 0 && wrote == static_cast<ssize_t>(sizeof job.result) ? 0 : 3);
}

bool StartWorker(const Options &o, Job &job) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    RunWorker(o, job, fds[1]);
  }
  close(fds[1]);
  job.pid = pid;
  job.pipe = fds[0];
  return true;
}

// Collects one finished worker's result; false when none was running.
bool FinishWorker(std::vector<Job> &jobs) {
  int status = 0;
  pid_t pid = wait(&status);
  if (pid <= 0) return false;
  for (Job &job : jobs) {
    if (job.pid != pid) continue;
    ssize_t got = read(job.pipe, &job.result, sizeof job.result);
    close(job.pipe);
    job.pid = 0;
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok || got != static_cast<ssize_t>(sizeof job.result)) job.failed = status ? status : 1;
  }
  return true;
}

void RunJobs(const Options &o, std::vector<Job> &jobs) {
  int running = 0;
  for (Job &job : jobs) {
    if (running == o.jobs && FinishWorker(jobs)) running--;
    if (StartWorker(o, job))
      running++;
    else
      job.failed = 1;
  }
  while (running > 0 && FinishWorker(jobs)) running--;
}

void PrintCrash(const pilot::RunResult &r) {
  if (!r.crashed) {
    std::printf("%s\n", r.timedout ? "tick limit" : "-");
    return;
  }
  std::printf("column %d row %d (pixel %d, %d) tick %d%s\n", r.crashcolumn, r.crashrow, r.crashx,
              r.crashy, r.crashtick, r.platform ? " platform" : "");
}

// The table; the number of runs that did not complete the level.
int PrintTable(const std::vector<Job> &jobs) {
  std::printf("%-8s %-5s %-7s %-4s %-7s %-9s %8s %6s %7s %6s  %s\n", "cave", "level", "gravity", "seed",
              "speed", "result", "distance", "time", "score", "ticks", "crash");
  int lost = 0;
  for (const Job &job : jobs) {
    const pilot::RunSetup &s = job.setup;
    const pilot::RunResult &r = job.result;
    const char *result = job.failed ? "FAILED" : !r.loaded ? "NO LEVEL" : r.completed ? "completed" : "LOST";
    std::string cave = job.cave < 0 ? "map" : std::to_string(job.cave);
    std::printf("%-8s %-5d %-7d %-4" PRIu64 " %-7s %-9s %8d %6d %7d %6d  ", cave.c_str(), s.level, s.gravity, s.seed,
                s.cruise == kSlowest ? "slowest" : "fastest", result, r.distance, r.seconds,
                r.score, r.ticks);
    if (job.failed)
      std::printf("the worker stopped (status %d)\n", job.failed);
    else
      PrintCrash(r);
    if (job.failed || !r.completed) lost++;
  }
  return lost;
}

}  // namespace

int main(int argc, char **argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  std::vector<Job> jobs = MakeJobs(options);
  auto start = std::chrono::steady_clock::now();
  RunJobs(options, jobs);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int lost = PrintTable(jobs);
  std::printf("%zu runs: %zu completed, %d not; %.1f s with %ld worker processes\n", jobs.size(),
              jobs.size() - lost, lost, seconds, options.jobs);
  return lost ? 1 : 0;
}
