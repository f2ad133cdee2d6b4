// The level: loading it for each game, the random bonuses, the mini-map,
// scrolling both layers and drawing them.
#include "core/world/map.h"

#include <array>
#include <cstdio>

#include "platform/display.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "core/level/tilemap.h"

BITMAP *mappanel = nullptr;
const char *gLevelFile = "Map.FMP";

namespace {

int iUpdateAnims = 0;
char levelerror[256] = "";

// The bonus blocks in the order of the draw WorldRandom() % 5.
const std::array<int, 5> kBonusBlocks = {BLOCK_BONUS_A, BLOCK_BONUS_B, BLOCK_BONUS_E, BLOCK_BONUS_C,
                                         BLOCK_BONUS_D};

// The game reads 5000 x 14 blocks of 16 pixels and its main layer without
// asking the file: a level of another shape is refused. 0 when it fits.
int CheckLevelShape(void) {
  if (mapwidth != LEVEL_COLUMNS || mapheight != LEVEL_ROWS || mapblockwidth != LEVEL_BLOCK ||
      mapblockheight != LEVEL_BLOCK) {
    std::snprintf(levelerror, sizeof levelerror,
                  "it has %d x %d blocks of %d x %d pixels, the game needs %d x %d blocks of "
                  "%d x %d",
                  mapwidth, mapheight, mapblockwidth, mapblockheight, LEVEL_COLUMNS, LEVEL_ROWS,
                  LEVEL_BLOCK, LEVEL_BLOCK);
    return 1;
  }
  if (!mapmappt[0] || !mapmappt[1]) {
    std::snprintf(levelerror, sizeof levelerror, "it lacks its background or its main layer");
    return 1;
  }
  return 0;
}

void ResetScroll(void) {
  Map.speed = Map.minspeed;
  Map.scrolldelay = 0;
  Map.scrollx = 0;
  Map.scrollcount = 0;
  Map.bgscrollx = 0;
  Map.bgscrollcount = 0;
}

// One pixel per layer-1 block, over a mark every 5 % of the level.
void BuildMiniMap(void) {
  if (mappanel) destroy_bitmap(mappanel);
  mappanel = create_bitmap(LEVEL_COLUMNS, LEVEL_ROWS);
  if (!mappanel) return;
  clear_to_color(mappanel, 0);
  int mark = makecol(32, 32, 32);
  for (int x = 0; x < LEVEL_COLUMNS; x += LEVEL_COLUMNS / 20)
    vline(mappanel, x, 0, LEVEL_ROWS, mark);
  MapChangeLayer(1);
  int solid = makecol(192, 192, 192);
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    for (int row = 0; row < LEVEL_ROWS; row++) {
      if (mappt[row * LEVEL_COLUMNS + column] != 0) putpixel(mappanel, column, row, solid);
    }
  }
}

// An open row 1..12 of the column, or 0 when 19 draws found none (the 20th
// draw never counts).
int FindOpenRow(int column) {
  for (int draw = 1; draw <= 20; draw++) {
    int row = WorldRandom() % 12 + 1;
    if (MapGetBlock(column, row)->flags & BLOCK_OPEN) return draw < 20 ? row : 0;
  }
  return 0;
}

// Scatters bonus blocks over candidate columns, more often at easy levels.
void PlaceRandomBonuses(void) {
  MapChangeLayer(1);
  int level = difficulty[DIFF_LEVEL];
  for (int column = 0; column < LEVEL_COLUMNS; column += 12 * level + 20) {
    if (WorldRandom() % 40 <= 10 * level + 10) continue;
    int row = FindOpenRow(column);
    if (row == 0) continue;
    MapSetBlock(column, row, kBonusBlocks[WorldRandom() % 5]);
  }
}

// Loads the level into the store; 0, or 1 with levelerror saying why. A
// failed load can leave the previous game's level in the store: it is
// dropped too, so that nothing runs on a level that did not load.
int LoadLevel(void) {
  levelerror[0] = '\0';
  if (MapLoad(gLevelFile) != 0) {
    std::snprintf(levelerror, sizeof levelerror, "%s", MapErrorText());
    MapFreeMem();
    return 1;
  }
  if (CheckLevelShape() != 0) {
    MapFreeMem();
    return 1;
  }
  return 0;
}

}  // namespace

int CheckLevel(void) {
  int status = LoadLevel();
  MapFreeMem();
  return status;
}

int InitMap(void) {
  if (LoadLevel() != 0) return 1;
  MapGenerateYLookup();
  MapInitAnims();
  ResetScroll();
  BuildMiniMap();
  PlaceRandomBonuses();
  ToLog("Bonii Put OK");
  return 0;
}

const char *LevelError(void) { return levelerror; }

void UnInitMap(void) {
  MapFreeMem();
  if (mappanel) destroy_bitmap(mappanel);
  mappanel = nullptr;
}

// Block animations step on every tenth tick.
void UpdateMapAnims(void) {
  if (iUpdateAnims == 9) {
    iUpdateAnims = 0;
    MapUpdateAnims();
  } else {
    iUpdateAnims++;
  }
}

int AnimationTick(void) { return iUpdateAnims; }

void SetAnimationTick(int tick) { iUpdateAnims = tick; }

// The main layer moves speed pixels a tick, the background one every third.
int ScrollMap(void) {
  int moved = 0;
  Map.scrollcount += 1;
  if (Map.scrollcount > Map.scrolldelay) {
    Map.scrollcount = 0;
    Map.scrollx += Map.speed;
    moved = Map.speed;
  }
  Map.bgscrollcount += 1;
  if (Map.bgscrollcount > 2) {
    Map.bgscrollcount = 0;
    Map.bgscrollx += 1;
  }
  return moved;
}

// The background solid, the main layer over it; leaves layer 1 current.
void DrawMap(void) {
  MapChangeLayer(0);
  MapDrawBG(buffer, Map.bgscrollx, 0, 0, 0, RESX, RESY - 16);
  MapChangeLayer(1);
  MapDrawBGT(buffer, Map.scrollx, 0, 0, 0, RESX, RESY - 16);
}

// The w columns of the mini-map from the leftmost column on screen.
void DrawMiniMap(int x, int y, int w) {
  if (!mappanel) return;
  blit(mappanel, buffer, Map.scrollx / LEVEL_BLOCK, 0, x + 1, y + 1, w, LEVEL_ROWS);
}
