// SuperEagle on kLanes source pixels at a time: every lane takes the
// algorithm's decisions through masks, and each case is worked out only for
// groups in which some lane needs it.
//
// Neighbourhood of the source pixel c5 (its block is c5 c6 / c2 c3):
//      b1 b2
//   c4 c5 c6 s2
//   c1 c2 c3 s1
//      a1 a2
#include "scalers/kernels.h"

namespace scalers {

namespace {

using pixelvec::Eq;
using pixelvec::Load;
using pixelvec::Pick;

// The twelve source pixels around one group.
struct Neighbours {
  Pix b1, b2;
  Pix c4, c5, c6, s2;
  Pix c1, c2, c3, s1;
  Pix a1, a2;
};

Neighbours LoadNeighbours(const RowWindow &rows, int i) {
  return {Load(rows.above + i),     Load(rows.above + i + 1), Load(rows.row + i - 1),
          Load(rows.row + i),       Load(rows.row + i + 1),   Load(rows.row + i + 2),
          Load(rows.below + i - 1), Load(rows.below + i),     Load(rows.below + i + 1),
          Load(rows.below + i + 2), Load(rows.below2 + i),    Load(rows.below2 + i + 1)};
}

// The four products of one block.
struct Block {
  Pix top_left, top_right, bottom_left, bottom_right;
};

// The diagonal c2-c6 alone: its colour takes the top right and bottom left
// corners, and the other two lean towards it.
Block RisingDiagonal(const Neighbours &n, const ColourMasks &m) {
  Pix blend25 = Blend(n.c2, n.c5, m);
  Pix blend23 = Blend(n.c2, n.c3, m);
  Pix top_left = Pick(Eq(n.c1, n.c2) | Eq(n.c6, n.b2), Blend(n.c2, blend25, m), Blend(n.c5, n.c6, m));
  Pix bottom_right = Pick(Eq(n.c6, n.s2) | Eq(n.c2, n.a1), Blend(n.c2, blend23, m), blend23);
  return {top_left, n.c2, n.c2, bottom_right};
}

// The diagonal c5-c3 alone: its colour takes the top left and bottom right
// corners, and the other two lean towards it.
Block FallingDiagonal(const Neighbours &n, const ColourMasks &m) {
  Pix blend56 = Blend(n.c5, n.c6, m);
  Pix top_right = Pick(Eq(n.b1, n.c5) | Eq(n.c3, n.s1), Blend(n.c5, blend56, m), blend56);
  Pix bottom_left =
      Pick(Eq(n.c3, n.a2) | Eq(n.c4, n.c5), Blend(n.c5, Blend(n.c2, n.c5, m), m), Blend(n.c2, n.c3, m));
  return {n.c5, top_right, bottom_left, n.c5};
}

// Both diagonals: the one that looks like a line wins; a tie keeps both.
Block Crossing(const Neighbours &n, const ColourMasks &m) {
  const Pix first[4] = {n.c1, n.c4, n.a2, n.b2};
  const Pix second[4] = {n.a1, n.b1, n.s1, n.s2};
  pixelvec::SPix votes = PairVotes(n.c6, n.c5, first, second);
  pixelvec::SPix none{};
  Pix rising = (Pix)(votes > none);
  Pix falling = (Pix)(votes < none);
  Pix blend56 = Blend(n.c5, n.c6, m);
  Pix main_corners = Pick(rising, blend56, n.c5);  // top left and bottom right
  Pix side_corners = Pick(falling, blend56, n.c2);  // top right and bottom left
  return {main_corners, side_corners, side_corners, main_corners};
}

// No diagonal: every corner mixes its own colour with the opposite diagonal.
Block NoDiagonal(const Neighbours &n, const ColourMasks &m) {
  Pix blend26 = Blend(n.c2, n.c6, m);
  Pix blend53 = Blend(n.c5, n.c3, m);
  return {Blend31(n.c5, blend26, m), Blend31(n.c6, blend53, m), Blend31(n.c2, blend53, m),
          Blend31(n.c3, blend26, m)};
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
  const Neighbours n = LoadNeighbours(rows, i);
  Pix e26 = Eq(n.c2, n.c6);
  Pix e53 = Eq(n.c5, n.c3);
  Pix crossing = e26 & e53;
  Pix one = e26 ^ e53;
  Pix none = ~(e26 | e53);
  Block b = {n.c5, n.c5, n.c5, n.c5};
  if (pixelvec::AnySet(none)) b = PickBlock(none, NoDiagonal(n, m), b);
  if (pixelvec::AnySet(one))
    b = PickBlock(one, PickBlock(e26, RisingDiagonal(n, m), FallingDiagonal(n, m)), b);
  if (pixelvec::AnySet(crossing & ~Eq(n.c5, n.c6))) b = PickBlock(crossing, Crossing(n, m), b);
  StoreBlocks(out0, out1, b.top_left, b.top_right, b.bottom_left, b.bottom_right);
}

}  // namespace

void SuperEagleRow(const RowWindow &rows, int count, const ColourMasks &masks, uint16_t *out0,
                   uint16_t *out1) {
  const ColourMasks m = masks;
  for (int i = 0; i < count; i += pixelvec::kLanes) {
    int at = GroupStart(i, count);
    Group(rows, at, m, out0 + 2 * at, out1 + 2 * at);
  }
}

}  // namespace scalers
