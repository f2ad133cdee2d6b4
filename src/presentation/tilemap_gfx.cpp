// Block graphics preparation: the file's raw graphics become one bitmap per
// graphic at the frames' depth, and the block records are linked to them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/level/tilemap.h"
#include "core/level/tilemap_internal.h"

namespace {

int FailRelocate(int code, const char *why) {
  MapFreeMem();
  return MapReject(code, "%s", why);
}

int ScreenBytesPerPixel(int depth) {
  return depth <= 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4;
}

// Bytes one source pixel takes: the format's five depths; any other depth
// is not converted, but its data must still hold a byte per pixel.
int SourceBytesPerPixel(int depth) {
  switch (depth) {
    case 15:
    case 16:
      return 2;
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 1;
  }
}

int Widen5(int v) { return (v << 3) | (v >> 2); }
int Widen6(int v) { return (v << 2) | (v >> 4); }

// Screen value of one colour of a deep source; on an 8-bit screen the
// transparent colour becomes index 0.
int ColourValue(int r, int g, int b, int screendepth) {
  if (screendepth == 8 && r == 255 && g == 0 && b == 255) return 0;
  return makecol(r, g, b);
}

// Screen value of the source pixel at src, by the source depth.
int PixelValue(const unsigned char *src, int depth, int screendepth) {
  switch (depth) {
    case 8: {
      int i = src[0];
      if (screendepth == 8) return i;
      if (i == 0) return makecol(255, 0, 255);
      return makecol(mapcmappt[3 * i], mapcmappt[3 * i + 1], mapcmappt[3 * i + 2]);
    }
    case 15: {
      int v = (src[0] << 8) | src[1];
      return ColourValue(Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31),
                         screendepth);
    }
    case 16: {
      int v = (src[0] << 8) | src[1];
      return ColourValue(Widen5(v >> 11), Widen6((v >> 5) & 63), Widen5(v & 31), screendepth);
    }
    case 24:
      return ColourValue(src[0], src[1], src[2], screendepth);
    case 32:
      return ColourValue(src[1], src[2], src[3], screendepth);
    default:
      return 0;
  }
}

// Stores a screen value in the converted data's format for the depth.
void StorePixel(unsigned char *dst, int value, int screendepth) {
  switch (ScreenBytesPerPixel(screendepth)) {
    case 1:
      dst[0] = static_cast<unsigned char>(value);
      break;
    case 2: {
      uint16_t v = static_cast<uint16_t>(value);
      std::memcpy(dst, &v, 2);
      break;
    }
    case 3:
      dst[0] = static_cast<unsigned char>(value >> 16);
      dst[1] = static_cast<unsigned char>(value >> 8);
      dst[2] = static_cast<unsigned char>(value);
      break;
    default:
      dst[0] = 0;
      dst[1] = static_cast<unsigned char>(value >> 16);
      dst[2] = static_cast<unsigned char>(value >> 8);
      dst[3] = static_cast<unsigned char>(value);
      break;
  }
}

// Whether the raw graphics hold every graphic the header announces, and an
// 8-bit map converted for a deeper screen has its palette; when not, why.
bool GraphicsPresent(size_t pixels, int screendepth, char *why, size_t whysize) {
  if (pixels == 0) return true;
  if (!mapblockgfxpt || mapgfxbytes / SourceBytesPerPixel(mapdepth) < pixels) {
    std::snprintf(why, whysize,
                  "the block graphics (chunk BGFX) hold %zu bytes, %d graphics of %d x %d pixels "
                  "at %d bits need %zu",
                  mapgfxbytes, mapnumblockgfx, mapblockwidth, mapblockheight, mapdepth,
                  pixels * SourceBytesPerPixel(mapdepth));
    return false;
  }
  if (mapdepth == 8 && screendepth > 8 && !mapcmappt) {
    std::snprintf(why, whysize, "8-bit block graphics without a palette (chunk CMAP)");
    return false;
  }
  return true;
}

bool KnownDepth(int depth) {
  return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

}  // namespace

// Converts the raw graphics to the depth the frames are drawn in (new
// bitmaps get it; a 32-bit desktop screen shows 16-bit frames), then makes
// the bitmaps.
int MapRelocate(void) {
  if (!screen) return FailRelocate(MER_NOSCREEN, "no graphics mode is set");
  int depth = get_color_depth();
  size_t pixels = static_cast<size_t>(mapnumblockgfx) * static_cast<size_t>(mapblockwidth) *
                  static_cast<size_t>(mapblockheight);
  char why[160];
  if (!GraphicsPresent(pixels, depth, why, sizeof why)) return FailRelocate(MER_MAPLOADERROR, why);
  int outbpp = ScreenBytesPerPixel(depth);
  unsigned char *converted = static_cast<unsigned char *>(MapAlloc(pixels * outbpp));
  if (!converted) return FailRelocate(MER_OUTOFMEM, "out of memory for the block graphics");
  int inbpp = KnownDepth(mapdepth) ? SourceBytesPerPixel(mapdepth) : 0;
  const unsigned char *src = mapblockgfxpt;
  for (size_t i = 0; i < pixels; i++, src += inbpp)
    StorePixel(converted + i * outbpp, PixelValue(src, mapdepth, depth), depth);
  std::free(mapblockgfxpt);
  mapblockgfxpt = converted;
  mapgfxbytes = pixels * outbpp;
  mapdepth = static_cast<int16_t>(depth);
  return MapRelocate2();
}

namespace {

// Fills a block bitmap from the converted data of one graphic.
void FillBitmap(BITMAP *bmp, const unsigned char *src) {
  int depth = bitmap_color_depth(bmp);
  int bpp = ScreenBytesPerPixel(depth);
  for (int y = 0; y < bmp->h; y++) {
    for (int x = 0; x < bmp->w; x++, src += bpp) {
      switch (bpp) {
        case 1:
          _putpixel(bmp, x, y, src[0]);
          break;
        case 2: {
          uint16_t v;
          std::memcpy(&v, src, 2);
          _putpixel16(bmp, x, y, v);
          break;
        }
        case 3:
          _putpixel24(bmp, x, y, (src[0] << 16) | (src[1] << 8) | src[2]);
          break;
        default:
          _putpixel32(bmp, x, y, (src[1] << 16) | (src[2] << 8) | src[3]);
          break;
      }
    }
  }
}

// The bitmap of graphic n, or null for a number the map has no graphic for.
BITMAP *GraphicBitmap(int32_t n) { return n >= 0 && n < mapgfxcount ? abmTiles[n] : nullptr; }

void LinkBlocks(void) {
  for (int i = 0; i < mapblockcount && i < static_cast<int>(mapblockgfxnum.size()); i++) {
    const std::array<int32_t, 4> &g = mapblockgfxnum[i];
    MapBlock &b = mapblockstrpt[i];
    b.bggfx = GraphicBitmap(g[0]);
    b.fggfx = g[1] ? GraphicBitmap(g[1]) : nullptr;
    b.fggfx2 = g[2] ? GraphicBitmap(g[2]) : nullptr;
    b.fggfx3 = g[3] ? GraphicBitmap(g[3]) : nullptr;
  }
  mapblockgfxnum.clear();
}

}  // namespace

// Makes a bitmap per graphic and links the block records to them.
int MapRelocate2(void) {
  int count = mapnumblockgfx > 0 ? mapnumblockgfx : 0;
  if (!abmTiles) {
    abmTiles =
        static_cast<BITMAP **>(std::calloc(static_cast<size_t>(count) + 2, sizeof(BITMAP *)));
    if (!abmTiles) return FailRelocate(MER_OUTOFMEM, "out of memory for the block bitmaps");
  }
  abmTiles[0] = nullptr;
  int depth = mapdepth;
  size_t size = static_cast<size_t>(mapblockwidth) * mapblockheight * ScreenBytesPerPixel(depth);
  if (mapgfxbytes < size * static_cast<size_t>(count))
    return FailRelocate(MER_MAPLOADERROR, "the block graphics are fewer than the header says");
  for (int n = 0; n < count; n++) {
    abmTiles[n + 1] = nullptr;
    BITMAP *bmp = create_bitmap_ex(depth, mapblockwidth, mapblockheight);
    if (!bmp) return FailRelocate(MER_CVBFAILED, "a block bitmap cannot be created");
    abmTiles[n] = bmp;
    mapgfxcount = n + 1;
    set_clip_state(bmp, FALSE);
    FillBitmap(bmp, mapblockgfxpt + n * size);
  }
  LinkBlocks();
  return 0;
}
