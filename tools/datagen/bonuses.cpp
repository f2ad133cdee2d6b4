// The five bonus icons, told apart by shape as well as colour because they
// are drawn spinning: a gold star, a glass ring, a green orb, a violet
// diamond and a red triangle. Also the platform and the unused blanks.
#include <cmath>

#include "exactmath.h"
#include "pictures.h"

namespace {

const Ramp kGlass = {
    {{34, 64, 86}, {76, 128, 150}, {140, 196, 210}, {204, 238, 244}, {255, 255, 255}}};

// A polygon of n corners around (cx, cy), alternating between two radii when
// inner > 0 (stars), starting at angle `turn` (radians, 0 = right).
void StarPoints(int *points, int corners, double cx, double cy, double outer, double inner,
                double turn) {
  for (int i = 0; i < corners; i++) {
    double r = (inner > 0 && i % 2) ? inner : outer;
    double a = turn + i * 2 * M_PI / corners;
    points[2 * i] = static_cast<int>(std::lround(cx + r * exact::Cos(a)));
    points[2 * i + 1] = static_cast<int>(std::lround(cy + r * exact::Sin(a)));
  }
}

void BevelPolygon(BITMAP *dst, const int *points, int n, const Ramp &ramp, double bevel) {
  BitmapPtr mask = NewMask(dst->w, dst->h);
  MaskPolygon(mask.get(), points, n);
  ShadeBevel(dst, mask.get(), 0, 0, ramp, bevel);
}

// A ring lit as a torus: tube of radius `tube` around a circle of radius `ring`.
void ShadeTorus(BITMAP *dst, double cx, double cy, double ring, double tube, const Ramp &ramp) {
  for (int y = 0; y < dst->h; y++)
    for (int x = 0; x < dst->w; x++) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy, rho = exact::Hypot(dx, dy);
      double v = (rho - ring) / tube;
      if (v < -1 || v > 1 || rho <= 0) continue;
      double nz = std::sqrt(1 - v * v);
      double nx = v * dx / rho, ny = v * dy / rho;
      putpixel(dst, x, y, Col(RampTone(ramp, LitNormal(nx, ny, nz))));
    }
}

// A four-pointed sparkle of highlight pixels.
void Sparkle(BITMAP *dst, int x, int y, Rgb colour) {
  putpixel(dst, x, y, Col(colour));
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
    putpixel(dst, x + dx, y + dy, Col(Mix(colour, kTeal[3], 0.4)));
}

}  // namespace

BitmapPtr PaintBonusInvincibility(void) {
  BitmapPtr spr = NewSprite(16, 16);
  int star[20];
  StarPoints(star, 10, 8.0, 8.0, 6.5, 2.8, -M_PI / 2);
  BevelPolygon(spr.get(), star, 10, kGold, 2.5);
  ShadeEllipsoid(spr.get(), 8.0, 8.5, 1.8, 1.8, kAmber);
  OutlineSprite(spr.get());
  return spr;
}

BitmapPtr PaintBonusTransparency(void) {
  BitmapPtr spr = NewSprite(16, 16);
  ShadeTorus(spr.get(), 8.0, 8.0, 4.9, 2.0, kGlass);
  Sparkle(spr.get(), 5, 4, kGlass[4]);
  OutlineSprite(spr.get());
  return spr;
}

BitmapPtr PaintBonusShield(void) {
  BitmapPtr spr = NewSprite(16, 16);
  ShadeEllipsoid(spr.get(), 8.0, 8.0, 6.6, 6.6, kGreen);
  AddGlow(spr.get(), 8.5, 8.5, 5.0, {60, 110, 60}, 0.9);
  putpixel(spr.get(), 5, 4, Col(kGreen[4]));
  putpixel(spr.get(), 6, 4, Col(kGreen[3]));
  putpixel(spr.get(), 5, 5, Col(kGreen[3]));
  OutlineSprite(spr.get());
  return spr;
}

BitmapPtr PaintBonusNoGravity(void) {
  BitmapPtr spr = NewSprite(16, 16);
  BITMAP *s = spr.get();
  // A cut gem: four flat facets around a bright table.
  const int top_left[] = {8, 1, 1, 8, 8, 8};
  const int top_right[] = {8, 1, 14, 8, 8, 8};
  const int bottom_left[] = {1, 8, 8, 15, 8, 8};
  const int bottom_right[] = {14, 8, 8, 15, 8, 8};
  polygon(s, 3, top_left, Col(kViolet[3]));
  polygon(s, 3, top_right, Col(kViolet[2]));
  polygon(s, 3, bottom_left, Col(kViolet[1]));
  polygon(s, 3, bottom_right, Col(kViolet[0]));
  const int table[] = {8, 5, 11, 8, 8, 11, 5, 8};
  polygon(s, 4, table, Col(kViolet[2]));
  const int table_light[] = {8, 5, 5, 8, 8, 8};
  polygon(s, 3, table_light, Col(kViolet[4]));
  putpixel(s, 7, 4, Col(kGold[4]));
  OutlineSprite(s);
  return spr;
}

BitmapPtr PaintBonusReverseGravity(void) {
  BitmapPtr spr = NewSprite(16, 16);
  BITMAP *s = spr.get();
  // Centred on the icon's middle, so it turns in place when it spins.
  int triangle[6];
  StarPoints(triangle, 3, 8.0, 8.4, 6.3, 0, -M_PI / 2);
  BevelPolygon(s, triangle, 3, kRed, 2.0);
  // An upward arrow: the pull now points to the ceiling.
  BitmapPtr arrow = NewSprite(16, 16);
  const int head[] = {8, 5, 10, 7, 6, 7};
  polygon(arrow.get(), 3, head, Col(kGold[4]));
  rectfill(arrow.get(), 7, 8, 9, 10, Col(kGold[3]));
  OutlineSprite(arrow.get());
  draw_sprite(s, arrow.get(), 0, 0);
  OutlineSprite(s);
  return spr;
}

BitmapPtr PaintPlatform(void) {
  BitmapPtr spr = NewSprite(32, 16);
  BITMAP *s = spr.get();
  BitmapPtr mask = NewMask(32, 16);
  rectfill(mask.get(), 1, 1, 30, 14, 1);
  ShadeBevel(s, mask.get(), 0, 0, kSteel, 2.0);
  // Hazard stripes along the middle: it kills on touch.
  for (int y = 5; y <= 10; y++)
    for (int x = 4; x <= 27; x++) {
      bool warm = ((x + y) / 3) % 2 == 0;
      putpixel(s, x, y, Col(warm ? (y == 5 ? kAmber[3] : kAmber[2]) : kSteel[0]));
    }
  hline(s, 4, 11, 27, Col(kSteel[3]));
  for (auto [x, y] : {std::pair{3, 3}, {28, 3}, {3, 12}, {28, 12}}) {
    putpixel(s, x, y, Col(kSilver[3]));
    putpixel(s, x + 1, y + 1, Col(kSteel[0]));
  }
  OutlineSprite(s);
  return spr;
}

BitmapPtr PaintUnused(void) { return NewSprite(8, 8); }
