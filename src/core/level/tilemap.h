// The tile map engine's reader and store: an FMP map file read from its
// bytes into a MapStore (the block records, the animations, up to eight
// layers of cells and, when asked for, the block graphics as the file holds
// them), and the reading and editing of cells by block or pixel position.
// It knows nothing of pictures: the presentation makes the bitmaps of the
// graphics and draws the layers (presentation/tiles.h).
//
// A store is a plain value: several can be held at once, by several
// threads, and a copy is a copy.
//
// Callers: the world (the level of a game, map.h), the application and the
// tools (loading a level), the presentation (its graphics, drawing), the
// tests.
#ifndef VORTANA_CORE_LEVEL_TILEMAP_H
#define VORTANA_CORE_LEVEL_TILEMAP_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum { MAP_LAYERS = 8, MAP_NOVC_SIZE = 70 };

// The most cells a map's layers may hold together: 16,777,216 (32 MiB of
// cells), some 120 times the shipped cave's two layers of 5000 x 14. Run-
// encoded layers let a small file claim far more; a map above this is
// refused as malformed before its layers are allocated.
constexpr long MAP_MAX_CELLS = 1L << 24;
// The largest map file read: the largest layers, generous graphics. The
// shipped cave takes under 1 MiB.
constexpr size_t MAP_MAX_FILE_SIZE = size_t{64} << 20;

// Block flags.
enum { BLOCK_MASKED = 0x10, BLOCK_OPEN = 0x20 };

// Animation types of MapAnim::animtype.
enum {
  ANIM_STILL = 0,
  ANIM_LOOP = 1,
  ANIM_LOOPBACK = 2,
  ANIM_ONCE = 3,
  ANIM_ONCEHOLD = 4,
  ANIM_PINGPONG = 5,
  ANIM_PONGPING = 6,
  ANIM_PONGPING_RETURN = 7,
  ANIM_PINGPONG_RETURN = 8,
  ANIM_ONCEDONE = 9,
  ANIM_END = 255,
};

// One block record. The graphic fields name block graphics by number:
// bggfx always (graphic 0 included), the others none when 0. A number the
// map has no graphic for draws nothing.
struct MapBlock {
  int32_t bggfx;
  int32_t fggfx;
  int32_t fggfx2;
  int32_t fggfx3;
  int32_t uservalue1;  // the game's object spawn code
  int32_t uservalue2;
  int16_t usershort1;
  int16_t usershort2;
  uint8_t userbyte1;
  uint8_t userbyte2;
  uint8_t userbyte3;
  uint8_t flags;  // BLOCK_MASKED, BLOCK_OPEN and six bits carried unchanged
};

// One animation record; it shows block animseq[curframe].
struct MapAnim {
  uint8_t animtype;
  uint8_t delay;   // reload value of counter
  int8_t counter;  // countdown to the next step (signed: delays 128..255 wrap)
  uint8_t userbyte;
  int32_t curframe;
  int32_t startframe;
  int32_t endframe;  // one past the last frame
};

// Error codes of a failed load.
enum {
  MER_NONE = 0,
  MER_OUTOFMEM = 1,
  MER_MAPLOADERROR = 2,
  MER_NOOPEN = 3,
  MER_NOSCREEN = 4,
  MER_CVBFAILED = 6,
  MER_MAPTOONEW = 7,
};

// Why a load failed: the code and a phrase that names the chunk and the
// byte of the file where a broken file goes wrong ("chunk BKDT at byte
// 1234: ..."). Code MER_NONE and an empty text after a success.
struct MapError {
  int maperror = MER_NONE;
  char text[256] = "";
};

// A map as the file holds it. Cell values: v >= 0 names block record v,
// v < 0 the animation record anims[anims.size() + v].
struct MapStore {
  // The header.
  int16_t mapwidth = 0, mapheight = 0;            // in blocks
  int16_t mapblockwidth = 0, mapblockheight = 0;  // in pixels
  int16_t mapdepth = 0;                           // bits per pixel of the graphics held
  int16_t mapblockstrsize = 0, mapnumblockstr = 0, mapnumblockgfx = 0;
  int mapislsb = 0, maptype = 0;
  int mapblockgapx = 0, mapblockgapy = 0, mapblockstaggerx = 0, mapblockstaggery = 0;
  int mapclickmask = 0;
  // The contents.
  std::vector<MapBlock> blocks;
  std::vector<MapAnim> anims;     // the end record first, then the animation records
  std::vector<int32_t> animseq;   // frame sequence list: block record numbers
  std::array<std::vector<int16_t>, MAP_LAYERS> layers;  // row by row; empty when absent
  std::vector<uint8_t> palette;   // 768 bytes, or empty
  std::vector<uint8_t> graphics;  // the block graphics at mapdepth, when loaded with them
  char novctext[MAP_NOVC_SIZE] = {};
};

// What a load keeps besides the cells and records.
enum {
  MAPLOAD_CELLS = 0,     // the rules' part only: no graphics, no palette
  MAPLOAD_GRAPHICS = 1,  // the 15- to 32-bit graphics (BGFX) and the palette
  MAPLOAD_EIGHTBIT = 2,  // with MAPLOAD_GRAPHICS: the 8-bit graphics (AGFX) where a map has them
};

// Reads a map from the bytes of its file into *store (a fresh store; on a
// failure *store is empty). 0, or -1 with *error saying why. Nothing is read
// outside the bytes given.
int MapDecode(const uint8_t *bytes, size_t size, int flags, MapStore *store, MapError *error);
// The bytes of a map file: a regular file (links followed) of at most
// MAP_MAX_FILE_SIZE bytes, never waited on. 0, or -1 with *error saying why.
int MapReadFile(const char *path, std::vector<uint8_t> *bytes, MapError *error);
// Both: the file read and decoded.
int MapLoad(const char *path, int flags, MapStore *store, MapError *error);
// Why a load failed, as a phrase; empty after a success.
const char *MapErrorText(const MapError &error);

// Puts every animation into its starting state.
void MapInitAnims(std::vector<MapAnim> &anims);
// Advances every animation by one update.
void MapUpdateAnims(std::vector<MapAnim> &anims);

// Block record n, or record 0 when n names no record, or a blank record (no
// graphic, no flags, user values 0) when the store holds none.
const MapBlock &MapBlockRecord(const MapStore &store, long n);
// The block a cell value shows with these animation records (the store's
// own, or a game's stepped copy), animation resolved.
const MapBlock &MapResolveCell(const MapStore &store, const std::vector<MapAnim> &anims,
                               int16_t v);

// A layer's cells as something to read and draw: the store's own layer, or
// a game's copy of it, with the animations that resolve its cells.
struct MapLayer {
  const MapStore *store;
  const int16_t *cells;  // mapwidth x mapheight, row by row; null when absent
  const std::vector<MapAnim> *anims;
};
MapLayer StoreLayer(const MapStore &store, int layer);

// Queries of a layer and edits of a store's layer. Out-of-layer block
// positions read block record 0 and ignore writes; pixel queries outside
// the map give null. Cells and animation frames that name absent records
// read block record 0.
const MapBlock &MapGetBlock(const MapLayer &layer, int x, int y);
void MapSetBlock(MapStore &store, int layer, int x, int y, int value);
const MapBlock *MapGetBlockInPixels(const MapLayer &layer, int x, int y);
void MapSetBlockInPixels(MapStore &store, int layer, int x, int y, int value);
// The cell under a map pixel, or null outside the map, with the column and
// row it lies in.
const int16_t *MapPixelCell(const MapLayer &layer, int x, int y, int *column, int *row);
// Which side of a spacing cell a staggered pixel belongs to, by the
// transparent pixels of the click-mask graphic (none without graphics).
int MEClickmask(const MapStore &store, int x, int y, int xory);

#endif
