// The cave a run flies: choosing it by name, the cave of the day, carving a
// seeded cave into the folder and taking it from there, each generator
// version's own cave, the folder's bound, damaged kept caves, a folder that
// cannot be written, the tables of the caves, the command line, and runs of
// every generator version flown again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cave.h"
#include "core/world/game.h"
#include "app/hiscore.h"
#include "core/cave/carve.h"
#include "app/main.h"
#include "core/world/map.h"
#include "core/run/run.h"
#include "support/headless.h"
#include "core/level/tilemap.h"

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
  ASSERT_TRUE(fs::create_directory("caves"));
  std::time_t now = std::time(nullptr);
  for (int i = 0; i < CAVES_KEPT + 1; i++) {
    std::string name = "caves/cave" + std::to_string(100 + i);
    ASSERT_TRUE(WriteFileBytes(name + ".FMP", "x"));
    ASSERT_TRUE(WriteFileBytes(name + ".sum", "x"));
    SetAge(name + ".FMP", now - 1000 + i);
  }
  ASSERT_TRUE(WriteFileBytes("caves/notes.txt", "mine"));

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
  EXPECT_TRUE(fs::exists("caves/notes.txt")) << "a file that is no cave was removed";

  StartHeadless();
  FakeDataGuard fake;
  ASSERT_EQ(InitMap(), 0) << LevelError();
  EXPECT_EQ(mapwidth, LEVEL_COLUMNS);
  UnInitMap();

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
  EXPECT_EQ(temporary.rfind(dir.path + "/vortana-cave3-", 0), 0u) << temporary;
  EXPECT_EQ(ReadFileBytes(temporary).size(), ToolCave(kSeed).size());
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
// recorded hash. A seeded cave that is not kept is carved again; a run of
// another generator version is refused before anything is carved or chosen.
TEST(RunCaves, PrepareRunCaveCarvesOrRefuses) {
  TempDirGuard dir;
  CaveGuard guard;
  std::string tool = ToolCave(kSeed), first = ToolCave(kSeed, 1);
  ASSERT_FALSE(tool.empty()) << "the level tool did not write seed " << kSeed;
  ASSERT_FALSE(first.empty()) << "the level tool did not write seed " << kSeed << " of version 1";
  auto hash = [](const std::string &bytes) {
    return HashBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  };
  ASSERT_TRUE(WriteFileBytes("Map.FMP", "a classic level"));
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

  const struct {
    const char *what;
    RunRecord run;
    bool removekept;            // the kept caves removed before
    std::string fault;          // a part of the reason, or "" for none
    bool kept;                  // caves/cave3.FMP is there afterwards
    bool carved;                // as a new file
    const std::string *bytes;   // what it holds then
  } cases[] = {
      {"classic", classic, false, "", false, false, nullptr},
      {"classic, another level", changed(classic, [](RunRecord &r) { r.levelhash ^= 1; }), false,
       "recorded on another level than Map.FMP", false, false, nullptr},
      {"another game version", changed(seeded, [](RunRecord &r) { r.version = "0.1"; }), false,
       "recorded by version 0.1 of the game", false, false, nullptr},
      {"seeded, not kept", seeded, true, "", true, true, &tool},
      {"seeded, kept", seeded, false, "", true, false, &tool},
      {"seeded, removed and carved again", seeded, true, "", true, true, &tool},
      {"seeded, another cave", changed(seeded, [](RunRecord &r) { r.levelhash ^= 1; }), false,
       "the cave 3 carved here is not the one it was flown in", true, false, &tool},
      {"version 1, the newest kept", older, false, "", true, true, &first},
      {"version 1, kept", older, false, "", true, false, &first},
      {"version 1, flown in another cave", changed(older, [](RunRecord &r) { r.levelhash ^= 1; }), false,
       "the cave 3 carved here is not the one it was flown in", true, false, &first},
      {"the newest again", seeded, false, "", true, true, &tool},
      {"another generator version",
       changed(seeded, [](RunRecord &r) { r.generator = level::kGeneratorVersion + 1; }), true,
       "as version " + std::to_string(level::kGeneratorVersion + 1) + " " + refused, false, false, nullptr},
      {"no generator version", changed(seeded, [](RunRecord &r) { r.generator = 0; }), true,
       "as version 0 " + refused, false, false, nullptr},
  };
  auto inode = [](void) -> ino_t {
    struct stat st;
    return stat("caves/cave3.FMP", &st) == 0 ? st.st_ino : 0;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.removekept) fs::remove_all("caves");
    ChooseClassicCave();
    PrepareCave(nullptr);
    ino_t before = inode();
    std::string fault = PrepareRunCave(c.run);
    if (c.fault.empty()) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    EXPECT_EQ(inode() != 0, c.kept);
    EXPECT_EQ(inode() != 0 && inode() != before, c.carved);
    if (c.kept) {
      EXPECT_TRUE(ReadFileBytes("caves/cave3.FMP") == *c.bytes);
    }
    if (fault.empty()) {
      EXPECT_EQ(CaveIsSeeded(), c.run.cave == RUN_CAVE_SEEDED);
      EXPECT_TRUE(ReadFileBytes(gLevelFile) == (c.run.cave == RUN_CAVE_SEEDED ? *c.bytes : "a classic level"))
          << gLevelFile;
    }
  }
}

// A run flown in a cave of version 1 is flown again, to the same end, after
// games in the newest version's cave of the same seed; and a run records
// the version of the cave it was flown in.
TEST(RunCaves, RunsOfVersionOneFlyAgain) {
  TempDirGuard dir;
  CaveGuard guard;
  StartHeadless();
  FakeDataGuard fake;
  struct GameGuard {
    GameGuard() {
      Settings.sound = 0;
      Ship.sprite = DataBitmap(OBJ_SHIP_TILTING);
      Ship.tilts = 1;
    }
    ~GameGuard() {
      UnInitGame();
      Ship.sprite = nullptr;
      Settings.sound = 1;
      difficulty[DIFF_GRAVITY] = 0;
      difficulty[DIFF_LEVEL] = 1;
      RestoreCarriedState(CarriedState{});
      gameticks = 0;
    }
  } game;
  ChooseSeededCaveOfVersion(kSeed, 1);
  ASSERT_EQ(PrepareCave(nullptr), 0);
  ASSERT_EQ(InitGame(77), 0) << LevelError();
  RunRecord run;
  std::string why;
  ASSERT_TRUE(BeginRun(&run, 77, &why)) << why;
  EXPECT_EQ(run.generator, 1u);
  for (int tick = 0; tick < 1200; tick++) run.inputs.push_back(tick % 40 < 22 ? INPUT_THRUST : 0);
  RunRecord flown;
  ASSERT_EQ(SimulateRun(run, &flown), 0);
  ASSERT_GT(flown.distance, 0);

  ChooseSeededCave(kSeed);
  ASSERT_EQ(PrepareCave(nullptr), 0);
  ASSERT_EQ(InitGame(77), 0) << LevelError();
  RunRecord newest;
  ASSERT_TRUE(BeginRun(&newest, 77, &why)) << why;
  EXPECT_EQ(newest.generator, static_cast<uint32_t>(level::kGeneratorVersion));
  EXPECT_NE(newest.levelhash, run.levelhash);

  EXPECT_EQ(PrepareRunCave(run), "");
  RunRecord again;
  ASSERT_EQ(SimulateRun(run, &again), 0);
  EXPECT_EQ(again.end, flown.end);
  EXPECT_EQ(again.distance, flown.distance);
  EXPECT_EQ(again.score, flown.score);
  EXPECT_EQ(again.inputs.size(), flown.inputs.size());
}

}  // namespace
