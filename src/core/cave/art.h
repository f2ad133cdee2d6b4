// The level's pixel art, painted from code: rock of every section with edges
// that follow its neighbours, lava, the decorations that hang from ceilings
// and stand on floors, the far cave of the background layer, the finish.
// Every tile is 16 x 16 pixels of 8-bit RGB; magenta marks transparency and
// appears only in tiles that are drawn masked.
#ifndef VORTANA_LEVEL_ART_H
#define VORTANA_LEVEL_ART_H

#include <array>
#include <cstdint>

namespace level {

constexpr int kTile = 16;
constexpr int kGateStyle = 10;  // the style of the finish gate's stone
constexpr int kRockVariants = 4;  // plain, two cracks, a glowing vein
constexpr int kBackgroundChunks = 3;
constexpr int kBackgroundChunkColumns = 32;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kMagenta{255, 0, 255};

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

using Pixels = std::array<Rgb, kTile * kTile>;

// Neighbour bits of a rock tile: set where the neighbour is open space.
enum OpenSide : unsigned {
  SIDE_N = 1, SIDE_NE = 2, SIDE_E = 4, SIDE_SE = 8,
  SIDE_S = 16, SIDE_SW = 32, SIDE_W = 64, SIDE_NW = 128,
};

// Open decorations. Those hanging from a ceiling come first.
enum Decoration {
  DECO_MOSS, DECO_ICICLES, DECO_DRIP, DECO_LANTERN, DECO_CRYSTAL_HANGING, DECO_BEACON_HANGING,
  DECO_GRASS, DECO_PEBBLES, DECO_MUSHROOMS, DECO_CRYSTAL, DECO_EMBERS, DECO_BEACON, DECO_FOUNTAIN,
  DECO_FINISH,
  DECO_COUNT,
};

// Frames of each decoration's animation (1: still).
int DecorationFrames(Decoration deco);

// A solid rock tile of a style (a section, or kGateStyle).
Pixels PaintRock(int style, int variant, unsigned open);
// Molten lava, frame 0..3, with phase 0..1 so that pools do not pulse in step.
Pixels PaintLava(int frame, int phase);
// A decoration in a section's colours.
Pixels PaintDecoration(Decoration deco, int section, int frame, int variant);
// One tile of the background: chunk 0..kBackgroundChunks-1, its column and row.
Pixels PaintBackground(int chunk, int column, int row);

}  // namespace level

#endif
