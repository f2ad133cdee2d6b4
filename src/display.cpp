// The graphics mode, and the presentation of each frame through the chosen
// filter with screen shake and the smoothing pass, enlarged by a whole
// factor to the window or the desktop.
#include "display.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "global.h"
#include "main.h"
#include "scalers/pixelvec.h"
#include "scalers/scalers.h"

int RESX = 320;
int RESY = 240;

BITMAP *buffer = nullptr;
BITMAP *effectbuffer = nullptr;
BITMAP *myscreen = nullptr;

int filtering = 0;
int rendershake = 0;

namespace {

using pixelvec::kLanes;
using pixelvec::Load;
using pixelvec::Pix;
using pixelvec::Store;

bool Doubling(void) { return Settings.filter != FILTER_NORMAL; }
bool Scaling(void) { return Settings.filter == FILTER_SAIX2 || Settings.filter == FILTER_EAGLE; }

// The smallest enlargement of the logical frame a filter can show.
int SmallestFactor(void) { return Doubling() ? 2 : 1; }

// The enlargement a filter takes out of the largest that fits. The scalers'
// picture is twice the frame and is enlarged by whole factors only, so they
// take an even one.
int UsableFactor(int fit) {
  int factor = std::max(fit, SmallestFactor());
  return Scaling() ? factor & ~1 : factor;
}

// Where the picture lies on the screen.
struct Layout {
  int factor;      // screen pixels per pixel of the logical frame
  int x, y, w, h;  // the picture rectangle
};

// The largest whole enlargement that fits the screen, centred. A screen too
// small for the filter shows the picture's top left corner.
Layout PictureLayout(void) {
  Layout l;
  l.factor = UsableFactor(std::min(SCREEN_W / RESX, SCREEN_H / RESY));
  l.w = RESX * l.factor;
  l.h = RESY * l.factor;
  l.x = std::max(0, (SCREEN_W - l.w) / 2);
  l.y = std::max(0, (SCREEN_H - l.h) / 2);
  return l;
}

int BytesPerPixel(int depth) { return (depth + 7) / 8; }

// The colour depths to try, in order. The desktop's own comes first where it
// is known, so that no conversion is left to the X library.
std::vector<int> ModeDepths(bool desktopfirst) {
  std::vector<int> depths;
  int desktop = desktopfirst ? desktop_color_depth() : 0;
  if (desktop == 15 || desktop == 16 || desktop == 24 || desktop == 32) depths.push_back(desktop);
  for (int depth : {16, 15, 24})
    if (depth != desktop) depths.push_back(depth);
  return depths;
}

// Tries the depths for one driver and size; returns the depth that was set,
// or 0.
int SetModeAnyDepth(int card, int w, int h, bool desktopfirst) {
  for (int depth : ModeDepths(desktopfirst)) {
    set_color_depth(depth);
    if (set_gfx_mode(card, w, h, 0, 0) == 0) return depth;
  }
  return 0;
}

// Full screen at the desktop's own resolution: the monitor keeps its mode.
// 0 when the desktop's size is unknown or too small for the filter.
int SetDesktopMode(void) {
  int w = 0;
  int h = 0;
  if (get_desktop_resolution(&w, &h) != 0) return 0;
  if (std::min(w / RESX, h / RESY) < SmallestFactor()) return 0;
  return SetModeAnyDepth(GFX_AUTODETECT_FULLSCREEN, w, h, true);
}

// A window of the configured multiple, or of the picture's size when that
// cannot be had.
int SetWindow(void) {
  int s = WindowScale();
  int depth = SetModeAnyDepth(GFX_AUTODETECT_WINDOWED, RESX * s, RESY * s, true);
  if (!depth && s > SmallestFactor())
    depth = SetModeAnyDepth(GFX_AUTODETECT_WINDOWED, PictureWidth(), PictureHeight(), true);
  return depth;
}

// The scalers and the smoothing read 15- or 16-bit pixels, so frames are
// composed in 16 bits on any screen but a 15-bit one. Once the frame
// bitmaps exist they keep their depth (a later mode is converted to).
void ComposeFor(int screendepth) {
  int depth = buffer ? bitmap_color_depth(buffer) : (screendepth == 15 ? 15 : 16);
  set_color_depth(depth);
  if (Scaling()) Init_2xSaI(depth);
}

// The largest multiple whose window fits in nine tenths of the desktop.
int AutoScale(void) {
  int w = 0;
  int h = 0;
  if (get_desktop_resolution(&w, &h) != 0) return 1;
  return std::max(1, std::min(w * 9 / (10 * RESX), h * 9 / (10 * RESY)));
}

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

// Fills the picture rectangle with the w x h pixels of src (a memory
// bitmap), each screen pixel taking the picture pixel under it, shifted by
// (sx, sy) screen pixels. What the shift uncovers keeps what it showed.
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
    uintptr_t line = bmp_write_line(screen, l.y + sy + r);
    std::memcpy(reinterpret_cast<uint8_t *>(line) + (l.x + sx + c0) * bpp, wide + c0 * bpp,
                static_cast<size_t>(c1 - c0) * bpp);
  }
  bmp_unwrite_line(screen);
}

// ---------------------------------------------------------------------------
// The filters

// The fast paths read and write the rows of memory bitmaps directly as 16-bit
// pixels.
bool PacksSixteenBits(BITMAP *bmp) {
  int depth = bitmap_color_depth(bmp);
  return is_memory_bitmap(bmp) && (depth == 15 || depth == 16);
}

bool SameSixteenBitDepth(BITMAP *a, BITMAP *b) {
  return a && b && PacksSixteenBits(a) && PacksSixteenBits(b) &&
         bitmap_color_depth(a) == bitmap_color_depth(b);
}

uint16_t *Row(BITMAP *bmp, int y) { return reinterpret_cast<uint16_t *>(bmp->line[y]); }

// The smoothing pass can run: both frame bitmaps hold RESX x RESY pixels of
// the same 15- or 16-bit depth.
bool SmoothingFits(void) {
  return SameSixteenBitDepth(buffer, effectbuffer) && buffer->w >= RESX && buffer->h >= RESY &&
         effectbuffer->w >= RESX && effectbuffer->h >= RESY;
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
  if (Settings.vsync) vsync();
  int factor = PictureLayout().factor;
  Show(source, RESX, RESY, -dx * factor, -dy * factor);
}

// The scalers' picture, or a plain 2x stretch where they cannot run; the
// shake moves it by pixels of the doubled picture.
void PresentScaled(int dx, int dy) {
  BITMAP *source = Smooth();
  if (!CanScale(source)) {
    stretch_blit(source, myscreen, 0, 0, RESX, RESY, 0, 0, 2 * RESX, 2 * RESY);
  } else if (Settings.filter == FILTER_SAIX2) {
    Super2xSaI(source, myscreen, 0, 0, 0, 0, RESX, RESY);
  } else {
    SuperEagle(source, myscreen, 0, 0, 0, 0, RESX, RESY);
  }
  if (Settings.vsync) vsync();
  int zoom = PictureLayout().factor / 2;
  Show(myscreen, 2 * RESX, 2 * RESY, dx * zoom, dy * zoom);
}

// DOUBLE and DOUBLESLOW: the frame enlarged as it is, the shake in pixels of
// a doubled picture; DOUBLESLOW waits for the retrace before the smoothing.
void PresentStretched(int dx, int dy, bool retracefirst) {
  if (retracefirst && Settings.vsync) vsync();
  BITMAP *source = Smooth();
  if (!retracefirst && Settings.vsync) vsync();
  int factor = PictureLayout().factor;
  Show(source, RESX, RESY, dx * factor / 2, dy * factor / 2);
}

}  // namespace

int InitScreen(void) {
  int depth = Settings.fullscreen ? SetDesktopMode() : 0;
  if (!depth && Settings.fullscreen)
    depth = SetModeAnyDepth(GFX_AUTODETECT, PictureWidth(), PictureHeight(), false);
  if (!depth) depth = SetWindow();
  if (!depth) return 1;
  ComposeFor(depth);
  ForgetPresentedPicture();
  return 0;
}

int WindowScale(void) {
  int s = Settings.windowscale == WINDOWSCALE_AUTO ? AutoScale() : Settings.windowscale;
  if (Settings.windowscale != WINDOWSCALE_AUTO && (s < 1 || s > WINDOWSCALE_MAX)) s = 1;
  return UsableFactor(s);
}

int RenderScreen(void) {
  fps_counter.fetch_add(1);
  acquire_screen();
  int dx = 0;
  int dy = 0;
  if (rendershake > 0) {
    dx = EffectRandom() % 8 - 4;
    dy = EffectRandom() % 16 - 8;
  }
  switch (Settings.filter) {
    case FILTER_NORMAL: PresentNormal(dx, dy); break;
    case FILTER_SAIX2:
    case FILTER_EAGLE: PresentScaled(dx, dy); break;
    case FILTER_DOUBLE: PresentStretched(dx, dy, false); break;
    case FILTER_DOUBLESLOW: PresentStretched(dx, dy, true); break;
    default: break;
  }
  release_screen();
  return 0;
}

int PictureWidth(void) { return Doubling() ? 2 * RESX : RESX; }

int PictureHeight(void) { return Doubling() ? 2 * RESY : RESY; }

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

void ShowPicture(BITMAP *bmp) {
  acquire_screen();
  Show(bmp, PictureWidth(), PictureHeight(), 0, 0);
  release_screen();
}

void FillPicture(int r, int g, int b) {
  if (!screen) return;
  Layout l = PictureLayout();
  rectfill(screen, l.x, l.y, l.x + l.w - 1, l.y + l.h - 1,
           makecol_depth(bitmap_color_depth(screen), r, g, b));
  ForgetPresentedPicture();
}

void ForgetPresentedPicture(void) { presented.valid = false; }

namespace {

// Where the three colour channels lie in a 15- or 16-bit pixel.
struct ChannelShifts {
  int red, green, blue;
};

// One channel of eight pixels, widened to 0..255 as getr/getg/getb do (the
// top bits repeated below the bottom ones).
template <int Bits>
Pix Channel(Pix p, int shift) {
  Pix v = (p >> shift) & static_cast<uint16_t>((1 << Bits) - 1);
  return (v << (8 - Bits)) | (v >> (2 * Bits - 8));
}

// A pixel's channel blended with the triangle's mean, back at its own width
// and place: ((own + 2 * mean) / 3) with makecol's truncation.
template <int Bits>
Pix BlendBack(Pix own, Pix mean, int shift) {
  return ((own + mean + mean) / static_cast<uint16_t>(3 << (8 - Bits))) << shift;
}

// One row's red, green and blue, widened to 0..255, each with room for a
// group of pixels past the row's end.
typedef std::array<uint16_t *, 3> Planes;

template <int GreenBits>
void WidenRow(const uint16_t *row, const Planes &p, const ChannelShifts &s) {
  for (int x = 0; x < RESX; x += kLanes) {
    Pix v = Load(row + x);
    Store(p[0] + x, Channel<5>(v, s.red));
    Store(p[1] + x, Channel<GreenBits>(v, s.green));
    Store(p[2] + x, Channel<5>(v, s.blue));
  }
}

// The mean of every channel over the triangles that start at x .. x + 7:
// the pixel, its right neighbour and the pixel below.
std::array<Pix, 3> TriangleMeans(const Planes &row, const Planes &next, int x) {
  std::array<Pix, 3> mean;
  for (int c = 0; c < 3; c++) mean[c] = (Load(row[c] + x) + Load(row[c] + x + 1) + Load(next[c] + x)) / 3;
  return mean;
}

// The pixels at x .. x + 7 of a row, blended with their triangles' means.
template <int GreenBits>
Pix BlendPixels(const Planes &p, int x, const std::array<Pix, 3> &mean, const ChannelShifts &s) {
  return BlendBack<5>(Load(p[0] + x), mean[0], s.red) |
         BlendBack<GreenBits>(Load(p[1] + x), mean[1], s.green) |
         BlendBack<5>(Load(p[2] + x), mean[2], s.blue);
}

// Scratch rows for the pass: the source row being widened, the channels of
// two source rows and the two smoothed rows they give.
struct SmoothRows {
  std::vector<uint16_t> store;
  uint16_t *source, *out, *out_next;
  Planes row, next;
};

void PrepareSmoothRows(SmoothRows *r) {
  size_t len = RESX + 2 * kLanes;
  r->store.assign(9 * len, 0);
  uint16_t *at = r->store.data();
  for (uint16_t **p : {&r->source, &r->out, &r->out_next}) {
    *p = at;
    at += len;
  }
  for (Planes *planes : {&r->row, &r->next}) {
    for (uint16_t *&p : *planes) {
      p = at;
      at += len;
    }
  }
}

// Widens row y of buffer into the planes of the next row.
template <int GreenBits>
void WidenNext(SmoothRows *r, int y, const ChannelShifts &s) {
  std::copy(Row(buffer, y), Row(buffer, y) + RESX, r->source);
  WidenRow<GreenBits>(r->source, r->next, s);
}

// Smooths row y from the triangles that start on it: every pixel up to
// RESX - 3 from its own triangle, RESX - 2 as the right corner of the last
// one. On the last triangle row, row y + 1 takes the lower corners.
template <int GreenBits>
void SmoothRow(SmoothRows *r, int y, const ChannelShifts &s) {
  bool last = y == RESY - 3;
  for (int x = 0; x <= RESX - 3; x += kLanes) {
    std::array<Pix, 3> mean = TriangleMeans(r->row, r->next, x);
    Store(r->out + x, BlendPixels<GreenBits>(r->row, x, mean, s));
    if (last) Store(r->out_next + x, BlendPixels<GreenBits>(r->next, x, mean, s));
  }
  std::array<Pix, 3> mean = TriangleMeans(r->row, r->next, RESX - 3);
  r->out[RESX - 2] = BlendPixels<GreenBits>(r->row, RESX - 2, mean, s)[0];
  std::copy(r->out, r->out + RESX - 1, Row(effectbuffer, y));
  if (last) std::copy(r->out_next, r->out_next + RESX - 2, Row(effectbuffer, y + 1));
}

template <int GreenBits>
void SmoothFrame(const ChannelShifts &s) {
  SmoothRows r;
  PrepareSmoothRows(&r);
  WidenNext<GreenBits>(&r, 0, s);
  for (int y = 0; y <= RESY - 3; y++) {
    std::swap(r.row, r.next);
    WidenNext<GreenBits>(&r, y + 1, s);
    SmoothRow<GreenBits>(&r, y, s);
  }
}

}  // namespace

// Each pixel is blended with the average of itself, its right neighbour and
// the pixel below; the last column, the last row and the pixel diagonally
// inside the corner keep what effectbuffer held.
void FilterBuffer(void) {
  if (!SmoothingFits() || RESX < 3 || RESY < 3) return;
  if (bitmap_color_depth(buffer) == 16) {
    SmoothFrame<6>({_rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16});
  } else {
    SmoothFrame<5>({_rgb_r_shift_15, _rgb_g_shift_15, _rgb_b_shift_15});
  }
}
