// The files the map reader reads: only regular ones of a bounded size, never
// waited on; and a map file cut short anywhere is refused with where.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tilemap_testutil.h"

namespace {

using tiletest::Bytes;
using tiletest::TilemapTest;

// A file of this size that takes no room on the disk.
bool SparseFile(const char *name, off_t size) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool sized = ftruncate(fd, size) == 0;
  return close(fd) == 0 && sized;
}

// In a child process: reads the path, and exits with 0 when the read was
// refused with this code and reason; otherwise says what it got on stderr
// and exits with 1. A read that waits is ended by the alarm, so that it
// fails the test instead of holding the runner.
[[noreturn]] void RefusedWithoutWaiting(const char *path, int code, const std::string &reason) {
  alarm(60);
  std::vector<uint8_t> bytes;
  MapError error;
  int result = MapReadFile(path, &bytes, &error);
  if (result == -1 && error.maperror == code && reason == MapErrorText(error)) std::_Exit(0);
  std::fprintf(stderr, "result %d, code %d, reason \"%s\"\n", result, error.maperror,
               MapErrorText(error));
  std::fflush(stderr);
  std::_Exit(1);
}

// A named pipe would hold the reader for good, whether or not anything
// writes to it; a folder or a device is no map either; a file larger than
// any map of the game is refused before it is read.
TEST_F(TilemapTest, OnlyARegularFileOfABoundedSizeIsRead) {
  ASSERT_EQ(mkfifo("pipe.fmp", 0644), 0);
  ASSERT_EQ(mkfifo("held.fmp", 0644), 0);
  // A writer that keeps the second pipe open with a few bytes in it: a read
  // would get them and then wait for more.
  int writer = open("held.fmp", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "FORM", 4), 4);
  ASSERT_EQ(mkdir("folder.fmp", 0755), 0);
  ASSERT_EQ(symlink("pipe.fmp", "link.fmp"), 0);
  ASSERT_TRUE(SparseFile("huge.fmp", static_cast<off_t>(MAP_MAX_FILE_SIZE) + 1));
  const std::string irregular = "not a regular file";
  const struct {
    const char *path;
    int code;
    std::string reason;
  } cases[] = {
      {"pipe.fmp", MER_NOOPEN, irregular},
      {"held.fmp", MER_NOOPEN, irregular},
      {"folder.fmp", MER_NOOPEN, irregular},
      {"link.fmp", MER_NOOPEN, irregular},
      {"/dev/zero", MER_NOOPEN, irregular},
      {"/dev/null", MER_NOOPEN, irregular},
      {"huge.fmp", MER_MAPLOADERROR,
       "larger than " + std::to_string(MAP_MAX_FILE_SIZE) + " bytes: no map of this game"},
      {"absent.fmp", MER_NOOPEN, "No such file or directory"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EXIT(RefusedWithoutWaiting(c.path, c.code, c.reason), ::testing::ExitedWithCode(0), "");
  }
  close(writer);
}

// The largest file read is read whole, through a link as well; what it
// holds is then for the decoder to judge.
TEST_F(TilemapTest, AFileOfTheLargestSizeIsRead) {
  ASSERT_TRUE(SparseFile("large.fmp", static_cast<off_t>(MAP_MAX_FILE_SIZE)));
  ASSERT_EQ(symlink("large.fmp", "link.fmp"), 0);
  for (const char *path : {"large.fmp", "link.fmp"}) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(MapReadFile(path, &bytes, &error), 0) << Why();
    EXPECT_EQ(bytes.size(), MAP_MAX_FILE_SIZE);
    EXPECT_EQ(error.maperror, MER_NONE);
    EXPECT_EQ(MapLoad(path, MAPLOAD_CELLS, &store, &error), -1);
    EXPECT_STREQ(Why(), "not an FMP map: it does not begin with FORM");
  }
}

// A map of the shipped size cut anywhere: in the container's header, in a
// chunk's header, at the start, the middle or the last byte of its data. The
// reason names the byte the file ends at, and the chunk it ends in.
TEST_F(TilemapTest, AMapCutShortAnywhereIsRefusedSayingWhere) {
  const Bytes file = fmp::WriteMap(tiletest::ShippedSizeMap());
  ASSERT_GT(file.size(), 900000u);
  ASSERT_LT(file.size(), 1000000u);
  ASSERT_EQ(DecodeBytes(file), 0) << Why();
  auto byte = [](size_t n) { return std::to_string(n); };
  auto inheader = [&](size_t cut) {
    return "the file ends at byte " + byte(cut) + ", inside the header of a chunk";
  };
  struct Cut {
    std::string what;
    size_t cut;
    std::string reason;
  };
  std::vector<Cut> cuts = {
      {"in the first tag", 3, "not an FMP map: it does not begin with FORM"},
      {"in the length", 5, "the file ends at byte 5, inside its length"},
      {"in the type tag", 9, "the file ends inside its header, before byte 12"},
  };
  for (const char *id : {"MPHD", "BKDT", "ANDT", "BGFX", "BODY", "LYR1"}) {
    const size_t at = tiletest::FindChunk(file, id), length = tiletest::ChunkLength(file, at);
    ASSERT_NE(at, 0u) << id;
    auto indata = [&](size_t cut) {
      return "chunk " + std::string(id) + " at byte " + byte(at) + ": the file ends at byte " +
             byte(cut) + ", inside its " + byte(length) + " bytes of data";
    };
    const Cut mine[] = {
        {"where it starts", at, inheader(at)},
        {"in its id", at + 2, inheader(at + 2)},
        {"in its length", at + 7, inheader(at + 7)},
        {"before its data", at + 8, indata(at + 8)},
        {"in the middle of its data", at + 8 + length / 2, indata(at + 8 + length / 2)},
        {"before its last byte", at + 8 + length - 1, indata(at + 8 + length - 1)},
    };
    for (const Cut &c : mine) cuts.push_back({std::string(id) + " " + c.what, c.cut, c.reason});
  }
  ASSERT_EQ(cuts.back().cut, file.size() - 1) << "the last chunk's last byte ends the file";
  for (const Cut &c : cuts) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodePrefix(file, c.cut), -1);
    EXPECT_EQ(error.maperror, MER_MAPLOADERROR);
    EXPECT_EQ(Why(), c.reason);
    EXPECT_TRUE(tiletest::StoreEmpty(store));
  }
  // And cut at every 1009th byte, with or without the graphics kept.
  for (int flags : {MAPLOAD_CELLS, MAPLOAD_GRAPHICS}) {
    for (size_t cut = 12; cut < file.size(); cut += 1009) {
      int result = DecodePrefix(file, cut, flags);
      std::string says = "the file ends at byte " + byte(cut) + ",";
      if (result != -1 || error.maperror != MER_MAPLOADERROR ||
          std::string(Why()).find(says) == std::string::npos) {
        ADD_FAILURE() << "cut at byte " << cut << ", flags " << flags << ": result " << result
                      << ", " << Why();
        break;
      }
    }
  }
}

}  // namespace
