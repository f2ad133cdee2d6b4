// Set-up of the pixel-art scalers for a colour depth, and the work they share:
// clipping the region to both bitmaps, padded copies of the source rows with
// the borders clamped, and routing the doubled rows into the destination.
#include "presentation/scalers/scalers.h"

#include <algorithm>
#include <vector>

#include "presentation/scalers/kernels.h"

namespace {

using scalers::ChannelMasks;
using scalers::kWidestGroup;
using scalers::RowKernel;
using scalers::RowWindow;

ChannelMasks masks;
int prepared_depth = 0;  // 15 or 16 once Init_2xSaI succeeded

// The row kernels of the two scalers.
struct Kernels {
  RowKernel super2xsai, supereagle;
};

const Kernels kNarrow = {scalers::lanes8::Super2xSaIRow, scalers::lanes8::SuperEagleRow};
#if defined(__x86_64__)
const Kernels kWide = {scalers::lanes16::Super2xSaIRow, scalers::lanes16::SuperEagleRow};
#else
const Kernels kWide = kNarrow;  // never chosen: there are no wide kernels here
#endif

// The sixteen-pixel kernels when asked for and available, else the eight.
Kernels KernelsFor(bool wide) { return wide && scalers::WideKernelsAvailable() ? kWide : kNarrow; }

// The kernels in use: the widest this machine runs, unless a test chose.
Kernels &Chosen(void) {
  static Kernels chosen = KernelsFor(true);
  return chosen;
}

// One colour channel: where it lies in the pixel and how many bits it has.
struct Channel {
  int shift;
  int bits;
};

ChannelMasks MasksFor(const Channel (&channels)[3]) {
  unsigned half = 0, low = 0, quarter = 0, lowtwo = 0;
  for (const Channel &c : channels) {
    unsigned field = ((1u << c.bits) - 1) << c.shift;
    low |= 1u << c.shift;
    lowtwo |= 3u << c.shift;
    half |= field & ~(1u << c.shift);
    quarter |= field & ~(3u << c.shift);
  }
  return {static_cast<uint16_t>(half), static_cast<uint16_t>(low), static_cast<uint16_t>(quarter),
          static_cast<uint16_t>(lowtwo)};
}

// Where one axis of the region lands once clipped to both bitmaps.
struct Span {
  int src;    // first source pixel
  int dst;    // where its doubled pair starts (may be -1: half visible)
  int count;  // source pixels
};

// Clips one axis: n source pixels from s within [0, slimit), doubled to d
// within [0, dlimit). False when nothing remains visible.
bool ClipAxis(int s, int d, int n, int slimit, int dlimit, Span *span) {
  if (s < 0) {
    d -= 2 * s;
    n += s;
    s = 0;
  }
  n = std::min(n, slimit - s);
  int first = d < 0 ? -d / 2 : 0;
  int end = std::min(n, dlimit - d > 0 ? (dlimit - d + 1) / 2 : 0);
  if (end <= first) return false;
  *span = {s + first, d + 2 * first, end - first};
  return true;
}

bool Usable(BITMAP *bmp) {
  return bmp && is_memory_bitmap(bmp) && bitmap_color_depth(bmp) == prepared_depth;
}

uint16_t *Row(BITMAP *bmp, int y) { return reinterpret_cast<uint16_t *>(bmp->line[y]); }

// Copies source row y (clamped) into a padded row: the region's pixels with
// one neighbour on the left and two on the right, clamped at the bitmap.
void FillPadded(uint16_t *padded, BITMAP *src, int y, const Span &xs) {
  const uint16_t *row = Row(src, std::clamp(y, 0, src->h - 1));
  int last = src->w - 1;
  padded[0] = row[std::max(xs.src - 1, 0)];
  std::copy(row + xs.src, row + xs.src + xs.count, padded + 1);
  padded[xs.count + 1] = row[std::min(xs.src + xs.count, last)];
  padded[xs.count + 2] = row[std::min(xs.src + xs.count + 1, last)];
}

// Padded source rows and spare output rows for one scaling call.
struct Workspace {
  int padded_len;
  int out_len;
  std::vector<uint16_t> store;
  uint16_t *padded[4];
  uint16_t *spare[2];
};

void PrepareWorkspace(Workspace *ws, int count) {
  ws->padded_len = count + 3 + kWidestGroup;
  ws->out_len = 2 * std::max(count, kWidestGroup);
  ws->store.assign(4 * ws->padded_len + 2 * ws->out_len, 0);
  for (int k = 0; k < 4; k++) ws->padded[k] = ws->store.data() + k * ws->padded_len;
  for (int k = 0; k < 2; k++) ws->spare[k] = ws->store.data() + 4 * ws->padded_len + k * ws->out_len;
}

// Copies the visible part of a doubled row from a spare row into dest.
void CopyVisible(const uint16_t *out, BITMAP *dest, int y, const Span &xs) {
  if (y < 0 || y >= dest->h) return;
  int from = std::max(xs.dst, 0);
  int to = std::min(xs.dst + 2 * xs.count, dest->w);
  std::copy(out + (from - xs.dst), out + (to - xs.dst), Row(dest, y) + from);
}

// Runs a row kernel over the clipped region, one source row at a time.
void ScaleRegion(RowKernel kernel, BITMAP *src, BITMAP *dest, const Span &xs, const Span &ys) {
  Workspace ws;
  PrepareWorkspace(&ws, xs.count);
  for (int k = 0; k < 4; k++) FillPadded(ws.padded[k], src, ys.src - 1 + k, xs);
  bool direct = xs.count >= kWidestGroup && xs.dst >= 0 && xs.dst + 2 * xs.count <= dest->w;
  for (int j = 0; j < ys.count; j++) {
    if (j > 0) {
      std::rotate(ws.padded, ws.padded + 1, ws.padded + 4);
      FillPadded(ws.padded[3], src, ys.src + j + 2, xs);
    }
    RowWindow rows = {ws.padded[0] + 1, ws.padded[1] + 1, ws.padded[2] + 1, ws.padded[3] + 1};
    int y0 = ys.dst + 2 * j;
    uint16_t *out0 = direct && y0 >= 0 ? Row(dest, y0) + xs.dst : ws.spare[0];
    uint16_t *out1 = direct && y0 + 1 < dest->h ? Row(dest, y0 + 1) + xs.dst : ws.spare[1];
    kernel(rows, xs.count, masks, out0, out1);
    if (out0 == ws.spare[0]) CopyVisible(out0, dest, y0, xs);
    if (out1 == ws.spare[1]) CopyVisible(out1, dest, y0 + 1, xs);
  }
}

void Scale(RowKernel kernel, BITMAP *src, BITMAP *dest, int s_x, int s_y, int d_x, int d_y, int w,
           int h) {
  if (!prepared_depth || !Usable(src) || !Usable(dest)) return;
  Span xs;
  Span ys;
  if (!ClipAxis(s_x, d_x, w, src->w, dest->w, &xs)) return;
  if (!ClipAxis(s_y, d_y, h, src->h, dest->h, &ys)) return;
  ScaleRegion(kernel, src, dest, xs, ys);
}

}  // namespace

int Init_2xSaI(int depth) {
  prepared_depth = 0;
  if (depth == 16) {
    masks = MasksFor({{_rgb_r_shift_16, 5}, {_rgb_g_shift_16, 6}, {_rgb_b_shift_16, 5}});
  } else if (depth == 15) {
    masks = MasksFor({{_rgb_r_shift_15, 5}, {_rgb_g_shift_15, 5}, {_rgb_b_shift_15, 5}});
  } else {
    return -1;
  }
  prepared_depth = depth;
  return 0;
}

int Get2xSaIDepth(void) { return prepared_depth; }

void Super2xSaI(BITMAP *src, BITMAP *dest, int s_x, int s_y, int d_x, int d_y, int w, int h) {
  Scale(Chosen().super2xsai, src, dest, s_x, s_y, d_x, d_y, w, h);
}

void SuperEagle(BITMAP *src, BITMAP *dest, int s_x, int s_y, int d_x, int d_y, int w, int h) {
  Scale(Chosen().supereagle, src, dest, s_x, s_y, d_x, d_y, w, h);
}

bool scalers::WideKernelsAvailable(void) {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool scalers::UseWideKernels(bool wide) {
  Chosen() = KernelsFor(wide);
  return wide && WideKernelsAvailable();
}
