// A gamepad at /dev/input/js0 for the end-to-end tests, preloaded into the
// real program (LD_PRELOAD). The joystick driver opens the device, asks for
// its version and its numbers of axes and buttons, and reads events of the
// kernel's joystick API from it; here the device is a FIFO named by
// VORTANA_FAKEPAD_EVENTS, into which the test writes those events when it
// has seen the screen it waits for.
//
// The driver polls by a select on the device and then reads until nothing
// is left; a press and its release written together would cancel out in one
// poll, where a player's press lasts a few frames. So a poll gets one event:
// the first read after the select, and the reads after it find nothing.
//
// Every call the driver makes on the device is noted, one line each, in the
// file named by VORTANA_FAKEPAD_LOG.
//
// Test-only: nothing of it is installed.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/types.h>
#include <unistd.h>

// An Xbox-style pad as the Linux xpad driver numbers it: two sticks, two
// triggers and the d-pad as eight axes; eleven buttons.
enum { PAD_AXES = 8, PAD_BUTTONS = 11 };
static const char kDevice[] = "/dev/input/js0";

static int (*real_open)(const char *, int, ...);
static int (*real_ioctl)(int, unsigned long, ...);
static ssize_t (*real_read)(int, void *, size_t);
static int (*real_close)(int);
static int (*real_select)(int, fd_set *, fd_set *, fd_set *, struct timeval *);

static int padfd = -1;
static int eventdue = 0;  // the poll under way may read one event

__attribute__((constructor)) static void FindRealCalls(void) {
  real_open = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
  real_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
  real_read = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
  real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  real_select = (int (*)(int, fd_set *, fd_set *, fd_set *, struct timeval *))dlsym(RTLD_NEXT, "select");
}

// Appends one line to the log; the log is opened and closed each time so
// that the test can read it while the program runs.
static void Note(const char *format, ...) {
  const char *path = getenv("VORTANA_FAKEPAD_LOG");
  if (!path) return;
  int fd = real_open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[160];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(line, sizeof line - 1, format, ap);
  va_end(ap);
  if (n < 0) n = 0;
  if (n > (int)sizeof line - 2) n = (int)sizeof line - 2;
  line[n++] = '\n';
  ssize_t written = write(fd, line, (size_t)n);
  (void)written;
  real_close(fd);
}

int open(const char *path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  const char *events = getenv("VORTANA_FAKEPAD_EVENTS");
  if (!events || strcmp(path, kDevice) != 0) return real_open(path, flags, mode);
  int fd = real_open(events, flags, mode);
  int saved = errno;
  Note("open %s flags %#x -> %s", path, flags, fd >= 0 ? "ok" : strerror(saved));
  if (fd >= 0) padfd = fd;
  errno = saved;
  return fd;
}

// The driver's questions to the device: the same answers the kernel gives
// for the pad above. Any other question is noted, so that a test can see it.
static int PadIoctl(unsigned long request, void *arg) {
  if (request == JSIOCGVERSION) {
    uint32_t version = JS_VERSION;
    memcpy(arg, &version, sizeof version);
    Note("ioctl version");
    return 0;
  }
  if (request == JSIOCGAXES || request == JSIOCGBUTTONS) {
    uint8_t count = request == JSIOCGAXES ? PAD_AXES : PAD_BUTTONS;
    memcpy(arg, &count, 1);
    Note("ioctl %s %d", request == JSIOCGAXES ? "axes" : "buttons", count);
    return 0;
  }
  Note("ioctl %#lx unanswered", request);
  errno = EINVAL;
  return -1;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void *arg = va_arg(ap, void *);
  va_end(ap);
  if (fd >= 0 && fd == padfd) return PadIoctl(request, arg);
  return real_ioctl(fd, request, arg);
}

int select(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *timeout) {
  if (padfd >= 0 && padfd < nfds && readfds && FD_ISSET(padfd, readfds)) eventdue = 1;
  return real_select(nfds, readfds, writefds, exceptfds, timeout);
}

ssize_t read(int fd, void *buf, size_t count) {
  if (fd >= 0 && fd == padfd) {
    if (!eventdue) {
      errno = EAGAIN;
      return -1;
    }
    eventdue = 0;
    if (count > sizeof(struct js_event)) count = sizeof(struct js_event);
  }
  ssize_t got = real_read(fd, buf, count);
  if (fd < 0 || fd != padfd || got <= 0) return got;
  int saved = errno;
  const struct js_event *e = (const struct js_event *)buf;
  for (ssize_t i = 0; i < got / (ssize_t)sizeof *e; i++)
    Note("read type %d number %d value %d", e[i].type, e[i].number, e[i].value);
  errno = saved;
  return got;
}

int close(int fd) {
  if (fd >= 0 && fd == padfd) {
    padfd = -1;
    Note("close");
  }
  return real_close(fd);
}
