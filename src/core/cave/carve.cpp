// Carving a cave from a seed (see carve.h).
#include "core/cave/carve.h"

#include <algorithm>

#include "core/cave/assemble.h"
#include "core/cave/layout2.h"
#include "core/level/fmpwriter.h"
#include "core/cave/rng.h"

namespace level {

namespace {

// Turns a seed and a generator version into an encoded map, or into a verdict that says why there
// is none. CarveCave drives the steps: ChooseLayout goes through seeds until CheckLayout accepts a
// layout, AssembleMap builds the map from it, and SameGrid compares the passage of both before
// anything is encoded. SectionColumns takes its answer from the same ChooseLayout, so its columns
// belong to the layout CarveCave would pick.
void Report(CarveProgress progress, void *context, int percent) {
  if (progress) progress(percent, context);
}

// The platforms in one order, whichever order they were found in.
bool SameGrid(PassageGrid a, PassageGrid b) {
  // The grids come in by value, so sorting touches only copies. Duplicates stay: two platforms on
  // one cell must be there twice in both grids.
  std::sort(a.platforms.begin(), a.platforms.end());
  std::sort(b.platforms.begin(), b.platforms.end());
  return a.columns == b.columns && a.rows == b.rows && a.open == b.open && a.platforms == b.platforms;
}

// The sections of the classic cave: each its own style.
std::vector<Leg> ClassicLegs() {
  std::vector<Leg> legs;
  for (int s = 0; s < kSections; s++) legs.push_back({SectionStart(s), SectionShapeOf(s), s});
  return legs;
}

}  // namespace

Layout MakeLayoutOf(uint64_t seed, int version) {
  // Every version but the classic one lands in MakeLayoutV2, so callers check KnownVersion first.
  // MakeLayout leaves the legs empty; they are filled in below.
  if (version != kClassicVersion) return MakeLayoutV2(seed);
  Layout layout = MakeLayout(seed);
  layout.legs = ClassicLegs();
  return layout;
}

uint64_t AttemptSeed(uint64_t seed, int attempt) {
  if (attempt == 0) return seed;
  Rng rng{seed ^ (0xC0FFEE1234567ull * static_cast<uint64_t>(attempt))};
  return Next(rng);
}

PassageGrid GridOfLayout(const Layout &layout) {
  PassageGrid grid;
  grid.columns = kColumns;
  grid.rows = kRows;
  grid.open.assign(layout.cells.size(), 0);
  // Only CELL_OPEN counts as open: lava is as solid as rock here.
  for (size_t i = 0; i < layout.cells.size(); i++) grid.open[i] = layout.cells[i] == CELL_OPEN ? 1 : 0;
  for (const Spawn &s : layout.spawns) {
    if (s.code == SPAWN_PLATFORM_DOWN || s.code == SPAWN_PLATFORM_UP) grid.platforms.push_back({s.column, s.row});
  }
  return grid;
}

// A layout of version 2 must also keep to the profile its version aims at.
PassageVerdict CheckLayout(const Layout &layout, int version, PassageCheck check) {
  PassageVerdict verdict = check(GridOfLayout(layout));
  if (!verdict.ok || version == kClassicVersion) return verdict;
  std::vector<std::string> faults = ProfileFaults(ProfileOf(layout), kAimedProfile);
  return faults.empty() ? verdict : PassageVerdict{false, -1, "its profile: " + faults.front()};
}

PassageVerdict ChooseLayout(uint64_t seed, int version, PassageCheck check, uint64_t *carved, Layout *layout) {
  PassageVerdict verdict;
  // With kAttempts at 8 this makes up to nine rounds: attempts 0 to 7, then the shipped seed. If
  // all are refused, carved and layout keep the values of the last round.
  for (int attempt = 0; attempt <= kAttempts; attempt++) {
    *carved = attempt < kAttempts ? AttemptSeed(seed, attempt) : kShippedSeed;
    *layout = MakeLayoutOf(*carved, version);
    verdict = CheckLayout(*layout, version, check);
    if (verdict.ok) break;
  }
  return verdict;
}

std::vector<int> SectionColumns(uint64_t seed, int version) {
  std::vector<int> columns;
  if (version == kClassicVersion) {
    for (int s = 0; s < kSections; s++) columns.push_back(SectionStart(s));
    return columns;
  }
  uint64_t carved = 0;
  Layout layout;
  ChooseLayout(seed, version, CheckPassage, &carved, &layout);
  for (const Leg &leg : layout.legs) columns.push_back(leg.start);
  return columns;
}

// The passage is proven on the layout; the map assembled from it must offer
// the very same open cells and platforms, so that the proof holds for it.
Carving CarveCave(uint64_t seed, int version, CarveProgress progress, void *context) {
  Carving carving;
  if (!KnownVersion(version)) {
    carving.verdict = PassageVerdict{false, -1, "this generator has no version " + std::to_string(version)};
    return carving;
  }
  Report(progress, context, 0);
  Layout layout;
  carving.verdict = ChooseLayout(seed, version, CheckPassage, &carving.carved, &layout);
  Report(progress, context, 25);
  // A refused cave ends here with its bytes and legs empty, and progress stops at 25.
  if (!carving.verdict.ok) return carving;
  carving.legs = layout.legs;
  carving.profile = ProfileOf(layout);
  // Takes the seed that was chosen, which differs from the one asked for once an attempt has been
  // refused.
  fmp::Map map = AssembleMap(layout, carving.carved);
  Report(progress, context, 85);
  if (!SameGrid(GridOfMap(map), GridOfLayout(layout))) {
    carving.verdict = PassageFault(0, "the map's open cells are not those of its proven layout");
    return carving;
  }
  carving.blocks = map.blocks.size();
  carving.graphics = map.graphics.size();
  carving.anims = map.anims.size();
  carving.bytes = fmp::WriteMap(map);
  // Empty bytes are how a failed encoding shows, so the passing verdict is replaced.
  if (carving.bytes.empty()) carving.verdict = PassageFault(0, "the map cannot be encoded");
  Report(progress, context, 100);
  return carving;
}

}  // namespace level
