// Cave scenery: rock bands, crystals, mist, stars and vignettes.
#include "scenery.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "exactmath.h"

namespace {

// A stalactite or stalagmite every 24..64 pixels; its contribution at x.
double Spikes(const RockStyle &style, double x) {
  double total = 0;
  int cx = -30;
  for (int i = 0; cx < 420; i++) {
    // The step depends on i and the seed, not on x, so neighbouring columns see the same spikes.
    // The first stands between -6 and 33.
    cx += 24 + static_cast<int>(Noise(i * 3.7, 0.5, style.seed) * 40);
    double half = 3 + Noise(i * 1.3, 7.5, style.seed) * 10;
    double len = style.spikes * (0.2 + 0.8 * Noise(i * 2.9, 3.1, style.seed));
    double d = std::fabs(x - cx) / half;
    // The largest counts rather than the sum, so overlapping spikes merge instead of piling up.
    // The power draws them to a point: halfway out, 0.5 to the 1.8 leaves 29% of the length.
    if (d < 1) total = std::max(total, len * exact::Pow(1 - d, 1.8));
  }
  return total;
}

// Thickness of a band of rock at column x.
double RockEdge(const RockStyle &style, double x) {
  // Masses about 90 pixels wide move the edge by up to rough; the bumps, about 9 wide, add up to
  // rough / 8.
  double masses = (Fractal(x / 90.0, 0.0, style.seed, 2) - 0.5) * 2 * style.rough;
  double bumps = (Noise(x / 9.0, 2.0, style.seed + 5) - 0.5) * style.rough * 0.25;
  return std::max(0.0, style.depth + masses + bumps + Spikes(style, x));
}

// The colour of rock `inside` pixels behind an edge facing (fx, fy); the
// edge itself catches the rim light when `rim` is set.
Rgb RockTone(const RockStyle &style, int x, int y, double fx, double fy, double inside, bool rim) {
  // t goes from 0 at the edge to 1 seven pixels in, turning the normal from the edge's direction
  // towards the viewer. Deep rock is thus lit 0.54, and the grain, at most 0.275 either way, keeps
  // it between ramp[1] and ramp[3].
  const double t = std::clamp(inside / 7.0, 0.0, 1.0);
  double lit = LitNormal(fx * (1 - t), fy * (1 - t), 0.35 + t);
  lit += (Fractal(x / 11.0, y / 7.0, style.seed + 11, 3) - 0.5) * 0.55;
  Rgb c = RampTone(style.ramp, lit);
  // A flat ceiling edge faces away from the light and falls to about -0.46, the darkest tone; this
  // blend keeps it visible.
  if (rim && inside < 2.5) c = Mix(c, style.rim, 0.5);
  return c;
}

// One shard of crystal: a pointed prism from (x, y) along `angle`, its left
// facet lit, its right facet in shade, a bright ridge between them.
void Shard(BITMAP *dst, double x, double y, double angle, double len, double half,
           const Ramp &ramp) {
  // u runs along the shard, v across it. When the shard points straight up, v points right.
  const double ux = exact::Cos(angle), uy = exact::Sin(angle), vx = -uy, vy = ux;
  auto at = [&](double u, double v, int *out) {
    out[0] = static_cast<int>(std::lround(x + ux * u + vx * v));
    out[1] = static_cast<int>(std::lround(y + uy * u + vy * v));
  };
  const double body = len * 0.72;
  int root_l[2], root_m[2], root_r[2], shoulder_l[2], shoulder_r[2], ridge[2], tip[2];
  at(0, -half, root_l), at(0, 0, root_m), at(0, half, root_r);
  at(body, -half, shoulder_l), at(body, half, shoulder_r), at(body * 1.04, 0, ridge),
      at(len, 0, tip);
  // Both facets share root_m, ridge and tip, so no gap opens between them.
  const int left[] = {root_l[0], root_l[1], shoulder_l[0], shoulder_l[1], tip[0],
                      tip[1],    ridge[0],  ridge[1],      root_m[0],     root_m[1]};
  const int right[] = {root_m[0], root_m[1],     ridge[0],      ridge[1],  tip[0],
                       tip[1],    shoulder_r[0], shoulder_r[1], root_r[0], root_r[1]};
  polygon(dst, 5, left, Col(ramp[3]));
  polygon(dst, 5, right, Col(ramp[1]));
  line(dst, root_m[0], root_m[1], tip[0], tip[1], Col(ramp[4]));
  line(dst, shoulder_l[0], shoulder_l[1], tip[0], tip[1], Col(ramp[2]));
}

}  // namespace

void PaintRock(BITMAP *dst, bool ceiling, const RockStyle &style) {
  for (int x = 0; x < dst->w; x++) {
    const double edge = RockEdge(style, x + 0.5);
    const double slope = (RockEdge(style, x + 1.5) - RockEdge(style, x - 0.5)) / 2;
    // i counts rows from the picture's border, so edge - i is the depth behind the open face that
    // RockTone expects.
    for (int i = 0; i < static_cast<int>(edge); i++) {
      const int y = ceiling ? i : dst->h - 1 - i;
      const double facing = ceiling ? 1.0 : -1.0;
      putpixel(dst, x, y, Col(RockTone(style, x, y, -slope * facing, facing, edge - i, ceiling)));
    }
  }
}

void PaintCrystals(BITMAP *dst, int x, int y, bool up, double size, const Ramp &ramp, int seed) {
  const double dir = up ? -1 : 1;
  // The glow goes first so that the shards lie over it.
  AddGlow(dst, x, y + dir * size * 0.3, size * 2.2, ramp[2], 0.5);
  const int shards = 5;
  for (int i = 0; i < shards; i++) {
    const double spread = (i - (shards - 1) / 2.0) / shards;
    const double angle = dir * M_PI / 2 + spread * 1.5 + (Noise(i * 5.1, 1.0, seed) - 0.5) * 0.4;
    // spread runs from -0.4 to 0.4 in steps of 0.2, so the outermost shards lose 32% of their
    // length on top of the random cut of up to half.
    const double len =
        size * (0.5 + 0.5 * Noise(i * 2.3, 4.0, seed)) * (1 - std::fabs(spread) * 0.8);
    Shard(dst, x + spread * size * 0.7, y, angle, len, size * 0.13 + 1, ramp);
  }
}

void PaintMist(BITMAP *dst, double y, double height, Rgb colour, double strength, int seed) {
  // At twice the height the band has dropped to exp(-4), under 2%, so stopping there leaves no
  // visible line.
  for (int py = static_cast<int>(y - height * 2); py <= static_cast<int>(y + height * 2); py++)
    for (int px = 0; px < dst->w; px++) {
      if (py < 0 || py >= dst->h) continue;
      const double u = (py - y) / height;
      double band = exact::Exp(-u * u);
      double f = band * strength * Fractal(px / 70.0, py / 18.0, seed, 3);
      Rgb c = PixelRgb(dst, px, py);
      PutDithered(dst, px, py, c.r + colour.r * f, c.g + colour.g * f, c.b + colour.b * f);
    }
}

void PaintStars(BITMAP *dst, int top, int bottom, int count, int seed) {
  for (int i = 0; i < count; i++) {
    const int x = static_cast<int>(Noise(i * 7.31, 0.37, seed) * 997) % dst->w;
    // The remainder keeps the row within top..bottom, both included; bottom must not be less than
    // top.
    const int y = top + static_cast<int>(Noise(0.73, i * 5.17, seed) * 991) % (bottom - top + 1);
    const double bright = Noise(i * 1.7, i * 0.3 + 0.5, seed + 1);
    Rgb c = Mix({70, 80, 120}, {230, 236, 255}, bright);
    putpixel(dst, x, y, Col(c));
    if (bright > 0.8)
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        putpixel(dst, x + dx, y + dy, Col(Mix(PixelRgb(dst, x + dx, y + dy), c, 0.45)));
  }
}

void PaintArch(BITMAP *dst, double cx, double cy, double rx, double ry, const RockStyle &style) {
  for (int y = 0; y < dst->h; y++)
    for (int x = 0; x < dst->w; x++) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double angle = exact::Atan2(dy, dx);
      const double edge =
          1 + (Fractal(angle * 3.0 + 10, 0.5, style.seed, 4) - 0.5) * style.rough / ry;
      // Back from ellipse units to pixels, exact straight above and below the centre: 1.1 against
      // an edge of 1 with ry 50 is 5 pixels deep.
      const double inside = (exact::Hypot(dx, dy) - edge) * ry;
      // The opening is left untouched, so what was painted before shows through it.
      if (inside <= 0) continue;
      // The edge faces the opening, back towards the centre.
      const Rgb c = RockTone(style, x, y, -exact::Cos(angle), -exact::Sin(angle), inside, true);
      putpixel(dst, x, y, Col(c));
    }
}

void Vignette(BITMAP *dst, double strength) {
  for (int y = 0; y < dst->h; y++)
    for (int x = 0; x < dst->w; x++) {
      double dx = (x - dst->w / 2.0) / (dst->w / 2.0), dy = (y - dst->h / 2.0) / (dst->h / 2.0);
      // The factor is 1 in the centre, 1 - strength / 2 halfway along a side and 1 - strength in a
      // corner.
      double f = 1 - strength * std::clamp((dx * dx + dy * dy) * 0.5, 0.0, 1.0);
      Rgb c = PixelRgb(dst, x, y);
      PutDithered(dst, x, y, c.r * f, c.g * f, c.b * f);
    }
}
