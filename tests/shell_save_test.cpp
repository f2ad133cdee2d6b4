// The safe save that the settings and the high scores share: the old file
// stays whole whatever goes wrong, and nothing found at a temporary name is
// written through or taken over.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "global.h"
#include "support/headless.h"

namespace {

std::set<std::string> Entries(const char *folder = ".") {
  std::set<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

int Save(const char *path, const std::string &bytes) {
  return ReplaceFile(path, bytes.data(), bytes.size());
}

std::string LinkTarget(const char *path) {
  char target[256];
  ssize_t n = readlink(path, target, sizeof target);
  return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

TEST(SafeSave, WritesANewFileAndReplacesAnOldOne) {
  TempDirGuard dir;
  mode_t oldmask = umask(022);
  EXPECT_EQ(Save("table", "first"), 0);
  EXPECT_EQ(ReadFileBytes("table"), "first");
  EXPECT_EQ(Save("table", "the second, longer"), 0);
  EXPECT_EQ(ReadFileBytes("table"), "the second, longer");
  EXPECT_EQ(Save("table", "3rd"), 0);
  EXPECT_EQ(ReadFileBytes("table"), "3rd");
  struct stat st {};
  ASSERT_EQ(stat("table", &st), 0);
  umask(oldmask);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "the mode follows the umask as for any new file";
  EXPECT_EQ(Entries(), std::set<std::string>{"table"}) << "no temporary file is left";

  ASSERT_EQ(mkdir("sub", 0755), 0);
  EXPECT_EQ(Save("sub/table", "in a folder"), 0);
  EXPECT_EQ(ReadFileBytes("sub/table"), "in a folder");
  EXPECT_EQ(Entries("sub"), std::set<std::string>{"table"});
}

// Whatever stands at a temporary name (a link to another file, a link to
// nothing, a file a killed run left, a folder) stays as it was, and so does
// what a link points at; the save takes the next free name.
TEST(SafeSave, NothingAtATemporaryNameIsWrittenThrough) {
  enum Kind { LINK, DANGLING_LINK, STALE_FILE, FOLDER };
  const struct {
    const char *what;
    std::vector<Kind> planted;  // at table.new, table.new1, ...
  } cases[] = {
      {"a link to another file", {LINK}},
      {"a link to nothing", {DANGLING_LINK}},
      {"a file left by a killed run", {STALE_FILE}},
      {"a folder", {FOLDER}},
      {"links at the first two names", {LINK, LINK}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDirGuard dir;
    ASSERT_TRUE(WriteFileBytes("victim", "not to be touched"));
    ASSERT_TRUE(WriteFileBytes("table", "old"));
    std::vector<std::string> names;
    for (size_t i = 0; i < c.planted.size(); i++) {
      std::string name = "table.new" + (i ? std::to_string(i) : std::string());
      names.push_back(name);
      switch (c.planted[i]) {
        case LINK: ASSERT_EQ(symlink("victim", name.c_str()), 0); break;
        case DANGLING_LINK: ASSERT_EQ(symlink("nowhere", name.c_str()), 0); break;
        case STALE_FILE: ASSERT_TRUE(WriteFileBytes(name, "stale")); break;
        case FOLDER: ASSERT_EQ(mkdir(name.c_str(), 0755), 0); break;
      }
    }
    EXPECT_EQ(Save("table", "new"), 0);
    EXPECT_EQ(ReadFileBytes("table"), "new");
    EXPECT_EQ(ReadFileBytes("victim"), "not to be touched");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("nowhere")));
    std::set<std::string> expected = {"table", "victim"};
    for (size_t i = 0; i < names.size(); i++) {
      const char *name = names[i].c_str();
      expected.insert(names[i]);
      switch (c.planted[i]) {
        case LINK: EXPECT_EQ(LinkTarget(name), "victim") << name; break;
        case DANGLING_LINK: EXPECT_EQ(LinkTarget(name), "nowhere") << name; break;
        case STALE_FILE: EXPECT_EQ(ReadFileBytes(name), "stale") << name; break;
        case FOLDER: EXPECT_TRUE(std::filesystem::is_directory(name)) << name; break;
      }
    }
    EXPECT_EQ(Entries(), expected) << "the temporary file was renamed, nothing else left";
  }
}

// A failed save reports its reason and leaves the old file (or whatever
// stands at the name) whole, with no temporary file behind.
TEST(SafeSave, AFailedSaveKeepsTheOldFile) {
  TempDirGuard dir;
  EXPECT_EQ(Save("missing/table", "x"), ENOENT) << "the folder is not there";

  ASSERT_EQ(mkdir("table", 0755), 0);
  ASSERT_TRUE(WriteFileBytes("table/inside", "kept"));
  EXPECT_EQ(Save("table", "x"), EISDIR) << "a folder stands at the name";
  EXPECT_EQ(ReadFileBytes("table/inside"), "kept");
  EXPECT_EQ(Entries(), std::set<std::string>{"table"});

  ASSERT_TRUE(WriteFileBytes("scores", "the old table"));
  int error;
  {
    FileSizeLimitGuard full(16);
    error = Save("scores", std::string(200, 'n'));
  }
  EXPECT_EQ(error, EFBIG) << "the disk is full";
  EXPECT_EQ(ReadFileBytes("scores"), "the old table");
  EXPECT_EQ(Entries(), (std::set<std::string>{"scores", "table"}));
}

}  // namespace
