// The processor time of the calling thread, for benchmarks that time parts
// of an iteration themselves: the machine is shared, so wall time would
// count other programs' turns.
#ifndef VORTANA_BENCH_THREAD_CLOCK_H
#define VORTANA_BENCH_THREAD_CLOCK_H

#include <time.h>

inline double ThreadSeconds(void) {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

#endif
