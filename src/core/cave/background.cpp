// The background layer: a far cave seen through the passage. Two planes of
// rock (near and dark, far and hazy) frame a deep void with drifting mist and
// a few glowing specks. It is painted in chunks of 32 columns whose outlines
// meet at shared heights on both ends, so chunks join in any order and the
// layer runs on without a seam for its whole length.
#include <algorithm>
#include <cmath>

#include "core/cave/art.h"
#include "core/cave/artkit.h"
#include "core/cave/rng.h"

namespace level {

namespace {

constexpr int kChunkWidth = kBackgroundChunkColumns * kTile;  // 512 px
constexpr int kHeight = 224;

// A height profile of the chunk: knots every `step` pixels, the first and the
// last shared by every chunk; eased between knots.
double Profile(int chunk, int salt, int x, int step, double lo, double hi) {
  int knots = kChunkWidth / step;
  int i = x / step;
  auto knot = [&](int k) {
    uint32_t h = (k == 0 || k == knots) ? Hash(salt, 0, 77) : Hash(salt, chunk, k);
    return lo + (hi - lo) * (h % 1000) / 999.0;
  };
  double t = (x % step + 0.5) / step;
  t = t * t * (3 - 2 * t);
  return knot(i) + (knot(i + 1) - knot(i)) * t;
}

// How far a spike of the chunk reaches at x, 0 where there is none.
double Spikes(int chunk, int salt, int x) {
  double reach = 0.0;
  for (int i = 0; i < 5; i++) {
    uint32_t h = Hash(salt, chunk, i, 9);
    int center = 24 + h % (kChunkWidth - 48), half = 5 + (h >> 10) % 9, length = 14 + (h >> 20) % 36;
    double d = std::fabs(x - center + 0.5);
    if (d < half) reach = std::max(reach, length * (1.0 - d / half));
  }
  return reach;
}

Rgb Void(int x, int y) {
  double v = 1.0 - std::fabs(y - 118.0) / 118.0;
  Rgb deep{8, 9, 18}, glow{22, 22, 44};
  Rgb c = Mix(deep, glow, v * v);
  double mist = ValueNoise(61, x, y, 64, kChunkWidth) * 0.5 + 0.5;
  c = Mix(c, Rgb{30, 34, 58}, 0.25 * mist * v);
  uint32_t h = Hash(x, y, 4242);
  if (h % 1400 == 0) return (h >> 12) & 1 ? Rgb{120, 92, 46} : Rgb{46, 104, 112};
  return c;
}

// Rock of one plane: a quiet texture with a rim where it meets the void.
Rgb PlaneRock(Rgb base, Rgb rim, int x, int y, double edge, bool lit) {
  double tex = ValueNoise(71, x & 63, y & 63, 8, 64) + 0.5 * ValueNoise(72, x & 15, y & 15, 4, 16);
  Rgb c = Mix(base, Rgb{static_cast<uint8_t>(base.r + 10), static_cast<uint8_t>(base.g + 10), static_cast<uint8_t>(base.b + 16)},
              0.5 + 0.35 * tex);
  if (edge < 1.0) return lit ? rim : Mix(base, Rgb{0, 0, 0}, 0.3);
  if (edge < 2.0 && lit) return Mix(c, rim, 0.5);
  return c;
}

Rgb BackgroundPixel(int chunk, int x, int y) {
  double nearTop = Profile(chunk, 1, x, 64, 10, 46) + Spikes(chunk, 11, x);
  double nearBottom = kHeight - Profile(chunk, 2, x, 64, 8, 40) - Spikes(chunk, 12, x) * 0.6;
  if (y < nearTop) return PlaneRock(Rgb{16, 17, 28}, Rgb{34, 36, 58}, x, y, nearTop - y, false);
  if (y >= nearBottom) return PlaneRock(Rgb{16, 17, 28}, Rgb{46, 48, 76}, x, y, y - nearBottom, true);
  double farTop = Profile(chunk, 3, x, 128, 40, 92) + Spikes(chunk, 13, x) * 0.5;
  double farBottom = kHeight - Profile(chunk, 4, x, 128, 36, 84);
  if (y < farTop) return PlaneRock(Rgb{26, 28, 48}, Rgb{40, 42, 70}, x, y, farTop - y, false);
  if (y >= farBottom) return PlaneRock(Rgb{26, 28, 48}, Rgb{48, 52, 84}, x, y, y - farBottom, true);
  return Void(x, y);
}

}  // namespace

Pixels PaintBackground(int chunk, int column, int row) {
  Pixels out;
  for (int y = 0; y < kTile; y++) {
    for (int x = 0; x < kTile; x++) out[y * kTile + x] = BackgroundPixel(chunk, column * kTile + x, row * kTile + y);
  }
  return out;
}

}  // namespace level
