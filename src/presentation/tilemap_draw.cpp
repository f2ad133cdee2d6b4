// Drawing a layer into a bitmap, solid or with masked blocks. Cells outside
// the layer are not drawn, so any offset and rectangle is safe.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "presentation/tiles.h"

namespace {

enum DrawMode { DRAW_SOLID, DRAW_MASKED_FLAG, DRAW_MASKED_ALL };

// The part of a block at (x, y) inside dest's clip rectangle, in the
// block's own coordinates; empty when x0 >= x1 or y0 >= y1.
struct Visible {
  int x0, y0, x1, y1;
};

Visible ClipBlock(const BITMAP *dest, const BITMAP *g, int x, int y) {
  return Visible{std::max(0, dest->cl - x), std::max(0, dest->ct - y), std::min(g->w, dest->cr - x),
                 std::min(g->h, dest->cb - y)};
}

// Whether a block can be copied row by row into dest: both memory bitmaps
// of the same depth. (The library's blit costs more than the copy itself
// for blocks this small, and the playfield needs some 600 a frame.)
bool DirectCopy(BITMAP *dest, BITMAP *g) {
  return is_memory_bitmap(dest) && bitmap_color_depth(dest) == bitmap_color_depth(g);
}

int BytesPerPixel(BITMAP *b) { return (bitmap_color_depth(b) + 7) / 8; }

void CopySolid(BITMAP *dest, BITMAP *g, int x, int y) {
  Visible v = ClipBlock(dest, g, x, y);
  if (v.x0 >= v.x1 || v.y0 >= v.y1) return;
  int bpp = BytesPerPixel(g);
  size_t bytes = static_cast<size_t>(v.x1 - v.x0) * bpp;
  for (int j = v.y0; j < v.y1; j++)
    std::memcpy(dest->line[y + j] + (x + v.x0) * bpp, g->line[j] + v.x0 * bpp, bytes);
}

// Masked copy of a 15- or 16-bit block: mask-coloured pixels are skipped.
void CopyMasked16(BITMAP *dest, BITMAP *g, int x, int y) {
  Visible v = ClipBlock(dest, g, x, y);
  const uint16_t mask = static_cast<uint16_t>(bitmap_mask_color(g));
  for (int j = v.y0; j < v.y1; j++) {
    const uint16_t *src = reinterpret_cast<const uint16_t *>(g->line[j]);
    uint16_t *dst = reinterpret_cast<uint16_t *>(dest->line[y + j]) + x;
    for (int i = v.x0; i < v.x1; i++) dst[i] = src[i] != mask ? src[i] : dst[i];
  }
}

// Masked copy into a bitmap of another depth, pixel by pixel with colour
// conversion (the library's masked blit needs equal depths).
void CopyMaskedConverting(BITMAP *dest, BITMAP *g, int x, int y) {
  Visible v = ClipBlock(dest, g, x, y);
  int from = bitmap_color_depth(g), to = bitmap_color_depth(dest), mask = bitmap_mask_color(g);
  for (int j = v.y0; j < v.y1; j++)
    for (int i = v.x0; i < v.x1; i++) {
      int c = getpixel(g, i, j);
      if (c == mask) continue;
      putpixel(dest, x + i, y + j,
               makecol_depth(to, getr_depth(from, c), getg_depth(from, c), getb_depth(from, c)));
    }
}

// What a drawing call draws: the layer's cells and the tiles of their
// graphics, into dest.
struct Drawing {
  BITMAP *dest;
  const MapTiles &tiles;
  const MapLayer &layer;
  const MapStore &m;
};

// One block's background at (x, y): solid, or masked and skipping graphic 0
// when the mode (or, for DRAW_MASKED_FLAG, the block's flag) asks for it.
void DrawBlock(const Drawing &d, const MapBlock &b, int x, int y, DrawMode mode) {
  if (b.bggfx < 0 || b.bggfx >= static_cast<int32_t>(d.tiles.bitmaps.size())) return;
  BITMAP *g = d.tiles.bitmaps[static_cast<size_t>(b.bggfx)];
  if (!g) return;
  BITMAP *dest = d.dest;
  bool masked = mode == DRAW_MASKED_ALL || (mode == DRAW_MASKED_FLAG && (b.flags & BLOCK_MASKED));
  bool direct = DirectCopy(dest, g);
  if (!masked) {
    if (direct)
      CopySolid(dest, g, x, y);
    else
      blit(g, dest, 0, 0, x, y, d.m.mapblockwidth, d.m.mapblockheight);
    return;
  }
  if (b.bggfx == 0) return;
  if (bitmap_color_depth(dest) != bitmap_color_depth(g))
    CopyMaskedConverting(dest, g, x, y);
  else if (direct && BytesPerPixel(g) == 2)
    CopyMasked16(dest, g, x, y);
  else
    masked_blit(g, dest, 0, 0, x, y, d.m.mapblockwidth, d.m.mapblockheight);
}

// The visible span of a drawing call: the clip rectangle set on dest.
struct Span {
  int right, bottom;  // exclusive
};

// Draws the cells of one layer row from column col on, the first at pixel
// x, while x is left of span.right.
void DrawRow(const Drawing &d, int row, int col, long x, int y, const Span &span, DrawMode mode) {
  const MapStore &m = d.m;
  if (row < 0 || row >= m.mapheight) return;
  if (col < 0) {
    x += static_cast<long>(-col) * m.mapblockgapx;
    col = 0;
  }
  const int16_t *cells = d.layer.cells + static_cast<long>(row) * m.mapwidth;
  for (; x < span.right && col < m.mapwidth; col++, x += m.mapblockgapx)
    DrawBlock(d, MapResolveCell(m, *d.layer.anims, cells[col]), static_cast<int>(x), y, mode);
}

void DrawUnstaggered(const Drawing &d, int xo, int yo, int x, int y, const Span &span,
                     DrawMode mode) {
  const MapStore &m = d.m;
  int col = xo / m.mapblockgapx;
  int row = yo / m.mapblockgapy;
  long left = static_cast<long>(x) - xo % m.mapblockgapx;
  long top = static_cast<long>(y) - yo % m.mapblockgapy;
  if (row < 0) {
    top += static_cast<long>(-row) * m.mapblockgapy;
    row = 0;
  }
  for (; top < span.bottom && row < m.mapheight; row++, top += m.mapblockgapy)
    DrawRow(d, row, col, left, static_cast<int>(top), span, mode);
}

// Each step down holds an even row and an odd row shifted by the stagger.
void DrawStaggered(const Drawing &d, int xo, int yo, int x, int y, const Span &span) {
  const MapStore &m = d.m;
  int col = xo / m.mapblockgapx;
  long row = 2L * (yo / m.mapblockgapy);
  long left = static_cast<long>(x) - xo % m.mapblockgapx - m.mapblockgapx;
  long top = static_cast<long>(y) - yo % m.mapblockgapy - m.mapblockgapy;
  if (row < 0) {
    top += (-row / 2) * m.mapblockgapy;
    row = 0;
  }
  for (; top < span.bottom && row < m.mapheight; row += 2, top += m.mapblockgapy) {
    DrawRow(d, static_cast<int>(row), col, left, static_cast<int>(top), span, DRAW_MASKED_ALL);
    DrawRow(d, static_cast<int>(row + 1), col, left + m.mapblockstaggerx,
            static_cast<int>(top + m.mapblockstaggery), span, DRAW_MASKED_ALL);
  }
}

// Clips dest to the rectangle for the lifetime of the guard and restores
// its clipping rectangle as it was. (Blits clip to the rectangle whatever
// the bitmap's clip state, and setting the rectangle leaves the state alone.)
struct ClipGuard {
  BITMAP *bmp;
  int x1, y1, x2, y2;
  ClipGuard(BITMAP *b, int x, int y, int w, int h) : bmp(b) {
    get_clip_rect(b, &x1, &y1, &x2, &y2);
    set_clip_rect(b, x, y, x + w - 1, y + h - 1);
  }
  ~ClipGuard() { set_clip_rect(bmp, x1, y1, x2, y2); }
  ClipGuard(const ClipGuard &) = delete;
  ClipGuard &operator=(const ClipGuard &) = delete;
};

bool Staggered(const MapStore &m) { return m.mapblockstaggerx != 0 || m.mapblockstaggery != 0; }

// Whether a drawing call has anything to draw: a layer and a rectangle that
// meets the bitmap.
bool Drawable(const MapLayer &layer, BITMAP *dest, int x, int y, int w, int h) {
  if (!layer.store || !layer.cells || !dest) return false;
  if (layer.store->mapblockgapx <= 0 || layer.store->mapblockgapy <= 0) return false;
  if (w <= 0 || h <= 0 || x >= dest->w || y >= dest->h) return false;
  return static_cast<long>(x) + w > 0 && static_cast<long>(y) + h > 0;
}

void Draw(BITMAP *dest, const MapTiles &tiles, const MapLayer &layer, int mapxo, int mapyo, int x,
          int y, int w, int h, DrawMode mode) {
  if (!Drawable(layer, dest, x, y, w, h)) return;
  const MapStore &m = *layer.store;
  long right = std::min(static_cast<long>(x) + w, static_cast<long>(dest->w));
  long bottom = std::min(static_cast<long>(y) + h, static_cast<long>(dest->h));
  ClipGuard clip(dest, x, y, static_cast<int>(right - x), static_cast<int>(bottom - y));
  Span span{static_cast<int>(right), static_cast<int>(bottom)};
  int xo = static_cast<int>(
      std::clamp(static_cast<long>(mapxo) - m.mapblockstaggerx, -0x40000000L, 0x40000000L));
  int yo = static_cast<int>(
      std::clamp(static_cast<long>(mapyo) - m.mapblockstaggery, -0x40000000L, 0x40000000L));
  Drawing d{dest, tiles, layer, m};
  if (Staggered(m))
    DrawStaggered(d, xo, yo, x, y, span);
  else
    DrawUnstaggered(d, xo, yo, x, y, span, mode);
}

}  // namespace

void MapDrawBG(BITMAP *dest, const MapTiles &tiles, const MapLayer &layer, int mapxo, int mapyo,
               int x, int y, int w, int h) {
  Draw(dest, tiles, layer, mapxo, mapyo, x, y, w, h, DRAW_SOLID);
}

void MapDrawBGT(BITMAP *dest, const MapTiles &tiles, const MapLayer &layer, int mapxo, int mapyo,
                int x, int y, int w, int h) {
  Draw(dest, tiles, layer, mapxo, mapyo, x, y, w, h, DRAW_MASKED_FLAG);
}
