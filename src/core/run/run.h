// Recorded runs: what a game starts from, its input byte per tick and its
// result, in the run file (docs/run-format.md).
//
// The game loop fills a RunRecord while a game is played; the application
// saves it and keeps the runs of the table's entries (app/runs.h).
// Watching and verifying a run read it back with LoadRun. The reader and
// the writer need nothing but the C++ library and POSIX, so that the fuzz
// target builds them alone.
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
// The file formats: 1 without checkpoints, 2 with the world's hash after
// every RUN_CHECKPOINT_TICKS ticks. The game writes the newest.
enum { RUN_FORMAT_FIRST = 1, RUN_FORMAT = 2, RUN_CHECKPOINT_TICKS = 600 };

struct RunRecord {
  int format = RUN_FORMAT;  // RUN_FORMAT_FIRST or RUN_FORMAT
  std::string version;  // the game's version, 1..RUN_VERSION_MAX printable characters
  int cave = RUN_CAVE_CLASSIC;
  uint32_t caveseed = 0;   // a seeded cave's seed; 0 for the classic cave
  uint32_t generator = 0;  // a seeded cave's generator version; 0 for the classic cave
  uint64_t levelhash = 0;  // HashBytes of the level file
  int level = 0, gravity = 0, ship = 0;  // 0..3, 0..2, 0..1
  uint64_t seed = 0;                     // the world generator's seed
  std::array<int32_t, RUN_CARRY_VALUES> carry{};
  // Format 2: 0 for a game from the cave's start; for a practice game, the
  // level column it started at (such a run never enters a table).
  int32_t start = 0;
  std::vector<uint8_t> inputs;  // one byte of INPUT_* bits per tick
  int end = RUN_LEFT;           // RUN_*
  int32_t distance = 0;         // pixels flown
  int32_t score = 0;
  int32_t seconds = 0;  // the game clock's whole seconds when the flight ended
  // Format 2: the low 32 bits of the world's hash after tick 600, 1200, ...
  // of the inputs, one for every whole 600 ticks; none in format 1.
  std::vector<uint32_t> checkpoints;
};

bool operator==(const RunRecord &a, const RunRecord &b);
inline bool operator!=(const RunRecord &a, const RunRecord &b) { return !(a == b); }

// The run file's bytes in the record's format, or false with a one-line
// reason when the record cannot be written as it stands (a field out of its
// range, unknown input bits, more than RUN_MAX_TICKS ticks, in format 2 not
// one checkpoint for every whole 600 ticks).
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

#endif
