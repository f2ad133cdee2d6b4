// The tile map engine's costs on a map of the level's size: loading it (the
// cells alone, or with the graphics), making its tiles, drawing the
// two-layer playfield each frame, and one pixel query.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/level/fmpwriter.h"
#include "core/level/tilemap.h"
#include "presentation/frame.h"
#include "presentation/tiles.h"
#include "support/headless.h"

namespace {

// 5000 x 14 cells of 16 x 16, two layers, 1000 block records over 1000
// graphics; a third of the main layer's blocks are masked, as in the level.
fmp::Map LevelSizedMap(void) {
  std::mt19937 rng(7);
  fmp::Map m;
  m.width = 5000;
  m.height = 14;
  for (int n = 0; n < 1000; n++) {
    fmp::Graphic g;
    g.rgb.resize(16 * 16 * 3);
    for (size_t i = 0; i < g.rgb.size(); i++) g.rgb[i] = static_cast<uint8_t>(rng());
    m.graphics.push_back(g);
    fmp::Block b;
    b.bg = n;
    b.flags = static_cast<uint8_t>(n % 3 == 0 ? BLOCK_MASKED : 0);
    m.blocks.push_back(b);
  }
  for (int layer = 0; layer < 2; layer++) {
    std::vector<int16_t> cells(5000 * 14);
    for (int16_t &c : cells) c = static_cast<int16_t>(rng() % 1000);
    m.layers.push_back(cells);
  }
  m.anims.push_back({1, 3, 0, {1, 2, 3}});
  return m;
}

// The map written once to a temporary file; removed at exit.
struct MapFile {
  std::string path = "/tmp/vortana-tilemap-bench-" + std::to_string(getpid()) + ".fmp";
  bool ok = fmp::SaveMap(LevelSizedMap(), path);
  ~MapFile() { std::remove(path.c_str()); }
};

const MapFile &TheMapFile(void) {
  static MapFile file;
  return file;
}

// The map loaded with its graphics, and its tiles when asked for.
struct LoadedMap {
  explicit LoadedMap(bool withtiles) {
    MapError error;
    ok = TheMapFile().ok && MapLoad(TheMapFile().path.c_str(), MAPLOAD_GRAPHICS, &store, &error) == 0;
    if (ok && withtiles) ok = MakeMapTiles(store, &tiles, &error) == 0;
  }
  ~LoadedMap() { FreeMapTiles(&tiles); }
  LoadedMap(const LoadedMap &) = delete;
  LoadedMap &operator=(const LoadedMap &) = delete;
  MapStore store;
  MapTiles tiles;
  bool ok = false;
};

// Argument: MAPLOAD_CELLS (what a verification reads) or MAPLOAD_GRAPHICS
// (a game's level).
void BM_MapLoad(benchmark::State &state) {
  if (!TheMapFile().ok) {
    state.SkipWithError("the map cannot be written");
    return;
  }
  int flags = static_cast<int>(state.range(0));
  for (auto _ : state) {
    MapStore store;
    MapError error;
    int result = MapLoad(TheMapFile().path.c_str(), flags, &store, &error);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_MapLoad)->ArgName("graphics")->Arg(MAPLOAD_CELLS)->Arg(MAPLOAD_GRAPHICS)->Unit(benchmark::kMillisecond);

// The bitmaps of the map's 1000 graphics at the frames' depth, as a game
// makes them for its level.
void BM_MakeTiles(benchmark::State &state) {
  LoadedMap map(false);
  if (!map.ok) {
    state.SkipWithError("the map cannot be written or loaded");
    return;
  }
  for (auto _ : state) {
    MapTiles tiles;
    MapError error;
    benchmark::DoNotOptimize(MakeMapTiles(map.store, &tiles, &error));
    FreeMapTiles(&tiles);
  }
}
BENCHMARK(BM_MakeTiles)->Unit(benchmark::kMillisecond);

// One frame's playfield, as the game draws it: layer 0 solid, layer 1 over
// it with its masked blocks see-through, each at its own scroll position
// (offsets not on block edges, so 21 columns and their clipping are drawn).
void BM_DrawPlayfield(benchmark::State &state) {
  LoadedMap map(true);
  if (!map.ok) {
    state.SkipWithError("the map cannot be written or loaded");
    return;
  }
  MapLayer background = StoreLayer(map.store, 0);
  MapLayer main = StoreLayer(map.store, 1);
  int scroll = 0;
  for (auto _ : state) {
    MapDrawBG(buffer, map.tiles, background, scroll / 3, 0, 0, 0, 320, 224);
    MapDrawBGT(buffer, map.tiles, main, scroll, 0, 0, 0, 320, 224);
    scroll = scroll < 70000 ? scroll + 5 : 0;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawPlayfield)->Unit(benchmark::kMicrosecond);

// One MapGetBlockInPixels on layer 1, over points spread across the level.
void BM_PixelQuery(benchmark::State &state) {
  LoadedMap map(false);
  if (!map.ok) {
    state.SkipWithError("the map cannot be written or loaded");
    return;
  }
  MapLayer main = StoreLayer(map.store, 1);
  std::mt19937 rng(3);
  std::vector<std::pair<int, int>> points(4096);
  for (auto &p : points) p = {static_cast<int>(rng() % 80000), static_cast<int>(rng() % 224)};
  size_t i = 0;
  for (auto _ : state) {
    const std::pair<int, int> &p = points[i++ & 4095];
    benchmark::DoNotOptimize(MapGetBlockInPixels(main, p.first, p.second));
  }
}
BENCHMARK(BM_PixelQuery);

// Writing the level-sized map with the FMP writer, by map type (the level
// tool writes the game's map this way at every build).
void BM_WriteMap(benchmark::State &state) {
  fmp::Map m = LevelSizedMap();
  m.type = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(fmp::WriteMap(m));
}
BENCHMARK(BM_WriteMap)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
