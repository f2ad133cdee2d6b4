// Rates: so many requests per period for each address or player, with a
// burst of the same size, in a table of fixed size. Keys share a slot when
// their keyed hashes meet; the hash's key is drawn at start, so nobody can
// choose keys that meet on purpose.
#ifndef VORTANA_BOARD_LIMITS_H
#define VORTANA_BOARD_LIMITS_H

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace board {

enum { RATE_SLOTS = 1 << 16 };

struct RateTable {
  double perms = 0;  // what a millisecond gives back
  double burst = 0;  // the most that can be taken at once
  std::mutex lock;
  unsigned char key[16] = {};
  struct Slot {
    double left = -1;  // < 0: never taken
    int64_t at = 0;    // milliseconds, the clock of the last take
  };
  std::array<Slot, RATE_SLOTS> slots;
};

// count per periodms; 0 for no limit.
void SetRate(RateTable *table, double count, double periodms);
// Takes one for key at now (a monotonic clock in milliseconds). False when
// none is left; then *waitms says how long until one is.
bool TakeRate(RateTable *table, const std::string &key, int64_t now, int64_t *waitms);

}  // namespace board

#endif
