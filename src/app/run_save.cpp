// Saving runs, and the runs kept for the entries of a high-score table.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/global.h"
#include "app/hiscore.h"
#include "app/runs.h"

const char RUN_FOLDER[] = "runs";
const char RUN_LAST_PATH[] = "runs/last.vrun";

namespace {

const char kSuffix[] = ".vrun";
const size_t kMaxTableId = 31;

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

}  // namespace

bool SaveRun(const char *path, const RunRecord &run, std::string *reason) {
  std::vector<uint8_t> bytes;
  if (!EncodeRun(run, &bytes, reason)) return false;
  if (!MakeFolderOf(path, reason)) return false;
  int error = ReplaceFile(path, bytes.data(), bytes.size());
  if (error) return Fail(reason, std::string("cannot write it: ") + std::strerror(error));
  return true;
}

std::string EntryRunPath(const char *tableid, int place) {
  if (!ValidTableId(tableid) || place < 0 || place >= HISCORE_PLACES) return "";
  return std::string(RUN_FOLDER) + "/" + EntryFileName(tableid, place);
}

bool SaveEntryRun(const char *tableid, int place, const RunRecord &run, std::string *reason) {
  std::string path = EntryRunPath(tableid, place);
  if (path.empty()) return Fail(reason, "no such table entry");
  return SaveRun(path.c_str(), run, reason);
}

int PruneEntryRuns(const char *tableid) {
  if (!ValidTableId(tableid)) return 0;
  DIR *folder = opendir(RUN_FOLDER);
  if (!folder) return 0;
  std::vector<std::string> linked;
  for (int place = 0; place < HISCORE_PLACES; place++)
    linked.push_back(EntryFileName(tableid, place));
  std::vector<std::string> unlinked;
  while (const struct dirent *entry = readdir(folder)) {
    if (!EntryRunName(tableid, entry->d_name)) continue;
    bool kept = false;
    for (const std::string &name : linked) kept = kept || name == entry->d_name;
    if (!kept) unlinked.push_back(entry->d_name);
  }
  int removed = 0;
  for (const std::string &name : unlinked)
    if (unlinkat(dirfd(folder), name.c_str(), 0) == 0) removed++;
  closedir(folder);
  return removed;
}
