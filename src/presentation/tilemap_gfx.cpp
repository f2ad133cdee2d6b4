// Block graphics preparation: the file's raw graphics become one bitmap per
// graphic at the frames' depth; and the reading of packed map files.
#include <cstdio>
#include <cstring>

#include "presentation/tiles.h"

namespace {

int Fail(MapTiles *tiles, MapError *error, int code, const char *why) {
  FreeMapTiles(tiles);
  error->maperror = code;
  std::snprintf(error->text, sizeof error->text, "%s", why);
  return -1;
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
int PixelValue(const MapStore &m, const unsigned char *src, int screendepth) {
  switch (m.mapdepth) {
    case 8: {
      int i = src[0];
      if (screendepth == 8) return i;
      if (i == 0) return makecol(255, 0, 255);
      return makecol(m.palette[3 * i], m.palette[3 * i + 1], m.palette[3 * i + 2]);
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

// Whether the raw graphics hold every graphic the header announces, and an
// 8-bit map converted for a deeper screen has its palette; when not, why.
bool GraphicsPresent(const MapStore &m, size_t pixels, int screendepth, char *why,
                     size_t whysize) {
  if (pixels == 0) return true;
  if (m.graphics.size() / SourceBytesPerPixel(m.mapdepth) < pixels) {
    std::snprintf(why, whysize,
                  "the block graphics (chunk BGFX) hold %zu bytes, %d graphics of %d x %d pixels "
                  "at %d bits need %zu",
                  m.graphics.size(), m.mapnumblockgfx, m.mapblockwidth, m.mapblockheight,
                  m.mapdepth, pixels * SourceBytesPerPixel(m.mapdepth));
    return false;
  }
  if (m.mapdepth == 8 && screendepth > 8 && m.palette.size() < 768) {
    std::snprintf(why, whysize, "8-bit block graphics without a palette (chunk CMAP)");
    return false;
  }
  return true;
}

bool KnownDepth(int depth) {
  return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// Fills a block bitmap from the raw data of one graphic.
void FillBitmap(const MapStore &m, BITMAP *bmp, const unsigned char *src, int inbpp) {
  int depth = bitmap_color_depth(bmp);
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++, src += inbpp) putpixel(bmp, x, y, PixelValue(m, src, depth));
}

}  // namespace

// Converts the raw graphics to the depth the frames are drawn in (new
// bitmaps get it; a 32-bit desktop screen shows 16-bit frames).
int MakeMapTiles(const MapStore &m, MapTiles *tiles, MapError *error) {
  FreeMapTiles(tiles);
  *error = MapError{};
  if (!screen) return Fail(tiles, error, MER_NOSCREEN, "no graphics mode is set");
  int depth = get_color_depth();
  int count = m.mapnumblockgfx > 0 ? m.mapnumblockgfx : 0;
  size_t size = static_cast<size_t>(m.mapblockwidth) * static_cast<size_t>(m.mapblockheight);
  char why[160];
  if (!GraphicsPresent(m, size * static_cast<size_t>(count), depth, why, sizeof why))
    return Fail(tiles, error, MER_MAPLOADERROR, why);
  int inbpp = KnownDepth(m.mapdepth) ? SourceBytesPerPixel(m.mapdepth) : 0;
  tiles->depth = depth;
  tiles->bitmaps.assign(static_cast<size_t>(count), nullptr);
  for (int n = 0; n < count; n++) {
    BITMAP *bmp = create_bitmap_ex(depth, m.mapblockwidth, m.mapblockheight);
    if (!bmp) return Fail(tiles, error, MER_CVBFAILED, "a block bitmap cannot be created");
    tiles->bitmaps[n] = bmp;
    set_clip_state(bmp, FALSE);
    FillBitmap(m, bmp, m.graphics.data() + n * size * inbpp, inbpp);
  }
  return 0;
}

void FreeMapTiles(MapTiles *tiles) {
  for (BITMAP *bmp : tiles->bitmaps)
    if (bmp) destroy_bitmap(bmp);
  tiles->bitmaps.clear();
}

int MapReadPackedFile(const char *path, std::vector<uint8_t> *bytes, MapError *error) {
  if (MapReadFile(path, bytes, error) != 0) return -1;
  return MapUnpackBytes(path, bytes, error);
}

int MapUnpackBytes(const char *path, std::vector<uint8_t> *bytes, MapError *error) {
  // The library's mark of a file it wrote unpacked: the bytes follow it.
  if (bytes->size() >= 4 && std::memcmp(bytes->data(), "slh.", 4) == 0) {
    bytes->erase(bytes->begin(), bytes->begin() + 4);
    return 0;
  }
  if (bytes->size() < 4 || std::memcmp(bytes->data(), "slh!", 4) != 0) return 0;
  PACKFILE *file = pack_fopen(path, "rp");
  if (!file) {
    error->maperror = MER_NOOPEN;
    std::snprintf(error->text, sizeof error->text, "it cannot be opened");
    return -1;
  }
  bytes->clear();
  unsigned char chunk[64 * 1024];
  long got = 0;
  while ((got = pack_fread(chunk, sizeof chunk, file)) > 0 && bytes->size() <= MAP_MAX_FILE_SIZE)
    bytes->insert(bytes->end(), chunk, chunk + got);
  pack_fclose(file);
  if (bytes->size() > MAP_MAX_FILE_SIZE) {
    error->maperror = MER_MAPLOADERROR;
    std::snprintf(error->text, sizeof error->text, "unpacked, larger than %zu bytes",
                  MAP_MAX_FILE_SIZE);
    return -1;
  }
  return 0;
}

int MapLoadForDrawing(const char *path, MapStore *store, MapTiles *tiles, MapError *error) {
  std::vector<uint8_t> bytes;
  FreeMapTiles(tiles);
  if (MapReadPackedFile(path, &bytes, error) != 0) return -1;
  bool eightbit = screen && bitmap_color_depth(screen) <= 8;
  int flags = MAPLOAD_GRAPHICS | (eightbit ? MAPLOAD_EIGHTBIT : 0);
  if (MapDecode(bytes.data(), bytes.size(), flags, store, error) != 0) return -1;
  return MakeMapTiles(*store, tiles, error);
}
