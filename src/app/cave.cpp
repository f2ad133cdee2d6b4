// The chosen cave, and carving, keeping and checking the seeded ones.
//
// A kept cave is two files in the folder: "cave<seed>.FMP", the bytes the
// level generator wrote, and "cave<seed>.sum", one line that records the
// generator's version, the seed, the size and a hash of those bytes. A cave
// whose bytes and record do not agree, or that another version of the
// generator carved than the one chosen, is carved again. The folder keeps the CAVES_KEPT caves
// flown last (the time of a cave's file is set to now whenever it is flown);
// the older ones are removed when a new cave is kept.
#include "app/cave.h"

#include "app/level.h"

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
std::string tempfile;                  // a cave that is not kept: where it is read
int tempfd = -1;                       // that cave's file, held open until the end
bool tempnamed = false;                // it still has its name in the temporary folder
uint32_t tempseed = 0;                 // the seed of that cave
int tempversion = 0;                   // and the generator's version
std::string keepfault;                 // the folder's fault last told, told once
int64_t failedseed = -1;               // the seed whose cave could not be had, told once

uint64_t Fnv1a(const uint8_t *bytes, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}
const uint64_t kFnvStart = 0xCBF29CE484222325ull;

std::string CaveName(uint32_t seed, const char *suffix) {
  return "cave" + std::to_string(seed) + suffix;
}

std::string CavePath(uint32_t seed, const char *suffix) {
  return std::string(gCaveFolder) + "/" + CaveName(seed, suffix);
}

// The record of a carving, as the ".sum" file holds it.
std::string SumLine(int version, uint32_t seed, size_t size, uint64_t hash) {
  char line[128];
  std::snprintf(line, sizeof line, "vortana cave %d %" PRIu32 " %zu %016" PRIx64 "\n", version,
                seed, size, hash);
  return line;
}

// No record is longer than this.
const size_t kSumMax = 127;

// The caves folder, opened to work inside it, closed at the end of the
// scope. It is the game's own folder or none: a link to another folder is
// never followed, so that nothing of that folder is read, replaced or
// removed.
struct CaveFolder {
  int fd = -1;
  int error = 0;  // why fd is -1
  explicit CaveFolder(bool make) {
    fd = open(gCaveFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && make && mkdir(gCaveFolder, 0755) == 0)
      fd = open(gCaveFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) error = errno;
  }
  ~CaveFolder() {
    if (fd >= 0) close(fd);
  }
  CaveFolder(const CaveFolder &) = delete;
  CaveFolder &operator=(const CaveFolder &) = delete;
};

// Why the folder cannot be used, in words.
std::string FolderFault(int error) {
  struct stat st;
  if ((error == ELOOP || error == ENOTDIR) && lstat(gCaveFolder, &st) == 0 && S_ISLNK(st.st_mode))
    return "it is a link to another folder, not a folder of the game's own";
  return std::strerror(error);
}

// What a kept file is when it is no regular file the game could have
// written: a link, a named pipe, a device, something larger than the
// limit. Null for a regular file within it (or no file at all).
const char *OddKind(const struct stat &st, off_t limit) {
  if (S_ISLNK(st.st_mode)) return "is a link";
  if (S_ISDIR(st.st_mode)) return "is a folder";
  if (S_ISFIFO(st.st_mode)) return "is a named pipe";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
  if (!S_ISREG(st.st_mode)) return "is no regular file";
  if (st.st_size > limit) return "is larger than any cave";
  return nullptr;
}

// A kept file opened to be read: fd, or -1 for none; odd says what it is
// when it is there but no file of the game's (it is then not opened at all,
// so that a pipe or a device cannot block or feed the game).
struct KeptFile {
  int fd = -1;
  bool missing = false;
  const char *odd = nullptr;
  off_t size = 0;
  int64_t flown = 0;  // its time, in nanoseconds
  KeptFile(int folder, const std::string &name, off_t limit) {
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      missing = errno == ENOENT;
      return;
    }
    if ((odd = OddKind(st, limit))) return;
    fd = openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    // It may have been replaced since the look: it is looked at once more.
    if (fd >= 0 && (fstat(fd, &st) != 0 || (odd = OddKind(st, limit)))) {
      close(fd);
      fd = -1;
    }
    size = st.st_size;
    flown = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  ~KeptFile() {
    if (fd >= 0) close(fd);
  }
  KeptFile(const KeptFile &) = delete;
  KeptFile &operator=(const KeptFile &) = delete;
};

// Reads up to limit bytes of the file, hashing them; false when it cannot
// be read or holds more.
bool HashKept(int fd, size_t limit, size_t *size, uint64_t *hash) {
  uint8_t piece[65536];
  *size = 0;
  *hash = kFnvStart;
  for (;;) {
    ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    *size += static_cast<size_t>(got);
    if (*size > limit) return false;
    *hash = Fnv1a(piece, static_cast<size_t>(got), *hash);
  }
}

// The record beside a kept cave, or "" when there is none to read.
std::string ReadSum(int folder, uint32_t seed, const char **odd) {
  KeptFile file(folder, CaveName(seed, ".sum"), kSumMax);
  *odd = file.odd;
  if (file.fd < 0) return "";
  char line[kSumMax + 1];
  ssize_t got = read(file.fd, line, kSumMax);
  return got > 0 ? std::string(line, static_cast<size_t>(got)) : "";
}

// Moves a file that is no kept cave's out of the way, keeping it as
// NAME.bad, so that the cave can be carved and kept again.
void SetAside(int folder, const std::string &name, const char *odd) {
  std::string bad = name + ".bad";
  if (renameat(folder, name.c_str(), folder, bad.c_str()) == 0)
    std::fprintf(stderr, "vortana: %s/%s %s, not a kept cave; set aside as %s, carving it again\n",
                 gCaveFolder, name.c_str(), odd, bad.c_str());
  else
    std::fprintf(stderr, "vortana: %s/%s %s, not a kept cave; carving it again\n", gCaveFolder,
                 name.c_str(), odd);
}

// Whether the cave's record proves it a cave the game carved and kept: the
// record of some version of the generator, its seed, and the size and the
// hash of the cave's bytes.
bool Proven(int fd, const std::string &record, uint32_t seed) {
  int version = 0;
  uint32_t recordedseed = 0;
  size_t expected = 0;
  if (std::sscanf(record.c_str(), "vortana cave %d %" SCNu32 " %zu", &version, &recordedseed,
                  &expected) != 3 || recordedseed != seed)
    return false;
  size_t size = 0;
  uint64_t hash = 0;
  if (!HashKept(fd, std::min<size_t>(expected, CAVE_MAX_FILE_SIZE), &size, &hash)) return false;
  return record == SumLine(version, seed, size, hash);
}

enum KeptState { KEPT_NONE, KEPT_WHOLE, KEPT_DAMAGED, KEPT_OTHER_VERSION, KEPT_SET_ASIDE };

// Whether the folder holds the seed's cave as this generator carves it. With
// repair, what is no file of the game's is set aside; without it the folder
// is only looked at.
KeptState CheckKept(int folder, uint32_t seed, bool repair) {
  KeptFile cave(folder, CaveName(seed, ".FMP"), CAVE_MAX_FILE_SIZE);
  if (cave.odd) {
    if (!repair) return KEPT_DAMAGED;
    SetAside(folder, CaveName(seed, ".FMP"), cave.odd);
    return KEPT_SET_ASIDE;
  }
  if (cave.fd < 0) return cave.missing ? KEPT_NONE : KEPT_DAMAGED;
  const char *odd = nullptr;
  std::string record = ReadSum(folder, seed, &odd);
  if (odd && repair) SetAside(folder, CaveName(seed, ".sum"), odd);
  int version = 0;
  if (std::sscanf(record.c_str(), "vortana cave %d", &version) == 1 &&
      version != chosen.version)
    return KEPT_OTHER_VERSION;
  if (!Proven(cave.fd, record, seed)) return KEPT_DAMAGED;
  return KEPT_WHOLE;
}

// Marks a kept cave as flown now, for the bound on the folder.
void MarkFlown(int folder, uint32_t seed) {
  utimensat(folder, CaveName(seed, ".FMP").c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

// The seed of a kept cave's file name, or -1 for any other name.
int64_t KeptSeed(const char *name) {
  uint32_t seed = 0;
  int end = 0;
  if (std::sscanf(name, "cave%" SCNu32 ".FMP%n", &seed, &end) != 1 || name[end] != '\0') return -1;
  return std::strcmp(name, CaveName(seed, ".FMP").c_str()) == 0 ? seed : -1;
}

// When a kept cave was last flown, or -1 when the folder holds no cave of
// that seed that its record proves the game's.
int64_t ProvenFlown(int folder, uint32_t seed) {
  KeptFile cave(folder, CaveName(seed, ".FMP"), CAVE_MAX_FILE_SIZE);
  if (cave.fd < 0) return -1;
  const char *odd = nullptr;
  std::string record = ReadSum(folder, seed, &odd);
  return Proven(cave.fd, record, seed) ? cave.flown : -1;
}

// Removes the caves flown longest ago beyond the CAVES_KEPT latest. Only
// caves that their records prove the game's are counted and removed: a file
// the game did not write stays, whatever its name.
void PruneFolder(int folder) {
  // A descriptor of its own: a duplicate would share the folder's reading
  // position with every other reader of it.
  int scan = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *dir = scan >= 0 ? fdopendir(scan) : nullptr;
  if (!dir) {
    if (scan >= 0) close(scan);
    return;
  }
  std::vector<std::pair<int64_t, uint32_t>> kept;  // (time flown, seed)
  while (dirent *entry = readdir(dir)) {
    int64_t seed = KeptSeed(entry->d_name);
    if (seed < 0) continue;
    int64_t when = ProvenFlown(folder, static_cast<uint32_t>(seed));
    if (when >= 0) kept.push_back({when, static_cast<uint32_t>(seed)});
  }
  closedir(dir);
  std::sort(kept.begin(), kept.end(), std::greater<std::pair<int64_t, uint32_t>>());
  for (size_t i = CAVES_KEPT; i < kept.size(); i++) {
    unlinkat(folder, CaveName(kept[i].second, ".FMP").c_str(), 0);
    unlinkat(folder, CaveName(kept[i].second, ".sum").c_str(), 0);
  }
}

// Keeps the carved bytes in the folder; "" or why they cannot be kept.
std::string KeepCave(uint32_t seed, const std::vector<uint8_t> &bytes) {
  CaveFolder folder(true);
  if (folder.fd < 0) return FolderFault(folder.error);
  std::string record = SumLine(chosen.version, seed, bytes.size(),
                               Fnv1a(bytes.data(), bytes.size(), kFnvStart));
  int error = ReplaceFileAt(folder.fd, CaveName(seed, ".FMP").c_str(), bytes.data(), bytes.size());
  if (!error)
    error = ReplaceFileAt(folder.fd, CaveName(seed, ".sum").c_str(), record.data(), record.size());
  if (error) return std::strerror(error);
  PruneFolder(folder.fd);
  return "";
}

// A cave that is not kept is flown from a temporary file for this run. The
// file loses its name as soon as it is written: it is read through the
// descriptor the game holds, so that nothing is left behind however the
// game ends. Where the system cannot name a descriptor, the file keeps its
// name until ReleaseCave.
int WriteTemporary(uint32_t seed, const std::vector<uint8_t> &bytes) {
  const char *dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vortana-cave" +
                     std::to_string(seed) + "-XXXXXX";
  int fd = mkostemp(&path[0], O_CLOEXEC);
  if (fd < 0) return errno;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done != bytes.size()) {
    int error = errno ? errno : EIO;
    close(fd);
    unlink(path.c_str());
    return error;
  }
  ReleaseCave();
  std::string byfd = "/proc/self/fd/" + std::to_string(fd);
  tempnamed = !(access(byfd.c_str(), R_OK) == 0 && unlink(path.c_str()) == 0);
  tempfile = tempnamed ? path : byfd;
  tempfd = fd;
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

// Carves the seed's cave; false when it cannot be carved (said once).
bool Carve(uint32_t seed, CaveProgress progress, std::vector<uint8_t> *bytes) {
  ProgressRelay relay = {progress};
  level::Carving carving = level::CarveCave(seed, chosen.version, Relay, &relay);
  if (carving.bytes.empty()) {
    TellOnce(seed, "vortana: cannot carve %s: %s\n", CaveLabel(), carving.verdict.why.c_str());
    return false;
  }
  *bytes = std::move(carving.bytes);
  return true;
}

// Puts the carved cave in a temporary file; 0 with levelfile set, or -1.
int FlyTemporary(uint32_t seed, const std::vector<uint8_t> &bytes) {
  int error = WriteTemporary(seed, bytes);
  if (error) {
    TellOnce(seed, "vortana: cannot fly %s: no temporary file for it either (%s)\n", CaveLabel(),
             std::strerror(error));
    return -1;
  }
  levelfile = tempfile;
  return 0;
}

// Carves the seed's cave and keeps it, or, when the folder cannot be
// written, puts it in a temporary file; 0 with levelfile set, or -1.
int CarveAndStore(uint32_t seed, CaveProgress progress) {
  std::vector<uint8_t> bytes;
  if (!Carve(seed, progress, &bytes)) return -1;
  std::string fault = KeepCave(seed, bytes);
  if (fault.empty()) {
    levelfile = CavePath(seed, ".FMP");
    return 0;
  }
  if (fault != keepfault) {
    keepfault = fault;
    std::fprintf(stderr,
                 "vortana: cannot keep carved caves in %s/ (%s); each is carved again in every "
                 "run\n",
                 gCaveFolder, fault.c_str());
  }
  return FlyTemporary(seed, bytes);
}

// Points the level at the temporary cave when it is the seed's.
bool TakeTemporary(uint32_t seed) {
  if (tempfile.empty() || tempseed != seed || tempversion != chosen.version) return false;
  levelfile = tempfile;
  return true;
}

void TakeClassic(void) {
  levelfile = kClassicFile;
  gLevelFile = levelfile.c_str();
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
int CaveGenerator(void) { return chosen.version; }
bool SeededCaveChosen(uint32_t seed, int version) {
  return CaveIsSeeded() && chosen.seed == seed && chosen.version == version;
}
uint32_t CaveSeed(void) { return chosen.seed; }
const char *CaveTableId(void) { return chosen.tableid; }
const char *CaveLabel(void) { return chosen.label; }

int PrepareCave(CaveProgress progress) {
  if (!chosen.seeded) {
    TakeClassic();
    return 0;
  }
  uint32_t seed = chosen.seed;
  if (!TakeTemporary(seed)) {
    CaveFolder folder(false);
    KeptState state = folder.fd >= 0 ? CheckKept(folder.fd, seed, true) : KEPT_NONE;
    if (state == KEPT_WHOLE) {
      MarkFlown(folder.fd, seed);
      levelfile = CavePath(seed, ".FMP");
    } else {
      if (state == KEPT_DAMAGED)
        std::fprintf(stderr, "vortana: the kept %s in %s/ is damaged; carving it again\n",
                     CaveLabel(), gCaveFolder);
      if (CarveAndStore(seed, progress) != 0) return -1;
    }
  }
  gLevelFile = levelfile.c_str();
  return 0;
}

int PrepareCaveToCheck(void) {
  if (!chosen.seeded) {
    TakeClassic();
    return 0;
  }
  uint32_t seed = chosen.seed;
  CaveFolder folder(false);
  if (folder.fd >= 0 && CheckKept(folder.fd, seed, false) == KEPT_WHOLE) {
    levelfile = CavePath(seed, ".FMP");
  } else if (!TakeTemporary(seed)) {
    std::vector<uint8_t> bytes;
    if (!Carve(seed, nullptr, &bytes) || FlyTemporary(seed, bytes) != 0) return -1;
  }
  gLevelFile = levelfile.c_str();
  return 0;
}

void ReleaseCave(void) {
  if (tempfile.empty()) return;
  if (levelfile == tempfile) TakeClassic();
  if (tempnamed) unlink(tempfile.c_str());
  close(tempfd);
  tempfd = -1;
  tempfile.clear();
}
