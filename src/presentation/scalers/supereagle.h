// SuperEagle on kLanes source pixels at a time; kernels8.cpp and kernels16.cpp
// build it once for each width. Every lane takes the algorithm's decisions
// through masks, and each case is worked out only for groups in which some
// lane needs it.
//
// Neighbourhood of the source pixel c5 (its block is c5 c6 / c2 c3):
//      b1 b2
//   c4 c5 c6 s2
//   c1 c2 c3 s1
//      a1 a2
#ifndef VORTANA_SCALERS_SUPEREAGLE_H
#define VORTANA_SCALERS_SUPEREAGLE_H

#include "presentation/scalers/lanes.h"

namespace scalers {
namespace PIXELVEC_WIDTH {
namespace supereagle {
namespace {

using pixelvec::Eq;
using pixelvec::Pick;

// The four products of one block.
struct Block {
  Pix top_left, top_right, bottom_left, bottom_right;
};

// The diagonal c2-c6 alone: its colour takes the top right and bottom left
// corners, and the other two lean towards it.
Block RisingDiagonal(const Around &n, const Square &q, const ColourMasks &m) {
  Pix c1 = n.Below(-1), b2 = n.Above(1), s2 = n.Row(2), a1 = n.Below2(0);
  Pix blend25 = Blend(q.c2, q.c5, m);
  Pix blend23 = Blend(q.c2, q.c3, m);
  Pix top_left = Pick(Eq(c1, q.c2) | Eq(q.c6, b2), Blend(q.c2, blend25, m), Blend(q.c5, q.c6, m));
  Pix bottom_right = Pick(Eq(q.c6, s2) | Eq(q.c2, a1), Blend(q.c2, blend23, m), blend23);
  return {top_left, q.c2, q.c2, bottom_right};
}

// The diagonal c5-c3 alone: its colour takes the top left and bottom right
// corners, and the other two lean towards it.
Block FallingDiagonal(const Around &n, const Square &q, const ColourMasks &m) {
  Pix b1 = n.Above(0), s1 = n.Below(2), a2 = n.Below2(1), c4 = n.Row(-1);
  Pix blend56 = Blend(q.c5, q.c6, m);
  Pix top_right = Pick(Eq(b1, q.c5) | Eq(q.c3, s1), Blend(q.c5, blend56, m), blend56);
  Pix bottom_left =
      Pick(Eq(q.c3, a2) | Eq(c4, q.c5), Blend(q.c5, Blend(q.c2, q.c5, m), m), Blend(q.c2, q.c3, m));
  return {q.c5, top_right, bottom_left, q.c5};
}

// Both diagonals: the one that looks like a line wins; a tie keeps both.
Block Crossing(const Around &n, const Square &q, const ColourMasks &m) {
  const Pix first[4] = {n.Below(-1), n.Row(-1), n.Below2(1), n.Above(1)};   // c1 c4 a2 b2
  const Pix second[4] = {n.Below2(0), n.Above(0), n.Below(2), n.Row(2)};   // a1 b1 s1 s2
  pixelvec::SPix votes = PairVotes(q.c6, q.c5, first, second);
  pixelvec::SPix none{};
  Pix rising = (Pix)(votes > none);
  Pix falling = (Pix)(votes < none);
  Pix blend56 = Blend(q.c5, q.c6, m);
  Pix main_corners = Pick(rising, blend56, q.c5);  // top left and bottom right
  Pix side_corners = Pick(falling, blend56, q.c2);  // top right and bottom left
  return {main_corners, side_corners, side_corners, main_corners};
}

// No diagonal: every corner mixes its own colour with the opposite diagonal.
Block NoDiagonal(const Square &q, const ColourMasks &m) {
  Pix blend26 = Blend(q.c2, q.c6, m);
  Pix blend53 = Blend(q.c5, q.c3, m);
  return {Blend31(q.c5, blend26, m), Blend31(q.c6, blend53, m), Blend31(q.c2, blend53, m),
          Blend31(q.c3, blend26, m)};
}

// Lanes of a where m is set, of b elsewhere, for all four products.
Block PickBlock(Pix mask, const Block &a, const Block &b) {
  return {Pick(mask, a.top_left, b.top_left), Pick(mask, a.top_right, b.top_right),
          Pick(mask, a.bottom_left, b.bottom_left), Pick(mask, a.bottom_right, b.bottom_right)};
}

// Doubles one group of kLanes pixels starting at i. Each case is worked out
// only when some lane needs it: flat areas need none (where both diagonals
// hold and c5 = c6, the whole square is one colour and so is the block), and
// a crossing of two different colours is rare outside dithering.
void Group(const RowWindow &rows, int i, const ColourMasks &m, uint16_t *out0, uint16_t *out1) {
  const Around n = {rows, i};
  const Square q = n.TopLeftSquare();
  Pix e26 = Eq(q.c2, q.c6);
  Pix e53 = Eq(q.c5, q.c3);
  Pix crossing = e26 & e53;
  Pix one = e26 ^ e53;
  Pix none = ~(e26 | e53);
  Block b = {q.c5, q.c5, q.c5, q.c5};
  if (pixelvec::AnySet(none)) b = PickBlock(none, NoDiagonal(q, m), b);
  if (pixelvec::AnySet(one))
    b = PickBlock(one, PickBlock(e26, RisingDiagonal(n, q, m), FallingDiagonal(n, q, m)), b);
  if (pixelvec::AnySet(crossing & ~Eq(q.c5, q.c6))) b = PickBlock(crossing, Crossing(n, q, m), b);
  StoreBlocks(out0, out1, b.top_left, b.top_right, b.bottom_left, b.bottom_right);
}

}  // namespace
}  // namespace supereagle

void SuperEagleRow(const RowWindow &rows, int count, const ChannelMasks &masks, uint16_t *out0,
                   uint16_t *out1) {
  const ColourMasks m = Widen(masks);
  for (int i = 0; i < count; i += pixelvec::kLanes) {
    int at = GroupStart(i, count);
    supereagle::Group(rows, at, m, out0 + 2 * at, out1 + 2 * at);
  }
}

}  // namespace PIXELVEC_WIDTH
}  // namespace scalers

#endif
