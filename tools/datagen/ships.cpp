// The two player ships: a silver dart that tilts, and a heavier violet
// hauler with twin engines that does not.
#include <algorithm>
#include <cmath>

#include "exactmath.h"
#include "pictures.h"

namespace {

// Bevelled plate from a polygon, drawn into dst.
void Plate(BITMAP *dst, const int *points, int n, const Ramp &ramp, double bevel) {
  BitmapPtr mask = NewMask(dst->w, dst->h);
  MaskPolygon(mask.get(), points, n);
  ShadeBevel(dst, mask.get(), 0, 0, ramp, bevel);
}

// Exhaust flame leaving an engine at (x, y) towards the left.
void EngineFlame(BITMAP *dst, double x, double y, double r) {
  ShadeEllipsoid(dst, x, y, r * 0.9, r, kAmber);
  putpixel(dst, static_cast<int>(x) - 1, static_cast<int>(y), Col(kAmber[4]));
  AddGlow(dst, x, y, r * 3.5, {120, 70, 20}, 0.8);
}

// Decal stripe on a surface painted with ramp `from`.
void Stripe(BITMAP *dst, int x0, int y0, int x1, int y1, const Ramp &from, const Ramp &to) {
  BitmapPtr mask = NewMask(dst->w, dst->h);
  rectfill(mask.get(), x0, y0, x1, y1, 1);
  Recolour(dst, mask.get(), from, to);
}

// Radius of the dart's hull along its length: a narrow engine section, the
// widest point behind the cockpit, then an ogive nose.
double DartProfile(double x) {
  if (x < 12) return 3.0 + (x - 2) * 0.15;
  return 4.5 * (1 - exact::Pow((x - 12) / 19.5, 1.6));
}

// Radius of the hauler's engine pods: rounded at both ends.
double PodProfile(double x) {
  const double t = (x - 9.5) / 6.5;
  return 2.7 * std::sqrt(std::max(0.0, 1 - t * t * t * t));
}

}  // namespace

BitmapPtr PaintShipDart(void) {
  BitmapPtr spr = NewSprite(32, 16);
  BITMAP *s = spr.get();
  const int wing[] = {10, 10, 20, 10, 14, 15, 7, 15};
  Plate(s, wing, 4, kViolet, 1.5);
  const int fin[] = {5, 7, 13, 7, 9, 2, 5, 2};
  Plate(s, fin, 4, kViolet, 1.5);
  ShadeLathe(s, 2.0, 31.0, 8.5, DartProfile, kSilver);
  Stripe(s, 7, 10, 24, 10, kSilver, kViolet);
  ShadeEllipsoid(s, 20.0, 6.6, 4.8, 2.3, kTeal);
  putpixel(s, 18, 5, Col(kTeal[4]));
  putpixel(s, 11, 6, Col(kSilver[1]));
  putpixel(s, 11, 7, Col(kSilver[1]));
  EngineFlame(s, 2.5, 8.5, 2.2);
  OutlineSprite(s);
  return spr;
}

BitmapPtr PaintShipHauler(void) {
  BitmapPtr spr = NewSprite(32, 16);
  BITMAP *s = spr.get();
  for (double y : {3.5, 12.5}) {
    ShadeLathe(s, 3.0, 16.0, y, PodProfile, kSilver);
    Stripe(s, 12, static_cast<int>(y) - 2, 12, static_cast<int>(y) + 2, kSilver, kGold);
  }
  const int hull[] = {4, 4, 22, 3, 30, 7, 30, 10, 22, 13, 4, 12};
  Plate(s, hull, 6, kViolet, 2.0);
  Stripe(s, 8, 7, 29, 7, kViolet, kGold);
  ShadeEllipsoid(s, 19.5, 6.0, 4.0, 2.2, kTeal);
  putpixel(s, 18, 5, Col(kTeal[4]));
  EngineFlame(s, 2.5, 3.5, 1.9);
  EngineFlame(s, 2.5, 12.5, 1.9);
  OutlineSprite(s);
  return spr;
}
