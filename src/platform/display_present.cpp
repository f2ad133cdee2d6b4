// Presenting a frame: the filter makes the picture (the frame, or doubled by
// a scaler), with the smoothing pass and the shake; the picture is enlarged
// by a whole factor into the picture rectangle and converted to the
// screen's depth, writing only the rows that changed; and the presented
// picture is read back for screenshots and the pause.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/global.h"
#include "presentation/explosion.h"
#include "platform/settings.h"
#include "presentation/scalers/scalers.h"

namespace {

// ---------------------------------------------------------------------------
// Enlarging a picture into the picture rectangle

// Screen pixels of a picture's 15- or 16-bit pixels, by the pixel's value.
const uint32_t *ConversionTable(int from, int to) {
  static std::vector<uint32_t> table;
  static int madefrom = 0;
  static int madeto = 0;
  if (from != madefrom || to != madeto || table.empty()) {
    table.resize(1 << 16);
    for (int v = 0; v < (1 << 16); v++)
      table[v] = makecol_depth(to, getr_depth(from, v), getg_depth(from, v), getb_depth(from, v));
    madefrom = from;
    madeto = to;
  }
  return table.data();
}

// How many screen columns each of n picture columns fills when they fill w:
// the same whole number for all of them, or runs of one or two lengths.
struct Columns {
  int n = 0, w = 0;
  int whole = 0;  // w / n when it divides, else 0
  std::vector<int> runs;
};

const Columns &ColumnRuns(int n, int w) {
  static Columns columns;
  if (columns.n != n || columns.w != w) {
    columns.n = n;
    columns.w = w;
    columns.whole = w % n == 0 ? w / n : 0;
    columns.runs.assign(n, 0);
    for (int c = 0; c < w; c++) columns.runs[static_cast<int64_t>(c) * n / w] += 1;
  }
  return columns;
}

// A picture's pixel as the screen's: through the table, or as it is when
// both have the same depth.
struct ByTable {
  const uint32_t *table;
  uint32_t operator()(uint16_t p) const { return table[p]; }
};
struct AsIs {
  uint32_t operator()(uint16_t p) const { return p; }
};

// The enlargements of the usual screens, with the copies of a pixel known
// when compiled.
template <int M, typename Out, typename Convert>
void WidenBy(const uint16_t *row, int n, Convert convert, Out *out) {
  for (int i = 0; i < n; i++, out += M) {
    Out v = static_cast<Out>(convert(row[i]));
    for (int k = 0; k < M; k++) out[k] = v;
  }
}

template <typename Out, typename Convert>
void Widen(const uint16_t *row, const Columns &columns, Convert convert, Out *out) {
  int n = columns.n;
  switch (columns.whole) {
    case 1: WidenBy<1>(row, n, convert, out); return;
    case 2: WidenBy<2>(row, n, convert, out); return;
    case 3: WidenBy<3>(row, n, convert, out); return;
    case 4: WidenBy<4>(row, n, convert, out); return;
    case 5: WidenBy<5>(row, n, convert, out); return;
    case 6: WidenBy<6>(row, n, convert, out); return;
    case 8: WidenBy<8>(row, n, convert, out); return;
    case 9: WidenBy<9>(row, n, convert, out); return;
    default: break;
  }
  for (int i = 0; i < n; i++) {
    Out v = static_cast<Out>(convert(row[i]));
    for (int k = columns.runs[i]; k > 0; k--) *out++ = v;
  }
}

void Widen24(const uint16_t *row, const int *runs, int n, const uint32_t *table, uint8_t *out) {
  for (int i = 0; i < n; i++) {
    uint32_t v = table[row[i]];
    for (int k = runs[i]; k > 0; k--, out += 3) {
      out[0] = static_cast<uint8_t>(v);
      out[1] = static_cast<uint8_t>(v >> 8);
      out[2] = static_cast<uint8_t>(v >> 16);
    }
  }
}

// Pictures of other depths (the frames of a 24-bit fallback) pixel by pixel.
void WidenAny(BITMAP *src, int y, const int *runs, int n, int to, uint8_t *out) {
  int from = bitmap_color_depth(src);
  int bpp = BytesPerPixel(to);
  for (int i = 0; i < n; i++) {
    int c = getpixel(src, i, y);
    uint32_t v = from == to ? c : makecol_depth(to, getr_depth(from, c), getg_depth(from, c), getb_depth(from, c));
    for (int k = runs[i]; k > 0; k--, out += bpp) std::memcpy(out, &v, bpp);
  }
}

// Row y of a picture, in the screen's pixels, widened to the columns.
void WidenRow(BITMAP *src, int y, const Columns &columns, int to, uint8_t *out) {
  int from = bitmap_color_depth(src);
  if (from != 15 && from != 16) {
    WidenAny(src, y, columns.runs.data(), columns.n, to, out);
    return;
  }
  const uint16_t *row = reinterpret_cast<const uint16_t *>(src->line[y]);
  if (from == to) {
    Widen(row, columns, AsIs(), reinterpret_cast<uint16_t *>(out));
    return;
  }
  ByTable table{ConversionTable(from, to)};
  switch (BytesPerPixel(to)) {
    case 4: Widen(row, columns, table, reinterpret_cast<uint32_t *>(out)); break;
    case 3: Widen24(row, columns.runs.data(), columns.n, table.table, out); break;
    case 2: Widen(row, columns, table, reinterpret_cast<uint16_t *>(out)); break;
    default: Widen(row, columns, table, out); break;
  }
}

// What the screen shows: the picture's rows as last written and how they
// were placed. A row that is the same again is not written again.
struct Presented {
  bool valid = false;
  BITMAP *screen = nullptr;
  int depth = 0;
  int w = 0, h = 0, bpp = 0;
  int sx = 0, sy = 0;
  Layout layout{};
  std::vector<uint8_t> rows;
  std::vector<uint32_t> wide;  // one widened row (32-bit words keep it aligned)
};
Presented presented;

bool SamePlacement(const Presented &p, int w, int h, int bpp, int sx, int sy, const Layout &l) {
  return p.valid && p.screen == screen && p.depth == bitmap_color_depth(screen) && p.w == w &&
         p.h == h && p.bpp == bpp && p.sx == sx && p.sy == sy && p.layout.x == l.x &&
         p.layout.y == l.y && p.layout.w == l.w && p.layout.h == l.h;
}

// The visible part [first, last) of a span of n screen pixels that starts
// at `at`, inside [lo, hi).
void VisibleSpan(int at, int n, int lo, int hi, int *first, int *last) {
  *first = std::max(0, lo - at);
  *last = std::min(n, hi - at);
}

}  // namespace

void Show(BITMAP *src, int w, int h, int sx, int sy) {
  if (!screen) return;
  Layout l = PictureLayout();
  int to = bitmap_color_depth(screen);
  int bpp = BytesPerPixel(to);
  int rowbytes = w * BytesPerPixel(bitmap_color_depth(src));
  bool same = SamePlacement(presented, w, h, rowbytes / w, sx, sy, l);
  if (!same) {
    presented = {true, screen, to, w, h, rowbytes / w, sx, sy, l, {}, {}};
    presented.rows.assign(static_cast<size_t>(rowbytes) * h, 0);
  }
  presented.wide.resize((static_cast<size_t>(l.w) * bpp + 3) / 4);
  uint8_t *wide = reinterpret_cast<uint8_t *>(presented.wide.data());
  const Columns &columns = ColumnRuns(w, l.w);
  int c0, c1, r0, r1;
  VisibleSpan(l.x + sx, l.w, std::max(l.x, 0), std::min(l.x + l.w, SCREEN_W), &c0, &c1);
  VisibleSpan(l.y + sy, l.h, std::max(l.y, 0), std::min(l.y + l.h, SCREEN_H), &r0, &r1);
  int built = -1;
  bool changed = false;
  BeginScreenRows();
  for (int r = r0; r < r1 && c0 < c1; r++) {
    int y = static_cast<int>(static_cast<int64_t>(r) * h / l.h);
    if (y != built) {
      built = y;
      uint8_t *shown = presented.rows.data() + static_cast<size_t>(rowbytes) * y;
      changed = !same || std::memcmp(shown, src->line[y], rowbytes) != 0;
      if (!changed) continue;
      std::memcpy(shown, src->line[y], rowbytes);
      WidenRow(src, y, columns, to, wide);
    }
    if (!changed) continue;
    std::memcpy(ScreenRow(l.y + sy + r) + (l.x + sx + c0) * bpp, wide + c0 * bpp,
                static_cast<size_t>(c1 - c0) * bpp);
  }
  HandOverRows(l.x + sx + c0, std::max(0, c1 - c0));
}

// The fast paths read and write the rows of memory bitmaps directly as 16-bit
// pixels.
bool SameSixteenBitDepth(BITMAP *a, BITMAP *b) {
  auto packs = [](BITMAP *bmp) {
    int depth = bitmap_color_depth(bmp);
    return is_memory_bitmap(bmp) && (depth == 15 || depth == 16);
  };
  return a && b && packs(a) && packs(b) && bitmap_color_depth(a) == bitmap_color_depth(b);
}

namespace {

// ---------------------------------------------------------------------------
// The filters

// [VSYNC]: the wait for the retrace, where the display has one. The X
// server has none to offer: there every frame is handed over whole and
// waited for, whatever the setting.
void WaitForRetrace(void) {
  if (Settings.vsync && !HandsOverToX()) vsync();
}

// Runs the smoothing pass when it is on; returns the bitmap to present.
BITMAP *Smooth(void) {
  if (!filtering || !SmoothingFits()) return buffer;
  FilterBuffer();
  return effectbuffer;
}

// The scalers can double the frame: they are prepared for its depth (a mode
// set again at another depth leaves the frame bitmaps as they were).
bool CanScale(BITMAP *source) {
  return SameSixteenBitDepth(source, myscreen) && bitmap_color_depth(source) == Get2xSaIDepth() &&
         myscreen->w >= 2 * RESX && myscreen->h >= 2 * RESY;
}

// NORMAL shakes by moving the rectangle taken from the frame: the picture
// goes the other way.
void PresentNormal(int dx, int dy) {
  BITMAP *source = Smooth();
  if (source == effectbuffer) blit(effectbuffer, buffer, 0, 0, 0, 0, RESX, RESY);
  WaitForRetrace();
  int factor = PictureLayout().factor;
  Show(source, RESX, RESY, -dx * factor, -dy * factor);
}

// The scalers' picture, or a plain 2x stretch where they cannot run; the
// shake moves it by pixels of the doubled picture.
void PresentScaled(int dx, int dy) {
  BITMAP *source = Smooth();
  if (!CanScale(source)) {
    stretch_blit(source, myscreen, 0, 0, RESX, RESY, 0, 0, 2 * RESX, 2 * RESY);
  } else if (ShownFilter() == FILTER_SAIX2) {
    Super2xSaI(source, myscreen, 0, 0, 0, 0, RESX, RESY);
  } else {
    SuperEagle(source, myscreen, 0, 0, 0, 0, RESX, RESY);
  }
  WaitForRetrace();
  int zoom = PictureLayout().factor / 2;
  Show(myscreen, 2 * RESX, 2 * RESY, dx * zoom, dy * zoom);
}

// DOUBLE and DOUBLESLOW: the frame enlarged as it is, the shake in pixels of
// a doubled picture; DOUBLESLOW waits for the retrace before the smoothing.
void PresentStretched(int dx, int dy, bool retracefirst) {
  if (retracefirst) WaitForRetrace();
  BITMAP *source = Smooth();
  if (!retracefirst) WaitForRetrace();
  int factor = PictureLayout().factor;
  Show(source, RESX, RESY, dx * factor / 2, dy * factor / 2);
}

}  // namespace

int RenderScreen(void) {
  fps_counter.fetch_add(1);
  int dx = 0;
  int dy = 0;
  if (rendershake > 0) {
    dx = EffectRandom() % 8 - 4;
    dy = EffectRandom() % 16 - 8;
  }
  switch (ShownFilter()) {
    case FILTER_NORMAL: PresentNormal(dx, dy); break;
    case FILTER_SAIX2:
    case FILTER_EAGLE: PresentScaled(dx, dy); break;
    case FILTER_DOUBLE: PresentStretched(dx, dy, false); break;
    case FILTER_DOUBLESLOW: PresentStretched(dx, dy, true); break;
    default: break;
  }
  return 0;
}

// Each pixel of the picture is read back from the screen where its square
// begins.
void GrabPicture(BITMAP *bmp) {
  clear_bitmap(bmp);
  if (!screen) return;
  Layout l = PictureLayout();
  int w = std::min(PictureWidth(), bmp->w);
  int h = std::min(PictureHeight(), bmp->h);
  int from = bitmap_color_depth(screen);
  int to = bitmap_color_depth(bmp);
  for (int y = 0; y < h; y++) {
    int sy = std::min(l.y + y * l.h / PictureHeight(), SCREEN_H - 1);
    for (int x = 0; x < w; x++) {
      int sx = std::min(l.x + x * l.w / PictureWidth(), SCREEN_W - 1);
      int c = getpixel(screen, sx, sy);
      if (from != to) c = makecol_depth(to, getr_depth(from, c), getg_depth(from, c), getb_depth(from, c));
      putpixel(bmp, x, y, c);
    }
  }
}

void ShowPicture(BITMAP *bmp) { Show(bmp, PictureWidth(), PictureHeight(), 0, 0); }

void FillPicture(int r, int g, int b) {
  if (!screen) return;
  Layout l = PictureLayout();
  rectfill(screen, l.x, l.y, l.x + l.w - 1, l.y + l.h - 1,
           makecol_depth(bitmap_color_depth(screen), r, g, b));
  ForgetPresentedPicture();
}

void ForgetPresentedPicture(void) { presented.valid = false; }
