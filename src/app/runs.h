// The runs the game keeps: the last game's, each table entry's, and what a
// game's run records of the game and its cave; whether a run from a file
// can be flown here.
//
// Callers: the game loop (BeginGameRun, SaveRun of the last run), name entry
// (SaveEntryRun, PruneEntryRuns), the high-score demonstration
// (EntryRunPath), watching and verifying (RunCaveFault, PrepareRunCave).
#ifndef VORTANA_APP_RUNS_H
#define VORTANA_APP_RUNS_H

#include <string>

#include "core/run/run.h"
#include "core/world/game.h"

// The version of the game, as runs record it.
const char *GameVersion(void);
// A run of a game just set up on the chosen cave: the game's version, the
// cave (the level's hash, a seeded cave's seed and generator version) and
// what core/world/gamerun.h's BeginRun records (start: a practice game's
// column, 0 for a game from the start).
void BeginGameRun(RunRecord *run, const World &w, uint64_t seed, int start = 0);
// Why a run cannot be flown again by this game, or "" when it can: another
// version of the game or of the cave generator.
std::string RunCaveFault(const RunRecord &run);
// Why a run cannot be flown on the loaded level (gLevel), or "": a level
// other than the one it was flown on.
std::string RunLevelFault(const RunRecord &run);
// Says what RunCaveFault says, or chooses and makes ready the run's cave
// (carving a seeded one that is not kept), loads its level's cells into
// gLevel and says what RunLevelFault says.
std::string PrepareRunCave(const RunRecord &run);

// Where runs are kept, in the game's folder, and the run of the last game.
extern const char RUN_FOLDER[];     // "runs"
extern const char RUN_LAST_PATH[];  // "runs/last.vrun"

// Writes the run atomically, never through a link at path (see ReplaceFile),
// creating path's folder when it is missing. False with a reason.
bool SaveRun(const char *path, const RunRecord &run, std::string *reason);
// Keeps the run of the game just ended as RUN_LAST_PATH, in the game's own
// runs folder (made when it is missing; never a link to another folder).
// When it cannot be saved, the run of an earlier game is removed, so that it
// never passes for this one; false with a reason.
bool KeepLastRun(const RunRecord &run, std::string *reason);

// The last game on the cave of a table, practice or not, kept beside the
// runs of its entries as RUN_FOLDER/ID-last.vrun: the ghost "last".
std::string CaveLastRunPath(const char *tableid);
bool KeepCaveLastRun(const char *tableid, const RunRecord &run, std::string *reason);

// The runs of a high-score table's entries. A table is the one held in
// sHiScorers/iHiScores, named by its id (lower-case letters and digits, for
// example "classic"). An entry's run is kept as RUN_FOLDER/ID-SCORE-NAME-K.vrun
// with the name in hexadecimal and K counting the entries of the same name
// and score from the top: a new entry goes below its equals and entries drop
// out at the bottom, so no kept entry's name changes while the table is
// sorted, and the links follow from the table alone after a restart.
//
// The runs the game keeps for a table are recorded beside it, in TABLE.runs
// (scores.dat.runs), with the size and the hash of each one's bytes, so that
// nothing is ever removed that the game cannot prove it wrote.

// The path of the run of the entry at place, or "" when the id or the place
// is not one of a table.
std::string EntryRunPath(const char *tableid, int place);
// Keeps the run of the entry at place, in the game's own runs folder, and
// records it beside the table.
bool SaveEntryRun(const char *tableid, int place, const RunRecord &run, std::string *reason);
// Removes the kept runs of that table which no entry links any more: only
// runs the record names whose bytes are still the recorded ones, regular
// files in the game's own runs folder (never through a link). Every other
// file is left alone. Returns how many were removed.
int PruneEntryRuns(const char *tableid);

#endif
