// The vicious hand: a giant armoured claw on a long forearm. The image is
// turned about its bottom-right corner, far beyond the right edge of the
// screen, so the arm lies along the bottom edge and the claw at the far left
// is what sweeps across the playfield.
#include <cmath>

#include "exactmath.h"
#include "pictures.h"

namespace {

const int kHandW = 640;
const int kHandH = 164;
const double kArmY = 130.0;  // the forearm's axis

double ForearmRadius(double x) { return 27.0 + (x - 190.0) * 0.014; }

// Armour rings along the forearm: dark seams with a glowing slit.
void ForearmSeams(BITMAP *dst) {
  for (int x = 250; x < kHandW; x += 62) {
    const int r = static_cast<int>(ForearmRadius(x)) - 1;
    for (int y = static_cast<int>(kArmY) - r; y <= static_cast<int>(kArmY) + r; y++) {
      putpixel(dst, x, y, Col(kSteel[0]));
      putpixel(dst, x + 1, y, Col(kSteel[3]));
    }
    for (int y = static_cast<int>(kArmY) - r / 2; y <= static_cast<int>(kArmY) + r / 3; y++)
      putpixel(dst, x - 1, y, Col(kAmber[3]));
    AddGlow(dst, x - 1, kArmY - r / 8.0, r * 0.9, {110, 56, 10}, 0.7);
  }
}

void Forearm(BITMAP *dst) {
  ShadeLathe(dst, 186.0, kHandW, kArmY, ForearmRadius, kSteel);
  ForearmSeams(dst);
  ShadeLathe(
      dst, 176.0, 200.0, kArmY, [](double) { return 31.0; }, kGold);
  for (int y = static_cast<int>(kArmY) - 28; y <= static_cast<int>(kArmY) + 28; y += 8)
    putpixel(dst, 188, y, Col(kGold[0]));
}

void Palm(BITMAP *dst) {
  BitmapPtr mask = NewMask(kHandW, kHandH);
  const int plate[] = {84, 80, 150, 76, 184, 98, 184, 160, 150, 163, 84, 160, 70, 124};
  MaskPolygon(mask.get(), plate, 7);
  ShadeBevel(dst, mask.get(), 0, 0, kSilver, 7.0);
  ShadeEllipsoid(dst, 136.0, 114.0, 22.0, 18.0, kViolet);
  ShadeEllipsoid(dst, 136.0, 114.0, 7.0, 7.0, kAmber);
  AddGlow(dst, 136.0, 114.0, 24.0, {120, 60, 10}, 0.6);
}

// One jointed finger from (x, y) along the direction `angle` (radians, pi
// points left), its segments shrinking towards a gold claw.
void Finger(BITMAP *dst, double x, double y, double angle, double scale) {
  const double lengths[] = {30, 24, 18};
  const double radii[] = {9.5, 8.0, 6.5};
  double bend = 0;
  for (int i = 0; i < 3; i++) {
    const double a = angle + bend;
    const double nx = x + exact::Cos(a) * lengths[i] * scale,
                 ny = y + exact::Sin(a) * lengths[i] * scale;
    ShadeCapsule(dst, x, y, nx, ny, radii[i] * scale, kSilver);
    ShadeEllipsoid(dst, x, y, 4.0 * scale, 4.0 * scale, kAmber);
    x = nx;
    y = ny;
    bend += 0.16;
  }
  const double a = angle + bend, r = 6.0 * scale, len = 18.0 * scale;
  const int claw[] = {
      static_cast<int>(x - exact::Sin(a) * r),   static_cast<int>(y + exact::Cos(a) * r),
      static_cast<int>(x + exact::Cos(a) * len), static_cast<int>(y + exact::Sin(a) * len),
      static_cast<int>(x + exact::Sin(a) * r),   static_cast<int>(y - exact::Cos(a) * r)};
  BitmapPtr mask = NewMask(kHandW, kHandH);
  MaskPolygon(mask.get(), claw, 3);
  ShadeBevel(dst, mask.get(), 0, 0, kGold, 3.0);
}

}  // namespace

BitmapPtr PaintHand(void) {
  BitmapPtr spr = NewSprite(kHandW, kHandH);
  BITMAP *s = spr.get();
  Forearm(s);
  Finger(s, 160.0, 84.0, M_PI + 0.95, 1.0);
  Palm(s);
  const double knuckles[][3] = {{94, 88, M_PI + 0.38},
                                {86, 109, M_PI + 0.12},
                                {86, 130, M_PI - 0.08},
                                {94, 150, M_PI - 0.30}};
  for (const auto &k : knuckles) Finger(s, k[0], k[1], k[2], 0.95);
  OutlineSprite(s);
  return spr;
}
