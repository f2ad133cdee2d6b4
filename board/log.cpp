/*
 * Writes stamped lines to stderr, and masks outside text that callers pass through Printable
 * before logging it.
 */
#include "log.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace board {

void Log(const std::string &line) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  struct tm utc {};
  gmtime_r(&now.tv_sec, &utc);
  char stamp[40];
  size_t n = strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03dZ", static_cast<int>(now.tv_usec / 1000));
  // One call, so that lines of several threads never mix.
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

std::string Printable(const std::string &text, size_t limit) {
  std::string shown;
  for (size_t i = 0; i < text.size() && i < limit; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    shown += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  // The dots come on top of limit, so the result may be three bytes longer.
  if (text.size() > limit) shown += "...";
  return shown;
}

}  // namespace board
