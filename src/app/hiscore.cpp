// The ten-place high-score tables and their scrambled 200-byte files.
#include "app/hiscore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/runs.h"
#include "platform/global.h"

char sHiScorers[HISCORE_PLACES][HISCORE_NAME_SIZE];
int iHiScores[HISCORE_PLACES];

namespace {

const char kClassicFile[] = "scores.dat";
char scorefile[64] = "scores.dat";
char tableid[48] = "classic";
const int kRecordSize = 20;
const int kFieldSize = 10;
const int kFileSize = HISCORE_PLACES * kRecordSize;
const unsigned char kScramble = 0xA7;

// Copies a field of the file as a string cut at its first zero byte and after
// nine characters at most.
void FieldText(const unsigned char *field, char *out) {
  int n = 0;
  while (n < kFieldSize - 1 && field[n] != 0) {
    out[n] = static_cast<char>(field[n]);
    n++;
  }
  out[n] = '\0';
}

// Puts up to ten characters of text into a field, zero-padded.
void PutField(unsigned char *field, const char *text) {
  size_t length = std::strlen(text);
  for (int k = 0; k < kFieldSize; k++)
    field[k] = static_cast<size_t>(k) < length ? static_cast<unsigned char>(text[k]) : 0;
}

void Scramble(unsigned char *bytes) {
  for (int i = 0; i < kFileSize; i++) bytes[i] ^= kScramble;
}

void CopyName(char *to, const char *from) {
  int n = 0;
  while (n < HISCORE_NAME_SIZE - 1 && from[n] != '\0') {
    to[n] = from[n];
    n++;
  }
  to[n] = '\0';
}

struct Table {
  char names[HISCORE_PLACES][HISCORE_NAME_SIZE];
  int scores[HISCORE_PLACES];
};

// An entry added since the table was read or saved, with the run it keeps.
struct Added {
  char name[HISCORE_NAME_SIZE];
  int score;
  std::shared_ptr<const RunRecord> run;  // null for none
};

// The table as this copy last read or saved it, and the entries added here
// since: what a save merges with the table on the disk.
Table known;
std::vector<Added> added;

void TakeTable(const Table &table) {
  std::memcpy(sHiScorers, table.names, sizeof sHiScorers);
  std::memcpy(iHiScores, table.scores, sizeof iHiScores);
}

Table DefaultTable(void) {
  Table table;
  for (int i = 0; i < HISCORE_PLACES; i++) {
    CopyName(table.names[i], "PLY1");
    table.scores[i] = 200 - 10 * i;
  }
  return table;
}

Table CurrentTable(void) {
  Table table;
  std::memcpy(table.names, sHiScorers, sizeof sHiScorers);
  std::memcpy(table.scores, iHiScores, sizeof iHiScores);
  return table;
}

// The table held by the unscrambled bytes, taken as it stands.
void DecodeTable(const unsigned char *bytes, Table *table) {
  ToLog("Starting loop...");
  for (int pos = 0; pos < HISCORE_PLACES; pos++) {
    int step = kRecordSize * pos;
    char name[kFieldSize];
    char score[kFieldSize];
    FieldText(bytes + step, name);
    FieldText(bytes + step + kFieldSize, score);
    char line[128];
    std::snprintf(line, sizeof line, "pos is %d, step is %d, name is %s, score is %s", pos, step,
                  name, score);
    ToLog(line);
    CopyName(table->names[pos], name);
    table->scores[pos] = std::atoi(score);
  }
}

// Why the table cannot be one this program wrote: a name holding a
// character name entry cannot type, or a negative score. False when it can.
bool TableFault(const Table &table, char *why, size_t whysize) {
  for (int pos = 0; pos < HISCORE_PLACES; pos++) {
    for (const char *c = table.names[pos]; *c; c++) {
      if (IsNameCharacter(static_cast<unsigned char>(*c))) continue;
      std::snprintf(why, whysize, "the name of place %d holds the byte 0x%02x", pos + 1,
                    static_cast<unsigned char>(*c));
      return true;
    }
    if (table.scores[pos] < 0) {
      std::snprintf(why, whysize, "place %d has the score %d", pos + 1, table.scores[pos]);
      return true;
    }
  }
  return false;
}

// Moves a file that is no table out of the way, so that the first save does
// not overwrite it.
void SetAsideBadFile(const char *why) {
  char bad[sizeof scorefile + 8];
  std::snprintf(bad, sizeof bad, "%s.bad", scorefile);
  if (std::rename(scorefile, bad) == 0) {
    std::fprintf(stderr,
                 "vortana: %s is not a high-score table (%s); kept as %s, starting from the "
                 "default table\n",
                 scorefile, why, bad);
  } else {
    std::fprintf(stderr,
                 "vortana: %s is not a high-score table (%s); starting from the default table "
                 "(cannot keep it as %s: %s)\n",
                 scorefile, why, bad, std::strerror(errno));
  }
}

enum DiskTable { DISK_TABLE, DISK_MISSING, DISK_UNREADABLE, DISK_NO_TABLE };

// Reads the table's file, never waiting: a named pipe or a device is not
// read. A short file reads as if padded with zero bytes; a file that is no
// table is set aside.
DiskTable ReadTableFile(Table *table) {
  int fd = open(scorefile, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? DISK_MISSING : DISK_UNREADABLE;
  struct stat st {};
  unsigned char bytes[kFileSize] = {};
  ssize_t got = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    do got = read(fd, bytes, sizeof bytes); while (got < 0 && errno == EINTR);
  }
  close(fd);
  if (got < 0) return DISK_UNREADABLE;
  ToLog("File opened");
  Scramble(bytes);
  for (size_t i = static_cast<size_t>(got); i < sizeof bytes; i++) bytes[i] = 0;
  DecodeTable(bytes, table);
  char why[96];
  if (!TableFault(*table, why, sizeof why)) return DISK_TABLE;
  SetAsideBadFile(why);
  return DISK_NO_TABLE;
}

// Inserts an entry below its equals, as AddScore does; its place or -1.
int InsertEntry(Table *table, int tags[HISCORE_PLACES], const char *name, int score, int tag) {
  int p = 0;
  while (p < HISCORE_PLACES && table->scores[p] >= score) p++;
  if (p == HISCORE_PLACES) return -1;
  for (int j = HISCORE_PLACES - 1; j > p; j--) {
    table->scores[j] = table->scores[j - 1];
    CopyName(table->names[j], table->names[j - 1]);
    tags[j] = tags[j - 1];
  }
  table->scores[p] = score;
  CopyName(table->names[p], name);
  tags[p] = tag;
  return p;
}

// The table on the disk with the entries added here entered into it, in the
// order they were added; tags[place] is the index in `added` of the entry
// at that place, or -1 for one of the disk's.
Table MergeWithDisk(int tags[HISCORE_PLACES]) {
  Table merged;
  DiskTable disk = ReadTableFile(&merged);
  if (disk == DISK_MISSING) {
    merged = DefaultTable();
  } else if (disk != DISK_TABLE) {
    merged = known;
  }
  for (int p = 0; p < HISCORE_PLACES; p++) tags[p] = -1;
  for (size_t i = 0; i < added.size(); i++)
    InsertEntry(&merged, tags, added[i].name, added[i].score, static_cast<int>(i));
  return merged;
}

// The lock beside a table, held while the table on the disk is read,
// merged and written, so that two copies of the game never lose each
// other's entries. It is waited for a moment at most (no save holds it
// longer); where the folder cannot hold a lock file the save goes on
// without one, and says why it fails if it does.
struct TableLock {
  int fd = -1;
  bool busy = false;  // another copy holds it still
  explicit TableLock(const char *table) {
    std::string path = std::string(table) + ".lock";
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
              0666);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) Release();
    const timespec pause = {0, 10 * 1000 * 1000};
    for (int tries = 0; fd >= 0; tries++) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
      if (errno != EWOULDBLOCK && errno != EINTR) {
        Release();
      } else if (tries >= kLockTries) {
        Release();
        busy = true;
      } else {
        nanosleep(&pause, nullptr);
      }
    }
  }
  void Release() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  ~TableLock() { Release(); }
  TableLock(const TableLock &) = delete;
  TableLock &operator=(const TableLock &) = delete;
  static const int kLockTries = 200;  // 2 s in steps of 10 ms
};

// The table's bytes as the file holds them.
void EncodeTable(unsigned char *bytes) {
  for (int i = 0; i < HISCORE_PLACES; i++) {
    char score[16];
    std::snprintf(score, sizeof score, "%d", iHiScores[i]);
    char line[128];
    std::snprintf(line, sizeof line, "Name %.9s - Score %s", sHiScorers[i], score);
    ToLog(line);
    PutField(bytes + kRecordSize * i, sHiScorers[i]);
    PutField(bytes + kRecordSize * i + kFieldSize, score);
  }
  Scramble(bytes);
}

// Keeps the runs of the entries added here that are in the merged table,
// under the names the merged table gives them.
void KeepAddedRuns(const int tags[HISCORE_PLACES]) {
  for (int place = 0; place < HISCORE_PLACES; place++) {
    if (tags[place] < 0 || !added[static_cast<size_t>(tags[place])].run) continue;
    std::string why;
    if (!SaveEntryRun(tableid, place, *added[static_cast<size_t>(tags[place])].run, &why))
      std::fprintf(stderr, "vortana: cannot keep the run of the new high score: %s\n",
                   why.c_str());
  }
}

}  // namespace

std::string ScoreFileOf(const char *id) {
  if (std::strcmp(id, "classic") == 0) return kClassicFile;
  char name[sizeof scorefile];
  std::snprintf(name, sizeof name, "scores-%.40s.dat", id);
  return name;
}

void NameScoreTable(const char *id) {
  std::snprintf(scorefile, sizeof scorefile, "%s", ScoreFileOf(id).c_str());
  std::snprintf(tableid, sizeof tableid, "%.40s", id);
}

void SelectScoreTable(const char *id) {
  NameScoreTable(id);
  FillHiScores();
  ReadScores();
}

const char *ScoreFileName(void) { return scorefile; }

void FillHiScores(void) {
  known = DefaultTable();
  TakeTable(known);
  added.clear();
}

void ReadScores(void) {
  ToLog("Trying to read scores");
  if (const char *kind = NotRegularFile(scorefile)) {
    std::fprintf(stderr, "vortana: %s %s; the table starts from its defaults\n", scorefile, kind);
    return;
  }
  Table table;
  DiskTable disk = ReadTableFile(&table);
  if (disk == DISK_NO_TABLE) table = DefaultTable();
  if (disk == DISK_TABLE || disk == DISK_NO_TABLE) {
    TakeTable(table);
    known = table;
  }
}

// Under the table's lock: the disk's table merged with the entries added
// here, the runs of those that stay kept, the table written, and the runs no
// entry keeps any more let go.
int WriteScores(void) {
  ToLog("Writing scores");
  TableLock lock(scorefile);
  int error = EWOULDBLOCK;
  if (!lock.busy) {
    int tags[HISCORE_PLACES];
    TakeTable(MergeWithDisk(tags));
    KeepAddedRuns(tags);
    unsigned char bytes[kFileSize];
    EncodeTable(bytes);
    error = ReplaceFile(scorefile, bytes, sizeof bytes);
  }
  if (error) {
    std::fprintf(stderr, "vortana: cannot save the high scores to %s: %s\n", scorefile,
                 lock.busy ? "another copy of the game holds the table's lock"
                           : std::strerror(error));
    return error;
  }
  known = CurrentTable();
  added.clear();
  PruneEntryRuns(tableid);
  return 0;
}

int SaveAddedScores(void) { return added.empty() ? 0 : WriteScores(); }

int CheckScore(int score) {
  for (int i = 0; i < HISCORE_PLACES; i++)
    if (iHiScores[i] < score) return i;
  return -1;
}

int AddScore(const char *name, int score, const RunRecord *run) {
  int p = CheckScore(score);
  if (p == -1) return -1;
  char line[128];
  std::snprintf(line, sizeof line, "Add score %d at pos %d with name %s", score, p, name);
  ToLog(line);
  for (int j = HISCORE_PLACES - 1; j > p; j--) {
    std::snprintf(line, sizeof line, "Moving score no %d (%s) at no %d", j, sHiScorers[j], j + 1);
    ToLog(line);
    iHiScores[j] = iHiScores[j - 1];
    CopyName(sHiScorers[j], sHiScorers[j - 1]);
  }
  std::snprintf(line, sizeof line, "Adding score %d at pos %d with name %s", score, p, name);
  ToLog(line);
  iHiScores[p] = score;
  CopyName(sHiScorers[p], name);
  Added entry;
  CopyName(entry.name, name);
  entry.score = score;
  if (run) entry.run = std::make_shared<const RunRecord>(*run);
  added.push_back(entry);
  return p;
}
