// Rock, lava and the section palettes. Light falls from the top left: surfaces
// facing up or left get a bright lip, those facing down or right a dark
// outline, and rock fades into shadow away from the open cave. Textures repeat
// every 16 pixels, so neighbouring tiles join without seams; the variants only
// differ inside a 3-pixel border.
#include "core/cave/art.h"

#include <algorithm>
#include <cmath>

#include "core/cave/artkit.h"
#include "core/cave/rng.h"

namespace level {

namespace {

// Distance from a pixel's centre to the nearest open neighbour square, and
// the direction from the pixel towards it.
struct Edge {
  double d = 1e9;
  double nx = 0, ny = 0;
};

Edge NearestOpen(int x, int y, unsigned open) {
  static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  Edge e;
  double px = x + 0.5, py = y + 0.5;
  for (int i = 0; i < 8; i++) {
    if (!(open & (1u << i))) continue;
    double qx = std::clamp(px, 16.0 * kDx[i], 16.0 * kDx[i] + 16.0);
    double qy = std::clamp(py, 16.0 * kDy[i], 16.0 * kDy[i] + 16.0);
    double d = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
    if (d < e.d) e = Edge{d, (qx - px) / d, (qy - py) / d};
  }
  return e;
}

// Tone after lighting: lips, outlines and the fade into the rock.
double Shade(double tone, const Edge &e) {
  if (e.d > 1e8) return tone * 0.6 - 0.5;
  double lit = -(e.nx + e.ny) * 0.7071;
  if (e.d < 1.0) return lit > 0.2 ? 5.0 : (lit < -0.2 ? 0.0 : 1.5);
  if (e.d < 3.0 && lit > 0.2) return e.d < 2.0 ? 4.4 : 3.8;
  if (e.d < 2.0 && lit < -0.2) return 1.0;
  if (e.d < 5.0) tone += lit * 0.6;
  double fade = std::clamp((e.d - 3.0) / 12.0, 0.0, 1.0);
  return tone + (tone * 0.6 - 0.5 - tone) * fade;
}

// Wobble of strata lines, one period per tile.
constexpr int kWobble[16] = {0, 0, 1, 1, 1, 2, 2, 1, 1, 0, 0, -1, -1, -1, 0, 0};

double Strata(int x, int y) {
  int k = (y + kWobble[x] + 16) & 7;
  return k == 0 ? -0.9 : (k == 1 ? 0.4 : (k == 4 ? -0.25 : 0.0));
}

double Pebbles(int style, int x, int y) {
  double d1 = 1e9, d2 = 1e9, cy = 0;
  for (int i = 0; i < 5; i++) {
    double fx = Hash(style, i, 1) % 16, fy = Hash(style, i, 2) % 16;
    for (int ox = -16; ox <= 16; ox += 16) {
      for (int oy = -16; oy <= 16; oy += 16) {
        double dx = x + 0.5 - fx - ox, dy = y + 0.5 - fy - oy;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < d1) {
          d2 = d1;
          d1 = d;
          cy = dy;
        } else if (d < d2) {
          d2 = d;
        }
      }
    }
  }
  if (d2 - d1 < 1.0) return -1.0;
  return (cy < -1.0 ? 0.45 : (cy > 2.0 ? -0.35 : 0.1));
}

double Facets(int x, int y) {
  int u = (x + 2 * y) & 15;
  static const double kBands[4] = {0.4, 0.1, -0.35, -0.1};
  return (u & 3) == 0 ? -0.6 : kBands[u / 4];
}

double Blocks(int x, int y) {
  int off = ((y / 8) & 1) * 8;
  if ((y & 7) == 7 || ((x + off) & 15) == 15) return -1.1;
  if ((y & 7) == 0 || ((x + off) & 15) == 0) return 0.5;
  return 0.0;
}

double Columns(int x, int y) {
  int joint = ((x / 8) & 1) ? 3 : 11;
  if ((x & 7) == 7 || y == joint) return -1.0;
  if ((x & 7) == 0 || y == joint + 1) return 0.45;
  return 0.0;
}

double Pattern(int style, int x, int y) {
  switch (StyleTexture(style)) {
    case TEX_STRATA: return Strata(x, y);
    case TEX_PEBBLES: return Pebbles(style, x, y);
    case TEX_FACETS: return Facets(x, y);
    case TEX_BLOCKS: return Blocks(x, y);
    case TEX_COLUMNS: return Columns(x, y);
    case TEX_CRACKS: return 0.0;
  }
  return 0.0;
}

// Inner marks of a variant: cracks, specks, or glowing veins.
struct Mark {
  double tone = 0.0;
  int accent = -1;
};

Mark VariantMark(int style, int variant, int x, int y) {
  if (variant == 0 || x < 3 || x > 12 || y < 3 || y > 12) return Mark{};
  bool vein = variant == kRockVariants - 1 && StyleHasVeins(style);
  if (variant == kRockVariants - 1 && !vein) variant = 1;
  uint32_t h = Hash(style, variant, 7);
  int ax = 4 + h % 5, ay = 4 + (h >> 8) % 5, len = 3 + (h >> 16) % 3;
  int slope = (h >> 24) & 1 ? 1 : -1;
  bool onLine = false, below = false;
  for (int i = 0; i < len; i++) {
    onLine |= (x == ax + i && y == ay + slope * (i / 2));
    below |= (x == ax + i && y == ay + slope * (i / 2) + 1);
  }
  if (vein) return onLine ? Mark{0.0, x == ax + len / 2 ? 2 : 1} : Mark{};
  if (onLine) return Mark{-0.9, -1};
  return below ? Mark{0.4, -1} : Mark{};
}

}  // namespace

Pixels PaintRock(int style, int variant, unsigned open) {
  const Palette &pal = PaletteOf(style);
  Pixels out;
  for (int y = 0; y < kTile; y++) {
    for (int x = 0; x < kTile; x++) {
      Edge e = NearestOpen(x, y, open);
      Mark mark = VariantMark(style, variant, x, y);
      double tone = 3.0 + 0.35 * ValueNoise(style, x, y, 4, 16) + Pattern(style, x, y) + mark.tone;
      if (StyleTexture(style) == TEX_CRACKS) tone += 0.4 * ValueNoise(style + 40, x, y, 8, 16);
      tone = Shade(tone, e);
      bool glowing = mark.accent >= 0 && e.d >= 2.0;
      out[y * kTile + x] = glowing ? pal.accent[mark.accent] : pal.rock[ToneIndex(tone, x, y, 6)];
    }
  }
  return out;
}

Pixels PaintLava(int frame, int phase) {
  const Palette &pal = PaletteOf(5);
  static const Rgb kHot[6] = {{90, 16, 8}, {150, 34, 10}, {214, 74, 14}, {246, 128, 30}, {255, 186, 60}, {255, 236, 140}};
  Pixels out;
  for (int y = 0; y < kTile; y++) {
    for (int x = 0; x < kTile; x++) {
      int shift = frame * 4 + phase * 8;
      double flow = ValueNoise(91, (x + shift) & 15, y, 4, 16) + 0.6 * ValueNoise(92, x, (y + shift) & 15, 8, 16);
      double tone = 3.2 - y * 0.16 + flow * 0.9;
      if (y == 0) tone = 4.6 + 0.4 * ((x + shift / 2) % 5 == 0);
      if (y == 1) tone = std::max(tone, 3.8);
      bool crust = y > 10 && ((x * 7 + y * 3 + shift) % 11 == 0);
      out[y * kTile + x] = crust ? pal.rock[2] : kHot[ToneIndex(tone, x, y, 6)];
    }
  }
  return out;
}

}  // namespace level
