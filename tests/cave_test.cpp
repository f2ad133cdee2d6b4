// The cave a run flies: choosing it by name, the cave of the day, carving a
// seeded cave into the folder and taking it from there, each generator
// version's own cave, the folder's bound, damaged kept caves, a folder that
// cannot be written, the tables of the caves, the command line, and runs of
// every generator version flown again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/cave.h"
#include "app/hiscore.h"
#include "app/level.h"
#include "app/main.h"
#include "app/runs.h"
#include "core/cave/carve.h"
#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/game.h"
#include "core/world/gamerun.h"
#include "core/world/map.h"
#include "support/headless.h"
#include "support/testlevel.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(VORTANA_BINARY_DIR) + "/tools/level/vortana_level";
const uint32_t kSeed = 3;

// The percentages a preparation reported, in order.
std::vector<int> reported;
void Record(int percent) { reported.push_back(percent); }

// Leaves the classic cave chosen and no temporary cave behind.
struct CaveGuard {
  CaveGuard() { reported.clear(); }
  ~CaveGuard() {
    ReleaseCave();
    ChooseClassicCave();
    PrepareCave(nullptr);
  }
};

// The cave the level tool writes for a seed, as bytes: by the newest
// generator, or by the version given.
std::string ToolCave(uint32_t seed, int version = level::kGeneratorVersion) {
  std::string out = "tool-cave" + std::to_string(seed) + "v" + std::to_string(version) + ".FMP";
  std::string command = kTool + " --seed " + std::to_string(seed) + " --version " +
                        std::to_string(version) + " --out " + out + " > /dev/null";
  if (std::system(command.c_str()) != 0) return "";
  return ReadFileBytes(out);
}

// Prepares the chosen cave; true when it was carved (progress was told).
bool PrepareCarves(void) {
  reported.clear();
  EXPECT_EQ(PrepareCave(Record), 0);
  return !reported.empty();
}

void SetAge(const std::string &path, std::time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A kept cave as the game keeps one: its bytes and the record that proves
// them, flown at `when`.
void PlantKeptCave(uint32_t seed, const std::string &bytes, std::time_t when) {
  std::string name = "caves/cave" + std::to_string(seed);
  uint64_t hash = HashBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  char record[128];
  std::snprintf(record, sizeof record, "vortana cave %d %u %zu %016llx\n", level::kGeneratorVersion,
                static_cast<unsigned>(seed), bytes.size(), static_cast<unsigned long long>(hash));
  ASSERT_TRUE(WriteFileBytes(name + ".FMP", bytes));
  ASSERT_TRUE(WriteFileBytes(name + ".sum", record));
  SetAge(name + ".FMP", when);
}

TEST(CaveChoice, ByName) {
  CaveGuard guard;
  const struct {
    const char *text;
    int status;
    int seeded;
    uint32_t seed;
    const char *id;
  } cases[] = {
      {"7", 0, 1, 7, "cave7v2"},
      {"0", 0, 1, 0, "cave0v2"},
      {"00000042", 0, 1, 42, "cave42v2"},
      {"99999999", 0, 1, 99999999, "cave99999999v2"},
      {"classic", 0, 0, 0, "classic"},
      {"100000000", -1, 0, 0, "classic"},
      {"18446744073709551617", -1, 0, 0, "classic"},
      {"12ab", -1, 0, 0, "classic"},
      {"-5", -1, 0, 0, "classic"},
      {"+5", -1, 0, 0, "classic"},
      {" 5", -1, 0, 0, "classic"},
      {"", -1, 0, 0, "classic"},
      {"Classic", -1, 0, 0, "classic"},
  };
  for (const auto &c : cases) {
    ChooseClassicCave();
    char why[192] = "";
    EXPECT_EQ(ChooseCaveByName(c.text, why, sizeof why), c.status) << c.text;
    EXPECT_EQ(CaveIsSeeded(), c.seeded) << c.text;
    EXPECT_STREQ(CaveTableId(), c.id) << c.text;
    if (c.seeded) {
      EXPECT_EQ(CaveSeed(), c.seed) << c.text;
    }
    EXPECT_EQ(CaveGenerator(), c.seeded ? level::kGeneratorVersion : 0) << c.text;
    if (c.status != 0) {
      EXPECT_NE(why[0], '\0') << c.text << ": no reason given";
    }
  }
  char why[192];
  ChooseCaveByName("100000000", why, sizeof why);
  EXPECT_NE(std::string(why).find("99999999"), std::string::npos) << why;
  ChooseCaveByName("7", why, sizeof why);
  EXPECT_STREQ(CaveLabel(), "cave 7");
  // The caves of version 1 keep the tables they had.
  ChooseSeededCaveOfVersion(7, 1);
  EXPECT_STREQ(CaveTableId(), "cave7");
  EXPECT_STREQ(CaveLabel(), "cave 7");
  EXPECT_EQ(CaveGenerator(), 1);
}

TEST(CaveChoice, TodayIsTheUtcDate) {
  CaveGuard guard;
  const struct {
    std::time_t when;
    uint32_t seed;
  } days[] = {
      {1797292800, 20261215},  // 2026-12-15 00:00:00 UTC
      {1797379199, 20261215},  // 23:59:59 the same day
      {1835438400, 20280229},  // a leap day
      {946684799, 19991231},
      {946684800, 20000101},
  };
  for (const auto &d : days) EXPECT_EQ(CaveSeedOfDay(d.when), d.seed) << d.when;
  std::time_t before = std::time(nullptr);
  char why[192];
  ASSERT_EQ(ChooseCaveByName("today", why, sizeof why), 0);
  std::time_t after = std::time(nullptr);
  EXPECT_TRUE(CaveSeed() == CaveSeedOfDay(before) || CaveSeed() == CaveSeedOfDay(after));
  ASSERT_EQ(ChooseCaveByName("random", why, sizeof why), 0);
  EXPECT_LE(CaveSeed(), static_cast<uint32_t>(CAVE_SEED_MAX));
}

// The whole life of a kept cave: carved byte for byte as the level tool
// writes it, loaded by the game, taken from the folder the next time, the
// oldest caves beyond the bound removed, and carved again when damaged.
TEST(KeptCaves, CarvedKeptBoundedAndRepaired) {
  TempDirGuard dir;
  CaveGuard guard;
  std::string tool = ToolCave(kSeed);
  ASSERT_FALSE(tool.empty()) << "the level tool did not write seed " << kSeed;
  EXPECT_LT(tool.size(), static_cast<size_t>(CAVE_MAX_FILE_SIZE) / 2)
      << "a carved cave comes near the bound of the kept ones";
  ASSERT_TRUE(fs::create_directory("caves"));
  std::time_t now = std::time(nullptr);
  for (int i = 0; i < CAVES_KEPT + 1; i++)
    PlantKeptCave(100 + i, "cave " + std::to_string(i), now - 1000 + i);
  // Files of caves' names that no record proves the game's: never removed,
  // however old.
  ASSERT_TRUE(WriteFileBytes("caves/notes.txt", "mine"));
  ASSERT_TRUE(WriteFileBytes("caves/cave90.FMP", "a friend's cave"));
  ASSERT_TRUE(WriteFileBytes("caves/cave90.sum", "not a record"));
  ASSERT_TRUE(WriteFileBytes("caves/cave91.FMP", "changed since"));
  ASSERT_TRUE(WriteFileBytes("caves/cave91.sum", ReadFileBytes("caves/cave100.sum")));
  ASSERT_TRUE(WriteFileBytes("caves/cave92.FMP", "no record"));
  for (const char *name : {"caves/cave90.FMP", "caves/cave91.FMP", "caves/cave92.FMP"})
    SetAge(name, now - 5000);

  ChooseSeededCave(kSeed);
  ASSERT_TRUE(PrepareCarves());
  EXPECT_EQ(reported.front(), 0);
  EXPECT_EQ(reported.back(), 100);
  for (size_t i = 1; i < reported.size(); i++) EXPECT_GE(reported[i], reported[i - 1]);
  EXPECT_STREQ(gLevelFile, "caves/cave3.FMP");
  EXPECT_TRUE(ReadFileBytes(gLevelFile) == tool) << "the game's carving differs from the tool's";
  for (int i = 0; i < CAVES_KEPT + 1; i++) {
    std::string name = "caves/cave" + std::to_string(100 + i);
    bool kept = i >= 2;  // the seven flown last, with the new cave eight
    EXPECT_EQ(fs::exists(name + ".FMP"), kept) << name;
    EXPECT_EQ(fs::exists(name + ".sum"), kept) << name;
  }
  for (const char *name : {"caves/notes.txt", "caves/cave90.FMP", "caves/cave90.sum",
                           "caves/cave91.FMP", "caves/cave91.sum", "caves/cave92.FMP"})
    EXPECT_TRUE(fs::exists(name)) << name << ", which the game did not write, was removed";

  ASSERT_EQ(CheckLevel(), 0) << LevelError();
  EXPECT_EQ(gLevel.mapwidth, LEVEL_COLUMNS);
  World w;
  std::string why;
  EXPECT_EQ(InitWorld(&w, gLevel, WorldSettings{}, 1, CarriedState{}, &why), 0) << why;
  UnloadGameLevel();

  EXPECT_FALSE(PrepareCarves()) << "a cave kept whole was carved again";
  EXPECT_STREQ(gLevelFile, "caves/cave3.FMP");

  const struct {
    const char *what;
    void (*damage)(void);
  } damages[] = {
      {"a byte changed", [] {
         std::string bytes = ReadFileBytes("caves/cave3.FMP");
         bytes[bytes.size() / 2] ^= 0x40;
         WriteFileBytes("caves/cave3.FMP", bytes);
       }},
      {"cut short", [] {
         std::string bytes = ReadFileBytes("caves/cave3.FMP");
         WriteFileBytes("caves/cave3.FMP", bytes.substr(0, bytes.size() - 1));
       }},
      {"its record lost", [] { std::remove("caves/cave3.sum"); }},
      {"carved by another version", [] {
         std::string record = ReadFileBytes("caves/cave3.sum");
         std::string version = "cave " + std::to_string(level::kGeneratorVersion) + " ";
         record.replace(record.find(version), version.size(),
                        "cave " + std::to_string(level::kGeneratorVersion + 1) + " ");
         WriteFileBytes("caves/cave3.sum", record);
       }},
  };
  for (const auto &d : damages) {
    d.damage();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PrepareCarves()) << d.what << ": not carved again";
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ReadFileBytes("caves/cave3.FMP") == tool) << d.what;
    EXPECT_FALSE(PrepareCarves()) << d.what << ": the repaired cave is not taken as whole";
    if (std::string(d.what) != "carved by another version") {
      EXPECT_NE(said.find("damaged"), std::string::npos) << d.what << ": " << said;
    }
  }
}

// A seed's cave of each version: the folder keeps the one flown last, and
// a kept cave of the other version is carved again, never taken.
TEST(KeptCaves, EachVersionTakesOnlyItsOwnCave) {
  TempDirGuard dir;
  CaveGuard guard;
  std::string classic = ToolCave(kSeed, 1), newest = ToolCave(kSeed);
  ASSERT_FALSE(classic.empty());
  ASSERT_FALSE(newest.empty());
  ASSERT_NE(classic, newest);
  const struct {
    int version;
    bool carved;
    const std::string &bytes;
  } steps[] = {
      {1, true, classic}, {1, false, classic}, {level::kGeneratorVersion, true, newest},
      {level::kGeneratorVersion, false, newest}, {1, true, classic},
  };
  for (const auto &step : steps) {
    ChooseSeededCaveOfVersion(kSeed, step.version);
    EXPECT_EQ(PrepareCarves(), step.carved) << "version " << step.version;
    EXPECT_TRUE(ReadFileBytes(gLevelFile) == step.bytes) << "version " << step.version;
    std::string record = ReadFileBytes("caves/cave3.sum");
    EXPECT_EQ(record.rfind("vortana cave " + std::to_string(step.version) + " 3 ", 0), 0u) << record;
  }
}

// A folder that cannot be written: the cave is flown from a temporary file,
// the reason is told once, and the temporary file goes at the end.
TEST(KeptCaves, FolderThatCannotBeWritten) {
  TempDirGuard dir;
  CaveGuard guard;
  ASSERT_TRUE(WriteFileBytes("caves", "a file where the folder should be"));
  setenv("TMPDIR", dir.path.c_str(), 1);
  ChooseSeededCave(kSeed);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PrepareCarves());
  EXPECT_FALSE(PrepareCarves()) << "the temporary cave was carved again";
  std::string said = testing::internal::GetCapturedStderr();
  unsetenv("TMPDIR");
  std::string temporary = gLevelFile;
  EXPECT_EQ(temporary.rfind("/proc/self/fd/", 0), 0u) << temporary;
  EXPECT_TRUE(ReadFileBytes(temporary) == ToolCave(kSeed));
  std::set<std::string> left;
  for (const auto &entry : fs::directory_iterator(dir.path))
    if (entry.path().filename().string().rfind("vortana-cave", 0) == 0)
      left.insert(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << "the temporary cave keeps a name while it is flown: " << *left.begin();
  size_t first = said.find("cannot keep carved caves");
  ASSERT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("cannot keep carved caves", first + 1), std::string::npos) << "told twice: " << said;
  // The temporary cave is the one of its version only.
  ChooseSeededCaveOfVersion(kSeed, 1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PrepareCarves()) << "the cave of another version was taken";
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ReadFileBytes(gLevelFile) == ToolCave(kSeed, 1));
  EXPECT_FALSE(fs::exists(temporary)) << "the cave it replaced was left behind";
  temporary = gLevelFile;
  ReleaseCave();
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_STREQ(gLevelFile, "Map.FMP");
}

// What stands at a kept cave's names and is no file the game wrote is never
// read, so that the game never waits on it: it is set aside as NAME.bad and
// the cave carved again and kept.
TEST(KeptCaves, WhatIsNoCaveIsSetAsideAndCarvedAgain) {
  TempDirGuard dir;
  CaveGuard guard;
  std::string tool = ToolCave(kSeed);
  ASSERT_FALSE(tool.empty());
  const std::string cave = "caves/cave3.FMP", sum = "caves/cave3.sum";
  const struct {
    const char *what;
    std::function<bool(void)> plant;
    std::string aside;  // what is set aside
    mode_t kind;        // and what it is
  } cases[] = {
      {"a named pipe as the cave", [&] { return mkfifo(cave.c_str(), 0644) == 0; }, cave, S_IFIFO},
      {"a named pipe as the record", [&] { return mkfifo(sum.c_str(), 0644) == 0; }, sum, S_IFIFO},
      {"a link to a device, the record claiming it huge",
       [&] {
         return symlink("/dev/zero", cave.c_str()) == 0 &&
                WriteFileBytes(sum, "vortana cave 1 3 99999999999 0000000000000000\n");
       },
       cave, S_IFLNK},
      {"a link to the cave kept elsewhere",
       [&] { return WriteFileBytes("elsewhere.FMP", tool) && symlink("../elsewhere.FMP", cave.c_str()) == 0; },
       cave, S_IFLNK},
      {"a sparse file of 2 GB",
       [&] {
         int fd = open(cave.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         bool made = fd >= 0 && ftruncate(fd, off_t{2} << 30) == 0;
         if (fd >= 0) close(fd);
         return made && WriteFileBytes(sum, "vortana cave 1 3 2147483648 0000000000000000\n");
       },
       cave, S_IFREG},
      {"a record of a megabyte", [&] { return WriteFileBytes(sum, std::string(1 << 20, 'v')); },
       sum, S_IFREG},
      {"a folder as the cave", [&] { return fs::create_directory(cave); }, cave, S_IFDIR},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("caves");
    fs::remove("elsewhere.FMP");
    ChooseSeededCave(kSeed);
    ASSERT_TRUE(PrepareCarves());
    fs::remove(c.aside);
    ASSERT_TRUE(c.plant());
    alarm(60);  // a read of the pipe or the device would never end
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PrepareCarves()) << "not carved again";
    std::string said = testing::internal::GetCapturedStderr();
    alarm(0);
    EXPECT_NE(said.find("set aside as " + c.aside.substr(6) + ".bad"), std::string::npos) << said;
    struct stat st {};
    ASSERT_EQ(lstat((c.aside + ".bad").c_str(), &st), 0) << "nothing kept aside";
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
    EXPECT_STREQ(gLevelFile, cave.c_str());
    EXPECT_TRUE(ReadFileBytes(cave) == tool);
    EXPECT_FALSE(PrepareCarves()) << "the cave carved again is not taken as whole";
    if (fs::exists("elsewhere.FMP")) {
      EXPECT_TRUE(ReadFileBytes("elsewhere.FMP") == tool) << "the linked file was changed";
    }
  }
}

// A caves folder that is a link to another folder is not the game's: the
// caves of that folder are neither taken, replaced nor removed, however many
// of them bear caves' names; the game flies from a temporary file and says
// why once.
TEST(KeptCaves, ALinkedFolderIsNotUsed) {
  TempDirGuard dir;
  CaveGuard guard;
  ASSERT_TRUE(fs::create_directory("other"));
  ASSERT_EQ(symlink("other", "caves"), 0);
  std::time_t now = std::time(nullptr);
  for (int i = 0; i < CAVES_KEPT + 2; i++) PlantKeptCave(200 + i, "someone's", now - 1000 + i);
  PlantKeptCave(kSeed, "not this game's cave 3", now);
  auto listing = [] {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator("other")) names.insert(entry.path().filename());
    return names;
  };
  std::set<std::string> before = listing();
  setenv("TMPDIR", dir.path.c_str(), 1);
  ChooseSeededCave(kSeed);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PrepareCarves()) << "the cave of the linked folder was taken";
  std::string said = testing::internal::GetCapturedStderr();
  unsetenv("TMPDIR");
  EXPECT_NE(said.find("caves/ (it is a link to another folder"), std::string::npos) << said;
  EXPECT_TRUE(ReadFileBytes(gLevelFile) == ToolCave(kSeed));
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(ReadFileBytes("other/cave3.FMP"), "not this game's cave 3");
}

// A seed whose layout the passage check refuses is carved from the seeds
// derived from it, then from the shipped seed; only a refusal of that one
// too refuses the cave.
TEST(CaveCarving, RefusedLayoutsAreCarvedAgainFromDerivedSeeds) {
  static int checks;
  static int refusals;
  auto check = [](const level::PassageGrid &grid) {
    return ++checks <= refusals ? level::PassageFault(7, "refused by the test") : level::CheckPassage(grid);
  };
  const struct {
    int refused;
    uint64_t carved;
    bool ok;
  } cases[] = {
      {0, kSeed, true},
      {1, level::AttemptSeed(kSeed, 1), true},
      {level::kAttempts + 1, level::kShippedSeed, false},
  };
  for (const auto &c : cases) {
    checks = 0;
    refusals = c.refused;
    uint64_t carved = 0;
    level::Layout layout;
    level::PassageVerdict verdict = level::ChooseLayout(kSeed, level::kGeneratorVersion, check, &carved, &layout);
    EXPECT_EQ(verdict.ok, c.ok) << c.refused << " refused";
    EXPECT_EQ(carved, c.carved) << c.refused << " refused";
    EXPECT_EQ(checks, std::min(c.refused + 1, level::kAttempts + 1)) << c.refused << " refused";
  }
  EXPECT_NE(level::AttemptSeed(kSeed, 1), kSeed);
  EXPECT_NE(level::AttemptSeed(kSeed, 1), level::AttemptSeed(kSeed, 2));
}

// Each cave has its own table file; the classic table stays in scores.dat.
TEST(CaveTables, OneFilePerCave) {
  TempDirGuard dir;
  SelectScoreTable("classic");
  AddScore("CLASSIC", 900);
  ASSERT_EQ(WriteScores(), 0);
  std::string classic = ReadFileBytes("scores.dat");

  SelectScoreTable("cave20261215");
  EXPECT_STREQ(ScoreFileName(), "scores-cave20261215.dat");
  EXPECT_STREQ(sHiScorers[0], "PLY1") << "a new cave's table starts from the defaults";
  AddScore("SEEDED", 700);
  ASSERT_EQ(WriteScores(), 0);
  EXPECT_EQ(ReadFileBytes("scores-cave20261215.dat").size(), 200u);
  EXPECT_TRUE(ReadFileBytes("scores.dat") == classic);

  SelectScoreTable("classic");
  EXPECT_STREQ(sHiScorers[0], "CLASSIC");
  SelectScoreTable("cave20261215");
  EXPECT_STREQ(sHiScorers[0], "SEEDED");
  EXPECT_EQ(iHiScores[0], 700);
  SelectScoreTable("classic");
}

TEST(CaveTables, CorruptSeededTableIsSetAside) {
  TempDirGuard dir;
  SelectScoreTable("classic");
  ASSERT_EQ(WriteScores(), 0);
  std::string classic = ReadFileBytes("scores.dat");
  std::string junk(200, static_cast<char>(0x01 ^ 0xA7));
  ASSERT_TRUE(WriteFileBytes("scores-cave5.dat", junk));
  testing::internal::CaptureStderr();
  SelectScoreTable("cave5");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("scores-cave5.dat.bad"), std::string::npos) << said;
  EXPECT_TRUE(ReadFileBytes("scores-cave5.dat.bad") == junk);
  EXPECT_FALSE(fs::exists("scores-cave5.dat"));
  EXPECT_STREQ(sHiScorers[0], "PLY1");
  EXPECT_EQ(iHiScores[0], 200);
  SelectScoreTable("classic");
  EXPECT_FALSE(fs::exists("scores.dat.bad")) << "the classic table was set aside";
  EXPECT_TRUE(ReadFileBytes("scores.dat") == classic);
}

TEST(CommandLine, Options) {
  CaveGuard guard;
  const struct {
    std::vector<const char *> args;
    int status;
    int seeded;
  } cases[] = {
      {{}, COMMAND_RUN, 0},
      {{"--cave", "20261215"}, COMMAND_RUN, 1},
      {{"--cave", "classic"}, COMMAND_RUN, 0},
      {{"--cave"}, 2, 0},
      {{"--cave", "12ab"}, 2, 0},
      {{"--cave", "123456789"}, 2, 0},
      {{"--cave=7"}, 2, 0},
      {{"--bogus"}, 2, 0},
      {{"--help"}, 0, 0},
  };
  for (const auto &c : cases) {
    ChooseClassicCave();
    std::vector<char *> argv = {const_cast<char *>("vortana")};
    for (const char *a : c.args) argv.push_back(const_cast<char *>(a));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(status, c.status) << label;
    EXPECT_EQ(CaveIsSeeded(), c.seeded) << label;
    EXPECT_EQ(err.empty(), c.status != 2) << label << ": " << err;
    if (c.status == 0) {
      EXPECT_NE(out.find("--cave"), std::string::npos) << out;
    }
  }
}

// What a run needs of its cave before it is flown again: the game's
// version, the generator's version for a seeded cave, and a level of the
// recorded hash. A seeded cave kept whole is taken from the folder; one that
// is not is carved into a temporary file, so that checking a run from
// elsewhere never changes the player's kept caves. A run is flown in the
// cave of the generator version it records, whatever version's cave of its
// seed is kept; a run of a version this generator does not know is refused
// before anything is carved or chosen.
TEST(RunCaves, PrepareRunCaveCarvesOrRefuses) {
  TempDirGuard dir;
  CaveGuard guard;
  std::string tool = ToolCave(kSeed), first = ToolCave(kSeed, 1);
  ASSERT_FALSE(tool.empty()) << "the level tool did not write seed " << kSeed;
  ASSERT_FALSE(first.empty()) << "the level tool did not write seed " << kSeed << " of version 1";
  auto hash = [](const std::string &bytes) {
    return HashBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  };
  std::vector<uint8_t> open = fmp::WriteMap(worldtest::MakeLevel());
  const std::string classicbytes(open.begin(), open.end());
  ASSERT_TRUE(WriteFileBytes("Map.FMP", classicbytes));
  uint64_t classichash = 0;
  std::string why;
  ASSERT_TRUE(HashFile("Map.FMP", &classichash, &why)) << why;

  RunRecord classic;
  classic.version = GameVersion();
  classic.levelhash = classichash;
  RunRecord seeded = classic;
  seeded.cave = RUN_CAVE_SEEDED;
  seeded.caveseed = kSeed;
  seeded.generator = level::kGeneratorVersion;
  seeded.levelhash = hash(tool);
  RunRecord older = seeded;
  older.generator = 1;
  older.levelhash = hash(first);
  auto changed = [](RunRecord r, void (*change)(RunRecord &)) {
    change(r);
    return r;
  };
  const std::string refused = "of the cave generator carved it; this game carves with versions 1 to " +
                              std::to_string(level::kGeneratorVersion);

  // The player's cave 3 before: none, the newest version's or version 1's
  // kept whole, or the newest version's damaged.
  enum Kept { NONE, NEWEST, FIRST, DAMAGED };
  const struct {
    const char *what;
    RunRecord run;
    Kept kept;
    std::string fault;         // a part of the reason, or "" for none
    bool fromfolder;           // the cave is read from the folder
    const std::string *bytes;  // the seeded cave it is flown in
  } cases[] = {
      {"classic", classic, NONE, "", false, nullptr},
      {"classic, another level", changed(classic, [](RunRecord &r) { r.levelhash ^= 1; }), NONE,
       "recorded on another level than Map.FMP", false, nullptr},
      {"another game version", changed(seeded, [](RunRecord &r) { r.version = "0.1"; }), NEWEST,
       "recorded by version 0.1 of the game", false, nullptr},
      {"seeded, not kept", seeded, NONE, "", false, &tool},
      {"seeded, kept", seeded, NEWEST, "", true, &tool},
      {"seeded, kept damaged", seeded, DAMAGED, "", false, &tool},
      {"seeded, another cave", changed(seeded, [](RunRecord &r) { r.levelhash ^= 1; }), NEWEST,
       "the cave 3 carved here is not the one it was flown in", true, &tool},
      {"seeded, version 1 kept", seeded, FIRST, "", false, &tool},
      {"version 1, not kept", older, NONE, "", false, &first},
      {"version 1, the newest kept", older, NEWEST, "", false, &first},
      {"version 1, kept", older, FIRST, "", true, &first},
      {"version 1, flown in another cave", changed(older, [](RunRecord &r) { r.levelhash ^= 1; }), FIRST,
       "the cave 3 carved here is not the one it was flown in", true, &first},
      {"another generator version",
       changed(seeded, [](RunRecord &r) { r.generator = level::kGeneratorVersion + 1; }), NONE,
       "as version " + std::to_string(level::kGeneratorVersion + 1) + " " + refused, false, nullptr},
      {"no generator version", changed(seeded, [](RunRecord &r) { r.generator = 0; }), NONE,
       "as version 0 " + refused, false, nullptr},
  };
  // The folder as it stands: every file's name, inode, time and bytes.
  auto folder = [] {
    std::vector<std::string> state;
    if (!fs::exists("caves")) return state;
    for (const auto &entry : fs::directory_iterator("caves")) {
      struct stat st {};
      lstat(entry.path().c_str(), &st);
      state.push_back(entry.path().string() + " " + std::to_string(st.st_ino) + " " +
                      std::to_string(st.st_mtim.tv_nsec) + " " +
                      std::to_string(std::hash<std::string>()(ReadFileBytes(entry.path()))));
    }
    std::sort(state.begin(), state.end());
    return state;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseCave();
    fs::remove_all("caves");
    if (c.kept != NONE) {
      ChooseSeededCaveOfVersion(kSeed, c.kept == FIRST ? 1 : level::kGeneratorVersion);
      ASSERT_EQ(PrepareCave(nullptr), 0);
    }
    if (c.kept == DAMAGED) {
      std::string bytes = ReadFileBytes("caves/cave3.FMP");
      ASSERT_GT(bytes.size(), 1000u);
      bytes[1000] ^= 1;
      ASSERT_TRUE(WriteFileBytes("caves/cave3.FMP", bytes));
    }
    ChooseClassicCave();
    PrepareCave(nullptr);
    std::vector<std::string> before = folder();
    std::string fault = PrepareRunCave(c.run);
    if (c.fault.empty()) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    EXPECT_EQ(folder(), before) << "the kept caves changed";
    if (fault.empty() || c.fromfolder) {
      EXPECT_EQ(CaveIsSeeded(), c.run.cave == RUN_CAVE_SEEDED);
      bool seededcave = c.run.cave == RUN_CAVE_SEEDED;
      EXPECT_EQ(std::string(gLevelFile) == "caves/cave3.FMP", c.fromfolder) << gLevelFile;
      if (seededcave) {
        EXPECT_EQ(CaveGenerator(), static_cast<int>(c.run.generator));
      }
      if (fault.empty()) {
        EXPECT_TRUE(ReadFileBytes(gLevelFile) == (seededcave ? *c.bytes : classicbytes)) << gLevelFile;
        EXPECT_EQ(gLevel.mapwidth, LEVEL_COLUMNS) << "the run's level is loaded";
      }
    }
  }
}

// A run flown in a cave of version 1 is flown again, to the same end, after
// games in the newest version's cave of the same seed, which stays kept;
// and a run records the version of the cave it was flown in.
TEST(RunCaves, RunsOfVersionOneFlyAgain) {
  TempDirGuard dir;
  CaveGuard guard;
  struct LevelGuard {
    ~LevelGuard() { UnloadGameLevel(); }
  } loaded;
  // A game of the chosen cave set up as the game sets one up, and recorded.
  auto begin = [](RunRecord *run) {
    ASSERT_EQ(PrepareCave(nullptr), 0);
    ASSERT_EQ(CheckLevel(), 0) << LevelError();
    World w;
    std::string why;
    ASSERT_EQ(InitWorld(&w, gLevel, WorldSettings{}, 77, CarriedState{}, &why), 0) << why;
    BeginGameRun(run, w, 77);
  };
  ChooseSeededCaveOfVersion(kSeed, 1);
  RunRecord run;
  ASSERT_NO_FATAL_FAILURE(begin(&run));
  EXPECT_EQ(run.cave, RUN_CAVE_SEEDED);
  EXPECT_EQ(run.caveseed, kSeed);
  EXPECT_EQ(run.generator, 1u);
  for (int tick = 0; tick < 1200; tick++) run.inputs.push_back(tick % 40 < 22 ? INPUT_THRUST : 0);
  RunRecord flown;
  std::string why;
  ASSERT_EQ(SimulateRun(run, gLevel, &flown, &why), 0) << why;
  ASSERT_GT(flown.distance, 0);

  ChooseSeededCave(kSeed);
  RunRecord newest;
  ASSERT_NO_FATAL_FAILURE(begin(&newest));
  EXPECT_EQ(newest.generator, static_cast<uint32_t>(level::kGeneratorVersion));
  EXPECT_NE(newest.levelhash, run.levelhash);
  const std::string kept = ReadFileBytes("caves/cave3.FMP");
  ASSERT_FALSE(kept.empty());

  EXPECT_EQ(PrepareRunCave(run), "");
  EXPECT_EQ(gLevelHash, run.levelhash);
  RunRecord again;
  ASSERT_EQ(SimulateRun(run, gLevel, &again, &why), 0) << why;
  EXPECT_EQ(again, flown);
  EXPECT_EQ(RunDifferences(flown, again), "");
  EXPECT_TRUE(ReadFileBytes("caves/cave3.FMP") == kept) << "the kept cave of the newest version was replaced";
}

}  // namespace
