// What the level's painters share: the palettes of the sections, tone ramps
// with a light ordered dither, periodic value noise and pixel helpers.
#ifndef VORTANA_LEVEL_ARTKIT_H
#define VORTANA_LEVEL_ARTKIT_H

#include <array>

#include "core/cave/art.h"

namespace level {

enum Texture { TEX_STRATA, TEX_PEBBLES, TEX_FACETS, TEX_BLOCKS, TEX_CRACKS, TEX_COLUMNS };

struct Palette {
  std::array<Rgb, 6> rock;    // deep, shadow, dark, base, light, highlight
  std::array<Rgb, 4> accent;  // dark, base, light, glow: the section's energy colour
  std::array<Rgb, 3> plant;   // dark, base, light
};

const Palette &PaletteOf(int style);
Texture StyleTexture(int style);
// Styles whose rock carries glowing veins instead of dark cracks.
bool StyleHasVeins(int style);

// Smooth noise in -1..1 that repeats every `period` pixels (a multiple of cell).
double ValueNoise(int seed, int x, int y, int cell, int period);

// A tone rounded to a ramp index 0..count-1, with a faint ordered dither.
int ToneIndex(double tone, int x, int y, int count);

// Pixel helpers for painting on a tile.
inline void Put(Pixels &p, int x, int y, Rgb c) {
  if (x >= 0 && x < kTile && y >= 0 && y < kTile) p[y * kTile + x] = c;
}
inline bool IsSet(const Pixels &p, int x, int y) {
  return x >= 0 && x < kTile && y >= 0 && y < kTile && !(p[y * kTile + x] == kMagenta);
}
inline Pixels Blank() {
  Pixels p;
  p.fill(kMagenta);
  return p;
}
// A dark outline around everything painted, where the pixel is empty.
void Outline(Pixels &p, Rgb dark);
// Mixes two colours; amount 0 gives a, 1 gives b.
Rgb Mix(Rgb a, Rgb b, double amount);

}  // namespace level

#endif
