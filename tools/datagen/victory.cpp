// The victory picture: the ship bursting out of the cave's mouth into a
// sunrise, its engine trail curving behind it, in a gold frame.
#include <cmath>

#include "exactmath.h"
#include "pictures.h"
#include "scenery.h"

namespace {

const int kPicW = 250;
const int kPicH = 60;
const int kHorizon = 44;

void Sky(BITMAP *dst) {
  FillGradient(dst, 0, 0, kPicW - 1, kHorizon, {18, 14, 48}, {226, 136, 64});
  FillGradient(dst, 0, kHorizon + 1, kPicW - 1, kPicH - 1, {60, 40, 70}, {24, 18, 40});
  PaintStars(dst, 0, 16, 18, 51);
  circlefill(dst, 196, kHorizon, 9, Col(kGold[4]));
  for (int y = 0; y < kPicH; y++)
    for (int x = 0; x < kPicW; x++) {
      // The glow is added to the pixels already drawn, so it comes after the gradients, the stars
      // and the sun. Scaling y by 1.6 flattens it to an ellipse that reaches 70 pixels sideways
      // but about 44 up and down. At d = 0.5, f is 0.125, which adds about 32 to red, 22 to green
      // and 11 to blue.
      double d = exact::Hypot(x - 196.0, (y - kHorizon) * 1.6) / 70.0;
      if (d >= 1) continue;
      double f = (1 - d) * (1 - d) * 0.5;
      Rgb c = PixelRgb(dst, x, y);
      PutDithered(dst, x, y, c.r + 255 * f, c.g + 180 * f, c.b + 90 * f);
    }
}

void Hills(BITMAP *dst) {
  for (int x = 0; x < kPicW; x++) {
    const int top = kHorizon - 3 - static_cast<int>(Fractal(x / 30.0, 1.0, 53, 3) * 9);
    for (int y = top; y < kPicH; y++) {
      Rgb c = Mix({70, 52, 96}, {24, 18, 40}, static_cast<double>(y - top) / (kPicH - top));
      if (y == top) c = {150, 96, 96};
      PutDithered(dst, x, y, c.r, c.g, c.b);
    }
  }
}

// The cave mouth on the left: rock with a ragged edge the ship left through.
void CaveMouth(BITMAP *dst) {
  const Ramp rock = {{{8, 9, 18}, {16, 18, 32}, {30, 34, 54}, {52, 60, 86}, {96, 100, 130}}};
  for (int y = 0; y < kPicH; y++) {
    const double bulge = (y - 34) / 24.0;
    // The rock reaches furthest right at row 34 and draws back by the square of the distance: with
    // the noise at its middle value 0.5, the edge is at 46 there but near 14 at row 0.
    const double edge = 46 + (Fractal(y / 14.0, 2.0, 57, 3) - 0.5) * 18 - bulge * bulge * 16;
    for (int x = 0; x < edge; x++) {
      const double inside = edge - x;
      double lit = inside < 3 ? 0.8 : 0.2 + (Fractal(x / 9.0, y / 6.0, 59, 3) - 0.5) * 0.6;
      Rgb c = RampTone(rock, lit);
      if (inside < 1.5) c = Mix(c, {230, 140, 70}, 0.5);
      putpixel(dst, x, y, Col(c));
    }
  }
}

void Trail(BITMAP *dst) {
  for (int i = 0; i < 26; i++) {
    const double t = i / 25.0;
    // The path runs from (40, 46) to (132, 20). The sine is zero at both ends and lifts the middle
    // by 6, so t = 0.5 lands on (86, 27).
    const double x = 40 + t * 92, y = 46 - t * 26 - exact::Sin(t * M_PI) * 6;
    const double r = 0.8 + t * 2.2;
    circlefill(dst, static_cast<int>(x), static_cast<int>(y), static_cast<int>(r + 1),
               Col(Mix(kAmber[1], kAmber[2], t)));
    circlefill(dst, static_cast<int>(x), static_cast<int>(y), static_cast<int>(r),
               Col(Mix(kAmber[2], kAmber[4], t)));
  }
}

void Ship(BITMAP *dst) {
  BitmapPtr ship = PaintShipDart();
  BitmapPtr big = NewSprite(64, 32);
  stretch_blit(ship.get(), big.get(), 0, 0, 32, 16, 0, 0, 64, 32);
  // Allegro counts 256 angle units to a circle, so -14 turns the nose up by about 20 degrees
  // around the sprite's centre.
  rotate_sprite(dst, big.get(), 128, 2, -itofix(14));
}

void Frame(BITMAP *dst) {
  rect(dst, 0, 0, kPicW - 1, kPicH - 1, Col(kGold[2]));
  hline(dst, 0, 0, kPicW - 1, Col(kGold[4]));
  rect(dst, 1, 1, kPicW - 2, kPicH - 2, Col(kInk));
}

}  // namespace

BitmapPtr PaintVictoryPicture(void) {
  BitmapPtr pic = NewPicture(kPicW, kPicH);
  BITMAP *p = pic.get();
  // Each step paints over the ones before it: the trail starts on the rock, the ship covers the
  // trail's end, and the frame goes last so that nothing crosses it.
  Sky(p);
  Hills(p);
  CaveMouth(p);
  Trail(p);
  Ship(p);
  Frame(p);
  return pic;
}
