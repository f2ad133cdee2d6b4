// The board's record and the outbox in the player's folder.
#include "app/board_files.h"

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
#include <sstream>

#include "core/run/run.h"
#include "platform/global.h"

// Keeps a board's record as lines of key and value, and each waiting run as a file, both named
// from a hash of the board's address. Saving turns the record into text and replaces the file.
// Loading reads it back through ReadFileAt, lets TakeLine fill one field at a time, then has
// KeepWhatHolds clear the parts that fail their checks. File work is done relative to a descriptor
// that Folder opens and closes. The names OutboxRuns lists are the ones ReadOutboxRun and
// RemoveFromOutbox take.
const char *gBoardFolder = "boards";
const char *gOutboxFolder = "runs/outbox";

namespace {

const char kHeader[] = "vortana board 1";
const char kSuffix[] = ".vrun";
const size_t kRecordMax = 4096;

// Returns false in every case, so a caller can give its reason and leave in one statement; why may
// be null.
bool Fail(std::string *why, const std::string &text) {
  if (why) *why = text;
  return false;
}

std::string Hex16(uint64_t value) {
  // Sixteen digits and the closing zero. The padding keeps the length fixed, which OutboxName
  // relies on: 255 gives 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// Hex keeps a blank or line break in a name from disturbing the record's lines: "Al" is stored as
// 416c.
std::string HexOf(const std::string &text) {
  std::string hex;
  // Unsigned, since a negative char would widen to more than two digits.
  for (unsigned char c : text) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

std::string TextOfHex(const std::string &hex) {
  std::string text;
  // An odd last digit is dropped, so "416" gives "A". Digits are not checked here; KeepWhatHolds
  // judges the resulting name.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    char pair[3] = {hex[i], hex[i + 1], '\0'};
    text += static_cast<char>(std::strtol(pair, nullptr, 16));
  }
  return text;
}

// A folder of the game's own, made with mode when it is missing and make is
// set (each step of its path, none through a link); -1 with errno.
int OpenOwnFolder(const char *path, mode_t mode, bool make) {
  int fd = AT_FDCWD;
  std::string rest = path;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string part = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    // Skips the empty steps that a leading or doubled slash leaves.
    if (part.empty()) continue;
    int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Only the last step gets mode; those above it get 0777 less the umask. For "runs/outbox" with
    // 0700, "runs" is made with the wider mode and "outbox" with 0700.
    if (next < 0 && errno == ENOENT && make && mkdirat(fd, part.c_str(), rest.empty() ? mode : 0777) == 0)
      next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved first because close may change errno, which the caller reads.
    int error = errno;
    // AT_FDCWD is a marker for the working directory, not a descriptor to close.
    if (fd != AT_FDCWD) close(fd);
    if (next < 0) {
      errno = error;
      return -1;
    }
    fd = next;
  }
  return fd;
}

struct Folder {
  int fd;
  int error;
  // Members are initialised in the order of their declaration, so fd must stay declared before
  // error, which tests it and reads errno straight after the opening.
  Folder(const char *path, mode_t mode, bool make)
      : fd(OpenOwnFolder(path, mode, make)), error(fd < 0 ? errno : 0) {}
  ~Folder() {
    if (fd >= 0) close(fd);
  }
  // A copy would close the same descriptor a second time.
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;
  std::string Fault(const char *path) const {
    // Which of the two errors a link gives depends on the system, so both get the same words.
    if (error == ELOOP || error == ENOTDIR) return std::string(path) + " is a link or no folder, not a folder of the game's own";
    return std::string("cannot open the folder ") + path + ": " + std::strerror(error);
  }
};

// Reads a regular file of at most limit bytes, never through a link and
// never waiting on a pipe; a file others may read is made private when
// private_ is set.
bool ReadFileAt(int folder, const std::string &name, size_t limit, bool private_, std::string *bytes,
                std::string *why) {
  int fd = openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  // A missing file gives an empty reason, which lets callers tell "none" from "cannot be read".
  if (fd < 0) return Fail(why, errno == ENOENT ? "" : std::strerror(errno));
  struct stat st {};
  // Asked of the open descriptor, not of the name, so the file checked is the file read.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= limit;
  if (!ok) Fail(why, "it is no regular file of at most " + std::to_string(limit) + " bytes");
  if (ok && private_ && (st.st_mode & 077)) fchmod(fd, 0600);
  if (ok) {
    // Room for one byte over the limit: a file that grew since fstat then shows as got > limit
    // instead of being cut silently.
    bytes->assign(limit + 1, '\0');
    ssize_t got;
    do got = read(fd, &(*bytes)[0], limit + 1); while (got < 0 && errno == EINTR);
    ok = got >= 0 && static_cast<size_t>(got) <= limit;
    if (!ok) Fail(why, got < 0 ? std::strerror(errno) : "it grew while it was read");
    // Cuts the buffer to what was read, or to nothing on failure. A file refused before the read
    // leaves *bytes as it was.
    bytes->resize(ok ? static_cast<size_t>(got) : 0);
  }
  close(fd);
  return ok;
}

bool Flag(const std::string &value) { return value == "1"; }

int64_t Number(const std::string &value, int64_t max) {
  // Eighteen digits always fit in an int64_t, so strtoll cannot overflow. Signs and blanks are
  // refused too. The -1 for a bad value later fails the positive checks in KeepWhatHolds.
  if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos) return -1;
  int64_t n = std::strtoll(value.c_str(), nullptr, 10);
  return n <= max ? n : -1;
}

// Only stores what a line says; whether the parts fit together is judged once all lines are in. An
// unknown key matches nothing and is ignored.
void TakeLine(const std::string &key, const std::string &value, BoardRecord *r) {
  const int64_t kIdMax = int64_t{1} << 53;
  if (key == "player") r->player.id = Number(value, kIdMax);
  if (key == "name") r->player.name = TextOfHex(value);
  if (key == "token") r->player.token = value;
  if (key == "day") r->daily.day = value;
  if (key == "cave") r->daily.cave = value;
  if (key == "generator") r->daily.generator = static_cast<int>(Number(value, 1000));
  if (key == "ranked") r->daily.ranked = Flag(value);
  if (key == "ends") r->daily.ends = Number(value, kIdMax);
  if (key == "attempt") r->attempt.id = Number(value, kIdMax);
  // A 64-bit seed can have 20 digits (18446744073709551615), more than Number takes, so it is
  // parsed here.
  if (key == "attemptseed" && value.size() <= 20 && value.find_first_not_of("0123456789") == std::string::npos &&
      !value.empty())
    r->attempt.seed = std::strtoull(value.c_str(), nullptr, 10);
  if (key == "attemptcave") r->attempt.cave = value;
  // BoardRecordText writes a dash for an attempt without a day.
  if (key == "attemptday") r->attempt.day = value == "-" ? "" : value;
  if (key == "attemptfirst") r->attempt.first = Flag(value);
}

// Drops each part that does not hold together.
void KeepWhatHolds(BoardRecord *r) {
  bool seeded = false;
  uint32_t seed = 0;
  if (r->player.id <= 0 || !ValidBoardName(r->player.name) || !ValidBoardToken(r->player.token)) r->player = {};
  // The day's cave must name a seed. The record has no line for that seed: it is taken from the
  // cave's text, before the attempt's check below reuses the same variables.
  if (!ValidBoardDay(r->daily.day) || !ParseBoardCave(r->daily.cave, &seeded, &seed) || !seeded ||
      r->daily.generator < 1 || r->daily.ends <= 0)
    r->daily = {};
  else
    r->daily.seed = seed;
  // Unlike the day's cave, an attempt's cave may be one without a seed, and its day may be empty.
  if (r->attempt.id <= 0 || !ParseBoardCave(r->attempt.cave, &seeded, &seed) ||
      (!r->attempt.day.empty() && !ValidBoardDay(r->attempt.day)))
    r->attempt = {};
}

bool OutboxName(const std::string &key, const std::string &name) {
  // Key, dash, 16 digits and suffix: 16 + 1 + 16 + 5 = 38 characters for a BoardKey. sizeof counts
  // the closing zero, hence the - 1. Checking the length first keeps the positions used below in
  // range.
  if (name.size() != key.size() + 1 + 16 + sizeof kSuffix - 1) return false;
  if (name.compare(0, key.size(), key) != 0 || name[key.size()] != '-') return false;
  std::string hash = name.substr(key.size() + 1, 16);
  return hash.find_first_not_of("0123456789abcdef") == std::string::npos &&
         name.compare(key.size() + 17, std::string::npos, kSuffix) == 0;
}

}  // namespace

std::string BoardKey(const std::string &url) {
  return Hex16(HashBytes(reinterpret_cast<const uint8_t *>(url.data()), url.size()));
}

std::string BoardRecordText(const BoardRecord &r) {
  std::string text = std::string(kHeader) + "\nurl " + r.url + "\n";
  // A part that is not there writes no lines, and reading then leaves it at its defaults.
  if (r.player.id > 0)
    text += "player " + std::to_string(r.player.id) + "\nname " + HexOf(r.player.name) + "\ntoken " + r.player.token + "\n";
  if (!r.daily.day.empty())
    text += "day " + r.daily.day + "\ncave " + r.daily.cave + "\ngenerator " + std::to_string(r.daily.generator) +
            "\nranked " + (r.daily.ranked ? "1" : "0") + "\nends " + std::to_string(r.daily.ends) + "\n";
  if (r.attempt.id > 0)
    text += "attempt " + std::to_string(r.attempt.id) + "\nattemptseed " + std::to_string(r.attempt.seed) +
            "\nattemptcave " + r.attempt.cave + "\nattemptday " + (r.attempt.day.empty() ? "-" : r.attempt.day) +
            "\nattemptfirst " + (r.attempt.first ? "1" : "0") + "\n";
  return text;
}

bool ReadBoardRecordText(const std::string &text, const std::string &url, BoardRecord *record) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return false;
  BoardRecord r;
  while (std::getline(lines, line)) {
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    // Split at the first blank only, so a value may hold blanks itself.
    std::string key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "url")
      r.url = value;
    else
      TakeLine(key, value, &r);
  }
  // The file's name is only a hash, so the address inside decides. *record is not touched before
  // this holds.
  if (r.url != url) return false;
  KeepWhatHolds(&r);
  *record = r;
  return true;
}

bool LoadBoardRecord(const std::string &url, BoardRecord *record, std::string *why) {
  Folder folder(gBoardFolder, 0700, false);
  // No folder yet means no record yet, so the reason stays empty.
  if (folder.fd < 0) return Fail(why, folder.error == ENOENT ? "" : folder.Fault(gBoardFolder));
  std::string text;
  if (!ReadFileAt(folder.fd, BoardKey(url) + ".board", kRecordMax, true, &text, why)) return false;
  if (!ReadBoardRecordText(text, url, record)) return Fail(why, "it is no record of this board");
  return true;
}

bool SaveBoardRecord(const BoardRecord &record, std::string *why) {
  Folder folder(gBoardFolder, 0700, true);
  if (folder.fd < 0) return Fail(why, folder.Fault(gBoardFolder));
  std::string text = BoardRecordText(record);
  int error = ReplacePrivateFileAt(folder.fd, (BoardKey(record.url) + ".board").c_str(), text.data(), text.size());
  if (error) return Fail(why, std::strerror(error));
  return true;
}

bool PutInOutbox(const std::string &url, const std::vector<uint8_t> &bytes, std::string *name, std::string *why) {
  Folder folder(gOutboxFolder, 0700, true);
  if (folder.fd < 0) return Fail(why, folder.Fault(gOutboxFolder));
  *name = BoardKey(url) + "-" + Hex16(HashBytes(bytes.data(), bytes.size())) + kSuffix;
  // *name is set even when this fails; callers must go by the result.
  int error = ReplaceFileAt(folder.fd, name->c_str(), bytes.data(), bytes.size());
  if (error) return Fail(why, std::strerror(error));
  return true;
}

// A folder that is missing or cannot be read gives an empty list, the same as no runs waiting.
std::vector<std::string> OutboxRuns(const std::string &url) {
  std::vector<std::string> names;
  Folder folder(gOutboxFolder, 0700, false);
  if (folder.fd < 0) return names;
  // closedir closes the descriptor the listing was given, and Folder closes its own, so the
  // listing needs a separate one.
  int scan = openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *dir = scan >= 0 ? fdopendir(scan) : nullptr;
  if (!dir) {
    // fdopendir takes over the descriptor only when it succeeds.
    if (scan >= 0) close(scan);
    return names;
  }
  std::string key = BoardKey(url);
  while (const dirent *entry = readdir(dir))
    if (OutboxName(key, entry->d_name)) names.push_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadOutboxRun(const std::string &name, std::string *bytes, std::string *why) {
  Folder folder(gOutboxFolder, 0700, false);
  if (folder.fd < 0) return Fail(why, folder.Fault(gOutboxFolder));
  if (ReadFileAt(folder.fd, name, RUN_MAX_FILE_SIZE, false, bytes, why)) return true;
  // ReadFileAt leaves the reason empty for a missing file; here that means the run was removed
  // since it was listed.
  if (why && why->empty()) *why = "it is gone";
  return false;
}

void RemoveFromOutbox(const std::string &name) {
  Folder folder(gOutboxFolder, 0700, false);
  if (folder.fd >= 0) unlinkat(folder.fd, name.c_str(), 0);
}
