// The safe save that the settings and the high scores share: the old file
// stays whole whatever goes wrong, and nothing found at a temporary name is
// written through or taken over. The numbered save of the screenshots never
// replaces anything. The look at a file before it is read tells what is no
// regular file without opening it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/global.h"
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

void SetAge(const std::string &path, std::time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A hundred files left by killed saves, at every name older versions of the
// game used and at names of today's form, never block a save. Those left long
// ago are removed by the next save of the same file; a fresh one (a save of
// another copy going on), a link, a folder, another file's temporary file
// and a name of another form stay.
TEST(SafeSave, LeftoversNeverBlockAndOldOnesAreRemoved) {
  TempDirGuard dir;
  std::time_t old = std::time(nullptr) - 3600;
  std::set<std::string> kept = {"table", "victim"};
  ASSERT_TRUE(WriteFileBytes("victim", "not to be touched"));
  for (int n = 0; n < 100; n++) {
    std::string name = "table.new" + (n ? std::to_string(n) : std::string());
    ASSERT_TRUE(WriteFileBytes(name, "left by a killed save"));
    SetAge(name, old);
  }
  const char *fresh = "table.new-00000000000000aa";
  const char *stale = "table.new-00000000000000bb";
  ASSERT_TRUE(WriteFileBytes(fresh, "being written"));
  ASSERT_TRUE(WriteFileBytes(stale, "killed"));
  SetAge(stale, old);
  const struct {
    const char *name;
    int kind;  // 0 a file, 1 a link to the victim, 2 a folder
  } others[] = {{"table.new-0000000000000cc", 0}, {"table.new100", 0}, {"table.new01", 0},
                {"table.newer", 0}, {"other.new", 0}, {"table.new-00000000000000dd", 1},
                {"table.new-00000000000000ee", 2}};
  for (const auto &o : others) {
    bool made = o.kind == 0   ? WriteFileBytes(o.name, "not a leftover of this file")
                : o.kind == 1 ? symlink("victim", o.name) == 0
                              : mkdir(o.name, 0755) == 0;
    ASSERT_TRUE(made) << o.name;
    SetAge(o.name, old);
    kept.insert(o.name);
  }
  kept.insert(fresh);
  EXPECT_EQ(Save("table", "saved"), 0);
  EXPECT_EQ(ReadFileBytes("table"), "saved");
  EXPECT_EQ(Entries(), kept);
  EXPECT_EQ(ReadFileBytes("victim"), "not to be touched");
  EXPECT_EQ(ReadFileBytes(fresh), "being written");
}

// A save inside an open folder stays inside it: a link of the same name
// elsewhere is not followed and a path in the name does not lead out.
TEST(SafeSave, InsideAnOpenFolder) {
  TempDirGuard dir;
  ASSERT_EQ(mkdir("kept", 0755), 0);
  int folder = open("kept", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  EXPECT_EQ(ReplaceFileAt(folder, "run", "inside", 6), 0);
  EXPECT_EQ(ReadFileBytes("kept/run"), "inside");
  EXPECT_FALSE(std::filesystem::exists("run"));
  EXPECT_EQ(ReplaceFileAt(folder, "missing/run", "x", 1), ENOENT);
  EXPECT_EQ(Entries("kept"), std::set<std::string>{"run"});
  close(folder);
}

int SaveNumbered(int *number, const std::string &bytes) {
  return SaveNumberedFile("shot%d.bmp", number, bytes.data(), bytes.size());
}

// Each save takes the first number from the one asked for on that nothing
// has: files and folders of earlier runs, and a link to nowhere, are passed
// over and stay as they were.
TEST(NumberedSave, TakesTheFirstFreeNumberAndReplacesNothing) {
  TempDirGuard dir;
  ASSERT_TRUE(WriteFileBytes("shot0.bmp", "earlier run"));
  ASSERT_TRUE(WriteFileBytes("shot1.bmp", "earlier run too"));
  ASSERT_EQ(mkdir("shot3.bmp", 0755), 0);
  ASSERT_EQ(symlink("nowhere", "shot4.bmp"), 0);
  int number = 0;
  EXPECT_EQ(SaveNumbered(&number, "a"), 0);
  EXPECT_EQ(number, 2);
  number += 1;
  EXPECT_EQ(SaveNumbered(&number, "b"), 0);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(ReadFileBytes("shot0.bmp"), "earlier run");
  EXPECT_EQ(ReadFileBytes("shot1.bmp"), "earlier run too");
  EXPECT_EQ(ReadFileBytes("shot2.bmp"), "a");
  EXPECT_EQ(ReadFileBytes("shot5.bmp"), "b");
  EXPECT_EQ(LinkTarget("shot4.bmp"), "nowhere");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("nowhere")));
  EXPECT_EQ(Entries(), (std::set<std::string>{"shot0.bmp", "shot1.bmp", "shot2.bmp", "shot3.bmp",
                                              "shot4.bmp", "shot5.bmp"}))
      << "no temporary file is left";
}

// A save that cannot be written leaves nothing behind and takes no number.
TEST(NumberedSave, AFailedSaveLeavesNothing) {
  TempDirGuard dir;
  int number = 7;
  int error;
  {
    FileSizeLimitGuard full(16);
    error = SaveNumbered(&number, std::string(200, 'p'));
  }
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(number, 7);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(SaveNumberedFile("missing/shot%d.bmp", &number, "x", 1), ENOENT);
}

// Only what is no regular file is named; a regular file, a link to one and
// a missing file pass (the missing one is the reader's to report).
TEST(FileKind, NamesWhatIsNoRegularFile) {
  TempDirGuard dir;
  ASSERT_TRUE(WriteFileBytes("plain", "x"));
  ASSERT_EQ(symlink("plain", "link"), 0);
  ASSERT_EQ(mkdir("folder", 0755), 0);
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  ASSERT_EQ(symlink("pipe", "link-to-pipe"), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "socket");
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  const struct {
    const char *path;
    const char *kind;
  } cases[] = {
      {"plain", nullptr},
      {"link", nullptr},
      {"missing", nullptr},
      {"folder", "is a directory"},
      {"pipe", "is a named pipe (FIFO), not a regular file"},
      {"link-to-pipe", "is a named pipe (FIFO), not a regular file"},
      {"/dev/null", "is a device, not a regular file"},
      {"socket", "is a socket, not a regular file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    const char *kind = NotRegularFile(c.path);
    if (c.kind)
      EXPECT_STREQ(kind, c.kind);
    else
      EXPECT_EQ(kind, nullptr);
  }
  close(sock);
}

}  // namespace
