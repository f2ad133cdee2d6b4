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

// The channels (red, green, blue) of eight triangles: the pixel, its right
// neighbour and the pixel below, and the mean of the three.
struct Triangle {
  std::array<Pix, 3> own0, own1, own2, mean;
};

template <int GreenBits>
std::array<Pix, 3> Channels(Pix p, const ChannelShifts &s) {
  return {Channel<5>(p, s.red), Channel<GreenBits>(p, s.green), Channel<5>(p, s.blue)};
}

template <int GreenBits>
Triangle LoadTriangle(const uint16_t *row, const uint16_t *next, int x, const ChannelShifts &s) {
  Triangle t;
  t.own0 = Channels<GreenBits>(Load(row + x), s);
  t.own1 = Channels<GreenBits>(Load(row + x + 1), s);
  t.own2 = Channels<GreenBits>(Load(next + x), s);
  for (int c = 0; c < 3; c++) t.mean[c] = (t.own0[c] + t.own1[c] + t.own2[c]) / 3;
  return t;
}

// One corner of the triangle, blended with the triangle's mean.
template <int GreenBits>
Pix BlendCorner(const std::array<Pix, 3> &own, const std::array<Pix, 3> &mean,
                const ChannelShifts &s) {
  return BlendBack<5>(own[0], mean[0], s.red) | BlendBack<GreenBits>(own[1], mean[1], s.green) |
         BlendBack<5>(own[2], mean[2], s.blue);
}

// Padded copies of two source rows and the smoothed rows they give.
struct SmoothRows {
  std::vector<uint16_t> store;
  uint16_t *row, *next, *out, *out_next;
};

void PrepareSmoothRows(SmoothRows *r) {
  size_t len = RESX + 2 * kLanes;
  r->store.assign(4 * len, 0);
  r->row = r->store.data();
  r->next = r->row + len;
  r->out = r->next + len;
  r->out_next = r->out + len;
}

// Smooths row y from the triangles that start on it: every pixel up to
// RESX - 3 from its own triangle, RESX - 2 as the right corner of the last
// one. On the last triangle row, row y + 1 takes the lower corners.
template <int GreenBits>
void SmoothRow(SmoothRows *r, int y, const ChannelShifts &s) {
  bool last = y == RESY - 3;
  for (int x = 0; x <= RESX - 3; x += kLanes) {
    Triangle t = LoadTriangle<GreenBits>(r->row, r->next, x, s);
    Store(r->out + x, BlendCorner<GreenBits>(t.own0, t.mean, s));
    if (last) Store(r->out_next + x, BlendCorner<GreenBits>(t.own2, t.mean, s));
  }
  Triangle t = LoadTriangle<GreenBits>(r->row, r->next, RESX - 3, s);
  r->out[RESX - 2] = BlendCorner<GreenBits>(t.own1, t.mean, s)[0];
  std::copy(r->out, r->out + RESX - 1, Row(effectbuffer, y));
  if (last) std::copy(r->out_next, r->out_next + RESX - 2, Row(effectbuffer, y + 1));
}

template <int GreenBits>
void SmoothFrame(const ChannelShifts &s) {
  SmoothRows r;
  PrepareSmoothRows(&r);
  std::copy(Row(buffer, 0), Row(buffer, 0) + RESX, r.next);
  for (int y = 0; y <= RESY - 3; y++) {
    std::swap(r.row, r.next);
    std::copy(Row(buffer, y + 1), Row(buffer, y + 1) + RESX, r.next);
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
