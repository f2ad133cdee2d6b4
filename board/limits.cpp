/*
 * Limits requests with one token bucket per slot: TakeRate refills the slot by the time passed,
 * then takes one token or tells the wait. SetRate writes without the lock, so it must finish
 * before other threads use the table.
 */
#include "limits.h"

#include <sodium.h>

#include <cmath>

namespace board {

void SetRate(RateTable *table, double count, double periodms) {
  table->burst = count;
  table->perms = count > 0 ? count / periodms : 0;
  randombytes_buf(table->key, sizeof table->key);
  for (auto &slot : table->slots) slot = RateTable::Slot{};
}

bool TakeRate(RateTable *table, const std::string &key, int64_t now, int64_t *waitms) {
  if (table->burst <= 0) return true;
  unsigned char hash[crypto_shorthash_BYTES];
  crypto_shorthash(hash, reinterpret_cast<const unsigned char *>(key.data()), key.size(), table->key);
  // Two hash bytes give 0 to 65535, one for each slot.
  size_t at = (static_cast<size_t>(hash[0]) | static_cast<size_t>(hash[1]) << 8) % RATE_SLOTS;
  std::lock_guard<std::mutex> hold(table->lock);
  RateTable::Slot &slot = table->slots[at];
  if (slot.left < 0) slot = {table->burst, now};
  // At 60 per 60000 ms, an empty slot waits 1000 ms.
  double left = slot.left + static_cast<double>(now - slot.at) * table->perms;
  slot.left = left < table->burst ? left : table->burst;
  slot.at = now;
  if (slot.left >= 1) {
    slot.left -= 1;
    return true;
  }
  *waitms = static_cast<int64_t>(std::ceil((1 - slot.left) / table->perms));
  return false;
}

}  // namespace board
