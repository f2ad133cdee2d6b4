// The level tool's passage check on the shipped level: the tool runs it on
// every build, so it must stay well under a second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/cave/passage.h"
#include "core/level/tilemap.h"

namespace {

// The open cells and platforms of a level's main layer.
level::PassageGrid LoadedGrid(const MapStore &map) {
  level::PassageGrid g;
  g.columns = map.mapwidth;
  g.rows = map.mapheight;
  g.open.resize(static_cast<size_t>(map.mapwidth) * map.mapheight);
  const std::vector<int16_t> &cells = map.layers[1];
  std::vector<MapAnim> anims = map.anims;
  MapInitAnims(anims);
  for (int c = 0; c < map.mapwidth; c++) {
    for (int r = 0; r < map.mapheight; r++) {
      int16_t v = cells[static_cast<size_t>(r) * map.mapwidth + c];
      const MapBlock &b = MapResolveCell(map, anims, v);
      g.open[static_cast<size_t>(c) * map.mapheight + r] = (b.flags & BLOCK_OPEN) != 0;
      if (v >= 0 && (b.uservalue1 == 10 || b.uservalue1 == 13)) g.platforms.push_back({c, r});
    }
  }
  return g;
}

void BM_PassageCheckShippedLevel(benchmark::State &state) {
  std::string path = std::string(VORTANA_GAME_DIR) + "/Map.FMP";
  MapStore map;
  MapError error;
  if (MapLoad(path.c_str(), MAPLOAD_CELLS, &map, &error) != 0 || map.layers[1].empty()) {
    state.SkipWithError("Map.FMP cannot be loaded");
    return;
  }
  level::PassageGrid grid = LoadedGrid(map);
  for (auto _ : state) {
    level::PassageVerdict verdict = level::CheckPassage(grid);
    benchmark::DoNotOptimize(verdict.ok);
  }
}
BENCHMARK(BM_PassageCheckShippedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
