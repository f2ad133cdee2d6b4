// Super2xSaI on kLanes source pixels at a time; kernels8.cpp and kernels16.cpp
// build it once for each width. Every lane takes the algorithm's decisions
// through masks, and each case is worked out only for groups in which some
// lane needs it.
//
// Neighbourhood of the source pixel c5 (its block is c5 c6 / c2 c3):
//   b0 b1 b2 b3
//   c4 c5 c6 s2
//   c1 c2 c3 s1
//   a0 a1 a2 a3
#ifndef VORTANA_SCALERS_SUPER2XSAI_H
#define VORTANA_SCALERS_SUPER2XSAI_H

#include "presentation/scalers/lanes.h"

namespace scalers {
namespace PIXELVEC_WIDTH {
namespace super2xsai {
namespace {

using pixelvec::Eq;
using pixelvec::Pick;

// The right-hand pair of each block where neither diagonal of the 2 x 2
// square holds and a line from outside runs into it (c6 = c3 or c5 = c2): a
// 3:1 mix that continues the line, where the rules call for one.
void LineEnds(const Around &n, const Square &q, const ColourMasks &m, Pix *top, Pix *bottom) {
  Pix a0 = n.Below2(-1), a1 = n.Below2(0), a2 = n.Below2(1), a3 = n.Below2(2);
  Pix b0 = n.Above(-1), b1 = n.Above(0), b2 = n.Above(1), b3 = n.Above(2);
  Pix e63 = Eq(q.c6, q.c3);
  Pix e52 = Eq(q.c5, q.c2);
  Pix bottom_from_c3 = e63 & Eq(q.c3, a1) & ~Eq(q.c2, a2) & ~Eq(q.c3, a0);
  Pix bottom_from_c2 = e52 & Eq(q.c2, a2) & ~Eq(a1, q.c3) & ~Eq(q.c2, a3);
  *bottom = Pick(bottom_from_c3, Blend31(q.c3, q.c2, m),
                 Pick(bottom_from_c2, Blend31(q.c2, q.c3, m), *bottom));
  Pix top_from_c6 = e63 & Eq(q.c6, b1) & ~Eq(q.c5, b2) & ~Eq(q.c6, b0);
  Pix top_from_c5 = e52 & Eq(q.c5, b2) & ~Eq(b1, q.c6) & ~Eq(q.c5, b3);
  *top = Pick(top_from_c6, Blend31(q.c6, q.c5, m), Pick(top_from_c5, Blend31(q.c5, q.c6, m), *top));
}

// Where both diagonals cross, the one that looks like a line wins.
Pix Crossing(const Around &n, const Square &q, const ColourMasks &m) {
  const Pix first[4] = {n.Below(-1), n.Row(-1), n.Below2(1), n.Above(1)};  // c1 c4 a2 b2
  const Pix second[4] = {n.Below2(0), n.Above(0), n.Below(2), n.Row(2)};   // a1 b1 s1 s2
  pixelvec::SPix votes = PairVotes(q.c6, q.c5, first, second);
  pixelvec::SPix none{};
  return Pick((Pix)(votes > none), q.c6, Pick((Pix)(votes < none), q.c5, Blend(q.c5, q.c6, m)));
}

// The left-hand pair of each block: c5 above c2, either of them softened to
// their blend where a diagonal leads into the block.
void Soften(const Around &n, const Square &q, const ColourMasks &m, Pix *top, Pix *bottom) {
  Pix c4 = n.Row(-1), c1 = n.Below(-1), a0 = n.Below2(-1), a2 = n.Below2(1);
  Pix b0 = n.Above(-1), b2 = n.Above(1);
  Pix e26 = Eq(q.c2, q.c6);
  Pix e53 = Eq(q.c5, q.c3);
  Pix blend25 = Blend(q.c2, q.c5, m);
  Pix soften_bottom = (e53 & ~e26 & Eq(c4, q.c5) & ~Eq(q.c5, a2)) |
                      (Eq(q.c5, c1) & Eq(q.c6, q.c5) & ~Eq(c4, q.c2) & ~Eq(q.c5, a0));
  Pix soften_top = (e26 & ~e53 & Eq(c1, q.c2) & ~Eq(q.c2, b2)) |
                   (Eq(c4, q.c2) & Eq(q.c3, q.c2) & ~Eq(c1, q.c5) & ~Eq(q.c2, b0));
  *bottom = Pick(soften_bottom, blend25, q.c2);
  *top = Pick(soften_top, blend25, q.c5);
}

// Doubles one group of kLanes pixels starting at i. Each case is worked out
// only for groups in which some lane needs it. With one diagonal the right
// pair takes that diagonal's colour. Where all four pixels of the square are
// one colour, so is the whole block, which every rule below gives too.
void Group(const RowWindow &rows, int i, const ColourMasks &m, uint16_t *out0, uint16_t *out1) {
  const Around n = {rows, i};
  const Square q = n.TopLeftSquare();
  Pix e26 = Eq(q.c2, q.c6);
  Pix e53 = Eq(q.c5, q.c3);
  Pix e56 = Eq(q.c5, q.c6);
  Pix crossing = e26 & e53;
  Pix none = ~(e26 | e53);
  Pix flat = crossing & e56;
  Pix top_right = Pick(e26, q.c2, q.c5);
  Pix bottom_right = top_right;
  if (pixelvec::AnySet(none)) {
    Pix top = Blend(q.c5, q.c6, m);
    Pix bottom = Blend(q.c2, q.c3, m);
    if (pixelvec::AnySet(none & (Eq(q.c6, q.c3) | Eq(q.c5, q.c2)))) LineEnds(n, q, m, &top, &bottom);
    top_right = Pick(none, top, top_right);
    bottom_right = Pick(none, bottom, bottom_right);
  }
  if (pixelvec::AnySet(crossing & ~e56)) {
    Pix settled = Crossing(n, q, m);
    top_right = Pick(crossing, settled, top_right);
    bottom_right = Pick(crossing, settled, bottom_right);
  }
  Pix top_left = q.c5;
  Pix bottom_left = q.c2;
  if (pixelvec::AnySet(((e26 ^ e53) | e56 | Eq(q.c2, q.c3)) & ~flat)) Soften(n, q, m, &top_left, &bottom_left);
  StoreBlocks(out0, out1, top_left, top_right, bottom_left, bottom_right);
}

}  // namespace
}  // namespace super2xsai

void Super2xSaIRow(const RowWindow &rows, int count, const ChannelMasks &masks, uint16_t *out0,
                   uint16_t *out1) {
  const ColourMasks m = Widen(masks);
  for (int i = 0; i < count; i += pixelvec::kLanes) {
    int at = GroupStart(i, count);
    super2xsai::Group(rows, at, m, out0 + 2 * at, out1 + 2 * at);
  }
}

}  // namespace PIXELVEC_WIDTH
}  // namespace scalers

#endif
