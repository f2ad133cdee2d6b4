// Flights on the world as the game has it today: Allegro started without a
// display, the game's data file loaded once, and SimulateRun on the level
// written to a file, one flight at a time.
#include "verify.h"

#include <allegro.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/main.h"
#include "core/world/game.h"
#include "core/world/map.h"
#include "platform/display.h"
#include "platform/global.h"
#include "presentation/explosion.h"

namespace board {

namespace {

std::mutex flying;         // the world is one set of globals
std::string folder;        // the private temporary folder of the level file
std::string levelpath;     // the level file in it
uint64_t levelwritten = 0;  // HashBytes of the level the file holds, 0 for none
bool levelknown = false;
bool opened = false;

bool WriteAll(int fd, const uint8_t *bytes, size_t size) {
  while (size > 0) {
    ssize_t wrote = write(fd, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// Puts the level's bytes in the level file unless it holds them already.
bool PlaceLevel(const std::vector<uint8_t> &level, std::string *reason) {
  uint64_t hash = HashBytes(level.data(), level.size());
  if (levelknown && hash == levelwritten) return true;
  levelknown = false;
  int fd = ::open(levelpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool ok = fd >= 0 && WriteAll(fd, level.data(), level.size());
  int error = errno;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (!ok) {
    *reason = "the level cannot be written to " + levelpath + ": " + std::strerror(error);
    return false;
  }
  levelwritten = hash;
  levelknown = true;
  return true;
}

// What differs between the recorded result and the one flown, or "".
std::string Differences(const RunRecord &recorded, const RunRecord &flown) {
  static const char *const kEnds[] = {"", "a crash", "the cave completed", "the game left"};
  std::string text;
  auto add = [&text](const std::string &what) { text += (text.empty() ? "" : "; ") + what; };
  if (flown.inputs.size() != recorded.inputs.size())
    add("the game ended after " + std::to_string(flown.inputs.size()) + " of its " +
        std::to_string(recorded.inputs.size()) + " ticks");
  if (flown.end != recorded.end)
    add(std::string("it ended in ") + kEnds[flown.end] + ", recorded " + kEnds[recorded.end]);
  if (flown.score != recorded.score)
    add("score " + std::to_string(flown.score) + ", recorded " + std::to_string(recorded.score));
  if (flown.distance != recorded.distance)
    add("distance " + std::to_string(flown.distance) + ", recorded " + std::to_string(recorded.distance));
  if (flown.seconds != recorded.seconds)
    add("time " + std::to_string(flown.seconds) + " s, recorded " + std::to_string(recorded.seconds) + " s");
  return text;
}

bool LoadData(const std::string &path, std::string *reason) {
  char why[160];
  if (CheckDataFileLayout(path.c_str(), why, sizeof why) != 0) {
    *reason = path + ": " + why;
    return false;
  }
  errno = 0;
  data = load_datafile(path.c_str());
  if (!data) {
    *reason = path + ": " + (errno ? std::strerror(errno) : "not a data file");
    return false;
  }
  if (CheckDataFile(data, why, sizeof why) != 0) {
    *reason = path + ": " + why;
    return false;
  }
  return true;
}

bool MakeFolder(std::string *reason) {
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vortana-board-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    *reason = "cannot make a temporary folder from " + pattern + ": " + std::strerror(errno);
    return false;
  }
  folder = name.data();
  levelpath = folder + "/level.FMP";
  return true;
}

}  // namespace

bool OpenFlights(const std::string &gamedir, std::string *reason) {
  std::lock_guard<std::mutex> hold(flying);
  if (opened) return true;
  RESX = 320;
  RESY = 240;
  if (OpenHeadless() != 0) {
    *reason = std::string("cannot start the game's library: ") + allegro_error;
    return false;
  }
  Settings.sound = 0;
  if (!LoadData(gamedir + "/data.dat", reason) || !MakeFolder(reason)) {
    if (data) unload_datafile(data);
    data = nullptr;
    CloseHeadless();
    return false;
  }
  opened = true;
  return true;
}

void CloseFlights(void) {
  std::lock_guard<std::mutex> hold(flying);
  if (!opened) return;
  UnInitGame();
  Ship.sprite = nullptr;
  unload_datafile(data);
  data = nullptr;
  CloseHeadless();
  unlink(levelpath.c_str());
  rmdir(folder.c_str());
  levelknown = false;
  opened = false;
}

std::string FlightVersion(void) { return GameVersion(); }

bool FlyRun(const RunRecord &run, const std::vector<uint8_t> &level, std::string *reason) {
  std::lock_guard<std::mutex> hold(flying);
  if (!opened) {
    *reason = "flights are not open";
    return false;
  }
  if (!PlaceLevel(level, reason)) return false;
  gLevelFile = levelpath.c_str();
  RunRecord flown;
  if (SimulateRun(run, &flown) != 0) {
    levelknown = false;
    *reason = std::string("its level cannot be loaded: ") + LevelError();
    return false;
  }
  std::string differences = Differences(run, flown);
  if (differences.empty()) return true;
  *reason = "does not fly to its recorded result: " + differences;
  return false;
}

}  // namespace board
