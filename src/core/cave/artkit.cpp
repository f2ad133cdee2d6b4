// The section palettes: cool slate, teal and violet rock, warm amber, orange
// and gold for everything that glows.
#include "core/cave/artkit.h"

#include <algorithm>
#include <cmath>

#include "core/cave/rng.h"

namespace level {

namespace {

// Gives the painters one constant table of looks and the arithmetic that turns a brightness into a
// pixel colour. A style number selects a row of kStyles, from which the three lookups return
// palette, texture and vein flag. PaintRock adds ValueNoise to its base tone, shades the sum and
// lets ToneIndex choose the entry of the rock ramp. Outline and Mix work on colours that are
// already chosen, not on tones.
struct Style {
  Palette palette;
  Texture texture;
  bool veins;
};

// A plain array cannot initialise a std::array member, so the rows below copy these ramps entry by
// entry. A colour changed here changes in every style that lists it.
constexpr Rgb kAmber[4] = {{120, 64, 16}, {214, 142, 48}, {248, 196, 96}, {255, 236, 168}};
constexpr Rgb kGold[4] = {{124, 80, 20}, {222, 162, 50}, {255, 212, 104}, {255, 246, 196}};

// The position in the table is the style number: sections first, the gate last at kGateStyle.
// Inserting or moving a row would recolour the sections after it.
constexpr std::array<Style, kGateStyle + 1> kStyles = {{
    // 0 the slate gate: layered slate, moss
    {{{{{16, 18, 26}, {28, 32, 44}, {42, 50, 66}, {62, 74, 94}, {92, 106, 128}, {138, 154, 174}}},
      {{kAmber[0], kAmber[1], kAmber[2], kAmber[3]}},
      {{{24, 60, 52}, {44, 100, 76}, {86, 146, 96}}}},
     TEX_STRATA, false},
    // 1 the teal grotto: water-worn pebbles, dripping water
    {{{{{10, 24, 28}, {18, 40, 44}, {28, 60, 64}, {42, 88, 90}, {70, 126, 122}, {124, 178, 168}}},
      {{{30, 80, 130}, {60, 150, 200}, {140, 210, 240}, {220, 250, 255}}},
      {{{20, 70, 60}, {40, 112, 90}, {90, 170, 130}}}},
     TEX_PEBBLES, false},
    // 2 the violet halls: crystalline facets, golden crystals
    {{{{{20, 12, 30}, {34, 22, 48}, {54, 36, 76}, {82, 56, 110}, {118, 86, 150}, {170, 134, 198}}},
      {{kGold[0], kGold[1], kGold[2], kGold[3]}},
      {{{60, 40, 90}, {100, 70, 140}, {160, 120, 200}}}},
     TEX_FACETS, false},
    // 3 the amber shafts: cut steel-blue stone, lanterns
    {{{{{16, 18, 24}, {30, 34, 42}, {46, 52, 64}, {68, 76, 90}, {98, 106, 122}, {146, 152, 166}}},
      {{kAmber[0], kAmber[1], kAmber[2], kAmber[3]}},
      {{{40, 60, 50}, {60, 90, 70}, {90, 130, 100}}}},
     TEX_BLOCKS, false},
    // 4 the frost tunnels: cracked blue ice-rock, icicles
    {{{{{14, 24, 40}, {26, 40, 64}, {40, 62, 94}, {62, 94, 132}, {102, 144, 182}, {168, 208, 234}}},
      {{{120, 170, 220}, {170, 215, 245}, {215, 240, 255}, {245, 252, 255}}},
      {{{60, 110, 150}, {110, 170, 210}, {190, 230, 250}}}},
     TEX_CRACKS, false},
    // 5 the lava deep: basalt columns, molten floors
    {{{{{12, 10, 16}, {22, 20, 26}, {34, 30, 38}, {50, 44, 54}, {72, 64, 76}, {106, 96, 110}}},
      {{{120, 24, 8}, {220, 80, 12}, {255, 160, 40}, {255, 235, 130}}},
      {{{60, 40, 30}, {90, 60, 40}, {140, 100, 60}}}},
     TEX_COLUMNS, true},
    // 6 the fungal caverns: mossy pebbles, glowing mushrooms
    {{{{{12, 24, 26}, {22, 38, 40}, {32, 58, 56}, {48, 82, 74}, {74, 112, 96}, {118, 156, 128}}},
      {{{90, 40, 120}, {170, 90, 210}, {220, 160, 250}, {250, 220, 255}}},
      {{{30, 80, 60}, {60, 130, 90}, {120, 190, 120}}}},
     TEX_PEBBLES, false},
    // 7 the crystal shafts: indigo facets with gold glints
    {{{{{14, 14, 32}, {24, 24, 52}, {38, 38, 80}, {56, 56, 112}, {86, 86, 150}, {134, 134, 198}}},
      {{kGold[0], kGold[1], kGold[2], kGold[3]}},
      {{{70, 40, 120}, {120, 80, 190}, {190, 150, 240}}}},
     TEX_FACETS, true},
    // 8 the narrows: layered violet-grey with amber veins
    {{{{{18, 14, 24}, {30, 24, 40}, {46, 38, 60}, {70, 56, 84}, {98, 80, 112}, {140, 118, 150}}},
      {{kAmber[0], kAmber[1], kAmber[2], kAmber[3]}},
      {{{40, 60, 60}, {60, 90, 80}, {100, 130, 110}}}},
     TEX_STRATA, true},
    // 9 the final run: dark steel stone, gold beacons
    {{{{{14, 16, 22}, {24, 28, 36}, {38, 44, 56}, {58, 66, 82}, {88, 98, 116}, {134, 144, 164}}},
      {{kGold[0], kGold[1], kGold[2], kGold[3]}},
      {{{40, 60, 60}, {60, 90, 80}, {100, 130, 110}}}},
     TEX_BLOCKS, false},
    // the gate: gold-clad stone
    {{{{{40, 26, 10}, {70, 48, 16}, {112, 80, 26}, {160, 118, 40}, {214, 168, 70}, {252, 224, 146}}},
      {{kGold[0], kGold[1], kGold[2], kGold[3]}},
      {{{40, 60, 60}, {60, 90, 80}, {100, 130, 110}}}},
     TEX_BLOCKS, false},
}};

// The remainder 0..2000 is scaled to -1..1 in steps of 0.001; 1500 gives 0.5, for example.
double Knot(int seed, int i, int j) { return (Hash(seed, i, j, 3) % 2001) / 1000.0 - 1.0; }

}  // namespace

// No lookup checks its index, so style must lie in 0..kGateStyle. The reference points into the
// constant table and stays valid for the whole run.
const Palette &PaletteOf(int style) { return kStyles[style].palette; }

Texture StyleTexture(int style) { return kStyles[style].texture; }

bool StyleHasVeins(int style) { return kStyles[style].veins; }

// Blends the four knots around the pixel. Coordinates must not be negative, since % would then
// give negative knot numbers, and period must be at least cell, or knots is 0 and the remainder
// divides by zero.
double ValueNoise(int seed, int x, int y, int cell, int period) {
  int knots = period / cell;
  int i = (x / cell) % knots, j = (y / cell) % knots;
  double fx = (x % cell + 0.5) / cell, fy = (y % cell + 0.5) / cell;
  // Smoothing flattens the slope at each knot, so no crease shows where two cells meet. With cell
  // 4 and x = 13, fx is 0.375 before this line and about 0.316 after it.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  // The last knot is followed by the first, which makes the noise repeat: with period 16 and cell
  // 4, x = 13 blends knot 3 with knot 0.
  int i1 = (i + 1) % knots, j1 = (j + 1) % knots;
  double top = Knot(seed, i, j) + (Knot(seed, i1, j) - Knot(seed, i, j)) * fx;
  double bottom = Knot(seed, i, j1) + (Knot(seed, i1, j1) - Knot(seed, i, j1)) * fx;
  return top + (bottom - top) * fy;
}

int ToneIndex(double tone, int x, int y, int count) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The offset runs from about -0.235 to 0.234, too little to move a whole tone off its index. A
  // tone of 2.4 becomes index 3 on the 5 pixels of each 16 whose entry is 11 or more, and index 2
  // on the rest.
  double dither = (kBayer[y & 3][x & 3] / 16.0 - 0.47) * 0.5;
  return std::clamp(static_cast<int>(std::floor(tone + 0.5 + dither)), 0, count - 1);
}

void Outline(Pixels &p, Rgb dark) {
  // Tests read p while writes go to the copy. Painting in place would make each new outline pixel
  // count as set, and the outline would spread to the right and downwards.
  Pixels out = p;
  for (int y = 0; y < kTile; y++) {
    for (int x = 0; x < kTile; x++) {
      if (IsSet(p, x, y)) continue;
      // Only the four direct neighbours count, so a pixel that touches the shape at a corner stays
      // empty.
      if (IsSet(p, x - 1, y) || IsSet(p, x + 1, y) || IsSet(p, x, y - 1) || IsSet(p, x, y + 1)) Put(out, x, y, dark);
    }
  }
  p = out;
}

// The amount must stay within 0..1, as a result outside 0..255 would not survive the cast to a
// byte. Going from 100 to 200 with 0.25 gives 125.
Rgb Mix(Rgb a, Rgb b, double amount) {
  auto lerp = [amount](int u, int v) { return static_cast<uint8_t>(std::lround(u + (v - u) * amount)); };
  return Rgb{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)};
}

}  // namespace level
