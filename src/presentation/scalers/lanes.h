// What the two row kernels share, at the pixel width of the file that
// includes it (see pixelvec.h): the neighbourhood of a group, the colour
// blends and the output of the doubled blocks.
#ifndef VORTANA_SCALERS_LANES_H
#define VORTANA_SCALERS_LANES_H

#include <cstdint>

#include "presentation/scalers/kernels.h"
#include "presentation/scalers/pixelvec.h"

namespace scalers {
namespace PIXELVEC_WIDTH {

using pixelvec::Pix;

// Channel masks of the prepared colour depth, repeated in every lane.
struct ColourMasks {
  Pix half, low, quarter, lowtwo;
};

inline ColourMasks Widen(const ChannelMasks &m) {
  using pixelvec::Splat;
  return {Splat(m.half), Splat(m.low), Splat(m.quarter), Splat(m.lowtwo)};
}

// The 2 x 2 square c5 c6 / c2 c3 at the top left of every lane's
// neighbourhood: all that flat areas look at.
struct Square {
  Pix c5, c6, c2, c3;
};

// The rest of a group's neighbourhood, loaded only where a case needs it:
// the row above, the group's own row, the row below and the one after, at a
// column offset from -1 to 2.
struct Around {
  const RowWindow &rows;
  int i;
  Pix Above(int dx) const { return pixelvec::Load(rows.above + i + dx); }
  Pix Row(int dx) const { return pixelvec::Load(rows.row + i + dx); }
  Pix Below(int dx) const { return pixelvec::Load(rows.below + i + dx); }
  Pix Below2(int dx) const { return pixelvec::Load(rows.below2 + i + dx); }
  Square TopLeftSquare(void) const { return {Row(0), Row(1), Below(0), Below(1)}; }
};

// The mean of two colours, channel by channel, rounded down; a colour
// blended with itself stays the same.
inline Pix Blend(Pix a, Pix b, const ColourMasks &m) {
  return ((a & m.half) >> 1) + ((b & m.half) >> 1) + (a & b & m.low);
}

// Three parts of a to one part of b, channel by channel.
inline Pix Blend31(Pix a, Pix b, const ColourMasks &m) {
  Pix qa = (a & m.quarter) >> 2;
  Pix la = a & m.lowtwo;
  Pix rest = ((la + la + la + (b & m.lowtwo)) >> 2) & m.lowtwo;
  return qa + qa + qa + ((b & m.quarter) >> 2) + rest;
}

// Where a group of kLanes pixels starts, so that the last group ends at
// `count` (overlapping its neighbour) instead of running past it.
inline int GroupStart(int i, int count) {
  return i + pixelvec::kLanes <= count || count < pixelvec::kLanes ? i : count - pixelvec::kLanes;
}

// Writes the four products of kLanes source pixels as 2 x 2 blocks.
inline void StoreBlocks(uint16_t *out0, uint16_t *out1, Pix topleft, Pix topright, Pix bottomleft,
                        Pix bottomright) {
  pixelvec::Store(out0, pixelvec::InterleaveLow(topleft, topright));
  pixelvec::Store(out0 + pixelvec::kLanes, pixelvec::InterleaveHigh(topleft, topright));
  pixelvec::Store(out1, pixelvec::InterleaveLow(bottomleft, bottomright));
  pixelvec::Store(out1 + pixelvec::kLanes, pixelvec::InterleaveHigh(bottomleft, bottomright));
}

// Settles a crossing of two diagonals, a and b: over the four pairs of
// neighbours that flank it, the pairs wholly of colour b minus the pairs
// wholly of colour a. Positive favours a (b then looks like an area, a like a
// line), negative favours b.
inline pixelvec::SPix PairVotes(Pix a, Pix b, const Pix (&first)[4], const Pix (&second)[4]) {
  pixelvec::SPix votes{};
  for (int k = 0; k < 4; k++) {
    Pix both_a = pixelvec::Eq(first[k], a) & pixelvec::Eq(second[k], a);
    Pix both_b = pixelvec::Eq(first[k], b) & pixelvec::Eq(second[k], b);
    votes += (pixelvec::SPix)both_a - (pixelvec::SPix)both_b;
  }
  return votes;
}

}  // namespace PIXELVEC_WIDTH
}  // namespace scalers

#endif
