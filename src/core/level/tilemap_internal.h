// What the parts of the tile map engine share and nobody else uses: the
// true sizes of the store's arrays (the header values may name records that
// the file never held), the graphic numbers of the block records until they
// are linked to bitmaps, and cell resolution.
#ifndef VORTANA_TILEMAP_INTERNAL_H
#define VORTANA_TILEMAP_INTERNAL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/level/tilemap.h"

extern int mapblockcount;    // records in mapblockstrpt
extern int mapanimseqcount;  // entries in mapanimseqpt
extern size_t mapgfxbytes;   // bytes in mapblockgfxpt
extern int mapgfxcount;      // bitmaps in abmTiles before its null entry
// Graphic numbers (bg, fg, fg2, fg3) of each block record, from the block
// records' chunk until the records are linked to their bitmaps.
extern std::vector<std::array<int32_t, 4>> mapblockgfxnum;

// Sets maperror to code and the reason MapErrorText gives to the formatted
// phrase, after the chunk being read when the chunk loop is in one. Returns
// -1, the loader's failure.
__attribute__((format(printf, 2, 3))) int MapReject(int code, const char *format, ...);

// malloc that gives a unique pointer for 0 bytes too, so that an empty array
// is told apart from a failed allocation.
void *MapAlloc(size_t bytes);
// Block record n, or record 0 when n names no record, or a blank record
// (no graphic, no flags) when the store holds none.
MapBlock *MapBlockRecord(long n);
// The block a cell value shows, animation resolved; never null.
MapBlock *MapResolveCell(int16_t v);
// The cell (x, y) of the current layer, or null outside it.
int16_t *MapCell(int x, int y);

#endif
