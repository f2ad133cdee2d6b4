// The level tool's passage check on the shipped level: the tool runs it on
// every build, so it must stay well under a second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/cave/passage.h"
#include "support/headless.h"
#include "core/level/tilemap.h"

namespace {

// The open cells and platforms of the loaded level's main layer.
level::PassageGrid LoadedGrid() {
  level::PassageGrid g;
  g.columns = mapwidth;
  g.rows = mapheight;
  g.open.resize(static_cast<size_t>(mapwidth) * mapheight);
  for (int c = 0; c < mapwidth; c++) {
    for (int r = 0; r < mapheight; r++) {
      int v = mapmappt[1][r * mapwidth + c];
      const MapBlock &b = mapblockstrpt[v >= 0 ? v : mapanimseqpt[mapanimstrendpt[v].startframe]];
      g.open[static_cast<size_t>(c) * mapheight + r] = (b.flags & BLOCK_OPEN) != 0;
      if (v >= 0 && (b.uservalue1 == 10 || b.uservalue1 == 13)) g.platforms.push_back({c, r});
    }
  }
  return g;
}

void BM_PassageCheckShippedLevel(benchmark::State &state) {
  SetHeadlessDepth(16);
  std::string path = std::string(VORTANA_GAME_DIR) + "/Map.FMP";
  if (MapLoad(path.c_str()) != 0) {
    state.SkipWithError("Map.FMP cannot be loaded");
    return;
  }
  level::PassageGrid grid = LoadedGrid();
  MapFreeMem();
  for (auto _ : state) {
    level::PassageVerdict verdict = level::CheckPassage(grid);
    benchmark::DoNotOptimize(verdict.ok);
  }
}
BENCHMARK(BM_PassageCheckShippedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
