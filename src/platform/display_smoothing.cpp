// The smoothing pass: the finished frame blended with a triangle of its
// neighbours, eight pixels at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/display.h"
#include "platform/display_internal.h"
#include "presentation/scalers/pixelvec.h"

bool SmoothingFits(void) {
  return SameSixteenBitDepth(buffer, effectbuffer) && buffer->w >= RESX && buffer->h >= RESY &&
         effectbuffer->w >= RESX && effectbuffer->h >= RESY;
}

namespace {

using pixelvec::kLanes;
using pixelvec::Load;
using pixelvec::Pix;
using pixelvec::Store;

uint16_t *Row(BITMAP *bmp, int y) { return reinterpret_cast<uint16_t *>(bmp->line[y]); }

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
