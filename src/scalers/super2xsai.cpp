// Super2xSaI on kLanes source pixels at a time: every lane takes the
// algorithm's decisions through masks, and the costlier cases are worked out
// only for groups in which some lane needs them.
//
// Neighbourhood of the source pixel c5 (its block is c5 c6 / c2 c3):
//   b0 b1 b2 b3
//   c4 c5 c6 s2
//   c1 c2 c3 s1
//   a0 a1 a2 a3
#include "scalers/kernels.h"

namespace scalers {

namespace {

using pixelvec::Eq;
using pixelvec::Load;
using pixelvec::Pick;

// The sixteen source pixels around one group.
struct Neighbours {
  Pix b0, b1, b2, b3;
  Pix c4, c5, c6, s2;
  Pix c1, c2, c3, s1;
  Pix a0, a1, a2, a3;
};

Neighbours LoadNeighbours(const RowWindow &rows, int i) {
  return {Load(rows.above + i - 1),  Load(rows.above + i),  Load(rows.above + i + 1),
          Load(rows.above + i + 2),  Load(rows.row + i - 1),    Load(rows.row + i),
          Load(rows.row + i + 1),    Load(rows.row + i + 2),    Load(rows.below + i - 1),
          Load(rows.below + i),      Load(rows.below + i + 1),  Load(rows.below + i + 2),
          Load(rows.below2 + i - 1), Load(rows.below2 + i),     Load(rows.below2 + i + 1),
          Load(rows.below2 + i + 2)};
}

// The right-hand pair of each block where neither diagonal of the 2 x 2
// square holds: a blend, or a 3:1 mix that continues a line from outside.
void RightWhereNoDiagonal(const Neighbours &n, const ColourMasks &m, Pix *top, Pix *bottom) {
  Pix e63 = Eq(n.c6, n.c3);
  Pix e52 = Eq(n.c5, n.c2);
  Pix bottom_from_c3 = e63 & Eq(n.c3, n.a1) & ~Eq(n.c2, n.a2) & ~Eq(n.c3, n.a0);
  Pix bottom_from_c2 = e52 & Eq(n.c2, n.a2) & ~Eq(n.a1, n.c3) & ~Eq(n.c2, n.a3);
  *bottom = Pick(bottom_from_c3, Blend31(n.c3, n.c2, m),
                 Pick(bottom_from_c2, Blend31(n.c2, n.c3, m), Blend(n.c2, n.c3, m)));
  Pix top_from_c6 = e63 & Eq(n.c6, n.b1) & ~Eq(n.c5, n.b2) & ~Eq(n.c6, n.b0);
  Pix top_from_c5 = e52 & Eq(n.c5, n.b2) & ~Eq(n.b1, n.c6) & ~Eq(n.c5, n.b3);
  *top = Pick(top_from_c6, Blend31(n.c6, n.c5, m),
              Pick(top_from_c5, Blend31(n.c5, n.c6, m), Blend(n.c5, n.c6, m)));
}

// Where both diagonals cross, the one that looks like a line wins.
Pix Crossing(const Neighbours &n, const ColourMasks &m) {
  const Pix first[4] = {n.c1, n.c4, n.a2, n.b2};
  const Pix second[4] = {n.a1, n.b1, n.s1, n.s2};
  pixelvec::SPix votes = PairVotes(n.c6, n.c5, first, second);
  pixelvec::SPix none{};
  return Pick((Pix)(votes > none), n.c6, Pick((Pix)(votes < none), n.c5, Blend(n.c5, n.c6, m)));
}

// Doubles one group of kLanes pixels starting at i. The right-hand pair is
// worked out case by case only where some lane needs it: with one diagonal
// it is that diagonal's colour, and where both hold with c5 = c6 the square
// is one colour.
void Group(const RowWindow &rows, int i, const ColourMasks &m, uint16_t *out0, uint16_t *out1) {
  const Neighbours n = LoadNeighbours(rows, i);
  Pix e26 = Eq(n.c2, n.c6);
  Pix e53 = Eq(n.c5, n.c3);
  Pix crossing = e26 & e53;
  Pix none = ~(e26 | e53);
  Pix top_right = Pick(e26, n.c2, n.c5);
  Pix bottom_right = top_right;
  if (pixelvec::AnySet(none)) {
    Pix top, bottom;
    RightWhereNoDiagonal(n, m, &top, &bottom);
    top_right = Pick(none, top, top_right);
    bottom_right = Pick(none, bottom, bottom_right);
  }
  if (pixelvec::AnySet(crossing & ~Eq(n.c5, n.c6))) {
    Pix settled = Crossing(n, m);
    top_right = Pick(crossing, settled, top_right);
    bottom_right = Pick(crossing, settled, bottom_right);
  }
  Pix blend25 = Blend(n.c2, n.c5, m);
  Pix soften_bottom = (e53 & ~e26 & Eq(n.c4, n.c5) & ~Eq(n.c5, n.a2)) |
                      (Eq(n.c5, n.c1) & Eq(n.c6, n.c5) & ~Eq(n.c4, n.c2) & ~Eq(n.c5, n.a0));
  Pix soften_top = (e26 & ~e53 & Eq(n.c1, n.c2) & ~Eq(n.c2, n.b2)) |
                   (Eq(n.c4, n.c2) & Eq(n.c3, n.c2) & ~Eq(n.c1, n.c5) & ~Eq(n.c2, n.b0));
  Pix bottom_left = Pick(soften_bottom, blend25, n.c2);
  Pix top_left = Pick(soften_top, blend25, n.c5);
  StoreBlocks(out0, out1, top_left, top_right, bottom_left, bottom_right);
}

}  // namespace

void Super2xSaIRow(const RowWindow &rows, int count, const ColourMasks &masks, uint16_t *out0,
                   uint16_t *out1) {
  const ColourMasks m = masks;
  for (int i = 0; i < count; i += pixelvec::kLanes) {
    int at = GroupStart(i, count);
    Group(rows, at, m, out0 + 2 * at, out1 + 2 * at);
  }
}

}  // namespace scalers
