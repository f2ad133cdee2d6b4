// The pictures of a map: one bitmap per block graphic at the frames' depth,
// made from a store loaded with its graphics, and the drawing of a layer
// with them; and the reading of a map file that the game library packed.
//
// Callers: the level of a game and its frame (gamedraw), the map tools, the
// tests.
#ifndef VORTANA_PRESENTATION_TILES_H
#define VORTANA_PRESENTATION_TILES_H

#include <allegro.h>

#include <cstdint>
#include <vector>

#include "core/level/tilemap.h"

struct MapTiles {
  std::vector<BITMAP *> bitmaps;  // graphic n, or null for one that could not be made
  int depth = 0;                  // their colour depth
};

// Makes the bitmaps of the store's graphics at the current colour depth
// (a graphics mode must be set). 0, or -1 with *error saying why (graphics
// missing or fewer than the header says, an 8-bit map without a palette,
// no memory); then *tiles is empty.
int MakeMapTiles(const MapStore &store, MapTiles *tiles, MapError *error);
void FreeMapTiles(MapTiles *tiles);

// The bytes of a map file, plain or written by the game library's packfile
// routines (packed, or unpacked behind the library's mark): a regular file
// of at most MAP_MAX_FILE_SIZE bytes (unpacked). 0, or -1 with *error
// saying why.
int MapReadPackedFile(const char *path, std::vector<uint8_t> *bytes, MapError *error);
// The same for bytes already read from path: the library's mark is taken
// off them, and a packed file is read again through the library, which
// unpacks only from the file.
int MapUnpackBytes(const char *path, std::vector<uint8_t> *bytes, MapError *error);
// A map file read (packed or not), decoded with its graphics and made into
// tiles. 0, or -1 with *error saying why.
int MapLoadForDrawing(const char *path, MapStore *store, MapTiles *tiles, MapError *error);

// Draws a layer with its tiles; the map pixel (mapxo, mapyo) lands at (x, y)
// of dest, within the rectangle w x h. MapDrawBG draws every block solid
// (masked on a staggered map), MapDrawBGT lets the blocks flagged
// BLOCK_MASKED show what is behind them. Cells outside the layer are not
// drawn, so any offset and rectangle is safe.
void MapDrawBG(BITMAP *dest, const MapTiles &tiles, const MapLayer &layer, int mapxo, int mapyo,
               int x, int y, int w, int h);
void MapDrawBGT(BITMAP *dest, const MapTiles &tiles, const MapLayer &layer, int mapxo, int mapyo,
                int x, int y, int w, int h);

#endif
