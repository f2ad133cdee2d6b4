// Version 2 of the cave's shape. The seed chooses the journey: how many
// sections, their order, shapes, styles and lengths. The passage narrows
// from start to end in a climb with short reliefs after its squeezes, the
// hardest places come in the last fifth, and the objects sit where the
// shape of each cave leaves room for them.
#ifndef VORTANA_LEVEL_LAYOUT2_H
#define VORTANA_LEVEL_LAYOUT2_H

#include <cstdint>
#include <utility>
#include <vector>

#include "core/cave/layout.h"
#include "core/cave/rng.h"

namespace level {

// The flown part of the cave is everything before the final straight; its
// last fifth holds the hardest places.
constexpr int kHardFrom = kStraightStart * 4 / 5;

// What the shape leaves for the objects to be placed around.
struct Landmarks {
  std::vector<std::pair<int, int>> platforms;  // (column, row) of each platform
  std::vector<int> forks;                      // the middle column of each fork
  std::vector<int> squeezes;                   // the first column of each squeeze
};

// Builds the cave of version 2 for a seed.
Layout MakeLayoutV2(uint64_t seed);

// Places the platforms and the other objects and bonuses of version 2 into
// a traced cave (part of MakeLayoutV2).
void PlaceSpawnsV2(Rng &rng, const Landmarks &marks, Layout &layout);

}  // namespace level

#endif
