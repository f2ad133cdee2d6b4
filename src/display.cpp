// The graphics mode and the presentation of each frame through the chosen
// filter, with screen shake and the smoothing pass.
#include "display.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "controls.h"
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

// Tries 16-, 15- and then 24-bit colour for one driver and size; returns the
// depth that was set, or 0.
int SetModeAnyDepth(int card, int w, int h) {
  for (int depth : {16, 15, 24}) {
    set_color_depth(depth);
    if (set_gfx_mode(card, w, h, 0, 0) == 0) return depth;
  }
  return 0;
}

// The fast paths read and write the rows of memory bitmaps directly as 16-bit
// pixels; at any other depth the frame is only stretched.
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

// Doubles one source row into two output rows of 2 * RESX pixels each. The
// second row is copied from the first: on the machines measured that is
// twice as fast as storing every vector to both rows.
void DoubleRow(const uint16_t *row, uint16_t *out0, uint16_t *out1) {
  for (int x = 0; x < RESX; x += kLanes) {
    int at = std::min(x, RESX - kLanes);
    Pix p = Load(row + at);
    Store(out0 + 2 * at, pixelvec::InterleaveLow(p, p));
    Store(out0 + 2 * at + kLanes, pixelvec::InterleaveHigh(p, p));
  }
  std::memcpy(out1, out0, 2 * RESX * sizeof *out1);
}

// Copies the part of a doubled row that lies inside target, the row's first
// pixel belonging at (dx, y).
void CopyVisible(const uint16_t *doubled, BITMAP *target, int dx, int y) {
  int from = std::max(dx, 0);
  int to = std::min(dx + 2 * RESX, target->w);
  if (y < 0 || y >= target->h || to <= from) return;
  std::copy(doubled + (from - dx), doubled + (to - dx), Row(target, y) + from);
}

// Doubles the RESX x RESY frame (at least kLanes wide) into target with its
// corner at (dx, dy): pixel for pixel what an exact 2x stretch_blit writes,
// clipped to target. Rows that fit whole are written in place.
void DoubleFrame(BITMAP *source, BITMAP *target, int dx, int dy) {
  std::vector<uint16_t> spare(4 * RESX);
  bool whole_rows = dx >= 0 && dx + 2 * RESX <= target->w;
  for (int sy = 0; sy < RESY; sy++) {
    uint16_t *out[2];
    for (int k = 0; k < 2; k++) {
      int y = dy + 2 * sy + k;
      bool in_place = whole_rows && y >= 0 && y < target->h;
      out[k] = in_place ? Row(target, y) + dx : spare.data() + 2 * RESX * k;
    }
    DoubleRow(Row(source, sy), out[0], out[1]);
    if (whole_rows) continue;
    for (int k = 0; k < 2; k++) CopyVisible(out[k], target, dx, dy + 2 * sy + k);
  }
}

// The shaken 2x stretch of DOUBLE and of the 24-bit fallback.
void StretchFrame(BITMAP *source, BITMAP *target, int dx, int dy) {
  bool exact = SCREEN_W == 2 * RESX && SCREEN_H == 2 * RESY && RESX >= kLanes;
  if (exact && SameSixteenBitDepth(source, target) && source->w >= RESX && source->h >= RESY) {
    DoubleFrame(source, target, dx, dy);
  } else {
    stretch_blit(source, target, 0, 0, RESX, RESY, dx, dy, SCREEN_W, SCREEN_H);
  }
}

void PresentNormal(int dx, int dy) {
  BITMAP *source = Smooth();
  if (source == effectbuffer) blit(effectbuffer, buffer, 0, 0, 0, 0, RESX, RESY);
  if (Settings.vsync) vsync();
  blit(source, screen, dx, dy, (SCREEN_W - RESX) / 2, (SCREEN_H - RESY) / 2, RESX, RESY);
}

void PresentScaled(int dx, int dy) {
  BITMAP *source = Smooth();
  if (!CanScale(source)) {
    StretchFrame(source, myscreen, 0, 0);
  } else if (Settings.filter == FILTER_SAIX2) {
    Super2xSaI(source, myscreen, 0, 0, 0, 0, RESX, RESY);
  } else {
    SuperEagle(source, myscreen, 0, 0, 0, 0, RESX, RESY);
  }
  if (Settings.vsync) vsync();
  blit(myscreen, screen, 0, 0, dx, dy, SCREEN_W, SCREEN_H);
}

void PresentDouble(int dx, int dy) {
  BITMAP *source = Smooth();
  StretchFrame(source, myscreen, dx, dy);
  if (Settings.vsync) vsync();
  blit(myscreen, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

void PresentDoubleSlow(int dx, int dy) {
  if (Settings.vsync) vsync();
  BITMAP *source = Smooth();
  stretch_blit(source, screen, 0, 0, RESX, RESY, dx, dy, SCREEN_W, SCREEN_H);
}

}  // namespace

int InitScreen(void) {
  int w = Settings.filter == FILTER_NORMAL ? 320 : 640;
  int h = Settings.filter == FILTER_NORMAL ? 240 : 480;
  int depth = 0;
  if (Settings.fullscreen) depth = SetModeAnyDepth(GFX_AUTODETECT, w, h);
  if (!depth) depth = SetModeAnyDepth(GFX_AUTODETECT_WINDOWED, w, h);
  if (!depth) return 1;
  if (Settings.filter == FILTER_SAIX2 || Settings.filter == FILTER_EAGLE) Init_2xSaI(depth);
  return 0;
}

int RenderScreen(void) {
  fps_counter.fetch_add(1);
  acquire_screen();
  int dx = 0;
  int dy = 0;
  if (rendershake > 0) {
    dx = std::rand() % 8 - 4;
    dy = std::rand() % 16 - 8;
  }
  switch (Settings.filter) {
    case FILTER_NORMAL: PresentNormal(dx, dy); break;
    case FILTER_SAIX2:
    case FILTER_EAGLE: PresentScaled(dx, dy); break;
    case FILTER_DOUBLE: PresentDouble(dx, dy); break;
    case FILTER_DOUBLESLOW: PresentDoubleSlow(dx, dy); break;
    default: break;
  }
  release_screen();
  PollControls();
  return 0;
}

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
