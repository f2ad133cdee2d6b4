// vortana_corecheck: prints what the core computes, one line a result, so
// that the report of a build by another compiler or for another processor
// can be compared with the native build's byte for byte. It links the core
// and the C++ library only, so that it builds wherever a cross compiler
// does.
//
//   vortana_corecheck caves [--out DIR] SEED...
//       carves the cave of each seed by every version of the generator
//       (seed 1 of version 1 is the classic cave, Map.FMP): "cave SEED
//       version V: carved from SEED', BYTES bytes, level hash HASH", the
//       hash being the one a run of that cave records; with --out, also
//       writes each cave as DIR/cave-SEED-vV.fmp.
//   vortana_corecheck runs LEVEL RUN...
//       flies each run file on the level file (a classic run on Map.FMP): its
//       result and whether it matches, and the world's whole hash after its
//       first tick and every 600th, so that two builds are compared tick for
//       tick and not only by the result.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "core/level/fmpwriter.h"
#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/gamerun.h"

namespace {

// A seed as the level tool reads it: decimal digits only, within 64 bits.
bool ParseSeed(const char *text, uint64_t *seed) {
  if (*text < '0' || *text > '9') return false;
  char *end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || errno == ERANGE) return false;
  *seed = value;
  return true;
}

int Caves(int argc, char **argv) {
  std::string out;
  int first = 0;
  if (argc >= 2 && std::strcmp(argv[0], "--out") == 0) {
    out = argv[1];
    first = 2;
  }
  std::vector<uint64_t> seeds;
  for (int i = first; i < argc; i++) {
    uint64_t seed;
    if (!ParseSeed(argv[i], &seed)) {
      std::fprintf(stderr, "vortana_corecheck: '%s' is no seed (a whole number from 0 to 2^64 - 1)\n", argv[i]);
      return 2;
    }
    seeds.push_back(seed);
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "vortana_corecheck: caves needs at least one seed\n");
    return 2;
  }
  int status = 0;
  for (uint64_t seed : seeds) {
    for (int version = 1; version <= level::kGeneratorVersion; version++) {
      level::Carving cave = level::CarveCave(seed, version);
      if (cave.bytes.empty()) {
        std::printf("cave %" PRIu64 " version %d: refused, %s\n", seed, version, cave.verdict.why.c_str());
        status = 1;
        continue;
      }
      uint64_t hash = HashBytes(cave.bytes.data(), cave.bytes.size());
      std::printf("cave %" PRIu64 " version %d: carved from %" PRIu64 ", %zu bytes, level hash %016" PRIx64
                  "\n", seed, version, cave.carved, cave.bytes.size(), hash);
      std::string path = out + "/cave-" + std::to_string(seed) + "-v" + std::to_string(version) + ".fmp";
      if (!out.empty() && !fmp::SaveBytes(cave.bytes, path)) {
        std::fprintf(stderr, "vortana_corecheck: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return status;
}

// One run flown on the level: its hashes, its result.
int FlyRun(const MapStore &level, const char *path) {
  RunRecord run;
  std::string why;
  World w;
  if (!LoadRun(path, &run, &why) || StartRun(&w, run, level, &why) != 0) {
    std::printf("run %s: not flown: %s\n", path, why.c_str());
    return 1;
  }
  const char *name = std::strrchr(path, '/') ? std::strrchr(path, '/') + 1 : path;
  RunRecord flown = run;
  int result = TICK_GOING;
  size_t ticks = 0;
  while (ticks < run.inputs.size() && result == TICK_GOING) {
    result = PlayTick(w, run.inputs[ticks++], nullptr);
    if (ticks == 1 || ticks % RUN_CHECKPOINT_TICKS == 0)
      std::printf("run %s: tick %zu, world hash %016" PRIx64 "\n", name, ticks, WorldHash(w));
  }
  flown.inputs.resize(ticks);
  EndRun(&flown, w, result);
  std::string differences = RunDifferences(run, flown);
  std::printf("run %s: score %d, distance %d, %zu ticks, world hash %016" PRIx64 ": %s\n", name,
              flown.score, flown.distance, ticks, WorldHash(w),
              differences.empty() ? "matches" : differences.c_str());
  return differences.empty() ? 0 : 1;
}

int Runs(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "vortana_corecheck: runs needs a level and at least one run\n");
    return 2;
  }
  MapStore level;
  MapError error;
  if (MapLoad(argv[0], MAPLOAD_CELLS, &level, &error) != 0) {
    std::fprintf(stderr, "vortana_corecheck: %s: %s\n", argv[0], MapErrorText(error));
    return 1;
  }
  int status = 0;
  for (int i = 1; i < argc; i++) status |= FlyRun(level, argv[i]);
  return status;
}

struct Command {
  const char *name;
  const char *usage;
  int (*run)(int argc, char **argv);
};

constexpr Command kCommands[] = {
    {"caves", "caves [--out DIR] SEED...", Caves},
    {"runs", "runs LEVEL RUN...", Runs},
};

int Usage() {
  for (const Command &c : kCommands) std::fprintf(stderr, "usage: vortana_corecheck %s\n", c.usage);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return Usage();
  for (const Command &c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
  }
  return Usage();
}
