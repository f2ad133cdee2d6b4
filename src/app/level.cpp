// Loading the level of a game: its bytes read once, their hash, the store
// and the pictures.
#include "app/level.h"

#include <cstdio>
#include <vector>

#include "core/run/run.h"
#include "core/world/map.h"
#include "presentation/gamedraw.h"
#include "presentation/tiles.h"

const char *gLevelFile = "Map.FMP";
MapStore gLevel;
uint64_t gLevelHash = 0;

namespace {

char levelerror[256] = "";

// Reads and decodes the level, its hash taken of the bytes as the file holds
// them (packed or not); 0, or 1 with levelerror saying why. A failed load
// leaves no level behind, so that nothing runs on one that did not load.
int ReadLevel(int flags) {
  levelerror[0] = '\0';
  UnloadGameLevel();
  std::vector<uint8_t> bytes;
  MapError error;
  int status = MapReadFile(gLevelFile, &bytes, &error);
  if (status == 0) gLevelHash = HashBytes(bytes.data(), bytes.size());
  // The game library's packed ("slh!") and marked ("slh.") files are
  // unpacked as the library writes them.
  if (status == 0) status = MapUnpackBytes(gLevelFile, &bytes, &error);
  if (status == 0) status = MapDecode(bytes.data(), bytes.size(), flags, &gLevel, &error);
  if (status != 0) {
    std::snprintf(levelerror, sizeof levelerror, "%s", MapErrorText(error));
    gLevel = MapStore{};
    return 1;
  }
  if (LevelShapeFault(gLevel, levelerror, sizeof levelerror)) {
    gLevel = MapStore{};
    return 1;
  }
  return 0;
}

}  // namespace

int LoadGameLevel(void) {
  if (ReadLevel(MAPLOAD_GRAPHICS) != 0) return 1;
  MapError error;
  if (PrepareLevelPictures(gLevel, &error) != 0) {
    std::snprintf(levelerror, sizeof levelerror, "%s", MapErrorText(error));
    UnloadGameLevel();
    return 1;
  }
  return 0;
}

int CheckLevel(void) { return ReadLevel(MAPLOAD_CELLS); }

const char *LevelError(void) { return levelerror; }

void UnloadGameLevel(void) {
  ReleaseLevelPictures();
  gLevel = MapStore{};
}
