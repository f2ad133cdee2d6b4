// Carving a cave from a seed: its layout, its map and the proof that it can
// be flown, as the bytes of its FMP file. The level tool and the game both
// carve through here, so that a seed gives the same bytes in both.
//
// Every version of the generator stays: a seed carves the cave of the
// version asked for, so that a run flown in a cave of an older version can
// be flown again. New caves are carved with the newest.
//
// Every seed carves a cave that can be flown. The passage check decides on
// the layout (and, from version 2 on, the profile its version aims at): a
// seed whose layout it refuses is carved from the seeds derived from it
// (AttemptSeed 1, 2, ..), and after kAttempts refusals from the shipped
// seed, whose cave the tests prove. A seed whose own layout passes, as
// almost every seed's does, keeps it.
#ifndef VORTANA_LEVEL_CARVE_H
#define VORTANA_LEVEL_CARVE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cave/layout.h"
#include "core/cave/passage.h"
#include "core/cave/profile.h"

namespace level {

// The generator's newest version. A new version is added whenever some seed
// would carve a different cave than before: a run or a table of a seeded
// cave belongs to the version that carved it. Version 1 carved the shipped
// cave.
constexpr int kGeneratorVersion = 2;
constexpr int kClassicVersion = 1;

inline bool KnownVersion(int version) { return version >= 1 && version <= kGeneratorVersion; }

// Seeds run from 0 to eight digits: enough for every date of the cave of the
// day (YYYYMMDD), and short enough to be read out, typed and shown whole.
constexpr uint32_t kSeedMax = 99999999;

constexpr uint64_t kShippedSeed = 1;  // the seed of the cave that ships as Map.FMP
constexpr int kAttempts = 8;          // the seed and the derived seeds tried before it

struct Carving {
  std::vector<uint8_t> bytes;  // the FMP file; empty when the cave is refused
  PassageVerdict verdict;      // why it was refused
  uint64_t carved = 0;         // the seed the cave was carved from
  size_t blocks = 0, graphics = 0, anims = 0;
  std::vector<Leg> legs;       // its sections
  CaveProfile profile;
};

// Told how far the carving has got, 0 to 100 percent, between its steps.
typedef void (*CarveProgress)(int percent, void *context);

// Carves the cave of a seed with a version of the generator; progress may be
// null. A version this generator does not know is refused.
Carving CarveCave(uint64_t seed, int version, CarveProgress progress = nullptr, void *context = nullptr);

// The layout of a seed by a known version, its sections named.
Layout MakeLayoutOf(uint64_t seed, int version);

// The first column of each section of the cave a seed carves with a known
// version, in order: the ten of the classic cave for version 1 (and so for
// the shipped cave), the journey's own for version 2. Decided on the layout
// alone, as CarveCave chooses it, without the art or the map: about a tenth
// of a second for version 2, at once for version 1.
std::vector<int> SectionColumns(uint64_t seed, int version);

// The seed of attempt n of a seed's carving: the seed itself for 0.
uint64_t AttemptSeed(uint64_t seed, int attempt);

typedef PassageVerdict (*PassageCheck)(const PassageGrid &grid);
// The first of the seed's attempts, then the shipped seed, whose layout by
// the version passes check: its seed, layout and verdict (refused only when
// even the shipped seed's layout is).
PassageVerdict ChooseLayout(uint64_t seed, int version, PassageCheck check, uint64_t *carved, Layout *layout);

// What the passage check reads from a layout: its open cells and platforms,
// as GridOfMap reads them from the map assembled from it.
PassageGrid GridOfLayout(const Layout &layout);

}  // namespace level

#endif
