// Frame timing (the game clock and its counters), the signals that end the
// program, the safe saving of files and the look at a file before it is read.
#include "platform/global.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

#include "core/world/random.h"

std::atomic<int> speed_counter{0};
std::atomic<int> time_counter{0};
std::atomic<int> time_lapsed{0};
std::atomic<int> fps_counter{0};
std::atomic<int> fps_actual{0};
std::atomic<int> quitrequested{0};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

namespace {

// Only raises the flag: a loop asleep is woken by the signal itself (its
// sleep is cut short) or at its next tick, sees the flag and the program
// ends the normal way.
extern "C" void OnQuitSignal(int) { quitrequested = 1; }

}  // namespace

// Allegro's own handlers shut the library down inside the handler, which
// aborts the program under X and loses the scores of the session.
void InstallQuitSignals(void) {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  for (int signum : {SIGTERM, SIGINT, SIGHUP}) sigaction(signum, &action, nullptr);
}

void increment_speed_counter(void) {
  speed_counter.fetch_add(1);
  int ticks = time_counter.load() + 1;
  if (ticks >= 60) {
    time_counter.store(0);
    time_lapsed.fetch_add(1);
    fps_actual.store(fps_counter.exchange(0));
  } else {
    time_counter.store(ticks);
  }
}

namespace {

constexpr int64_t kSecond = 1000000000;
constexpr int64_t kTicksPerSecond = 60;

int64_t MonotonicNow(void) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kSecond + now.tv_nsec;
}

// A signal handler cuts the sleep short (EINTR); the caller then looks at
// the clock and the stop flag again.
void MonotonicSleepUntil(int64_t when) {
  timespec deadline;
  deadline.tv_sec = static_cast<time_t>(when / kSecond);
  deadline.tv_nsec = static_cast<long>(when % kSecond);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

const TickClock kMonotonicClock{MonotonicNow, MonotonicSleepUntil};
TickClock tickclock = kMonotonicClock;

// The simulated clock of SetTickSleep.
void (*simulatedsleep)(void) = nullptr;
int64_t simulatednow = 0;

int64_t SimulatedNow(void) { return simulatednow; }

void SimulatedSleepUntil(int64_t when) {
  simulatedsleep();
  simulatednow = std::max(simulatednow, when);
}

const TickClock kSimulatedClock{SimulatedNow, SimulatedSleepUntil};

// The running clock's schedule: tick n falls due at origin + n / 60 s, so
// that the long-run rate is exact whenever the loop happens to wake.
struct Schedule {
  bool running = false;
  int64_t origin = 0;
  int64_t counted = 0;  // ticks of the schedule already counted or dropped
};
Schedule schedule;

void StartSchedule(void) {
  schedule.running = true;
  schedule.origin = tickclock.now();
  schedule.counted = 0;
}

// The first nanosecond at which the tick is due.
int64_t DeadlineOf(int64_t tick) {
  return schedule.origin + (tick * kSecond + kTicksPerSecond - 1) / kTicksPerSecond;
}

int64_t TicksDueBy(int64_t now) {
  return now <= schedule.origin ? 0 : (now - schedule.origin) * kTicksPerSecond / kSecond;
}

// Every tick that has fallen due since the last count is owed, up to
// kMaxOwedTicks; the others are dropped.
void CountDueTicks(void) {
  if (!schedule.running) return;
  int64_t due = TicksDueBy(tickclock.now()) - schedule.counted;
  if (due <= 0) return;
  schedule.counted += due;
  for (int64_t i = std::min<int64_t>(due, kMaxOwedTicks); i > 0; i--) increment_speed_counter();
}

// The counters as HoldGameClock found them.
struct ClockReading {
  int speed, ticks, seconds, frames, fps;
};
ClockReading held;

}  // namespace

void InstallGameTimer(void) {
  if (!schedule.running) StartSchedule();
}

void StartGameTimer(void) { InstallGameTimer(); }

// The ticks that fell due before the stop are still owed, as they would be
// had the loop looked at the clock a moment earlier.
void StopGameTimer(void) {
  CountDueTicks();
  schedule.running = false;
}

void WaitForTick(void) {
  CountDueTicks();
  if (speed_counter > 0 || quitrequested) return;
  if (!schedule.running) {
    tickclock.sleepuntil(tickclock.now() + kSecond / kTicksPerSecond);
    return;
  }
  do {
    tickclock.sleepuntil(DeadlineOf(schedule.counted + 1));
    CountDueTicks();
  } while (schedule.running && speed_counter <= 0 && !quitrequested);
}

// A running clock counts on from the new clock's present.
void SetTickClock(const TickClock *clock) {
  tickclock = clock ? *clock : kMonotonicClock;
  if (schedule.running) StartSchedule();
}

void SetTickSleep(void (*sleep)(void)) {
  simulatedsleep = sleep;
  simulatednow = 0;
  SetTickClock(sleep ? &kSimulatedClock : nullptr);
}

void HoldGameClock(void) {
  CountDueTicks();
  held = {speed_counter, time_counter, time_lapsed, fps_counter, fps_actual};
}

void ReleaseGameClock(void) {
  speed_counter = held.speed;
  time_counter = held.ticks;
  time_lapsed = held.seconds;
  fps_counter = held.frames;
  fps_actual = held.fps;
  if (schedule.running) StartSchedule();
}

uint64_t FreshSeed(void) {
  static uint64_t count = 0;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  RandomGenerator mix{static_cast<uint64_t>(now.tv_sec) * 1000000000ull +
                      static_cast<uint64_t>(now.tv_nsec) + (++count << 40) +
                      (static_cast<uint64_t>(getpid()) << 20)};
  uint64_t high = static_cast<uint64_t>(NextRandom(&mix));
  uint64_t low = static_cast<uint64_t>(NextRandom(&mix));
  return high << 32 | low;
}

void ToLog(const char *) {}

namespace {

// A save's temporary file is NAME.new-XXXXXXXXXXXXXXXX, sixteen hex digits
// drawn anew for each save: a file left at any such name (a killed save, a
// save of another copy of the game going on) never blocks the next one.
const char kTemporaryMark[] = ".new";
const int kTemporaryTries = 64;
// A temporary file this much older than now is a leftover of a save that was
// killed: no save takes more than moments.
const int64_t kStaleSeconds = 600;

std::string TemporaryName(const char *name) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "%s-%016llx", kTemporaryMark,
                static_cast<unsigned long long>(FreshSeed()));
  return std::string(name) + suffix;
}

// Creates a temporary file beside name in the folder. O_EXCL refuses every
// existing name, a link included: a link planted there is never written
// through, and a file left by a killed run is never taken over.
int CreateBeside(int folder, const char *name, mode_t mode, std::string *temp) {
  for (int n = 0; n < kTemporaryTries; n++) {
    *temp = TemporaryName(name);
    int fd = openat(folder, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const unsigned char *bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The folder of a path and its last part: "a/b/c" is "a/b" and "c", "c" is
// "." and "c".
void SplitPath(const char *path, std::string *folder, std::string *name) {
  std::string whole(path);
  size_t slash = whole.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = whole;
    return;
  }
  *folder = whole.substr(0, slash == 0 ? 1 : slash);
  *name = whole.substr(slash + 1);
}

// Puts the renamed entry on the disk too. The file's bytes are there
// already, so a failure here loses nothing that was on the disk before.
void SyncFolder(int folder) { fsync(folder); }

// The bytes in a new file beside name, flushed to the disk; its name in
// temp. Returns 0, or the errno value of the failed step (the file is then
// gone).
int WriteBeside(int folder, const char *name, const void *bytes, size_t size, std::string *temp,
                mode_t mode = 0666) {
  int fd = CreateBeside(folder, name, mode, temp);
  if (fd < 0) return errno;
  int error = 0;
  if (!WriteAll(fd, static_cast<const unsigned char *>(bytes), size) || fsync(fd) != 0)
    error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (error) unlinkat(folder, temp->c_str(), 0);
  return error;
}

// Whether an entry of the folder is a temporary file of a save of name: the
// form of today's (NAME.new-16 hex digits) or of older ones (NAME.new,
// NAME.new1 .. NAME.new99).
bool TemporaryOf(const char *entry, const std::string &name) {
  std::string prefix = name + kTemporaryMark;
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  const char *rest = entry + prefix.size();
  size_t length = std::strlen(rest);
  if (length == 0) return true;
  if (rest[0] == '-')
    return length == 17 && std::strspn(rest + 1, "0123456789abcdef") == 16;
  return length <= 2 && rest[0] != '0' && std::strspn(rest, "0123456789") == length;
}

// Removes the temporary files of earlier saves of name that were killed:
// regular files of this user, not links, untouched for a while.
void RemoveStaleTemporaries(int folder, const std::string &name) {
  // A descriptor of its own: a duplicate would share the folder's reading
  // position with the caller's.
  int scan = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan < 0) return;
  DIR *dir = fdopendir(scan);
  if (!dir) {
    close(scan);
    return;
  }
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  while (const dirent *entry = readdir(dir)) {
    if (!TemporaryOf(entry->d_name, name)) continue;
    struct stat st {};
    if (fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) continue;
    if (now - static_cast<int64_t>(st.st_mtim.tv_sec) < kStaleSeconds) continue;
    unlinkat(folder, entry->d_name, 0);
  }
  closedir(dir);
}

// Gives the file temp the name path unless something has that name: 0,
// EEXIST, or the errno value of the failure. Where the file system cannot
// rename without replacing, a second link made and the first removed do
// the same.
int NameWithoutReplacing(int folder, const char *temp, const char *name) {
  if (renameat2(folder, temp, folder, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (linkat(folder, temp, folder, name, 0) != 0) return errno;
  unlinkat(folder, temp, 0);
  return 0;
}

std::string NumberedName(const char *pattern, int number) {
  char name[4096];
  std::snprintf(name, sizeof name, pattern, number);
  return name;
}

// However full the folder, a save gives up after this many taken names.
const int kNumberedTries = 1000000;

// A folder opened to save into, closed at the end of the scope.
struct FolderFd {
  int fd;
  explicit FolderFd(const std::string &path)
      : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderFd() {
    if (fd >= 0) close(fd);
  }
  FolderFd(const FolderFd &) = delete;
  FolderFd &operator=(const FolderFd &) = delete;
};

}  // namespace

namespace {

int ReplaceWithMode(int folder, const char *name, const void *bytes, size_t size, mode_t mode) {
  std::string temp;
  int error = WriteBeside(folder, name, bytes, size, &temp, mode);
  if (error) return error;
  if (renameat(folder, temp.c_str(), folder, name) != 0) {
    error = errno;
    unlinkat(folder, temp.c_str(), 0);
    return error;
  }
  SyncFolder(folder);
  RemoveStaleTemporaries(folder, name);
  return 0;
}

}  // namespace

int ReplaceFileAt(int folder, const char *name, const void *bytes, size_t size) {
  return ReplaceWithMode(folder, name, bytes, size, 0666);
}

int ReplacePrivateFileAt(int folder, const char *name, const void *bytes, size_t size) {
  return ReplaceWithMode(folder, name, bytes, size, 0600);
}

int ReplaceFile(const char *path, const void *bytes, size_t size) {
  std::string foldername, name;
  SplitPath(path, &foldername, &name);
  FolderFd folder(foldername);
  if (folder.fd < 0) return errno;
  return ReplaceFileAt(folder.fd, name.c_str(), bytes, size);
}

int SaveNumberedFile(const char *pattern, int *number, const void *bytes, size_t size) {
  std::string foldername, first;
  SplitPath(NumberedName(pattern, *number).c_str(), &foldername, &first);
  FolderFd folder(foldername);
  if (folder.fd < 0) return errno;
  std::string temp;
  int error = WriteBeside(folder.fd, first.c_str(), bytes, size, &temp);
  if (error) return error;
  error = EEXIST;
  long long last = std::min<long long>(INT_MAX, static_cast<long long>(*number) + kNumberedTries);
  for (long long n = *number; n <= last && error == EEXIST; n++) {
    std::string name, ignored;
    SplitPath(NumberedName(pattern, static_cast<int>(n)).c_str(), &ignored, &name);
    error = NameWithoutReplacing(folder.fd, temp.c_str(), name.c_str());
    if (!error) *number = static_cast<int>(n);
  }
  if (error) {
    unlinkat(folder.fd, temp.c_str(), 0);
    return error;
  }
  SyncFolder(folder.fd);
  return 0;
}

const char *NotRegularFile(const char *path) {
  struct stat st {};
  if (stat(path, &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (S_ISFIFO(st.st_mode)) return "is a named pipe (FIFO), not a regular file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a regular file";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}
