// The level tool's random numbers: a SplitMix64 stream, so that one seed
// gives the same cave on every machine and with every standard library.
#ifndef VORTANA_LEVEL_RNG_H
#define VORTANA_LEVEL_RNG_H

#include <cstdint>

namespace level {

struct Rng {
  uint64_t state;
};

// The next 64 random bits.
inline uint64_t Next(Rng &rng) {
  uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A whole number from lo to hi, both included.
inline int Range(Rng &rng, int lo, int hi) {
  if (hi <= lo) return lo;
  return lo + static_cast<int>(Next(rng) % static_cast<uint64_t>(hi - lo + 1));
}

// True with the chance percent / 100.
inline bool Chance(Rng &rng, int percent) { return Range(rng, 0, 99) < percent; }

// A stateless hash of a few numbers, for textures that must not depend on
// the order in which tiles are painted.
inline uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
  Rng rng{(static_cast<uint64_t>(a) << 32) ^ (static_cast<uint64_t>(b) << 16) ^
          (static_cast<uint64_t>(c) << 8) ^ (static_cast<uint64_t>(d) * 0x2545F4914F6CDD1Dull)};
  return static_cast<uint32_t>(Next(rng) >> 32);
}

}  // namespace level

#endif
