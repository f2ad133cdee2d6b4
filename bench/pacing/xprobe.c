/* Preloaded into the real game by pacing.sh (never installed): writes the
 * moment of every XPutImage and XShmPutImage the game makes, on the
 * monotonic clock in nanoseconds, one line each ("P" or "S", then the
 * time), to the file named by VORTANA_PROBE_LOG. The first line pairs the
 * real-time clock with the monotonic one, so that a script can cut the
 * record at moments it took with `date +%s%N`. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE *probe_log;
static pthread_mutex_t probe_lock = PTHREAD_MUTEX_INITIALIZER;

static long long Nanoseconds(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

__attribute__((constructor)) static void OpenProbeLog(void) {
  const char *path = getenv("VORTANA_PROBE_LOG");
  if (!path || !*path) return;
  probe_log = fopen(path, "w");
  if (!probe_log) return;
  setvbuf(probe_log, NULL, _IOFBF, 1 << 20);
  fprintf(probe_log, "C %lld %lld\n", Nanoseconds(CLOCK_REALTIME), Nanoseconds(CLOCK_MONOTONIC));
}

__attribute__((destructor)) static void CloseProbeLog(void) {
  pthread_mutex_lock(&probe_lock);
  if (probe_log) fclose(probe_log);
  probe_log = NULL;
  pthread_mutex_unlock(&probe_lock);
}

static void Record(char kind) {
  long long now = Nanoseconds(CLOCK_MONOTONIC);
  pthread_mutex_lock(&probe_lock);
  if (probe_log) {
    fprintf(probe_log, "%c %lld\n", kind, now);
  }
  pthread_mutex_unlock(&probe_lock);
}

int XPutImage(Display *display, Drawable d, GC gc, XImage *image, int src_x, int src_y, int dest_x,
              int dest_y, unsigned int width, unsigned int height) {
  static int (*real)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned int,
                     unsigned int);
  if (!real) *(void **)&real = dlsym(RTLD_NEXT, "XPutImage");
  Record('P');
  return real(display, d, gc, image, src_x, src_y, dest_x, dest_y, width, height);
}

Bool XShmPutImage(Display *display, Drawable d, GC gc, XImage *image, int src_x, int src_y,
                  int dest_x, int dest_y, unsigned int width, unsigned int height,
                  Bool send_event) {
  static Bool (*real)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned int,
                      unsigned int, Bool);
  if (!real) *(void **)&real = dlsym(RTLD_NEXT, "XShmPutImage");
  Record('S');
  return real(display, d, gc, image, src_x, src_y, dest_x, dest_y, width, height, send_event);
}
