// The animated cave creature: a drifting jelly with a single amber eye,
// its bell breathing and its tentacles waving through one loop of frames.
#include <cmath>

#include "exactmath.h"
#include "pictures.h"

namespace {

// Phase of a frame in the loop, 0..2 pi.
double Phase(int frame) { return 2 * M_PI * frame / kEnemyFrames; }

// One tentacle hanging from (x, top), swaying with the loop.
void Tentacle(BITMAP *dst, double x, double top, double phase, double length) {
  double px = x, py = top;
  const int segments = 6;
  for (int i = 1; i <= segments; i++) {
    double t = static_cast<double>(i) / segments;
    double nx = x + 2.4 * t * exact::Sin(phase - t * 2.2);
    double ny = top + length * t;
    double r = 1.9 - 0.9 * t;
    ShadeCapsule(dst, px, py, nx, ny, r, i < segments ? kViolet : kAmber);
    px = nx;
    py = ny;
  }
}

void Bell(BITMAP *dst, double breath) {
  const double rx = 10.5 + 0.8 * breath, ry = 9.0 - 0.5 * breath;
  ShadeEllipsoid(dst, 16.0, 12.5, rx, ry, kViolet);
  // The bell's rim, a darker frill under which the tentacles start.
  for (int x = static_cast<int>(16 - rx) + 1; x < static_cast<int>(16 + rx); x++)
    for (int y = 17; y <= 22; y++) {
      if (!Opaque(dst, x, y)) continue;
      bool frill = y >= 19 + ((x / 2) % 2);
      putpixel(dst, x, y, frill ? MaskCol() : Col(y == 17 ? kViolet[1] : kViolet[0]));
    }
}

void Spots(BITMAP *dst, double breath) {
  const int spots[][2] = {{9, 9}, {22, 8}, {12, 15}, {21, 15}, {16, 4}};
  for (const auto &s : spots) {
    int x = static_cast<int>(std::lround(16 + (s[0] - 16) * (1 + 0.07 * breath)));
    putpixel(dst, x, s[1], Col(kTeal[3]));
    putpixel(dst, x + 1, s[1], Col(kTeal[2]));
  }
}

void Eye(BITMAP *dst, double phase) {
  ShadeEllipsoid(dst, 16.0, 11.5, 4.2, 3.8, kAmber);
  const int look = static_cast<int>(std::lround(1.4 * exact::Sin(phase)));
  rectfill(dst, 15 + look, 9, 16 + look, 13, Col(kInk));
  putpixel(dst, 14, 9, Col(kAmber[4]));
}

}  // namespace

BitmapPtr PaintEnemyFrame(int frame) {
  BitmapPtr spr = NewSprite(32, 32);
  BITMAP *s = spr.get();
  const double phase = Phase(frame), breath = exact::Sin(phase);
  const double roots[] = {9.5, 14.0, 18.0, 22.5};
  for (int i = 0; i < 4; i++)
    Tentacle(s, roots[i], 17.0, phase + i * 1.6, 12.0 - (i % 2) * 1.5 + 0.8 * breath);
  BitmapPtr bell = NewSprite(32, 32);
  Bell(bell.get(), breath);
  Spots(bell.get(), breath);
  Eye(bell.get(), phase);
  draw_sprite(s, bell.get(), 0, 0);
  AddGlow(s, 16.0, 11.5, 10.0, {40, 20, 10}, 0.7);
  OutlineSprite(s);
  return spr;
}
