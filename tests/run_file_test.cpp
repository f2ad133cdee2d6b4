// The run file: its bytes written and read back, every damaged or foreign
// file refused with a reason, loading and saving, and the runs kept for the
// entries of a high-score table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/hiscore.h"
#include "app/runs.h"
#include "core/run/run.h"
#include "support/headless.h"

namespace {

// Offsets in the file, as docs/run-format.md gives them.
enum {
  AT_FORMAT = 4,
  AT_VERSION = 6,
  AT_CAVE = 22,
  AT_LEVEL = 23,
  AT_GRAVITY = 24,
  AT_SHIP = 25,
  AT_CAVESEED = 26,
  AT_GENERATOR = 30,
  AT_LEVELHASH = 34,
  AT_SEED = 42,
  AT_CARRY = 50,
  AT_TICKS = 94,
  AT_ENCODING = 98,
  AT_INPUTS_FIRST = 99,  // format 1
  AT_START = 99,         // format 2: the start column, then the inputs
  AT_INPUTS = 103,
  // One byte for the end and 4 each for distance, score and game time. The result has no fixed
  // offset, since the inputs before it vary in length, so tests count it back from the end of the
  // file.
  RESULT_SIZE = 13,
};

// A run whose every field holds a value of its own, so that a field written
// in the place of another shows; in format 2 with a checkpoint of its own
// for every whole 600 ticks. The file takes any carried values: it is
// StartRun that holds them to what a game leaves.
RunRecord SampleRun(std::vector<uint8_t> inputs, int format = RUN_FORMAT) {
  RunRecord run;
  run.format = format;
  run.version = "1.01";
  run.cave = RUN_CAVE_SEEDED;
  run.caveseed = 20261215;
  run.generator = 3;
  run.levelhash = 0x0123456789abcdefULL;
  run.level = 3;
  run.gravity = 2;
  run.ship = 1;
  run.seed = 0xfedcba9876543210ULL;
  run.carry = {1, -2, 300, -40000, 5000000, INT32_MIN, INT32_MAX, 7, 8, 9, 10};
  run.inputs = std::move(inputs);
  run.end = RUN_CRASHED;
  run.distance = 72799;
  run.score = 123456;
  run.seconds = 1213;
  if (format == RUN_FORMAT) {
    for (size_t i = 0; i < run.inputs.size() / RUN_CHECKPOINT_TICKS; i++)
      run.checkpoints.push_back(static_cast<uint32_t>(0x9e3779b9u * (i + 1)));
  }
  return run;
}

// A failed encoding is reported with its reason, but the helper still returns, so callers go on
// with whatever bytes there are.
std::vector<uint8_t> Encode(const RunRecord &run) {
  std::vector<uint8_t> bytes;
  std::string reason;
  EXPECT_TRUE(EncodeRun(run, &bytes, &reason)) << reason;
  return bytes;
}

// The reason a file is refused for, or "decoded" when it is taken.
std::string Verdict(const std::vector<uint8_t> &bytes, RunRecord *run = nullptr) {
  RunRecord got;
  std::string reason;
  if (!DecodeRun(bytes.data(), bytes.size(), &got, &reason)) return reason;
  // Copied only after a successful decode, so the caller's record stays untouched when the file is
  // refused.
  if (run) *run = got;
  return "decoded";
}

// Value a on even ticks and b on odd ones. With a and b different the input changes on every tick,
// which is the worst case for storing stretches of equal input.
std::vector<uint8_t> Alternating(size_t ticks, uint8_t a, uint8_t b) {
  std::vector<uint8_t> inputs(ticks);
  for (size_t i = 0; i < ticks; i++) inputs[i] = i % 2 ? b : a;
  return inputs;
}

// Constant stretches of the lengths where the run tokens change form.
std::vector<uint8_t> LongConstantStretches(void) {
  std::vector<uint8_t> inputs;
  uint8_t value = 0;
  // The nine stretches add up to 73079 ticks, below RUN_MAX_TICKS. The 40000 stretch covers ticks
  // 33078 to 73077, which AChangedInputStillDecodes counts on.
  for (size_t n : {7u, 8u, 9u, 135u, 136u, 16391u, 16392u, 40000u, 1u}) {
    inputs.insert(inputs.end(), n, value);
    // Adding 7 and masking gives 0, 7, 14, 21, 28, 3 and so on. Neighbours always differ, so two
    // stretches cannot merge into one of another length.
    value = static_cast<uint8_t>((value + 7) & INPUT_ALL);
  }
  return inputs;
}

TEST(RunFile, RoundTripKeepsEveryField) {
  RunRecord classic = SampleRun({INPUT_THRUST});
  classic.cave = RUN_CAVE_CLASSIC;
  classic.caveseed = 0;
  classic.generator = 0;
  classic.end = RUN_LEFT;
  classic.version = "a 15 char text!";
  RunRecord practice = SampleRun(Alternating(1300, INPUT_THRUST, 0));
  practice.start = 4529;
  const struct {
    const char *what;
    RunRecord run;
    size_t atmost;  // bytes
  } cases[] = {
      {"no tick at all", SampleRun({}), 125},
      {"no tick at all, format 1", SampleRun({}, RUN_FORMAT_FIRST), 120},
      {"one tick, the classic cave", classic, 125},
      {"all bits every tick", SampleRun(std::vector<uint8_t>(72800, INPUT_ALL)), 125 + 4 * 121},
      {"all bits every tick, format 1",
       SampleRun(std::vector<uint8_t>(72800, INPUT_ALL), RUN_FORMAT_FIRST), 120},
      {"long constant stretches", SampleRun(LongConstantStretches()), 155 + 4 * 136},
      {"every value once", SampleRun({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                      17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}),
       155},
      {"a practice game", practice, 125 + 1300 * 5 / 8 + 4 * 2},
      {"a new input every tick over the whole cave", SampleRun(Alternating(72800, 0, INPUT_ALL)),
       64 * 1024 - 1},
      {"a new input every tick over the whole cave, format 1",
       SampleRun(Alternating(72800, 0, INPUT_ALL), RUN_FORMAT_FIRST), 64 * 1024 - 1},
      {"the most ticks a file holds", SampleRun(Alternating(RUN_MAX_TICKS, INPUT_THRUST, 0)),
       64 * 1024 - 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = Encode(c.run);
    EXPECT_LE(bytes.size(), c.atmost);
    EXPECT_EQ(bytes[AT_FORMAT], c.run.format);
    RunRecord back;
    ASSERT_EQ(Verdict(bytes, &back), "decoded");
    EXPECT_TRUE(back == c.run);
    EXPECT_EQ(back.format, c.run.format);
    EXPECT_EQ(back.checkpoints, c.run.checkpoints);
    EXPECT_EQ(Encode(back), bytes) << "the same run is always the same bytes";
  }
}

// The longest game's file in format 2 is the first format's and 492 bytes
// more: the start column and 121 checkpoints with their count.
TEST(RunFile, TheSecondFormatAddsTheStartAndTheCheckpoints) {
  for (const std::vector<uint8_t> &inputs :
       {Alternating(72800, 0, INPUT_ALL), LongConstantStretches(), std::vector<uint8_t>(599, 1)}) {
    std::vector<uint8_t> first = Encode(SampleRun(inputs, RUN_FORMAT_FIRST));
    std::vector<uint8_t> second = Encode(SampleRun(inputs));
    size_t checkpoints = inputs.size() / RUN_CHECKPOINT_TICKS;
    ASSERT_EQ(second.size(), first.size() + 4 + 4 + 4 * checkpoints);
    EXPECT_TRUE(std::equal(first.begin() + AT_VERSION, first.begin() + AT_INPUTS_FIRST,
                           second.begin() + AT_VERSION));
    EXPECT_TRUE(std::equal(first.begin() + AT_INPUTS_FIRST, first.end(), second.begin() + AT_INPUTS))
        << "the inputs and the result follow the start column as they are";
  }
}

// Both encodings of the inputs, each whole and shortened: the decoder needs
// every byte and names where the file ends.
TEST(RunFile, EveryTruncationIsRefused) {
  for (int format : {RUN_FORMAT_FIRST, RUN_FORMAT}) {
    for (const std::vector<uint8_t> &inputs :
         {LongConstantStretches(), Alternating(1241, INPUT_FASTER, INPUT_HAND | INPUT_DOWN)}) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", " << inputs.size() << " ticks");
      std::vector<uint8_t> bytes = Encode(SampleRun(inputs, format));
      const size_t checkpoints = format == RUN_FORMAT ? 4 + 4 * (inputs.size() / 600) : 0;
      const size_t resultat = bytes.size() - checkpoints - RESULT_SIZE;
      const size_t inputsat = format == RUN_FORMAT ? AT_INPUTS : AT_INPUTS_FIRST;
      for (size_t n = 0; n < bytes.size(); n++) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        std::string where = n < 4                                 ? "not a run file"
                            : n < inputsat                        ? "truncated in the header at byte "
                            : n < resultat                        ? "truncated in the inputs at byte "
                            : n < resultat + RESULT_SIZE          ? "truncated in the result at byte "
                                                                  : "truncated in the checkpoints at byte ";
        if (n >= 4) where += std::to_string(n);
        ASSERT_EQ(Verdict(cut), where);
      }
      bytes.push_back(0);
      EXPECT_EQ(Verdict(bytes), "trailing bytes after the result at byte " +
                                    std::to_string(bytes.size() - 1));
    }
  }
}

// Writes the low byte first, as the file does: 257 in two bytes becomes 1, 1. The field must lie
// wholly inside the vector, as nothing here makes it grow.
void PutLE(std::vector<uint8_t> *bytes, size_t at, uint64_t v, int size) {
  for (int i = 0; i < size; i++) (*bytes)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct FieldCase {
  size_t at;
  uint64_t value;
  int size;
  const char *verdict;
};

// Each case changes the bytes of a field and names the verdict: a value no
// game writes is refused; any other decodes as another run, which its
// verification then tells apart.
void ExpectVerdicts(const RunRecord &run, const std::vector<FieldCase> &cases) {
  const std::vector<uint8_t> bytes = Encode(run);
  for (const FieldCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "byte " << c.at << " = " << c.value);
    std::vector<uint8_t> changed = bytes;
    PutLE(&changed, c.at, c.value, c.size);
    ASSERT_NE(changed, bytes);
    RunRecord back;
    std::string verdict = Verdict(changed, &back);
    EXPECT_EQ(verdict, c.verdict);
    if (verdict == "decoded") {
      EXPECT_FALSE(back == run);
    }
  }
}

// A field of the header or the result of a file of the first format
// changed.
TEST(RunFile, EachHeaderFieldCorrupted) {
  const RunRecord run = SampleRun(Alternating(30, INPUT_THRUST, INPUT_SLOWER), RUN_FORMAT_FIRST);
  const size_t result = Encode(run).size() - RESULT_SIZE;
  ExpectVerdicts(run, {
      {0, 'v', 1, "not a run file"},
      {3, 0, 1, "not a run file"},
      {AT_FORMAT, 3, 2, "format version 3, this game reads 1 to 2"},
      {AT_FORMAT, 0, 2, "format version 0, this game reads 1 to 2"},
      {AT_FORMAT, 256 + 1, 2, "format version 257, this game reads 1 to 2"},
      {AT_VERSION, 0, 1, "the game version is not printable text"},
      {AT_VERSION + 1, '\n', 1, "the game version is not printable text"},
      {AT_VERSION + 2, 0x80, 1, "the game version is not printable text"},
      {AT_VERSION + 6, 'x', 1, "the game version is not printable text"},
      {AT_VERSION + 15, 'x', 1, "the game version is not printable text"},
      {AT_VERSION + 3, 'Z', 1, "decoded"},
      {AT_CAVE, 2, 1, "unknown cave kind 2"},
      {AT_CAVE, RUN_CAVE_CLASSIC, 1, "the classic cave with a cave seed or a generator version"},
      {AT_LEVEL, 4, 1, "impossible level 4"},
      {AT_LEVEL, 0, 1, "decoded"},
      {AT_GRAVITY, 3, 1, "impossible gravity 3"},
      {AT_SHIP, 2, 1, "impossible ship 2"},
      {AT_SHIP, 0, 1, "decoded"},
      {AT_CAVESEED, 20261216, 4, "decoded"},
      {AT_GENERATOR, 4, 4, "decoded"},
      {AT_LEVELHASH + 7, 0, 1, "decoded"},
      {AT_SEED, 1, 8, "decoded"},
      {AT_CARRY + 4 * 10, 11, 4, "decoded"},
      {AT_TICKS, 0xFFFFFFFFu, 4, "impossible tick count 4294967295 (a game has at most 90000)"},
      {AT_TICKS, RUN_MAX_TICKS + 1, 4, "impossible tick count 90001 (a game has at most 90000)"},
      {AT_TICKS, 29, 4, "stray bits after the last input at byte 117"},
      {AT_TICKS, 31, 4, "truncated in the result at byte 131"},
      {AT_TICKS, 1000, 4, "truncated in the inputs at byte 131"},
      {AT_ENCODING, 2, 1, "unknown input encoding 2"},
      {AT_ENCODING, 255, 1, "unknown input encoding 255"},
      {result, 0, 1, "unknown end 0"},
      {result, 4, 1, "unknown end 4"},
      {result, RUN_COMPLETED, 1, "decoded"},
      {result + 1, 0xFFFFFFFFu, 4, "impossible distance -1"},
      {result + 5, 0x80000000u, 4, "impossible score -2147483648"},
      {result + 9, 0xFFFFFFFEu, 4, "impossible game time -2"},
      {result + 9, 0, 4, "decoded"},
  });
}

// The fields of the second format: the start column, the count of the
// checkpoints (one for every whole 600 ticks, no more and no fewer) and
// the checkpoints themselves.
TEST(RunFile, TheSecondFormatsFieldsCorrupted) {
  const RunRecord run = SampleRun(Alternating(1300, INPUT_THRUST, INPUT_SLOWER));
  ASSERT_EQ(run.checkpoints.size(), 2u);
  const size_t count = Encode(run).size() - 4 - 4 * 2;
  const size_t result = count - RESULT_SIZE;
  ExpectVerdicts(run, {
      {AT_START, 7, 4, "decoded"},
      {AT_START, 0x80000000u, 4, "impossible start column -2147483648"},
      {AT_START, 0xFFFFFFFFu, 4, "impossible start column -1"},
      {AT_TICKS, 1200, 4, "71372868 checkpoints, but 1200 ticks have 2"},
      {count, 3, 4, "3 checkpoints, but 1300 ticks have 2"},
      {count, 1, 4, "1 checkpoints, but 1300 ticks have 2"},
      {count, 0, 4, "0 checkpoints, but 1300 ticks have 2"},
      {count, 0xFFFFFFFFu, 4, "4294967295 checkpoints, but 1300 ticks have 2"},
      {count + 4, 0, 4, "decoded"},
      {count + 8 + 3, 0, 1, "decoded"},
      {result, 0, 1, "unknown end 0"},
      {AT_FORMAT, RUN_FORMAT_FIRST, 2, "stray bits after the last input at byte 911"},
  });
}

// A file of the first format still reads as it did: no start column, no
// checkpoints, and written again as the same bytes.
TEST(RunFile, TheFirstFormatStillReads) {
  RunRecord run = SampleRun(Alternating(1300, INPUT_THRUST, 0), RUN_FORMAT_FIRST);
  std::vector<uint8_t> bytes = Encode(run);
  EXPECT_EQ(bytes[AT_FORMAT], 1);
  EXPECT_EQ(bytes.size(), AT_INPUTS_FIRST + (1300 * 5 + 7) / 8 + RESULT_SIZE);
  RunRecord back;
  ASSERT_EQ(Verdict(bytes, &back), "decoded");
  EXPECT_EQ(back.format, RUN_FORMAT_FIRST);
  EXPECT_EQ(back.start, 0);
  EXPECT_TRUE(back.checkpoints.empty());
  EXPECT_TRUE(back == run);
  EXPECT_EQ(Encode(back), bytes);
  back.format = RUN_FORMAT;
  EXPECT_FALSE(back == run) << "the format is part of the run";
}

// A run whose inputs were changed is still a run: the verifier re-simulates
// it and reports the result it gets.
TEST(RunFile, AChangedInputStillDecodes) {
  RunRecord run = SampleRun(LongConstantStretches());
  RunRecord changed = run;
  // Tick 40000 lies inside the longest stretch, so the change splits it in three and the encoded
  // form differs by more than one value. Flipping the same bit again below must give the first run
  // back.
  changed.inputs[40000] ^= INPUT_HAND;
  RunRecord back;
  ASSERT_EQ(Verdict(Encode(changed), &back), "decoded");
  EXPECT_TRUE(back == changed);
  back.inputs[40000] ^= INPUT_HAND;
  EXPECT_TRUE(back == run) << "nothing else changed";
}

// Any one byte of a file changed: the file is refused or decodes as another
// run, never as the same one, and the decoder reads nothing outside the
// buffer (the sanitized runner checks that).
TEST(RunFile, EveryChangedByteIsRefusedOrAnotherRun) {
  for (const RunRecord &run : {SampleRun(LongConstantStretches(), RUN_FORMAT_FIRST),
                               SampleRun(Alternating(101, INPUT_THRUST, INPUT_ALL), RUN_FORMAT_FIRST),
                               SampleRun(Alternating(1801, INPUT_THRUST, INPUT_DOWN))}) {
    const std::vector<uint8_t> bytes = Encode(run);
    for (size_t at = 0; at < bytes.size(); at++) {
      for (uint8_t flip : {0x01, 0x20, 0x80, 0xFF}) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= flip;
        RunRecord back;
        if (Verdict(changed, &back) == "decoded") {
          EXPECT_FALSE(back == run) << "byte " << at << " ^ " << int(flip);
        }
      }
    }
  }
}

TEST(RunFile, RecordsThatCannotBeWrittenAreRefused) {
  const struct {
    const char *what;
    void (*change)(RunRecord *);
    const char *reason;
  } cases[] = {
      {"unknown input bits", [](RunRecord *r) { r->inputs[2] = 0x20; },
       "tick 2 has unknown input bits 0x20"},
      {"too many ticks", [](RunRecord *r) { r->inputs.resize(RUN_MAX_TICKS + 1); },
       "90001 ticks, more than a game can have"},
      {"an empty version", [](RunRecord *r) { r->version = ""; },
       "the game version is not 1 to 15 printable characters"},
      {"a long version", [](RunRecord *r) { r->version = "0123456789abcdef"; },
       "the game version is not 1 to 15 printable characters"},
      {"a version with a tab", [](RunRecord *r) { r->version = "1.0\t"; },
       "the game version is not 1 to 15 printable characters"},
      {"a level out of range", [](RunRecord *r) { r->level = -1; }, "impossible level -1"},
      {"an unknown end", [](RunRecord *r) { r->end = 0; }, "unknown end 0"},
      {"a classic cave with a seed", [](RunRecord *r) { r->cave = RUN_CAVE_CLASSIC; },
       "the classic cave with a cave seed or a generator version"},
      {"an unknown format", [](RunRecord *r) { r->format = 3; }, "format version 3, this game reads 2"},
      {"no format", [](RunRecord *r) { r->format = 0; }, "format version 0, this game reads 2"},
      {"a checkpoint missing",
       [](RunRecord *r) {
         r->inputs.resize(1200);
         r->checkpoints = {1};
       },
       "1 checkpoints where the format and the ticks call for 2"},
      {"a checkpoint too many",
       [](RunRecord *r) {
         r->inputs.resize(599);
         r->checkpoints = {1};
       },
       "1 checkpoints where the format and the ticks call for 0"},
      {"checkpoints in the first format",
       [](RunRecord *r) {
         r->format = RUN_FORMAT_FIRST;
         r->inputs.resize(600);
         r->checkpoints = {1};
       },
       "1 checkpoints where the format and the ticks call for 0"},
      {"a practice start in the first format",
       [](RunRecord *r) {
         r->format = RUN_FORMAT_FIRST;
         r->start = 5;
       },
       "impossible start column 5"},
      {"a start before the level", [](RunRecord *r) { r->start = -1; }, "impossible start column -1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunRecord run = SampleRun({0, 1, 2, 3});
    c.change(&run);
    std::vector<uint8_t> bytes = {1, 2, 3};
    std::string reason;
    EXPECT_FALSE(EncodeRun(run, &bytes, &reason));
    EXPECT_EQ(reason, c.reason);
  }
}

TEST(RunFile, LevelHash) {
  // Known values of the 64-bit FNV-1a hash. They pin the algorithm, since a hash that changed
  // would no longer match the level hashes in run files already written.
  const struct {
    const char *text;
    uint64_t hash;
  } vectors[] = {{"", 0xcbf29ce484222325ULL},
                 {"a", 0xaf63dc4c8601ec8cULL},
                 {"foobar", 0x85944171f73967e8ULL}};
  for (const auto &v : vectors)
    EXPECT_EQ(HashBytes(reinterpret_cast<const uint8_t *>(v.text), std::strlen(v.text)), v.hash)
        << v.text;

  TempDirGuard dir;
  // 204817 bytes, not a multiple of any usual block size, so reading in pieces must also get a
  // short last piece right.
  std::string big(200 * 1024 + 17, '\0');
  // i * 7 alone repeats every 256 bytes. The slowly growing i / 1000 breaks that pattern, so
  // blocks read twice or in the wrong order change the hash.
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 7 + i / 1000);
  ASSERT_TRUE(WriteFileBytes("Map.FMP", big));
  uint64_t hash = 0;
  std::string reason;
  ASSERT_TRUE(HashFile("Map.FMP", &hash, &reason)) << reason;
  EXPECT_EQ(hash, HashBytes(reinterpret_cast<const uint8_t *>(big.data()), big.size()));
  EXPECT_FALSE(HashFile("missing.FMP", &hash, &reason));
  EXPECT_EQ(reason, "cannot open it: No such file or directory");
  EXPECT_FALSE(HashFile(".", &hash, &reason));
  EXPECT_EQ(reason, "a folder, not a file");
}

TEST(RunFile, LoadTakesOnlyARegularFileOfARunsSize) {
  TempDirGuard dir;
  const std::vector<uint8_t> bytes = Encode(SampleRun({1, 2, 3}));
  ASSERT_TRUE(WriteFileBytes("good.vrun", std::string(bytes.begin(), bytes.end())));
  std::string large(bytes.begin(), bytes.end());
  // The file still begins with a valid run and is one byte over the limit, so the size has to be
  // what it is refused for.
  large.resize(RUN_MAX_FILE_SIZE + 1);
  ASSERT_TRUE(WriteFileBytes("large.vrun", large));
  ASSERT_TRUE(WriteFileBytes("empty.vrun", ""));
  ASSERT_EQ(mkdir("folder.vrun", 0755), 0);
  // Opening a pipe for reading normally waits for a writer, and none comes here. The load must
  // refuse it without hanging, just as it must not read on without end from /dev/zero below.
  ASSERT_EQ(mkfifo("fifo.vrun", 0644), 0);
  ASSERT_EQ(symlink("good.vrun", "link.vrun"), 0);
  const struct {
    const char *path;
    const char *verdict;
  } cases[] = {
      {"good.vrun", "loaded"},
      {"link.vrun", "loaded"},
      {"missing.vrun", "cannot open it: No such file or directory"},
      {"folder.vrun", "a folder, not a file"},
      {"fifo.vrun", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"large.vrun", "larger than 131072 bytes: not a run file"},
      {"empty.vrun", "not a run file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    RunRecord run;
    std::string reason;
    EXPECT_EQ(LoadRun(c.path, &run, &reason) ? "loaded" : reason, c.verdict);
  }
  RunRecord run;
  std::string reason;
  ASSERT_TRUE(LoadRun("good.vrun", &run, &reason));
  EXPECT_TRUE(run == SampleRun({1, 2, 3}));
}

// Bare names in a sorted set, so comparisons do not depend on the order in which the system lists
// a folder. Subfolders are included.
std::set<std::string> Files(const char *folder) {
  std::set<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(RunFile, SaveMakesTheFolderAndNeverWritesThroughALink) {
  TempDirGuard dir;
  const RunRecord run = SampleRun({4, 4, 4, 8});
  std::string reason;
  ASSERT_TRUE(SaveRun(RUN_LAST_PATH, run, &reason)) << reason;
  RunRecord back;
  ASSERT_TRUE(LoadRun(RUN_LAST_PATH, &back, &reason)) << reason;
  EXPECT_TRUE(back == run);

  ASSERT_TRUE(WriteFileBytes("victim", "not to be touched"));
  ASSERT_EQ(unlink(RUN_LAST_PATH), 0);
  // The target is resolved from the folder of the link, so ../victim is the file written two lines
  // above.
  ASSERT_EQ(symlink("../victim", RUN_LAST_PATH), 0);
  ASSERT_TRUE(SaveRun(RUN_LAST_PATH, run, &reason)) << reason;
  EXPECT_EQ(ReadFileBytes("victim"), "not to be touched");
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and find a regular file in either case.
  ASSERT_EQ(lstat(RUN_LAST_PATH, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link was replaced, not written through";
  // The comparison of the whole folder also shows that saving leaves no temporary file behind.
  EXPECT_EQ(Files(RUN_FOLDER), std::set<std::string>{"last.vrun"});

  RunRecord bad = run;
  // The run is refused before the file on disk is touched, so the last good one must still load.
  bad.inputs[0] = 0x40;
  EXPECT_FALSE(SaveRun(RUN_LAST_PATH, bad, &reason));
  EXPECT_EQ(reason, "tick 0 has unknown input bits 0x40");
  ASSERT_TRUE(LoadRun(RUN_LAST_PATH, &back, &reason));
  EXPECT_TRUE(back == run) << "a refused run leaves the last one whole";
}

TEST(RunFile, SaveSaysWhyItCannotWrite) {
  TempDirGuard dir;
  ASSERT_TRUE(WriteFileBytes(RUN_FOLDER, "a file where the folder goes"));
  std::string reason;
  EXPECT_FALSE(SaveRun(RUN_LAST_PATH, SampleRun({}), &reason));
  EXPECT_EQ(reason, "cannot write it: Not a directory");
  EXPECT_EQ(ReadFileBytes(RUN_FOLDER), "a file where the folder goes");
  // The parent no/such is missing too. Saving makes the last folder of a path but not a whole
  // chain, and the reason names the folder that failed.
  EXPECT_FALSE(SaveRun("no/such/folder/x.vrun", SampleRun({}), &reason));
  EXPECT_EQ(reason, "cannot make the folder no/such/folder: No such file or directory");
}

// The table's entries and the runs kept for them.
class EntryRuns : public ::testing::Test {
 protected:
  // The table lives in the global arrays sHiScorers and iHiScores, so the default entries are put
  // back before and after each test.
  void SetUp() override { FillHiScores(); }
  void TearDown() override { FillHiScores(); }
  TempDirGuard dir;
};

TEST_F(EntryRuns, PathsFollowTheTableIdNameScoreAndTies) {
  // A path is made of the table id, the score, the name in hexadecimal and a number among ties.
  // The default name PLY1 becomes 504c5931.
  EXPECT_EQ(EntryRunPath("classic", 0), "runs/classic-200-504c5931-1.vrun");
  EXPECT_EQ(EntryRunPath("cave20261215", 9), "runs/cave20261215-110-504c5931-1.vrun");
  // Hexadecimal keeps the slashes and dots of a player's name out of the path: ../ a/z turns into
  // 2e2e2f20612f7a and cannot lead out of the folder.
  std::strcpy(sHiScorers[3], "../ a/z");
  EXPECT_EQ(EntryRunPath("classic", 3), "runs/classic-170-2e2e2f20612f7a-1.vrun");
  sHiScorers[4][0] = '\0';
  EXPECT_EQ(EntryRunPath("classic", 4), "runs/classic-160--1.vrun");
  // Ids with capitals, hyphens, dots or slashes, an empty one and one of 32 characters give no
  // path at all. A hyphen would also blur the border between the id and the score.
  for (const char *id : {"", "Classic", "cave-1", "../x", "a/b", "0123456789abcdef0123456789abcdef"})
    EXPECT_EQ(EntryRunPath(id, 0), "") << id;
  EXPECT_EQ(EntryRunPath("classic", -1), "");
  EXPECT_EQ(EntryRunPath("classic", HISCORE_PLACES), "");

  // An equal score is placed below the older ones. The last number counts entries with the same
  // name and score from the top, so BOB in between does not disturb ANN's 1, 2 and 3.
  ASSERT_EQ(AddScore("ANN", 500), 0);
  ASSERT_EQ(AddScore("ANN", 500), 1);
  ASSERT_EQ(AddScore("BOB", 500), 2);
  ASSERT_EQ(AddScore("ANN", 500), 3);
  EXPECT_EQ(EntryRunPath("classic", 0), "runs/classic-500-414e4e-1.vrun");
  EXPECT_EQ(EntryRunPath("classic", 1), "runs/classic-500-414e4e-2.vrun");
  EXPECT_EQ(EntryRunPath("classic", 2), "runs/classic-500-424f42-1.vrun");
  EXPECT_EQ(EntryRunPath("classic", 3), "runs/classic-500-414e4e-3.vrun");
}

// The table as the game changes it: each new entry keeps its run; entries
// move down, tie with others and drop out; the program restarts. Every entry
// in the table finds the run it was saved with, and no other run the game
// kept for the table is left; files the game did not write stay.
TEST_F(EntryRuns, EveryEntryKeepsItsOwnRun) {
  struct Entry {
    std::string name;
    int score;
    uint64_t seed;  // 0: a default entry, without a run
  };
  std::vector<Entry> model;
  for (int i = 0; i < HISCORE_PLACES; i++) model.push_back({sHiScorers[i], iHiScores[i], 0});
  ASSERT_TRUE(WriteFileBytes("other.txt", "kept"));
  std::string reason;
  ASSERT_TRUE(SaveRun(RUN_LAST_PATH, SampleRun({}), &reason));
  ASSERT_TRUE(WriteFileBytes("runs/classic2-300-41-1.vrun", "another table's"));
  ASSERT_TRUE(WriteFileBytes("runs/classic-300-41-1.vrun.new", "a save cut short"));
  ASSERT_TRUE(WriteFileBytes("runs/classic-999-41-1.vrun", "left by an old table"));
  ASSERT_EQ(mkdir("runs/classic-998-41-1.vrun", 0755), 0);

  auto check = [&](const char *when) {
    SCOPED_TRACE(when);
    std::set<std::string> linked;
    for (int p = 0; p < HISCORE_PLACES; p++) {
      ASSERT_STREQ(sHiScorers[p], model[p].name.c_str()) << p;
      ASSERT_EQ(iHiScores[p], model[p].score) << p;
      std::string path = EntryRunPath("classic", p);
      RunRecord run;
      std::string why;
      if (model[p].seed == 0) {
        EXPECT_FALSE(LoadRun(path.c_str(), &run, &why)) << p;
        continue;
      }
      linked.insert(path.substr(std::strlen(RUN_FOLDER) + 1));
      ASSERT_TRUE(LoadRun(path.c_str(), &run, &why)) << p << ": " << why;
      EXPECT_EQ(run.seed, model[p].seed) << "place " << p;
    }
    std::set<std::string> expected = linked;
    expected.insert({"last.vrun", "classic2-300-41-1.vrun", "classic-300-41-1.vrun.new",
                     "classic-999-41-1.vrun", "classic-998-41-1.vrun"});
    EXPECT_EQ(Files(RUN_FOLDER), expected);
  };

  const struct {
    const char *name;
    int score;
  } games[] = {{"ANN", 300}, {"ANN", 300}, {"A/B", 250}, {"ANN", 300}, {"TOP", 900},
               {"ANN", 250}, {"", 260},    {"ANN", 300}, {"LOW", 111}, {"BOB", 300},
               {"ANN", 300}, {"TOP", 900}, {"MID", 255}, {"ANN", 300}, {"NEW", 1000}};
  uint64_t seed = 100;
  for (const auto &g : games) {
    SCOPED_TRACE(testing::Message() << g.name << " " << g.score);
    int place = AddScore(g.name, g.score);
    if (place < 0) continue;
    model.insert(model.begin() + place, {g.name, g.score, ++seed});
    model.pop_back();
    RunRecord run = SampleRun({1, 2});
    run.seed = seed;
    ASSERT_TRUE(SaveEntryRun("classic", place, run, &reason)) << reason;
    PruneEntryRuns("classic");
    check("after a game");
  }
  ASSERT_EQ(WriteScores(), 0);
  FillHiScores();
  ReadScores();
  EXPECT_EQ(PruneEntryRuns("classic"), 0);
  check("after a restart");
  EXPECT_EQ(ReadFileBytes("other.txt"), "kept");
}

// Only what the game wrote and can prove it wrote is removed: a run it kept
// for an entry that left the table, still holding the bytes it wrote. A
// file of an entry-like name it never wrote, a friend's run copied over a
// kept one, a link or a named pipe put in a kept run's place, and the files
// of a folder that a link puts in the place of runs/ all stay; so does a
// record line that names a file outside the folder.
TEST_F(EntryRuns, PruneRemovesOnlyWhatTheGameWrote) {
  std::string reason;
  ASSERT_TRUE(SaveEntryRun("classic", 0, SampleRun({}), &reason)) << reason;
  ASSERT_TRUE(SaveEntryRun("cave7", 0, SampleRun({}), &reason)) << reason;
  // Entries that will have left the table, each with its kept run.
  const int kLeaving = 6;
  std::vector<std::string> leaving;
  for (int i = 0; i < kLeaving; i++) {
    std::strcpy(sHiScorers[9], ("OLD" + std::to_string(i)).c_str());
    leaving.push_back(EntryRunPath("classic", 9));
    RunRecord run = SampleRun({static_cast<uint8_t>(i)});
    ASSERT_TRUE(SaveEntryRun("classic", 9, run, &reason)) << reason;
  }
  FillHiScores();
  ASSERT_TRUE(WriteFileBytes("victim", "outside"));
  ASSERT_TRUE(WriteFileBytes(leaving[1], "a friend's run, copied over"));
  ASSERT_EQ(unlink(leaving[2].c_str()), 0);
  ASSERT_EQ(symlink("../victim", leaving[2].c_str()), 0);
  ASSERT_EQ(unlink(leaving[3].c_str()), 0);
  ASSERT_EQ(mkfifo(leaving[3].c_str(), 0644), 0);
  for (const char *planted : {"classic-5-00-1.vrun", "classic--5--2.vrun", "cave7-1-ab-3.vrun"})
    ASSERT_TRUE(WriteFileBytes(std::string("runs/") + planted, "a friend's"));
  std::string record = ReadFileBytes("scores.dat.runs");
  ASSERT_FALSE(record.empty());
  ASSERT_TRUE(WriteFileBytes("scores.dat.runs",
                             record + "../victim 7 0000000000000000\n" +
                                 "classic-1-00-1.vrun/../../victim 7 0000000000000000\n"));
  std::set<std::string> before = Files(RUN_FOLDER);

  alarm(20);  // reading the named pipe would never end
  EXPECT_EQ(PruneEntryRuns("classic"), 3);  // leaving 0, 4 and 5
  alarm(0);
  std::set<std::string> expected = before;
  for (int i : {0, 4, 5}) expected.erase(leaving[i].substr(5));
  EXPECT_EQ(Files(RUN_FOLDER), expected);
  EXPECT_EQ(ReadFileBytes(leaving[1]), "a friend's run, copied over");
  EXPECT_EQ(ReadFileBytes("victim"), "outside");
  EXPECT_EQ(PruneEntryRuns("classic"), 0) << "what is not the game's is dropped from the record";
  EXPECT_EQ(PruneEntryRuns("cave7"), 0) << "the entry of the other table is still linked";
  EXPECT_EQ(PruneEntryRuns("../runs"), 0);
  EXPECT_FALSE(SaveEntryRun("classic", HISCORE_PLACES, SampleRun({}), &reason));
  EXPECT_EQ(reason, "no such table entry");
}

// runs/ a link to another folder: nothing is kept, replaced or removed
// there, even files of the names and bytes the record names.
TEST_F(EntryRuns, ALinkedRunsFolderIsNeverUsed) {
  std::string reason;
  std::strcpy(sHiScorers[9], "GONE");
  ASSERT_TRUE(SaveEntryRun("classic", 9, SampleRun({3}), &reason)) << reason;
  std::string gone = EntryRunPath("classic", 9);
  FillHiScores();
  ASSERT_EQ(rename(RUN_FOLDER, "elsewhere"), 0);
  ASSERT_EQ(symlink("elsewhere", RUN_FOLDER), 0);
  std::set<std::string> before = Files("elsewhere");
  EXPECT_EQ(PruneEntryRuns("classic"), 0);
  EXPECT_FALSE(SaveEntryRun("classic", 0, SampleRun({}), &reason));
  EXPECT_EQ(reason, "runs is a link to another folder, not a folder of the game's own");
  EXPECT_FALSE(KeepLastRun(SampleRun({}), &reason));
  EXPECT_EQ(Files("elsewhere"), before);
}

// The last run is kept in the game's own folder; when it cannot be saved,
// the run of the game before is removed, so that it never passes for this
// game.
TEST_F(EntryRuns, TheLastRunIsThisGameOrNone) {
  std::string reason;
  ASSERT_TRUE(KeepLastRun(SampleRun({1}), &reason)) << reason;
  RunRecord back;
  ASSERT_TRUE(LoadRun(RUN_LAST_PATH, &back, &reason)) << reason;
  EXPECT_TRUE(back == SampleRun({1}));
  int error;
  {
    FileSizeLimitGuard full(16);
    error = KeepLastRun(SampleRun({2}), &reason) ? 0 : 1;
  }
  EXPECT_EQ(error, 1);
  EXPECT_EQ(reason, "cannot write it: File too large");
  EXPECT_FALSE(std::filesystem::exists(RUN_LAST_PATH)) << "the game before passes for this one";
}

// Before the first save there may be no folder for runs yet. Pruning then counts 0 files and does
// not fail.
TEST_F(EntryRuns, PruneWithoutAFolderRemovesNothing) { EXPECT_EQ(PruneEntryRuns("classic"), 0); }

}  // namespace
