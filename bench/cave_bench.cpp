// Carving a seeded cave as the game does before a game starts (target: under
// a second on one core), its peak memory, the start from a kept cave, the
// carving alone as the core makes it for a program that only flies it (the
// proof's workers), read back as a verification reads a level; and the
// carving alone, by each version of the generator, over twenty caves of the
// day, with the slowest of them.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/cave.h"
#include "core/cave/carve.h"
#include "core/level/tilemap.h"
#include "core/world/map.h"
#include "thread_clock.h"

namespace {

const uint32_t kSeed = 20270101;

// A folder of its own for the kept caves, removed at the end.
struct CaveFolder {
  CaveFolder() {
    const char *tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vortana-cave-bench-XXXXXX";
    if (mkdtemp(&path[0])) gCaveFolder = path.c_str();
    ChooseSeededCave(kSeed);
  }
  ~CaveFolder() {
    ChooseClassicCave();
    PrepareCave(nullptr);
    gCaveFolder = "caves";
    std::filesystem::remove_all(path);
  }
  void Empty() {
    for (const auto &entry : std::filesystem::directory_iterator(path)) std::filesystem::remove(entry);
  }
  std::string path;
};

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char *field) {
  std::FILE *file = std::fopen("/proc/self/status", "r");
  if (!file) return -1;
  char line[256];
  long value = -1;
  size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, file))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
  std::fclose(file);
  return value;
}

// The resident memory a carving adds at its peak, in KiB: measured in a child
// process that first gives its free heap back (earlier benchmarks' memory
// would otherwise be reused unseen) and whose high-water mark is then reset
// to what it holds before carving.
long CarvingPeakKiB(CaveFolder &folder) {
  folder.Empty();
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    malloc_trim(0);
    std::FILE *reset = std::fopen("/proc/self/clear_refs", "w");
    long peak = -1;
    if (reset && std::fputs("5", reset) >= 0 && std::fclose(reset) == 0) {
      long before = StatusKiB("VmRSS");
      if (PrepareCave(nullptr) == 0) peak = StatusKiB("VmHWM") - before;
    }
    ssize_t wrote = write(fds[1], &peak, sizeof peak);
    _exit(wrote == sizeof peak ? 0 : 1);
  }
  close(fds[1]);
  long peak = -1;
  if (pid < 0 || read(fds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return peak;
}

// A game's start on a cave not kept yet: carved, proven and kept.
void BM_CarveCaveInGame(benchmark::State &state) {
  CaveFolder folder;
  state.counters["peak_MiB"] = CarvingPeakKiB(folder) / 1024.0;
  for (auto _ : state) {
    state.PauseTiming();
    folder.Empty();
    state.ResumeTiming();
    if (PrepareCave(nullptr) != 0) state.SkipWithError("the cave could not be carved");
  }
}
BENCHMARK(BM_CarveCaveInGame)->Unit(benchmark::kMillisecond)->Iterations(3);

// A game's start on a kept cave: its bytes checked against their record.
void BM_StartFromKeptCave(benchmark::State &state) {
  CaveFolder folder;
  if (PrepareCave(nullptr) != 0) state.SkipWithError("the cave could not be carved");
  for (auto _ : state) {
    if (PrepareCave(nullptr) != 0) state.SkipWithError("the kept cave was not taken");
  }
}
BENCHMARK(BM_StartFromKeptCave)->Unit(benchmark::kMillisecond);

// The cave's bytes carved and its cells read: no folder, no file.
void BM_CarveCaveCells(benchmark::State &state) {
  for (auto _ : state) {
    level::Carving carving = level::CarveCave(kSeed, level::kGeneratorVersion);
    MapStore store;
    MapError error;
    if (carving.bytes.empty() ||
        MapDecode(carving.bytes.data(), carving.bytes.size(), MAPLOAD_CELLS, &store, &error) != 0 ||
        LevelShapeFault(store, error.text, sizeof error.text)) {
      state.SkipWithError("the cave could not be carved");
      break;
    }
  }
}
BENCHMARK(BM_CarveCaveCells)->Unit(benchmark::kMillisecond)->Iterations(3);

// One carving a round, the caves of 20270101 to 20270120 in turn, by the
// version given; slowest_s is the processor time of the slowest.
void BM_CarveCave(benchmark::State &state) {
  int version = static_cast<int>(state.range(0));
  double slowest = 0;
  uint32_t day = 0;
  for (auto _ : state) {
    double start = ThreadSeconds();
    level::Carving cave = level::CarveCave(kSeed + day, version);
    slowest = std::max(slowest, ThreadSeconds() - start);
    if (cave.bytes.empty()) state.SkipWithError(cave.verdict.why.c_str());
    day = (day + 1) % 20;
  }
  state.counters["slowest_s"] = slowest;
}
BENCHMARK(BM_CarveCave)->Arg(1)->Arg(2)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
