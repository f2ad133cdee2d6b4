// The ten-place high-score tables and their scrambled 200-byte files.
#include "app/hiscore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/global.h"

char sHiScorers[HISCORE_PLACES][HISCORE_NAME_SIZE];
int iHiScores[HISCORE_PLACES];

namespace {

const char kClassicFile[] = "scores.dat";
char scorefile[64] = "scores.dat";
bool added = false;  // an entry not yet in the table's file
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
// not overwrite it, and starts from the defaults.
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
  FillHiScores();
}

}  // namespace

void NameScoreTable(const char *id) {
  if (std::strcmp(id, "classic") == 0)
    std::snprintf(scorefile, sizeof scorefile, "%s", kClassicFile);
  else
    std::snprintf(scorefile, sizeof scorefile, "scores-%.40s.dat", id);
}

void SelectScoreTable(const char *id) {
  NameScoreTable(id);
  added = false;
  FillHiScores();
  ReadScores();
}

const char *ScoreFileName(void) { return scorefile; }

void FillHiScores(void) {
  for (int i = 0; i < HISCORE_PLACES; i++) {
    CopyName(sHiScorers[i], "PLY1");
    iHiScores[i] = 200 - 10 * i;
  }
}

void ReadScores(void) {
  ToLog("Trying to read scores");
  if (const char *kind = NotRegularFile(scorefile)) {
    std::fprintf(stderr, "vortana: %s %s; the table starts from its defaults\n", scorefile, kind);
    return;
  }
  std::FILE *file = std::fopen(scorefile, "rb");
  if (!file) return;
  ToLog("File opened");
  // A short file reads as if padded with zero bytes.
  unsigned char bytes[kFileSize] = {};
  size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  Scramble(bytes);
  for (size_t i = got; i < sizeof bytes; i++) bytes[i] = 0;
  Table table;
  DecodeTable(bytes, &table);
  char why[96];
  if (TableFault(table, why, sizeof why)) {
    SetAsideBadFile(why);
    return;
  }
  std::memcpy(sHiScorers, table.names, sizeof sHiScorers);
  std::memcpy(iHiScores, table.scores, sizeof iHiScores);
}

int WriteScores(void) {
  ToLog("Writing scores");
  unsigned char bytes[kFileSize];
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
  int error = ReplaceFile(scorefile, bytes, sizeof bytes);
  if (error)
    std::fprintf(stderr, "vortana: cannot save the high scores to %s: %s\n", scorefile,
                 std::strerror(error));
  else
    added = false;
  return error;
}

int SaveAddedScores(void) { return added ? WriteScores() : 0; }

int CheckScore(int score) {
  for (int i = 0; i < HISCORE_PLACES; i++)
    if (iHiScores[i] < score) return i;
  return -1;
}

int AddScore(const char *name, int score) {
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
  added = true;
  return p;
}
