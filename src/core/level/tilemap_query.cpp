// Reading and editing single cells of the current layer by block position or
// by pixel position in map space.
#include <algorithm>

#include "core/level/tilemap.h"
#include "core/level/tilemap_internal.h"

// The block of cell (x, y), animation resolved; block record 0 outside the
// layer (or the blank record when the store holds no block record).
MapBlock *MapGetBlock(int x, int y) {
  const int16_t *cell = MapCell(x, y);
  return cell ? MapResolveCell(*cell) : MapBlockRecord(0);
}

// Writes the low 16 bits of value into cell (x, y); ignored outside the layer.
void MapSetBlock(int x, int y, int value) {
  int16_t *cell = MapCell(x, y);
  if (cell) *cell = static_cast<int16_t>(static_cast<uint16_t>(value));
}

// Which side of a spacing cell a staggered pixel belongs to, by the
// transparent parts of the click-mask graphic: -1, 0 or 1 for the column
// (xory 0) or the row (xory 1).
int MEClickmask(int x, int y, int xory) {
  if (!abmTiles || mapblockgapx <= 0 || mapblockgapy <= 0) return 0;
  int px = x % mapblockgapx, py = y % mapblockgapy;
  if (px < 0 || py < 0) return 0;
  if (px >= mapblockwidth) {
    if (xory == 0) return 0;
    return py >= mapblockstaggery ? 1 : -1;
  }
  if (py >= mapblockheight) {
    if (xory == 1) return 1;
    return px >= mapblockstaggerx ? 0 : -1;
  }
  // A mask number that names no graphic leaves the pixel where it is.
  if (mapclickmask < 0 || mapclickmask >= mapgfxcount) return 0;
  BITMAP *mask = abmTiles[mapclickmask];
  int c = getpixel(mask, px, py);
  bool transparent =
      mapdepth == 8 ? c == 0 : c == makecol_depth(bitmap_color_depth(mask), 255, 0, 255);
  if (!transparent) return 0;
  if (xory == 0) return px < mapblockwidth / 2 ? -1 : 0;
  return py < mapblockheight / 2 ? -1 : 1;
}

namespace {

// n / d for n >= 0 and d > 0; a shift when d is a power of two, as block
// spacings usually are (the collision tests ask this for every probed pixel).
int DivideDown(int n, int d) {
  return (d & (d - 1)) == 0 ? n >> __builtin_ctz(static_cast<unsigned>(d)) : n / d;
}

// The cell under a map pixel, or null outside the map or without a layer.
// inside tells whether the pixel lies within the map.
int16_t *PixelCell(int x, int y, bool *inside) {
  *inside = false;
  if (x < 0 || y < 0 || mapblockgapx <= 0 || mapblockgapy <= 0) return nullptr;
  if (x >= mapwidth * mapblockwidth || y >= mapheight * mapblockheight) return nullptr;
  *inside = true;
  long col, row;
  if (mapblockstaggerx == 0 && mapblockstaggery == 0) {
    col = DivideDown(x, mapblockgapx);
    row = DivideDown(y, mapblockgapy);
  } else {
    int sx = x + mapblockstaggerx, sy = y + mapblockstaggery;
    col = sx / mapblockgapx;
    row = sy / mapblockgapy;
    if (mapclickmask != 0) {
      col += MEClickmask(sx, sy, 0);
      row = 2 * row + MEClickmask(sx, sy, 1);
    }
  }
  col = std::clamp(col, 0L, mapwidth - 1L);
  row = std::clamp(row, 0L, mapheight - 1L);
  return MapCell(static_cast<int>(col), static_cast<int>(row));
}

}  // namespace

// The block under a map pixel; null outside the map.
MapBlock *MapGetBlockInPixels(int x, int y) {
  bool inside;
  const int16_t *cell = PixelCell(x, y, &inside);
  if (!inside) return nullptr;
  return cell ? MapResolveCell(*cell) : MapBlockRecord(0);
}

// Writes the low 16 bits of value into the cell under a map pixel; nothing
// outside the map.
void MapSetBlockInPixels(int x, int y, int value) {
  bool inside;
  int16_t *cell = PixelCell(x, y, &inside);
  if (cell) *cell = static_cast<int16_t>(static_cast<uint16_t>(value));
}
