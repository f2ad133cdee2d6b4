// Frame timing (the game clock and its counters), the signals that end the
// program, the safe saving of files and the look at a file before it is read.
#include "platform/global.h"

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

const int kTemporaryNames = 100;

// Creates the first free one of path.new, path.new1 .. path.new99. O_EXCL
// refuses every existing name, a link included: a link planted there is never
// written through, and a file left by a killed run (or being written by
// another copy of the game) is never taken over.
int CreateBeside(const char *path, std::string *temp) {
  for (int n = 0; n < kTemporaryNames; n++) {
    *temp = std::string(path) + ".new" + (n ? std::to_string(n) : "");
    int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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

// Puts the renamed entry on the disk too. The file's bytes are there
// already, so a failure here loses nothing that was on the disk before.
void SyncFolder(const char *path) {
  std::string folder(path);
  size_t slash = folder.rfind('/');
  if (slash == std::string::npos)
    folder = ".";
  else
    folder.resize(slash == 0 ? 1 : slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

namespace {

// The bytes in a new file beside path, flushed to the disk; its name in temp.
// Returns 0, or the errno value of the failed step (the file is then gone).
int WriteBeside(const char *path, const void *bytes, size_t size, std::string *temp) {
  int fd = CreateBeside(path, temp);
  if (fd < 0) return errno;
  int error = 0;
  if (!WriteAll(fd, static_cast<const unsigned char *>(bytes), size) || fsync(fd) != 0)
    error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (error) unlink(temp->c_str());
  return error;
}

// Gives the file temp the name path unless something has that name: 0,
// EEXIST, or the errno value of the failure. Where the file system cannot
// rename without replacing, a second link made and the first removed do
// the same.
int NameWithoutReplacing(const char *temp, const char *path) {
  if (renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(temp, path) != 0) return errno;
  unlink(temp);
  return 0;
}

std::string NumberedName(const char *pattern, int number) {
  char name[4096];
  std::snprintf(name, sizeof name, pattern, number);
  return name;
}

// However full the folder, a save gives up after this many taken names.
const int kNumberedTries = 1000000;

}  // namespace

int ReplaceFile(const char *path, const void *bytes, size_t size) {
  std::string temp;
  int error = WriteBeside(path, bytes, size, &temp);
  if (error) return error;
  if (std::rename(temp.c_str(), path) != 0) {
    error = errno;
    unlink(temp.c_str());
    return error;
  }
  SyncFolder(path);
  return 0;
}

int SaveNumberedFile(const char *pattern, int *number, const void *bytes, size_t size) {
  std::string first = NumberedName(pattern, *number);
  std::string temp;
  int error = WriteBeside(first.c_str(), bytes, size, &temp);
  if (error) return error;
  error = EEXIST;
  long long last = std::min<long long>(INT_MAX, static_cast<long long>(*number) + kNumberedTries);
  for (long long n = *number; n <= last && error == EEXIST; n++) {
    error = NameWithoutReplacing(temp.c_str(), NumberedName(pattern, static_cast<int>(n)).c_str());
    if (!error) *number = static_cast<int>(n);
  }
  if (error) {
    unlink(temp.c_str());
    return error;
  }
  SyncFolder(first.c_str());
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
