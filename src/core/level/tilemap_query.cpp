// Reading and editing single cells of a layer by block position or by pixel
// position in map space.
#include <algorithm>

#include "core/level/tilemap.h"

namespace {

// The cell (x, y) of the layer, or null outside it.
const int16_t *Cell(const MapLayer &layer, int x, int y) {
  const MapStore &m = *layer.store;
  if (!layer.cells || x < 0 || y < 0 || x >= m.mapwidth || y >= m.mapheight) return nullptr;
  return layer.cells + static_cast<long>(y) * m.mapwidth + x;
}

// The cell of the store's own layer that the layer view points at.
int16_t *StoreCell(MapStore &store, int layer, const int16_t *cell) {
  if (!cell) return nullptr;
  return store.layers[layer].data() + (cell - store.layers[layer].data());
}

}  // namespace

// The block of cell (x, y), animation resolved; block record 0 outside the
// layer (or the blank record when the store holds no block record).
const MapBlock &MapGetBlock(const MapLayer &layer, int x, int y) {
  const int16_t *cell = Cell(layer, x, y);
  return cell ? MapResolveCell(*layer.store, *layer.anims, *cell) : MapBlockRecord(*layer.store, 0);
}

// Writes the low 16 bits of value into cell (x, y); ignored outside the layer.
void MapSetBlock(MapStore &store, int layer, int x, int y, int value) {
  int16_t *cell = StoreCell(store, layer, Cell(StoreLayer(store, layer), x, y));
  if (cell) *cell = static_cast<int16_t>(static_cast<uint16_t>(value));
}

namespace {

// Whether a pixel of the click-mask graphic is see-through: the mask colour
// (255, 0, 255), which colour index 0 of an 8-bit graphic stands for.
bool ClickMaskClear(const MapStore &m, int px, int py) {
  int bpp = m.mapdepth <= 8 ? 1 : m.mapdepth <= 16 ? 2 : m.mapdepth == 24 ? 3 : 4;
  size_t graphic = static_cast<size_t>(m.mapblockwidth) * m.mapblockheight * bpp;
  size_t at = graphic * static_cast<size_t>(m.mapclickmask) +
              (static_cast<size_t>(py) * m.mapblockwidth + px) * bpp;
  if (at + bpp > m.graphics.size()) return false;
  const uint8_t *p = m.graphics.data() + at;
  switch (m.mapdepth) {
    case 8: {
      size_t i = 3 * size_t{p[0]};
      bool magenta = i + 2 < m.palette.size() && m.palette[i] == 255 && m.palette[i + 1] == 0 &&
                     m.palette[i + 2] == 255;
      return p[0] == 0 || magenta;
    }
    case 15: return (((p[0] << 8) | p[1]) & 0x7FFF) == 0x7C1F;
    case 16: return ((p[0] << 8) | p[1]) == 0xF81F;
    case 24: return p[0] == 255 && p[1] == 0 && p[2] == 255;
    case 32: return p[1] == 255 && p[2] == 0 && p[3] == 255;
    default: return false;
  }
}

}  // namespace

// Which side of a spacing cell a staggered pixel belongs to: -1, 0 or 1 for
// the column (xory 0) or the row (xory 1).
int MEClickmask(const MapStore &m, int x, int y, int xory) {
  if (m.graphics.empty() || m.mapblockgapx <= 0 || m.mapblockgapy <= 0) return 0;
  int px = x % m.mapblockgapx;
  int py = y % m.mapblockgapy;
  if (px < 0 || py < 0) return 0;
  if (px >= m.mapblockwidth) {
    if (xory == 0) return 0;
    return py >= m.mapblockstaggery ? 1 : -1;
  }
  if (py >= m.mapblockheight) {
    if (xory == 1) return 1;
    return px >= m.mapblockstaggerx ? 0 : -1;
  }
  // A mask number that names no graphic leaves the pixel where it is.
  if (m.mapclickmask < 0 || m.mapclickmask >= m.mapnumblockgfx) return 0;
  if (!ClickMaskClear(m, px, py)) return 0;
  if (xory == 0) return px < m.mapblockwidth / 2 ? -1 : 0;
  return py < m.mapblockheight / 2 ? -1 : 1;
}

namespace {

// n / d for n >= 0 and d > 0; a shift when d is a power of two, as block
// spacings usually are.
int DivideDown(int n, int d) {
  return (d & (d - 1)) == 0 ? n >> __builtin_ctz(static_cast<unsigned>(d)) : n / d;
}

}  // namespace

const int16_t *MapPixelCell(const MapLayer &layer, int x, int y, int *column, int *row) {
  const MapStore &m = *layer.store;
  if (x < 0 || y < 0 || m.mapblockgapx <= 0 || m.mapblockgapy <= 0) return nullptr;
  if (x >= m.mapwidth * m.mapblockwidth || y >= m.mapheight * m.mapblockheight) return nullptr;
  long col, r;
  if (m.mapblockstaggerx == 0 && m.mapblockstaggery == 0) {
    col = DivideDown(x, m.mapblockgapx);
    r = DivideDown(y, m.mapblockgapy);
  } else {
    int sx = x + m.mapblockstaggerx;
    int sy = y + m.mapblockstaggery;
    col = sx / m.mapblockgapx;
    r = sy / m.mapblockgapy;
    if (m.mapclickmask != 0) {
      col += MEClickmask(m, sx, sy, 0);
      r = 2 * r + MEClickmask(m, sx, sy, 1);
    }
  }
  *column = static_cast<int>(std::clamp(col, 0L, m.mapwidth - 1L));
  *row = static_cast<int>(std::clamp(r, 0L, m.mapheight - 1L));
  return Cell(layer, *column, *row);
}

// The block under a map pixel; null outside the map.
const MapBlock *MapGetBlockInPixels(const MapLayer &layer, int x, int y) {
  const MapStore &m = *layer.store;
  if (x < 0 || y < 0 || m.mapblockgapx <= 0 || m.mapblockgapy <= 0) return nullptr;
  if (x >= m.mapwidth * m.mapblockwidth || y >= m.mapheight * m.mapblockheight) return nullptr;
  int column = 0, row = 0;
  const int16_t *cell = MapPixelCell(layer, x, y, &column, &row);
  return cell ? &MapResolveCell(m, *layer.anims, *cell) : &MapBlockRecord(m, 0);
}

// Writes the low 16 bits of value into the cell under a map pixel; nothing
// outside the map.
void MapSetBlockInPixels(MapStore &store, int layer, int x, int y, int value) {
  int column = 0, row = 0;
  int16_t *cell = StoreCell(store, layer, MapPixelCell(StoreLayer(store, layer), x, y, &column, &row));
  if (cell) *cell = static_cast<int16_t>(static_cast<uint16_t>(value));
}
