// Carving a cave from a seed (see carve.h).
#include "core/cave/carve.h"

#include <algorithm>

#include "core/cave/assemble.h"
#include "core/level/fmpwriter.h"
#include "core/cave/rng.h"

namespace level {

namespace {

void Report(CarveProgress progress, void *context, int percent) {
  if (progress) progress(percent, context);
}

// The platforms in one order, whichever order they were found in.
bool SameGrid(PassageGrid a, PassageGrid b) {
  std::sort(a.platforms.begin(), a.platforms.end());
  std::sort(b.platforms.begin(), b.platforms.end());
  return a.columns == b.columns && a.rows == b.rows && a.open == b.open && a.platforms == b.platforms;
}

}  // namespace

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
  for (size_t i = 0; i < layout.cells.size(); i++) grid.open[i] = layout.cells[i] == CELL_OPEN ? 1 : 0;
  for (const Spawn &s : layout.spawns) {
    if (s.code == SPAWN_PLATFORM_DOWN || s.code == SPAWN_PLATFORM_UP) grid.platforms.push_back({s.column, s.row});
  }
  return grid;
}

PassageVerdict ChooseLayout(uint64_t seed, PassageCheck check, uint64_t *carved, Layout *layout) {
  PassageVerdict verdict;
  for (int attempt = 0; attempt <= kAttempts; attempt++) {
    *carved = attempt < kAttempts ? AttemptSeed(seed, attempt) : kShippedSeed;
    *layout = MakeLayout(*carved);
    verdict = check(GridOfLayout(*layout));
    if (verdict.ok) break;
  }
  return verdict;
}

// The passage is proven on the layout; the map assembled from it must offer
// the very same open cells and platforms, so that the proof holds for it.
Carving CarveCave(uint64_t seed, CarveProgress progress, void *context) {
  Carving carving;
  Report(progress, context, 0);
  Layout layout;
  carving.verdict = ChooseLayout(seed, CheckPassage, &carving.carved, &layout);
  Report(progress, context, 25);
  if (!carving.verdict.ok) return carving;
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
  if (carving.bytes.empty()) carving.verdict = PassageFault(0, "the map cannot be encoded");
  Report(progress, context, 100);
  return carving;
}

}  // namespace level
