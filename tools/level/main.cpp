// vortana_level: writes the level, Map.FMP. Without a seed it writes the
// level that ships with the game; a seed makes another cave, byte for byte
// the one the game carves for that seed (with the newest generator, or the
// version asked for). A level without a proven flyable passage is never
// written.
//
//   vortana_level [--seed N] [--version V] [--out FILE] [--pictures DIR] [--profile]
//   vortana_level --side-by-side N,N,.. [--version V] --pictures DIR
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "core/level/fmpwriter.h"
#include "preview.h"
#include "report.h"

namespace {

constexpr size_t kMostSideBySide = 8;

struct Options {
  uint64_t seed = level::kShippedSeed;
  bool seeded = false;
  int version = 0;  // 0: the classic version for the shipped cave, else the newest
  std::string out = "Map.FMP";
  std::string pictures;
  bool profile = false;
  std::vector<uint64_t> sideBySide;
};

int Usage() {
  std::fprintf(stderr,
               "usage: vortana_level [--seed N] [--version V] [--out FILE] [--pictures DIR] [--profile]\n"
               "       vortana_level --side-by-side N,N,.. [--version V] --pictures DIR\n");
  return 2;
}

bool ReadNumber(const char *text, uint64_t *value) {
  char *end = nullptr;
  if (*text < '0' || *text > '9') return false;
  *value = std::strtoull(text, &end, 10);
  return *end == '\0';
}

// Seeds separated by commas, at most kMostSideBySide of them.
bool ReadSeeds(const char *text, std::vector<uint64_t> *seeds) {
  std::string list = text;
  size_t from = 0;
  while (from <= list.size() && seeds->size() < kMostSideBySide) {
    size_t comma = list.find(',', from);
    std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    uint64_t seed = 0;
    if (!ReadNumber(item.c_str(), &seed)) return false;
    seeds->push_back(seed);
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
  return false;
}

// Reads the options; false on anything it does not understand.
bool ParseOptions(int argc, char **argv, Options &options) {
  for (int i = 1; i < argc; i++) {
    bool more = i + 1 < argc;
    uint64_t number = 0;
    if (std::strcmp(argv[i], "--seed") == 0 && more) {
      if (!ReadNumber(argv[++i], &options.seed)) return false;
      options.seeded = true;
    } else if (std::strcmp(argv[i], "--version") == 0 && more) {
      if (!ReadNumber(argv[++i], &number) || number < 1 || number > level::kGeneratorVersion) return false;
      options.version = static_cast<int>(number);
    } else if (std::strcmp(argv[i], "--out") == 0 && more) {
      options.out = argv[++i];
    } else if (std::strcmp(argv[i], "--pictures") == 0 && more) {
      options.pictures = argv[++i];
    } else if (std::strcmp(argv[i], "--profile") == 0) {
      options.profile = true;
    } else if (std::strcmp(argv[i], "--side-by-side") == 0 && more) {
      if (!ReadSeeds(argv[++i], &options.sideBySide)) return false;
    } else {
      return false;
    }
  }
  if (options.version == 0) options.version = options.seeded || !options.sideBySide.empty() ? level::kGeneratorVersion : level::kClassicVersion;
  return options.sideBySide.empty() || (!options.pictures.empty() && !options.seeded);
}

// Carves a seed; an empty carving, told on stderr, when it cannot be.
level::Carving Carve(uint64_t seed, int version, const std::string &out) {
  level::Carving cave = level::CarveCave(seed, version);
  if (cave.bytes.empty())
    std::fprintf(stderr, "vortana_level: seed %llu makes no flyable passage, %s; %s not written\n",
                 static_cast<unsigned long long>(seed), cave.verdict.why.c_str(), out.c_str());
  return cave;
}

int WriteOne(const Options &options) {
  level::Carving cave = Carve(options.seed, options.version, options.out);
  if (cave.bytes.empty()) return 1;
  if (!fmp::SaveBytes(cave.bytes, options.out)) {
    std::fprintf(stderr, "vortana_level: cannot write %s\n", options.out.c_str());
    return 1;
  }
  std::printf("%s: seed %llu, generator version %d, %zu block records, %zu graphics, %zu animations\n",
              options.out.c_str(), static_cast<unsigned long long>(options.seed), options.version, cave.blocks,
              cave.graphics, cave.anims);
  if (cave.carved != options.seed)
    std::printf("%s: the layout of seed %llu cannot be proven flyable; carved from seed %llu\n", options.out.c_str(),
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(cave.carved));
  if (options.profile) level::PrintProfile(stdout, cave, options.version);
  if (!options.pictures.empty() && !level::WritePictures(options.out, options.pictures, cave.legs)) return 1;
  return 0;
}

int WriteSideBySide(const Options &options) {
  std::vector<level::SheetCave> caves;
  for (uint64_t seed : options.sideBySide) {
    level::Carving cave = Carve(seed, options.version, "the picture");
    if (cave.bytes.empty()) return 1;
    caves.push_back({"cave " + std::to_string(seed), cave.bytes, cave.legs, cave.profile});
  }
  return level::WriteSideBySide(caves, options.pictures) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  return options.sideBySide.empty() ? WriteOne(options) : WriteSideBySide(options);
}
