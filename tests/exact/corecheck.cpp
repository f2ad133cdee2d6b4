// vortana_corecheck: prints what the core computes, one line a result, so
// that the report of a build by another compiler or for another processor
// can be compared with the native build's byte for byte. It links the core
// and the C++ library only, so that it builds wherever a cross compiler
// does.
//
//   vortana_corecheck caves [--out DIR] SEED...
//       carves the cave of each seed (seed 1 is the classic cave, Map.FMP):
//       "cave SEED: carved from SEED', BYTES bytes, level hash HASH", the
//       hash being the one a run of that cave records; with --out, also
//       writes each cave as DIR/cave-SEED.fmp.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "core/level/fmpwriter.h"
#include "core/run/run.h"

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
    level::Carving cave = level::CarveCave(seed);
    if (cave.bytes.empty()) {
      std::printf("cave %" PRIu64 ": refused, %s\n", seed, cave.verdict.why.c_str());
      status = 1;
      continue;
    }
    uint64_t hash = HashBytes(cave.bytes.data(), cave.bytes.size());
    std::printf("cave %" PRIu64 ": carved from %" PRIu64 ", %zu bytes, level hash %016" PRIx64 "\n", seed,
                cave.carved, cave.bytes.size(), hash);
    std::string path = out + "/cave-" + std::to_string(seed) + ".fmp";
    if (!out.empty() && !fmp::SaveBytes(cave.bytes, path)) {
      std::fprintf(stderr, "vortana_corecheck: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return status;
}

struct Command {
  const char *name;
  const char *usage;
  int (*run)(int argc, char **argv);
};

// The golden runs (tests/data/runs) are verified by a command of this table
// as soon as the world is part of the core; until then the world needs the
// drawing library, which a cross build does not have.
constexpr Command kCommands[] = {
    {"caves", "caves [--out DIR] SEED...", Caves},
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
