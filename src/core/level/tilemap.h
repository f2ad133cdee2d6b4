// The tile map engine: loads an FMP map file into the one map store, makes a
// bitmap per block graphic at the frames' depth, draws the current layer and
// reads and edits cells by block or pixel position.
//
// Callers: the level set-up and drawing (map), the world tick, objects and the
// crash test (game), the map tools. Everything runs on the main thread.
#ifndef VORTANA_TILEMAP_H
#define VORTANA_TILEMAP_H

#include <allegro.h>

#include <cstdint>

enum { MAP_LAYERS = 8, MAP_NOVC_SIZE = 70 };

// The most cells a map's layers may hold together: 16,777,216 (32 MiB of
// cells), some 120 times the shipped cave's two layers of 5000 x 14. Run-
// encoded layers let a small file claim far more; a map above this is
// refused as malformed before its layers are allocated.
constexpr long MAP_MAX_CELLS = 1L << 24;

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

// One block record. After loading, the graphic fields reference the block
// bitmaps: bggfx always (graphic 0 included), the others or null when 0. A
// field naming a graphic the map does not have is null (nothing is drawn).
struct MapBlock {
  BITMAP *bggfx;
  BITMAP *fggfx;
  BITMAP *fggfx2;
  BITMAP *fggfx3;
  int32_t uservalue1;  // the game's object spawn code
  int32_t uservalue2;
  int16_t usershort1;
  int16_t usershort2;
  uint8_t userbyte1;
  uint8_t userbyte2;
  uint8_t userbyte3;
  uint8_t flags;  // BLOCK_MASKED, BLOCK_OPEN and six bits carried unchanged
};

// One animation record; it shows block mapanimseqpt[curframe].
struct MapAnim {
  uint8_t animtype;
  uint8_t delay;   // reload value of counter
  int8_t counter;  // countdown to the next step (signed: delays 128..255 wrap)
  uint8_t userbyte;
  int32_t curframe;
  int32_t startframe;
  int32_t endframe;  // one past the last frame
};

// Error codes left in maperror by MapLoad.
enum {
  MER_NONE = 0,
  MER_OUTOFMEM = 1,
  MER_MAPLOADERROR = 2,
  MER_NOOPEN = 3,
  MER_NOSCREEN = 4,
  MER_CVBFAILED = 6,
  MER_MAPTOONEW = 7,
};

// Geometry and format of the loaded map.
extern int16_t mapwidth, mapheight;            // in blocks
extern int16_t mapblockwidth, mapblockheight;  // in pixels
extern int16_t mapdepth;                       // bits per pixel (the screen's after loading)
extern int mapaltdepth;
extern int16_t mapblockstrsize, mapnumblockstr, mapnumblockgfx;
extern int mapislsb, maptype;
extern int mapblockgapx, mapblockgapy, mapblockstaggerx, mapblockstaggery;
extern int mapclickmask;
extern int maperror;         // MER_* of the last load
extern int mapgfxinbitmaps;  // 0 before the first MapLoad, 2 after

// The store. Cell values: v >= 0 names block record v, v < 0 the animation
// record at mapanimstrendpt + v.
extern int16_t *mappt;                       // cells of the current layer
extern int16_t **maparraypt;                 // row table of the current layer, or null
extern int16_t *mapmappt[MAP_LAYERS];        // layers 0..7, null when absent
extern int16_t **mapmaparraypt[MAP_LAYERS];  // their row tables
extern MapBlock *mapblockstrpt;              // mapnumblockstr block records
extern MapAnim *mapanimstrpt;                // the terminator, then the animation records
extern MapAnim *mapanimstrendpt;             // just past the last animation record
extern int32_t *mapanimseqpt;                // frame sequence list: block record numbers
extern unsigned char *mapcmappt;             // palette (768 bytes) or null
extern unsigned char *mapblockgfxpt;         // block graphics at the frames' depth
extern BITMAP **abmTiles;                    // bitmap per graphic, null-terminated
extern char mapnovctext[MAP_NOVC_SIZE];

// Loading (returns 0, or -1 with maperror set).
int MapLoad(const char *filename);
// Why the last load failed, as a phrase; for a broken file it names the
// chunk and the byte of the file where the fault was found ("chunk BKDT at
// byte 1234: ..."). Empty after a success.
const char *MapErrorText(void);
int MapRealLoad(const char *filename);
int MapRealDecode(PACKFILE *file, long length);
// Checks the container header of an open file and runs MapRealDecode (the
// part of MapRealLoad after opening; a bad header keeps the old map).
int MapReadContainer(PACKFILE *file);
// Chunk decoders; each takes the 8-byte chunk header followed by its data.
int MapDecodeMPHD(unsigned char *chunk);
int MapDecodeBKDT(unsigned char *chunk);
int MapDecodeANDT(unsigned char *chunk);
int MapDecodeLayer(unsigned char *chunk, int layer);

// The store.
int MapGenerateYLookup(void);
int MapChangeLayer(int layer);
void MapInitAnims(void);
void MapUpdateAnims(void);
void MapFreeMem(void);

// Block graphics preparation (run by the loader).
int MapRelocate(void);
int MapRelocate2(void);

// Drawing the current layer; the map pixel (mapxo, mapyo) lands at (x, y).
void MapDrawBG(BITMAP *dest, int mapxo, int mapyo, int x, int y, int w, int h);
void MapDrawBGT(BITMAP *dest, int mapxo, int mapyo, int x, int y, int w, int h);

// Queries and edits of the current layer. Out-of-layer block positions read
// block record 0 and ignore writes; pixel queries outside the map give null.
// Cells and animation frames that name absent records read block record 0.
// While the store holds no block record at all (before a load, after a
// failed one), block record 0 is a blank record: no graphics, no flags,
// user values 0. The results are never null except outside the map.
MapBlock *MapGetBlock(int x, int y);
void MapSetBlock(int x, int y, int value);
MapBlock *MapGetBlockInPixels(int x, int y);
void MapSetBlockInPixels(int x, int y, int value);
int MEClickmask(int x, int y, int xory);

#endif
