// vortana_level: writes the level, Map.FMP. The default seed makes the level
// that ships with the game; any other seed makes another cave of the same
// kind, byte for byte the one the game carves for that seed. A level without
// a proven flyable passage is never written.
//
//   vortana_level [--seed N] [--out FILE] [--pictures DIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cave/carve.h"
#include "core/level/fmpwriter.h"
#include "preview.h"

namespace {

struct Options {
  uint64_t seed = level::kShippedSeed;
  std::string out = "Map.FMP";
  std::string pictures;
};

int Usage() {
  std::fprintf(stderr, "usage: vortana_level [--seed N] [--out FILE] [--pictures DIR]\n");
  return 2;
}

// Reads the options; false on anything it does not understand.
bool ParseOptions(int argc, char **argv, Options &options) {
  for (int i = 1; i < argc; i++) {
    bool more = i + 1 < argc;
    if (std::strcmp(argv[i], "--seed") == 0 && more) {
      char *end = nullptr;
      options.seed = std::strtoull(argv[++i], &end, 10);
      if (*argv[i] == '\0' || *end != '\0' || *argv[i] == '-') return false;
    } else if (std::strcmp(argv[i], "--out") == 0 && more) {
      options.out = argv[++i];
    } else if (std::strcmp(argv[i], "--pictures") == 0 && more) {
      options.pictures = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  level::Carving cave = level::CarveCave(options.seed);
  if (cave.bytes.empty()) {
    std::fprintf(stderr, "vortana_level: seed %llu makes no flyable passage, %s; %s not written\n",
                 static_cast<unsigned long long>(options.seed), cave.verdict.why.c_str(), options.out.c_str());
    return 1;
  }
  if (!fmp::SaveBytes(cave.bytes, options.out)) {
    std::fprintf(stderr, "vortana_level: cannot write %s\n", options.out.c_str());
    return 1;
  }
  std::printf("%s: seed %llu, generator version %d, %zu block records, %zu graphics, %zu animations\n",
              options.out.c_str(), static_cast<unsigned long long>(options.seed), level::kGeneratorVersion,
              cave.blocks, cave.graphics, cave.anims);
  if (cave.carved != options.seed)
    std::printf("%s: the layout of seed %llu cannot be proven flyable; carved from seed %llu\n", options.out.c_str(),
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(cave.carved));
  if (!options.pictures.empty() && !level::WritePictures(options.out, options.pictures)) return 1;
  return 0;
}
