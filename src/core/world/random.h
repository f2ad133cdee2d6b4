// A small random generator whose whole state is one number, so that it can
// be seeded, saved, copied and compared: the world's, and the effects'.
#ifndef VORTANA_CORE_WORLD_RANDOM_H
#define VORTANA_CORE_WORLD_RANDOM_H

#include <cstdint>

struct RandomGenerator {
  uint64_t state;
};

// SplitMix64: one addition and a mix of the state per number; every seed,
// 0 included, gives a full-period sequence. The next number, 0 .. 2^31 - 1.
inline int NextRandom(RandomGenerator *g) {
  g->state += 0x9E3779B97F4A7C15ull;
  uint64_t z = g->state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<int>(z >> 33);
}

inline void SeedRandom(RandomGenerator *g, uint64_t seed) { g->state = seed; }

#endif
