// The title logo: "VORTANA" in bevelled chrome letters with a gold rim, an
// amber orbit swinging around them, and the tagline beneath.
#include <cmath>
#include <cstring>
#include <vector>

#include "exactmath.h"
#include "font.h"
#include "pictures.h"

namespace {

const int kLogoW = 310;
const int kLogoH = 79;
const int kLetterTop = 3;
const int kLetterH = 56;
const int kLetterW = 36;  // drawn width; the shapes are designed 40 wide
const int kLetterGap = 8;
const int kLetterLeft = 5;

// One letter as an outline polygon and an optional hole, in a 40 x 56 box.
struct LetterShape {
  std::vector<int> outer;
  std::vector<int> hole;
};

const LetterShape kV = {{0, 0, 12, 0, 20, 36, 28, 0, 40, 0, 27, 56, 13, 56}, {}};
const LetterShape kO = {{10, 0, 30, 0, 40, 10, 40, 46, 30, 56, 10, 56, 0, 46, 0, 10},
                        {15, 12, 25, 12, 28, 15, 28, 41, 25, 44, 15, 44, 12, 41, 12, 15}};
const LetterShape kR = {
    {0, 0, 30, 0, 40, 10, 40, 24, 32, 31, 40, 56, 27, 56, 20, 35, 12, 35, 12, 56, 0, 56},
    {12, 11, 26, 11, 28, 13, 28, 21, 26, 23, 12, 23}};
const LetterShape kT = {{0, 0, 40, 0, 40, 12, 26, 12, 26, 56, 14, 56, 14, 12, 0, 12}, {}};
const LetterShape kA = {
    {10, 0, 30, 0, 40, 10, 40, 56, 28, 56, 28, 38, 12, 38, 12, 56, 0, 56, 0, 10},
    {15, 12, 25, 12, 28, 15, 28, 26, 12, 26, 12, 15}};
const LetterShape kN = {{0, 0, 12, 0, 28, 30, 28, 0, 40, 0, 40, 56, 28, 56, 12, 26, 12, 56, 0, 56},
                        {}};

void MaskShape(BITMAP *mask, const std::vector<int> &shape, int left, int colour) {
  std::vector<int> pts(shape.size());
  for (size_t i = 0; i < shape.size(); i += 2) {
    pts[i] = left + static_cast<int>(std::lround(shape[i] * kLetterW / 40.0));
    pts[i + 1] = kLetterTop + shape[i + 1];
  }
  polygon(mask, static_cast<int>(pts.size() / 2), pts.data(), colour);
}

// The letters as a mask; with holes = false their counters are filled too.
BitmapPtr LetterMask(bool holes) {
  BitmapPtr mask = NewMask(kLogoW, kLogoH);
  const LetterShape *word[] = {&kV, &kO, &kR, &kT, &kA, &kN, &kA};
  for (int i = 0; i < 7; i++) {
    const int left = kLetterLeft + i * (kLetterW + kLetterGap);
    MaskShape(mask.get(), word[i]->outer, left, 1);
    if (holes && !word[i]->hole.empty()) MaskShape(mask.get(), word[i]->hole, left, 0);
  }
  return mask;
}

// Chrome: a bright sky above the horizon line, a violet floor below it.
Rgb Chrome(double v) {
  if (v < 0.5) return Mix({236, 246, 250}, {96, 184, 196}, v / 0.5);
  if (v < 0.56) return {34, 40, 76};
  return Mix({58, 40, 104}, {176, 150, 226}, (v - 0.56) / 0.44);
}

void PaintLetters(BITMAP *dst, BITMAP *mask) {
  const std::vector<double> d = DistanceField(mask);
  auto h = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= mask->w || y >= mask->h) return 0.0;
    return std::min(d[static_cast<size_t>(y) * mask->w + x], 3.0);
  };
  for (int y = 0; y < mask->h; y++)
    for (int x = 0; x < mask->w; x++) {
      if (!InMask(mask, x, y)) continue;
      Rgb c = Chrome(static_cast<double>(y - kLetterTop) / kLetterH);
      double facing = (h(x + 1, y) - h(x - 1, y)) + (h(x, y + 1) - h(x, y - 1));
      if (facing > 0.5) c = Mix(c, {255, 255, 255}, 0.45);
      if (facing < -0.5) c = Mix(c, kInk, 0.5);
      PutDithered(dst, x, y, c.r, c.g, c.b);
    }
}

// Grows a mask by one pixel in the four directions.
BitmapPtr Dilate(BITMAP *mask) {
  BitmapPtr out = NewMask(mask->w, mask->h);
  for (int y = 0; y < mask->h; y++)
    for (int x = 0; x < mask->w; x++)
      if (InMask(mask, x, y) || InMask(mask, x - 1, y) || InMask(mask, x + 1, y) ||
          InMask(mask, x, y - 1) || InMask(mask, x, y + 1))
        out->line[y][x] = 1;
  return out;
}

// Paints the pixels of `outer` that are not in `inner`.
void Ring(BITMAP *dst, BITMAP *outer, BITMAP *inner, int dx, int dy, Rgb top, Rgb bottom) {
  for (int y = 0; y < dst->h; y++)
    for (int x = 0; x < dst->w; x++) {
      if (!InMask(outer, x - dx, y - dy) || InMask(inner, x, y)) continue;
      if (Opaque(dst, x, y) && (dx || dy)) continue;
      putpixel(dst, x, y, Col(Mix(top, bottom, static_cast<double>(y) / dst->h)));
    }
}

// The orbit: an amber ellipse behind the word, brightest at the lower left
// where it swings out below the letters; it stays out of the letters'
// counters, which would otherwise show it in small patches.
void Orbit(BITMAP *dst, BITMAP *solid) {
  const double cx = kLogoW / 2.0, cy = 37.0, rx = 151.0, ry = 28.0;
  for (int y = 0; y < dst->h; y++)
    for (int x = 0; x < dst->w; x++) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double angle = exact::Atan2(dy, dx);
      const double glow = 0.5 + 0.5 * exact::Cos(angle - 2.2);
      const double width = (0.8 + 1.4 * glow) / ry;
      if (std::fabs(exact::Hypot(dx, dy) - 1) > width || InMask(solid, x, y)) continue;
      putpixel(dst, x, y, Col(RampTone(kAmber, 0.1 + glow * 0.9)));
    }
}

void Tagline(BITMAP *dst, const char *text, int y) {
  const int len = static_cast<int>(std::strlen(text));
  const int x0 = (kLogoW - len * kGlyphSize) / 2;
  for (int i = 0; i < len; i++)
    for (int gy = 0; gy < kGlyphSize; gy++)
      for (int gx = 0; gx < kGlyphSize; gx++) {
        if (GlyphRow(text[i], gy)[gx] != '#') continue;
        const int x = x0 + i * kGlyphSize + gx;
        putpixel(dst, x + 1, y + gy + 1, Col(kInk));
        putpixel(dst, x, y + gy, Col(gy < 4 ? kGold[4] : kGold[3]));
      }
}

}  // namespace

BitmapPtr PaintLogo(void) {
  BitmapPtr spr = NewSprite(kLogoW, kLogoH);
  BITMAP *s = spr.get();
  BitmapPtr letters = LetterMask(true);
  BitmapPtr solid = LetterMask(false);
  BitmapPtr rim = Dilate(letters.get());
  BitmapPtr edge = Dilate(rim.get());
  Orbit(s, solid.get());
  Ring(s, edge.get(), edge.get(), 3, 3, {20, 14, 40}, {10, 8, 24});
  Ring(s, edge.get(), rim.get(), 0, 0, kInk, kInk);
  Ring(s, rim.get(), letters.get(), 0, 0, kGold[4], kGold[1]);
  PaintLetters(s, letters.get());
  Tagline(s, "dancing with gravity", 69);
  return spr;
}
