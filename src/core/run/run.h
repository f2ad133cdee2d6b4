// Recorded runs: what a game starts from, its input byte per tick and its
// result, in the run file (docs/run-format.md), and the runs kept beside the
// high-score tables.
//
// The game loop fills a RunRecord while a game is played and saves it as
// RUN_LAST_PATH at its end; name entry keeps the run of a new table entry
// with SaveEntryRun and then calls PruneEntryRuns. Watching and verifying a
// run read it back with LoadRun. The reader and the writer (run.cpp) need
// nothing but the C++ library and POSIX, so that the fuzz target builds them
// alone; saving and the table's runs are in run_save.cpp.
#ifndef VORTANA_RUN_H
#define VORTANA_RUN_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bits of one tick's input byte.
enum {
  INPUT_THRUST = 1,
  INPUT_SLOWER = 2,
  INPUT_FASTER = 4,
  INPUT_DOWN = 8,
  INPUT_HAND = 16,
  INPUT_ALL = 31
};
// How a run ended.
enum { RUN_CRASHED = 1, RUN_COMPLETED = 2, RUN_LEFT = 3 };
// The cave a run was flown in.
enum { RUN_CAVE_CLASSIC = 0, RUN_CAVE_SEEDED = 1 };
// State carried over from the previous game, in this order: vicioushand,
// vicioushandx, vicioushandy, vicioushandrotx, vicioushandroty,
// vicioushandrot, vicioushanddir, vicioushandendrot, vicioushandcounter,
// the block-animation tick counter, the speed keys' repeat delay.
enum { RUN_CARRY_VALUES = 11 };
// The most ticks a run file may hold. The longest game scrolls the whole
// cave at one pixel a tick (72,800 ticks) and coasts 4 s after a crash at
// its very end (240 more); the rest is margin.
enum { RUN_MAX_TICKS = 90000 };
// No run file is larger: the header, the result and one byte per tick.
enum { RUN_MAX_FILE_SIZE = 128 * 1024 };
// The longest game version text a run holds.
enum { RUN_VERSION_MAX = 15 };

struct RunRecord {
  std::string version;  // the game's version, 1..RUN_VERSION_MAX printable characters
  int cave = RUN_CAVE_CLASSIC;
  uint32_t caveseed = 0;   // a seeded cave's seed; 0 for the classic cave
  uint32_t generator = 0;  // a seeded cave's generator version; 0 for the classic cave
  uint64_t levelhash = 0;  // HashBytes of the level file
  int level = 0, gravity = 0, ship = 0;  // 0..3, 0..2, 0..1
  uint64_t seed = 0;                     // the world generator's seed
  std::array<int32_t, RUN_CARRY_VALUES> carry{};
  std::vector<uint8_t> inputs;  // one byte of INPUT_* bits per tick
  int end = RUN_LEFT;           // RUN_*
  int32_t distance = 0;         // pixels flown
  int32_t score = 0;
  int32_t seconds = 0;  // the game clock's whole seconds when the flight ended
};

bool operator==(const RunRecord &a, const RunRecord &b);
inline bool operator!=(const RunRecord &a, const RunRecord &b) { return !(a == b); }

// The run file's bytes, or false with a one-line reason when the record
// cannot be written as it stands (a field out of its range, unknown input
// bits, more than RUN_MAX_TICKS ticks).
bool EncodeRun(const RunRecord &run, std::vector<uint8_t> *bytes, std::string *reason);
// Reads a run file held in memory. Every failure returns false with a
// one-line reason; nothing is read outside the bytes given, and nothing
// larger than RUN_MAX_TICKS is allocated.
bool DecodeRun(const uint8_t *bytes, size_t size, RunRecord *run, std::string *reason);

// FNV-1a, 64 bits: the level's identity in a run.
uint64_t HashBytes(const uint8_t *bytes, size_t size);
// The hash of a regular file's bytes, or false with a reason.
bool HashFile(const char *path, uint64_t *hash, std::string *reason);

// Reads the run file at path: a regular file of at most RUN_MAX_FILE_SIZE
// bytes (a folder, a FIFO or a device gets a reason at once, never a wait).
bool LoadRun(const char *path, RunRecord *run, std::string *reason);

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
