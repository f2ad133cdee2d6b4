// The chosen cave, and carving, keeping and checking the seeded ones.
//
// A kept cave is two files in the folder: "cave<seed>.FMP", the bytes the
// level generator wrote, and "cave<seed>.sum", one line that records the
// generator's version, the seed, the size and a hash of those bytes. A cave
// whose bytes and record do not agree, or that another version of the
// generator carved than the one chosen, is carved again. The folder keeps
// the CAVES_KEPT caves flown last (the time of a cave's file is set to now
// whenever it is flown); the older ones are removed when a new cave is kept.
#include "app/cave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "platform/global.h"
#include "core/world/map.h"

const char *gCaveFolder = "caves";

namespace {

const char kClassicFile[] = "Map.FMP";

struct Choice {
  int seeded;
  uint32_t seed;
  int version;  // of the generator, for a seeded cave
  char tableid[24];
  char label[24];
};
Choice chosen = {0, 0, 0, "classic", ""};

std::string levelfile = kClassicFile;  // what gLevelFile points at
std::string tempfile;                  // a cave that could not be kept, removed at the end
uint32_t tempseed = 0;                 // the seed of that cave
int tempversion = 0;                   // and the generator's version
int keepwarned = 0;                    // the folder's fault was told
int64_t failedseed = -1;               // the seed whose cave could not be had, told once

uint64_t Fnv1a(const uint8_t *bytes, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}
const uint64_t kFnvStart = 0xCBF29CE484222325ull;

std::string CavePath(uint32_t seed, const char *suffix) {
  return std::string(gCaveFolder) + "/cave" + std::to_string(seed) + suffix;
}

// The record of a carving, as the ".sum" file holds it.
std::string SumLine(int version, uint32_t seed, size_t size, uint64_t hash) {
  char line[128];
  std::snprintf(line, sizeof line, "vortana cave %d %" PRIu32 " %zu %016" PRIx64 "\n", version,
                seed, size, hash);
  return line;
}

// The record beside a kept cave, or "" when there is none to read.
std::string ReadSum(uint32_t seed) {
  std::FILE *file = std::fopen(CavePath(seed, ".sum").c_str(), "rb");
  if (!file) return "";
  char line[128] = "";
  size_t got = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  return std::string(line, got);
}

// The size and the hash of a file's bytes, read in pieces; false when it
// cannot be read or grows past limit bytes.
bool HashFile(const std::string &path, size_t limit, size_t *size, uint64_t *hash) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  uint8_t piece[65536];
  *size = 0;
  *hash = kFnvStart;
  size_t got;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0 && *size <= limit) {
    *size += got;
    *hash = Fnv1a(piece, got, *hash);
  }
  bool ok = !std::ferror(file) && *size <= limit;
  std::fclose(file);
  return ok;
}

enum KeptState { KEPT_NONE, KEPT_WHOLE, KEPT_DAMAGED, KEPT_OTHER_VERSION };

// Whether the folder holds the seed's cave as the chosen version carves it.
KeptState CheckKept(uint32_t seed) {
  std::string path = CavePath(seed, ".FMP");
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return KEPT_NONE;
  std::string record = ReadSum(seed);
  int version = 0;
  if (std::sscanf(record.c_str(), "vortana cave %d", &version) == 1 &&
      version != chosen.version)
    return KEPT_OTHER_VERSION;
  size_t expected = 0;
  if (std::sscanf(record.c_str(), "vortana cave %*d %*u %zu", &expected) != 1)
    return KEPT_DAMAGED;
  size_t size = 0;
  uint64_t hash = 0;
  if (!HashFile(path, expected, &size, &hash)) return KEPT_DAMAGED;
  return record == SumLine(chosen.version, seed, size, hash) ? KEPT_WHOLE : KEPT_DAMAGED;
}

// Marks a kept cave as flown now, for the bound on the folder.
void MarkFlown(uint32_t seed) {
  utimensat(AT_FDCWD, CavePath(seed, ".FMP").c_str(), nullptr, 0);
}

// The seed of a kept cave's file name, or -1 for any other name.
int64_t KeptSeed(const char *name) {
  uint32_t seed = 0;
  int end = 0;
  if (std::sscanf(name, "cave%" SCNu32 ".FMP%n", &seed, &end) != 1 || name[end] != '\0') return -1;
  return std::strcmp(name, ("cave" + std::to_string(seed) + ".FMP").c_str()) == 0 ? seed : -1;
}

// Removes the caves flown longest ago beyond the CAVES_KEPT latest.
void PruneFolder(void) {
  DIR *dir = opendir(gCaveFolder);
  if (!dir) return;
  std::vector<std::pair<int64_t, uint32_t>> kept;  // (time flown, seed)
  while (dirent *entry = readdir(dir)) {
    int64_t seed = KeptSeed(entry->d_name);
    struct stat st;
    if (seed < 0 || stat(CavePath(seed, ".FMP").c_str(), &st) != 0) continue;
    int64_t when = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    kept.push_back({when, static_cast<uint32_t>(seed)});
  }
  closedir(dir);
  std::sort(kept.begin(), kept.end(), std::greater<std::pair<int64_t, uint32_t>>());
  for (size_t i = CAVES_KEPT; i < kept.size(); i++) {
    std::remove(CavePath(kept[i].second, ".FMP").c_str());
    std::remove(CavePath(kept[i].second, ".sum").c_str());
  }
}

// Keeps the carved bytes in the folder; 0 or the errno value of the failure.
int KeepCave(uint32_t seed, const std::vector<uint8_t> &bytes) {
  if (mkdir(gCaveFolder, 0755) != 0 && errno != EEXIST) return errno;
  std::string record =
      SumLine(chosen.version, seed, bytes.size(), Fnv1a(bytes.data(), bytes.size(), kFnvStart));
  int error = ReplaceFile(CavePath(seed, ".FMP").c_str(), bytes.data(), bytes.size());
  if (!error) error = ReplaceFile(CavePath(seed, ".sum").c_str(), record.data(), record.size());
  if (error) return error;
  PruneFolder();
  return 0;
}

// A cave that cannot be kept is flown from a temporary file for this run.
int WriteTemporary(uint32_t seed, const std::vector<uint8_t> &bytes) {
  const char *dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vortana-cave" +
                     std::to_string(seed) + "-XXXXXX";
  int fd = mkstemp(&path[0]);
  if (fd < 0) return errno;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  int error = done == bytes.size() ? 0 : (errno ? errno : EIO);
  if (close(fd) != 0 && !error) error = errno;
  if (error) {
    unlink(path.c_str());
    return error;
  }
  ReleaseCave();
  tempfile = path;
  tempseed = seed;
  tempversion = chosen.version;
  return 0;
}

struct ProgressRelay {
  CaveProgress progress;
};

void Relay(int percent, void *context) {
  CaveProgress progress = static_cast<ProgressRelay *>(context)->progress;
  if (progress) progress(percent);
}

void TellOnce(uint32_t seed, const char *fmt, const char *what, const char *why) {
  if (failedseed == seed) return;
  failedseed = seed;
  std::fprintf(stderr, fmt, what, why);
}

// Carves the seed's cave and keeps it, or, when the folder cannot be
// written, puts it in a temporary file; 0 with levelfile set, or -1.
int CarveAndStore(uint32_t seed, CaveProgress progress) {
  ProgressRelay relay = {progress};
  level::Carving carving = level::CarveCave(seed, chosen.version, Relay, &relay);
  if (carving.bytes.empty()) {
    TellOnce(seed, "vortana: cannot carve %s: %s\n", CaveLabel(), carving.verdict.why.c_str());
    return -1;
  }
  int error = KeepCave(seed, carving.bytes);
  if (!error) {
    levelfile = CavePath(seed, ".FMP");
    return 0;
  }
  if (!keepwarned) {
    keepwarned = 1;
    std::fprintf(stderr,
                 "vortana: cannot keep carved caves in %s/ (%s); each is carved again in every "
                 "run\n",
                 gCaveFolder, std::strerror(error));
  }
  error = WriteTemporary(seed, carving.bytes);
  if (error) {
    TellOnce(seed, "vortana: cannot fly %s: no temporary file for it either (%s)\n", CaveLabel(),
             std::strerror(error));
    return -1;
  }
  levelfile = tempfile;
  return 0;
}

}  // namespace

void ChooseClassicCave(void) {
  chosen = {0, 0, 0, "classic", ""};
}

void ChooseSeededCave(uint32_t seed) { ChooseSeededCaveOfVersion(seed, level::kGeneratorVersion); }

void ChooseSeededCaveOfVersion(uint32_t seed, int version) {
  chosen.seeded = 1;
  chosen.seed = seed;
  chosen.version = version;
  // A new generator carves other caves from the same seeds: their tables
  // start anew, and the tables of the old caves stay as they were.
  if (version > 1)
    std::snprintf(chosen.tableid, sizeof chosen.tableid, "cave%" PRIu32 "v%d", seed, version);
  else
    std::snprintf(chosen.tableid, sizeof chosen.tableid, "cave%" PRIu32, seed);
  std::snprintf(chosen.label, sizeof chosen.label, "cave %" PRIu32, seed);
}

uint32_t CaveSeedOfDay(std::time_t when) {
  std::tm day;
  if (!gmtime_r(&when, &day)) return 0;
  return static_cast<uint32_t>((day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday);
}

uint32_t NewCaveSeed(void) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t z = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + now.tv_nsec +
               (static_cast<uint64_t>(getpid()) << 40);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) % (uint64_t{CAVE_SEED_MAX} + 1));
}

int ChooseCaveByName(const char *text, char *why, size_t whysize) {
  if (std::strcmp(text, "classic") == 0) {
    ChooseClassicCave();
    return 0;
  }
  if (std::strcmp(text, "today") == 0 || std::strcmp(text, "random") == 0) {
    ChooseSeededCave(text[0] == 't' ? CaveSeedOfDay(std::time(nullptr)) : NewCaveSeed());
    return 0;
  }
  size_t digits = std::strspn(text, "0123456789");
  if (digits == 0 || text[digits] != '\0') {
    std::snprintf(why, whysize,
                  "\"%.40s\" is no cave: give classic, today, random or a seed of digits", text);
    return -1;
  }
  uint64_t seed = 0;
  for (const char *c = text; *c && seed <= CAVE_SEED_MAX; c++) seed = seed * 10 + (*c - '0');
  if (seed > CAVE_SEED_MAX) {
    std::snprintf(why, whysize,
                  "the seed %.40s is beyond 99999999: seeds have at most eight digits, which "
                  "hold every date of the cave of the day (YYYYMMDD)",
                  text);
    return -1;
  }
  ChooseSeededCave(static_cast<uint32_t>(seed));
  return 0;
}

int CaveIsSeeded(void) { return chosen.seeded; }
uint32_t CaveSeed(void) { return chosen.seed; }
int CaveGenerator(void) { return chosen.version; }
const char *CaveTableId(void) { return chosen.tableid; }
const char *CaveLabel(void) { return chosen.label; }

int PrepareCave(CaveProgress progress) {
  if (!chosen.seeded) {
    levelfile = kClassicFile;
    gLevelFile = levelfile.c_str();
    return 0;
  }
  uint32_t seed = chosen.seed;
  if (!tempfile.empty() && tempseed == seed && tempversion == chosen.version) {
    levelfile = tempfile;
    gLevelFile = levelfile.c_str();
    return 0;
  }
  KeptState state = CheckKept(seed);
  if (state == KEPT_WHOLE) {
    MarkFlown(seed);
    levelfile = CavePath(seed, ".FMP");
    gLevelFile = levelfile.c_str();
    return 0;
  }
  if (state == KEPT_DAMAGED)
    std::fprintf(stderr, "vortana: the kept %s in %s/ is damaged; carving it again\n", CaveLabel(),
                 gCaveFolder);
  if (CarveAndStore(seed, progress) != 0) return -1;
  gLevelFile = levelfile.c_str();
  return 0;
}

void ReleaseCave(void) {
  if (tempfile.empty()) return;
  if (levelfile == tempfile) {
    levelfile = kClassicFile;
    gLevelFile = levelfile.c_str();
  }
  unlink(tempfile.c_str());
  tempfile.clear();
}
