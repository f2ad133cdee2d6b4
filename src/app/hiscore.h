// The ten-place high-score tables, one per cave, each in a scrambled
// 200-byte file: "scores.dat" for the classic cave, "scores-<id>.dat" for a
// seeded one ("scores-cave20261215.dat").
//
// Callers: start-up (SelectScoreTable, ReadScores), the result screen
// (CheckScore, AddScore, WriteScores), the options menu's cave item
// (SaveAddedScores, SelectScoreTable), the high-score demonstration (the
// table), shutdown (WriteScores).
#ifndef VORTANA_HISCORE_H
#define VORTANA_HISCORE_H

#include <string>

enum { HISCORE_PLACES = 10, HISCORE_NAME_SIZE = 10 };

extern char sHiScorers[HISCORE_PLACES][HISCORE_NAME_SIZE];  // names, at most 9 characters
extern int iHiScores[HISCORE_PLACES];                       // place 0 is the best

struct RunRecord;

// Makes the table of the cave with that id ("classic", "cave20261215") the
// one the other calls use: the built-in table, then its file's (ReadScores).
// NameScoreTable only points ScoreFileName and the saves at its file.
void SelectScoreTable(const char *id);
void NameScoreTable(const char *id);
// The file of the table in use, and that of the table with an id.
const char *ScoreFileName(void);
std::string ScoreFileOf(const char *id);

// Sets the built-in table, "PLY1" with 200, 190, .. 110, with no entry added.
void FillHiScores(void);
// The characters a name can hold: those name entry takes, space to "z".
inline bool IsNameCharacter(int c) { return c >= ' ' && c <= 'z'; }

// Replaces the table with the file's, when the file can be opened. A file
// that is no regular file (a folder, a named pipe) is not read, with one line
// on stderr; one that is plainly no table (a name holding a character that name entry
// cannot type, or a negative score) is kept aside under its name with ".bad"
// added, and the table starts from the defaults, with one line on stderr.
void ReadScores(void);
// Saves the table, or leaves the old file whole and says why on stderr.
// Another copy of the game may have saved entries meanwhile: under a lock
// beside the table (TABLE.lock), the table on the disk is read and the
// entries added here since the last read or save are entered into it, as
// AddScore enters them; that table is written and becomes this one. The run
// of each added entry that stays is kept under the name the table gives it,
// and the kept runs that no entry keeps any more are let go
// (PruneEntryRuns). Returns 0, or the errno value of the failure
// (EWOULDBLOCK when the lock stays held by another copy for two seconds).
int WriteScores(void);
// Saves the table when an entry was added since it was last read or saved:
// before another table takes its place, a save that failed at the name
// entry is tried once more. Returns 0, or the errno value of the failure.
int SaveAddedScores(void);
// The place a score would take, or -1.
int CheckScore(int score);
// Inserts a score and returns its place, or -1 when it does not qualify.
// The entry keeps the run given (it is copied) once the table is saved.
int AddScore(const char *name, int score, const RunRecord *run = nullptr);

#endif
