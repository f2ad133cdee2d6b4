// The map store: its globals, layers and row tables, animations, release.
#include "core/level/tilemap.h"

#include <cstdlib>
#include <cstring>

#include "core/level/tilemap_internal.h"

int16_t mapwidth, mapheight;
int16_t mapblockwidth, mapblockheight;
int16_t mapdepth;
int mapaltdepth;
int16_t mapblockstrsize, mapnumblockstr, mapnumblockgfx;
int mapislsb, maptype;
int mapblockgapx, mapblockgapy, mapblockstaggerx, mapblockstaggery;
int mapclickmask;
int maperror;
int mapgfxinbitmaps;

int16_t *mappt;
int16_t **maparraypt;
int16_t *mapmappt[MAP_LAYERS];
int16_t **mapmaparraypt[MAP_LAYERS];
MapBlock *mapblockstrpt;
MapAnim *mapanimstrpt;
MapAnim *mapanimstrendpt;
int32_t *mapanimseqpt;
unsigned char *mapcmappt;
unsigned char *mapblockgfxpt;
BITMAP **abmTiles;
char mapnovctext[MAP_NOVC_SIZE];

int mapblockcount;
int mapanimseqcount;
size_t mapgfxbytes;
int mapgfxcount;
std::vector<std::array<int32_t, 4>> mapblockgfxnum;

namespace {

// Stands in for block record 0 while the store holds no block record.
MapBlock blankblock;

// Frame arithmetic wraps like the 32-bit fields it works on: a record read
// from a file may hold any value.
int32_t FrameStep(int32_t frame, int by) {
  return static_cast<int32_t>(static_cast<uint32_t>(frame) + static_cast<uint32_t>(by));
}

template <typename T>
void Release(T *&p) {
  std::free(p);
  p = nullptr;
}

}  // namespace

void *MapAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

MapBlock *MapBlockRecord(long n) {
  if (!mapblockstrpt || mapblockcount <= 0) return &blankblock;
  if (n < 0 || n >= mapblockcount) n = 0;
  return &mapblockstrpt[n];
}

MapBlock *MapResolveCell(int16_t v) {
  if (v >= 0) return MapBlockRecord(v);
  if (!mapanimstrpt || v < -(mapanimstrendpt - mapanimstrpt - 1)) return MapBlockRecord(0);
  const MapAnim *anim = mapanimstrendpt + v;
  if (anim->curframe < 0 || anim->curframe >= mapanimseqcount) return MapBlockRecord(0);
  return MapBlockRecord(mapanimseqpt[anim->curframe]);
}

int16_t *MapCell(int x, int y) {
  if (!mappt || x < 0 || y < 0 || x >= mapwidth || y >= mapheight) return nullptr;
  if (maparraypt) return maparraypt[y] + x;
  return mappt + static_cast<long>(y) * mapwidth + x;
}

// Builds the row tables of all present layers; -1 when one cannot be made.
int MapGenerateYLookup(void) {
  for (int n = 0; n < MAP_LAYERS; n++) {
    if (mapmaparraypt[n] && mapmaparraypt[n] == maparraypt) maparraypt = nullptr;
    Release(mapmaparraypt[n]);
    if (!mapmappt[n]) continue;
    int rows = mapheight > 0 ? mapheight : 0;
    int16_t **table = static_cast<int16_t **>(MapAlloc(sizeof(int16_t *) * rows));
    if (!table) return -1;
    for (int y = 0; y < rows; y++) table[y] = mapmappt[n] + static_cast<long>(y) * mapwidth;
    mapmaparraypt[n] = table;
    if (mapmappt[n] == mappt) maparraypt = table;
  }
  return 0;
}

// Makes layer 0..7 current; -1 (nothing changed) when it is absent.
int MapChangeLayer(int layer) {
  if (static_cast<unsigned>(layer) >= MAP_LAYERS || !mapmappt[layer]) return -1;
  mappt = mapmappt[layer];
  maparraypt = mapmaparraypt[layer];
  return layer;
}

// Puts every animation into its starting state.
void MapInitAnims(void) {
  if (!mapanimstrpt) return;
  for (MapAnim *a = mapanimstrendpt - 1; a >= mapanimstrpt && a->animtype != ANIM_END; a--) {
    if (a->animtype == ANIM_PINGPONG_RETURN) a->animtype = ANIM_PINGPONG;
    if (a->animtype == ANIM_PONGPING_RETURN) a->animtype = ANIM_PONGPING;
    if (a->animtype == ANIM_ONCEDONE) a->animtype = ANIM_ONCE;
    bool fromend = a->animtype == ANIM_LOOPBACK || a->animtype == ANIM_PONGPING;
    a->curframe =
        fromend && a->startframe != a->endframe ? FrameStep(a->endframe, -1) : a->startframe;
    a->counter = static_cast<int8_t>(a->delay);
  }
}

namespace {

// Moves one animation a frame on by its type; c is its frame before the step.
void StepAnim(MapAnim *a) {
  int32_t c = a->curframe;
  int32_t next = FrameStep(c, 1), prev = FrameStep(c, -1);
  int32_t after_start = FrameStep(a->startframe, 1);
  switch (a->animtype) {
    case ANIM_LOOP:
      a->curframe = next == a->endframe ? a->startframe : next;
      break;
    case ANIM_LOOPBACK:
      a->curframe = c == a->startframe ? FrameStep(a->endframe, -1) : prev;
      break;
    case ANIM_ONCE:
      a->curframe = next;
      if (next == a->endframe) {
        a->animtype = ANIM_ONCEDONE;
        a->curframe = a->startframe;
      }
      break;
    case ANIM_ONCEHOLD:
      if (c != FrameStep(a->endframe, -1)) a->curframe = next;
      break;
    case ANIM_PINGPONG:
    case ANIM_PONGPING_RETURN:
      a->curframe = next;
      if (next == a->endframe) {
        a->animtype = a->animtype == ANIM_PINGPONG ? ANIM_PINGPONG_RETURN : ANIM_PONGPING;
        a->curframe = prev < a->startframe ? c : prev;
      }
      break;
    case ANIM_PINGPONG_RETURN:
    case ANIM_PONGPING:
      a->curframe = prev;
      if (c == a->startframe) {
        a->animtype = a->animtype == ANIM_PINGPONG_RETURN ? ANIM_PINGPONG : ANIM_PONGPING_RETURN;
        a->curframe = after_start < a->endframe ? after_start : a->startframe;
      }
      break;
    default:
      break;
  }
}

}  // namespace

// Advances every animation by one update.
void MapUpdateAnims(void) {
  if (!mapanimstrpt) return;
  for (MapAnim *a = mapanimstrendpt - 1; a >= mapanimstrpt && a->animtype != ANIM_END; a--) {
    if (a->animtype == ANIM_STILL) continue;
    a->counter = static_cast<int8_t>(static_cast<uint8_t>(a->counter) - 1u);
    if (a->counter >= 0) continue;
    a->counter = static_cast<int8_t>(a->delay);
    if (a->startframe != a->endframe) StepAnim(a);
  }
}

// Releases the whole store; the geometry values stay.
void MapFreeMem(void) {
  for (int n = 0; n < MAP_LAYERS; n++) {
    Release(mapmappt[n]);
    Release(mapmaparraypt[n]);
  }
  mappt = nullptr;
  maparraypt = nullptr;
  Release(mapcmappt);
  Release(mapblockgfxpt);
  Release(mapblockstrpt);
  Release(mapanimseqpt);
  Release(mapanimstrpt);
  mapanimstrendpt = nullptr;
  if (abmTiles) {
    for (BITMAP **b = abmTiles; *b; b++) destroy_bitmap(*b);
    Release(abmTiles);
  }
  std::memset(mapnovctext, 0, sizeof mapnovctext);
  mapblockcount = mapanimseqcount = mapgfxcount = 0;
  mapgfxbytes = 0;
  mapblockgfxnum.clear();
}
