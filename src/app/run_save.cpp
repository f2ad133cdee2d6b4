// Saving runs, and the runs kept for the entries of a high-score table.
//
// The game's runs live in its own folder "runs/", which is worked in through
// a descriptor opened without following a link: a link in its place leads
// to somebody else's folder, where the game writes and removes nothing.
// Beside each table, TABLE.runs records the entry runs the game wrote for
// it, one a line with the size and the hash of their bytes; a run is removed
// only when that record names it and its bytes are still those.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>

#include "app/hiscore.h"
#include "app/runs.h"
#include "platform/global.h"

const char RUN_FOLDER[] = "runs";
const char RUN_LAST_PATH[] = "runs/last.vrun";

namespace {

const char kSuffix[] = ".vrun";
const char kLastName[] = "last.vrun";
const size_t kMaxTableId = 31;
const char kRecordHeader[] = "vortana kept runs 1\n";
// A record holds a line for each run kept; far fewer than this many.
const size_t kRecordMaxBytes = 64 * 1024;

bool Fail(std::string *reason, const std::string &why) {
  if (reason) *reason = why;
  return false;
}

// Makes the folder a file is saved into when it is not there yet; only the
// last step of the path, as the game's own folder is always there.
bool MakeFolderOf(const char *path, std::string *reason) {
  const char *slash = std::strrchr(path, '/');
  if (!slash || slash == path) return true;
  std::string folder(path, static_cast<size_t>(slash - path));
  if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) return true;
  return Fail(reason, "cannot make the folder " + folder + ": " + std::strerror(errno));
}

// The game's runs folder, opened to work inside it (made when it is not
// there), closed at the end of the scope.
struct RunFolder {
  int fd = -1;
  std::string fault;  // why fd is -1
  explicit RunFolder(bool make) {
    fd = Open();
    if (fd < 0 && errno == ENOENT && make && mkdir(RUN_FOLDER, 0777) == 0) fd = Open();
    if (fd >= 0) return;
    int error = errno;
    struct stat st {};
    if (lstat(RUN_FOLDER, &st) == 0 && S_ISLNK(st.st_mode))
      fault = std::string(RUN_FOLDER) + " is a link to another folder, not a folder of the game's own";
    else
      fault = std::string("cannot open the folder ") + RUN_FOLDER + ": " + std::strerror(error);
  }
  static int Open() { return open(RUN_FOLDER, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }
  ~RunFolder() {
    if (fd >= 0) close(fd);
  }
  RunFolder(const RunFolder &) = delete;
  RunFolder &operator=(const RunFolder &) = delete;
};

bool ValidTableId(const char *id) {
  size_t n = std::strlen(id);
  if (n == 0 || n > kMaxTableId) return false;
  for (size_t i = 0; i < n; i++)
    if (!((id[i] >= 'a' && id[i] <= 'z') || (id[i] >= '0' && id[i] <= '9'))) return false;
  return true;
}

// Entries above place with the same name and score, plus one.
int Occurrence(int place) {
  int k = 1;
  for (int j = 0; j < place; j++)
    if (iHiScores[j] == iHiScores[place] && std::strcmp(sHiScorers[j], sHiScorers[place]) == 0) k++;
  return k;
}

std::string EntryFileName(const char *tableid, int place) {
  std::string name = std::string(tableid) + "-" + std::to_string(iHiScores[place]) + "-";
  for (const char *c = sHiScorers[place]; *c; c++) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*c));
    name += hex;
  }
  return name + "-" + std::to_string(Occurrence(place)) + kSuffix;
}

// Skips what `allowed` accepts from s; false when none of it was there.
bool Skip(const char **s, bool (*allowed)(char)) {
  const char *start = *s;
  while (allowed(**s)) (*s)++;
  return *s != start;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool HexDigit(char c) { return Digit(c) || (c >= 'a' && c <= 'f'); }

// Whether a file name has the form of an entry's run of that table:
// ID-SCORE-NAME-K.vrun.
bool EntryRunName(const char *tableid, const char *name) {
  size_t idlength = std::strlen(tableid);
  if (std::strncmp(name, tableid, idlength) != 0 || name[idlength] != '-') return false;
  const char *s = name + idlength + 1;
  if (*s == '-') s++;
  if (!Skip(&s, Digit) || *s++ != '-') return false;
  const char *hex = s;
  Skip(&s, HexDigit);
  if ((s - hex) % 2 != 0 || *s++ != '-') return false;
  return Skip(&s, Digit) && std::strcmp(s, kSuffix) == 0;
}

// What the game wrote under a name: the size and the hash of the bytes.
struct Written {
  size_t size;
  uint64_t hash;
  bool operator==(const Written &o) const { return size == o.size && hash == o.hash; }
};
typedef std::map<std::string, Written> Record;

std::string RecordPath(const char *tableid) { return ScoreFileOf(tableid) + ".runs"; }

// Reads a file of at most limit bytes that is no link, never waiting on a
// named pipe or a device; false when there is none to read.
bool ReadSmallFile(int folder, const char *name, size_t limit, std::string *bytes) {
  int fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= limit;
  if (ok) {
    bytes->resize(limit + 1);
    ssize_t got;
    do got = read(fd, &(*bytes)[0], limit + 1); while (got < 0 && errno == EINTR);
    ok = got >= 0 && static_cast<size_t>(got) <= limit;
    bytes->resize(ok ? static_cast<size_t>(got) : 0);
  }
  close(fd);
  return ok;
}

// The runs the record beside the table names; lines that name no run of
// that table are passed over.
Record ReadRecord(const char *tableid) {
  Record record;
  std::string text;
  if (!ReadSmallFile(AT_FDCWD, RecordPath(tableid).c_str(), kRecordMaxBytes, &text)) return record;
  if (text.compare(0, sizeof kRecordHeader - 1, kRecordHeader) != 0) return record;
  size_t at = sizeof kRecordHeader - 1;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = text.substr(at, end - at);
    at = end + 1;
    char name[128];
    size_t size = 0;
    uint64_t hash = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%127s %zu %16" SCNx64 "%n", name, &size, &hash, &used) == 3 &&
        static_cast<size_t>(used) == line.size() && EntryRunName(tableid, name) &&
        size <= RUN_MAX_FILE_SIZE)
      record[name] = {size, hash};
  }
  return record;
}

// 0, or the errno value of the failure.
int WriteRecord(const char *tableid, const Record &record) {
  std::string text = kRecordHeader;
  for (const auto &entry : record) {
    char line[192];
    std::snprintf(line, sizeof line, "%s %zu %016" PRIx64 "\n", entry.first.c_str(),
                  entry.second.size, entry.second.hash);
    text += line;
  }
  return ReplaceFile(RecordPath(tableid).c_str(), text.data(), text.size());
}

// Whether the folder's file of that name holds the bytes the game wrote
// there: a regular file, no link, of the recorded size and hash.
bool StillWritten(int folder, const std::string &name, const Written &written) {
  std::string bytes;
  if (!ReadSmallFile(folder, name.c_str(), RUN_MAX_FILE_SIZE, &bytes)) return false;
  const uint8_t *data = reinterpret_cast<const uint8_t *>(bytes.data());
  return Written{bytes.size(), HashBytes(data, bytes.size())} == written;
}

// Writes the run into the game's runs folder; its bytes in *bytes.
bool SaveInRunFolder(const char *name, const RunRecord &run, std::vector<uint8_t> *bytes,
                     std::string *reason) {
  if (!EncodeRun(run, bytes, reason)) return false;
  RunFolder folder(true);
  if (folder.fd < 0) return Fail(reason, folder.fault);
  int error = ReplaceFileAt(folder.fd, name, bytes->data(), bytes->size());
  if (error) return Fail(reason, std::string("cannot write it: ") + std::strerror(error));
  return true;
}

}  // namespace

bool SaveRun(const char *path, const RunRecord &run, std::string *reason) {
  std::vector<uint8_t> bytes;
  if (!EncodeRun(run, &bytes, reason)) return false;
  if (!MakeFolderOf(path, reason)) return false;
  int error = ReplaceFile(path, bytes.data(), bytes.size());
  if (error) return Fail(reason, std::string("cannot write it: ") + std::strerror(error));
  return true;
}

bool KeepLastRun(const RunRecord &run, std::string *reason) {
  std::vector<uint8_t> bytes;
  if (SaveInRunFolder(kLastName, run, &bytes, reason)) return true;
  // The run of an earlier game must not pass for this one.
  RunFolder folder(false);
  struct stat st {};
  if (folder.fd >= 0 && fstatat(folder.fd, kLastName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(st.st_mode))
    unlinkat(folder.fd, kLastName, 0);
  return false;
}

std::string CaveLastRunPath(const char *tableid) {
  if (!ValidTableId(tableid)) return "";
  return std::string(RUN_FOLDER) + "/" + tableid + "-last" + kSuffix;
}

bool KeepCaveLastRun(const char *tableid, const RunRecord &run, std::string *reason) {
  if (!ValidTableId(tableid)) return Fail(reason, "no such table");
  std::vector<uint8_t> bytes;
  return SaveInRunFolder((std::string(tableid) + "-last" + kSuffix).c_str(), run, &bytes, reason);
}

std::string EntryRunPath(const char *tableid, int place) {
  if (!ValidTableId(tableid) || place < 0 || place >= HISCORE_PLACES) return "";
  return std::string(RUN_FOLDER) + "/" + EntryFileName(tableid, place);
}

bool SaveEntryRun(const char *tableid, int place, const RunRecord &run, std::string *reason) {
  if (!ValidTableId(tableid) || place < 0 || place >= HISCORE_PLACES)
    return Fail(reason, "no such table entry");
  std::string name = EntryFileName(tableid, place);
  std::vector<uint8_t> bytes;
  if (!SaveInRunFolder(name.c_str(), run, &bytes, reason)) return false;
  Record record = ReadRecord(tableid);
  record[name] = {bytes.size(), HashBytes(bytes.data(), bytes.size())};
  int error = WriteRecord(tableid, record);
  if (error) return Fail(reason, "cannot record it beside the table: " + std::string(std::strerror(error)));
  return true;
}

int PruneEntryRuns(const char *tableid) {
  if (!ValidTableId(tableid)) return 0;
  Record record = ReadRecord(tableid);
  RunFolder folder(false);
  if (record.empty() || folder.fd < 0) return 0;
  std::vector<std::string> linked;
  for (int place = 0; place < HISCORE_PLACES; place++)
    linked.push_back(EntryFileName(tableid, place));
  int removed = 0;
  size_t recorded = record.size();
  for (auto entry = record.begin(); entry != record.end();) {
    bool kept = false;
    for (const std::string &name : linked) kept = kept || name == entry->first;
    if (kept) {
      ++entry;
      continue;
    }
    // A file changed since (a run copied over it) is no longer the game's
    // to remove; it is only dropped from the record.
    if (StillWritten(folder.fd, entry->first, entry->second) &&
        unlinkat(folder.fd, entry->first.c_str(), 0) == 0)
      removed++;
    entry = record.erase(entry);
  }
  if (record.size() != recorded) WriteRecord(tableid, record);
  return removed;
}
