// The painting kit: ramps, masks, lit solids, outlines, gradients, glows.
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "exactmath.h"

// Shades shapes pixel by pixel into Allegro bitmaps. The solid and bevel painters work out a
// surface normal, LitNormal turns it into a light value, RampTone picks one of five tones and Col
// packs it for putpixel. DistanceField turns a mask into heights for ShadeBevel. In sprites
// MaskCol marks transparency, so OutlineSprite and AddGlow ask Opaque first. Colours are packed
// for Allegro's current colour depth, which must be 16 to match the sprites and pictures made
// here.
const Ramp kTeal = {{{8, 34, 44}, {18, 70, 82}, {34, 116, 124}, {72, 170, 170}, {170, 236, 226}}};
const Ramp kViolet = {{{26, 16, 44}, {52, 34, 84}, {86, 60, 128}, {126, 98, 172}, {186, 164, 226}}};
const Ramp kAmber = {{{96, 36, 8}, {168, 74, 16}, {230, 136, 36}, {255, 196, 78}, {255, 244, 190}}};
const Ramp kGold = {
    {{84, 52, 12}, {150, 102, 26}, {214, 162, 48}, {246, 212, 98}, {255, 248, 200}}};
const Ramp kSteel = {{{18, 20, 28}, {38, 44, 56}, {66, 74, 90}, {104, 114, 132}, {164, 172, 188}}};
const Ramp kSilver = {
    {{40, 50, 70}, {84, 98, 124}, {136, 152, 176}, {190, 204, 222}, {240, 246, 252}}};
const Ramp kRed = {{{76, 10, 12}, {140, 24, 22}, {208, 52, 36}, {246, 112, 64}, {255, 206, 150}}};
const Ramp kGreen = {{{10, 48, 30}, {22, 96, 56}, {46, 160, 90}, {112, 216, 136}, {214, 255, 220}}};
const Rgb kInk = {14, 12, 24};

namespace {

// Light from the top left and slightly from the front, normalised.
const double kLightX = -0.55 / 1.107;
// Screen y grows downwards, so negative means up. 1.107 is the length of (-0.55, -0.75, 0.60),
// which makes the light a unit vector.
const double kLightY = -0.75 / 1.107;
const double kLightZ = 0.60 / 1.107;

const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Clamp255(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

double Hash(int x, int y, int seed) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
               static_cast<unsigned>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / static_cast<double>(0x1000000);
}

}  // namespace

std::vector<double> DistanceField(BITMAP *mask) {
  const int w = mask->w, h = mask->h;
  std::vector<double> d(static_cast<size_t>(w) * h);
  // Everything beyond the bitmap counts as distance 0, so a shape that touches the border has an
  // edge there.
  auto at = [&](int x, int y) -> double {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return d[static_cast<size_t>(y) * w + x];
  };
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) d[static_cast<size_t>(y) * w + x] = InMask(mask, x, y) ? 1e9 : 0;
  // This sweep carries distances from the left and above, the next one from the right and below.
  // The scan order matters, since each pixel builds on neighbours already updated. A long bar five
  // pixels wide ends as 1, 2, 3, 2, 1 across.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      double &v = d[static_cast<size_t>(y) * w + x];
      v = std::min(
          {v, at(x - 1, y) + 1, at(x, y - 1) + 1, at(x - 1, y - 1) + 1.4, at(x + 1, y - 1) + 1.4});
    }
  for (int y = h - 1; y >= 0; y--)
    for (int x = w - 1; x >= 0; x--) {
      double &v = d[static_cast<size_t>(y) * w + x];
      v = std::min(
          {v, at(x + 1, y) + 1, at(x, y + 1) + 1, at(x + 1, y + 1) + 1.4, at(x - 1, y + 1) + 1.4});
    }
  return d;
}

double LitNormal(double nx, double ny, double nz) {
  double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len <= 0) return 0;
  return (nx * kLightX + ny * kLightY + nz * kLightZ) / len;
}

int Col(Rgb c) { return makecol(c.r, c.g, c.b); }

int MaskCol(void) { return makecol(255, 0, 255); }

Rgb Mix(Rgb a, Rgb b, double t) {
  return {Clamp255(a.r + (b.r - a.r) * t), Clamp255(a.g + (b.g - a.g) * t),
          Clamp255(a.b + (b.b - a.b) * t)};
}

Rgb PixelRgb(BITMAP *bmp, int x, int y) {
  int c = getpixel(bmp, x, y);
  return {getr(c), getg(c), getb(c)};
}

bool Opaque(BITMAP *bmp, int x, int y) {
  // getpixel returns -1 outside the bitmap, which differs from the mask colour, so without this
  // test outside points would count as opaque.
  if (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h) return false;
  return getpixel(bmp, x, y) != MaskCol();
}

BitmapPtr NewSprite(int w, int h) {
  BitmapPtr bmp(create_bitmap_ex(16, w, h));
  clear_to_color(bmp.get(), MaskCol());
  return bmp;
}

BitmapPtr NewPicture(int w, int h) {
  BitmapPtr bmp(create_bitmap_ex(16, w, h));
  clear_to_color(bmp.get(), 0);
  return bmp;
}

BitmapPtr NewMask(int w, int h) {
  BitmapPtr bmp(create_bitmap_ex(8, w, h));
  clear_to_color(bmp.get(), 0);
  return bmp;
}

bool InMask(BITMAP *mask, int x, int y) {
  if (x < 0 || y < 0 || x >= mask->w || y >= mask->h) return false;
  // Reads one byte per pixel, so the mask must be an 8-bit bitmap.
  return mask->line[y][x] != 0;
}

void MaskPolygon(BITMAP *mask, const int *points, int n) { polygon(mask, n, points, 1); }

Rgb RampTone(const Ramp &ramp, double lit) {
  if (lit < 0.05) return ramp[0];
  if (lit < 0.36) return ramp[1];
  if (lit < 0.64) return ramp[2];
  if (lit < 0.94) return ramp[3];
  return ramp[4];
}

void ShadeEllipsoid(BITMAP *dst, double cx, double cy, double rx, double ry, const Ramp &ramp) {
  const double rz = std::min(rx, ry);
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; y++)
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; x++) {
      double ux = (x + 0.5 - cx) / rx, uy = (y + 0.5 - cy) / ry;
      double q = ux * ux + uy * uy;
      if (q > 1.0) continue;
      double uz = std::sqrt(1.0 - q);
      // Dividing by the radii once more gives the ellipsoid's gradient, which is its normal; the
      // unit vector alone would only suit a sphere.
      putpixel(dst, x, y, Col(RampTone(ramp, LitNormal(ux / rx, uy / ry, uz / rz))));
    }
}

void ShadeCapsule(BITMAP *dst, double x0, double y0, double x1, double y1, double r,
                  const Ramp &ramp) {
  const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  for (int y = static_cast<int>(std::min(y0, y1) - r) - 1;
       y <= static_cast<int>(std::max(y0, y1) + r) + 1; y++)
    for (int x = static_cast<int>(std::min(x0, x1) - r) - 1;
         x <= static_cast<int>(std::max(x0, x1) + r) + 1; x++) {
      double px = x + 0.5 - x0, py = y + 0.5 - y0;
      // t is the nearest point on the axis, from 0 to 1. Clamping it rounds the ends, and equal
      // end points give a sphere instead of a division by zero.
      double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
      double vx = (px - t * dx) / r, vy = (py - t * dy) / r;
      double q = vx * vx + vy * vy;
      if (q > 1.0) continue;
      putpixel(dst, x, y, Col(RampTone(ramp, LitNormal(vx, vy, std::sqrt(1.0 - q)))));
    }
}

void ShadeLathe(BITMAP *dst, double x0, double x1, double cy,
                const std::function<double(double)> &radius, const Ramp &ramp) {
  for (int x = static_cast<int>(std::floor(x0)); x <= static_cast<int>(std::ceil(x1)); x++) {
    const double px = x + 0.5;
    if (px < x0 || px > x1) continue;
    const double r = radius(px);
    if (r <= 0) continue;
    // Rise of the radius over one pixel. The samples reach half a pixel to each side, so radius
    // must accept values slightly outside x0..x1.
    const double slope = (radius(px + 0.5) - radius(px - 0.5));
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; y++) {
      double v = (y + 0.5 - cy) / r;
      if (v < -1 || v > 1) continue;
      double nz = std::sqrt(1 - v * v);
      putpixel(dst, x, y, Col(RampTone(ramp, LitNormal(-slope, v, nz))));
    }
  }
}

void ShadeBevel(BITMAP *dst, BITMAP *mask, int ox, int oy, const Ramp &ramp, double bevel) {
  const std::vector<double> d = DistanceField(mask);
  auto h = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= mask->w || y >= mask->h) return 0.0;
    // The cap levels the plate inside the bevel. With bevel 2.0, heights run 1, 2, 2.5, 2.5
    // inwards from a straight left edge, so the slopes are 1, 0.75, 0.25, 0. The edge pixel is lit
    // 0.73 and gets ramp[3]; its counterpart on the right is lit 0.03 and gets ramp[0].
    return std::min(d[static_cast<size_t>(y) * mask->w + x], bevel + 0.5);
  };
  for (int y = 0; y < mask->h; y++)
    for (int x = 0; x < mask->w; x++) {
      if (!InMask(mask, x, y)) continue;
      double gx = (h(x + 1, y) - h(x - 1, y)) / 2, gy = (h(x, y + 1) - h(x, y - 1)) / 2;
      putpixel(dst, ox + x, oy + y, Col(RampTone(ramp, LitNormal(-gx, -gy, 1.0))));
    }
}

void Recolour(BITMAP *dst, BITMAP *mask, const Ramp &from, const Ramp &to) {
  for (int y = 0; y < mask->h; y++)
    for (int x = 0; x < mask->w; x++) {
      if (!InMask(mask, x, y)) continue;
      // Read once, so a tone just replaced is not matched again. Packed colours are compared, so a
      // blended colour that equals no tone stays.
      int c = getpixel(dst, x, y);
      for (size_t i = 0; i < from.size(); i++)
        if (c == Col(from[i])) putpixel(dst, x, y, Col(to[i]));
    }
}

void OutlineSprite(BITMAP *spr) {
  // The edge is collected before painting; otherwise each new dark pixel would count as opaque and
  // the outline would spread across the sprite.
  std::vector<std::pair<int, int>> edge;
  for (int y = 0; y < spr->h; y++)
    for (int x = 0; x < spr->w; x++) {
      if (Opaque(spr, x, y)) continue;
      if (Opaque(spr, x - 1, y) || Opaque(spr, x + 1, y) || Opaque(spr, x, y - 1) ||
          Opaque(spr, x, y + 1))
        edge.emplace_back(x, y);
    }
  for (const auto &[x, y] : edge) {
    Rgb near = kInk;
    for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
      if (Opaque(spr, nx, ny)) near = PixelRgb(spr, nx, ny);
    putpixel(spr, x, y, Col(Mix(kInk, near, 0.22)));
  }
}

void AddGlow(BITMAP *dst, double cx, double cy, double r, Rgb colour, double strength) {
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); y++)
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); x++) {
      if (!Opaque(dst, x, y)) continue;
      double dist = exact::Hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
      if (dist >= 1) continue;
      // Squared falloff: halfway to r a quarter of the strength is left. Sums above 255 are
      // clamped by PutDithered.
      double f = (1 - dist) * (1 - dist) * strength;
      Rgb c = PixelRgb(dst, x, y);
      PutDithered(dst, x, y, c.r + colour.r * f, c.g + colour.g * f, c.b + colour.b * f);
    }
}

void FillGradient(BITMAP *dst, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom) {
  for (int y = y0; y <= y1; y++) {
    double t = y1 > y0 ? static_cast<double>(y - y0) / (y1 - y0) : 0;
    for (int x = x0; x <= x1; x++)
      PutDithered(dst, x, y, top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                  top.b + (bottom.b - top.b) * t);
  }
}

void PutDithered(BITMAP *dst, int x, int y, double r, double g, double b) {
  if (x < 0 || y < 0 || x >= dst->w || y >= dst->h) return;
  const double t = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
  // Adding the cell's threshold before rounding down turns the fraction into a share of raised
  // pixels. A red of 128 scales to 15.56, so 9 of the 16 cells give 16 and 7 give 15.
  auto level = [t](double v, int top) {
    return std::clamp(static_cast<int>(std::floor(std::clamp(v, 0.0, 255.0) * top / 255.0 + t)), 0,
                      top);
  };
  int lr = level(r, 31), lg = level(g, 63), lb = level(b, 31);
  // Repeating the top bits widens each level to eight bits, so 31 becomes 255, and makecol cuts it
  // back to the same level.
  putpixel(dst, x, y, makecol((lr << 3) | (lr >> 2), (lg << 2) | (lg >> 4), (lb << 3) | (lb >> 2)));
}

double Noise(double x, double y, int seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  // These weights are flat at 0 and 1, so neighbouring cells join without a crease.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * sx;
  double bottom =
      Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * sx;
  return top + (bottom - top) * sy;
}

double Fractal(double x, double y, int seed, int octaves) {
  double sum = 0, weight = 0, amp = 1, freq = 1;
  for (int i = 0; i < octaves; i++) {
    sum += Noise(x * freq, y * freq, seed + i * 101) * amp;
    weight += amp;
    amp *= 0.5;
    freq *= 2;
  }
  // Dividing by the summed weights, 1.75 for three octaves, keeps the range of Noise. octaves must
  // be at least 1, or this is 0 / 0.
  return sum / weight;
}
