// A row of 15- or 16-bit pixels handled several at a time, for the scalers
// and the frame passes. Built on the compiler's generic vectors, so the same
// source runs on SSE2, AVX2 or NEON.
//
// A file takes eight pixels at a time (the default) or sixteen, when it
// defines PIXELVEC_LANES as 16 before including this header; it then has to
// be compiled for AVX2. Each width lives in its own namespace, lanes8 or
// lanes16 (made visible in pixelvec), so that both can be linked into one
// program.
#ifndef VORTANA_SCALERS_PIXELVEC_H
#define VORTANA_SCALERS_PIXELVEC_H

#include <cstdint>

#ifndef PIXELVEC_LANES
#define PIXELVEC_LANES 8
#endif

#if PIXELVEC_LANES == 8
#define PIXELVEC_WIDTH lanes8
#elif PIXELVEC_LANES == 16
#define PIXELVEC_WIDTH lanes16
#else
#error "PIXELVEC_LANES must be 8 or 16"
#endif

namespace pixelvec {
namespace PIXELVEC_WIDTH {

constexpr int kLanes = PIXELVEC_LANES;

// kLanes pixels; a comparison gives all ones in every lane where it holds.
typedef uint16_t Pix __attribute__((vector_size(2 * PIXELVEC_LANES)));
// The same lanes read as signed numbers, for counting with masks.
typedef int16_t SPix __attribute__((vector_size(2 * PIXELVEC_LANES)));
// kLanes pixels anywhere in a row: aligned only as a pixel, and allowed to
// overlay pixels stored as plain uint16_t.
typedef uint16_t RowPix __attribute__((vector_size(2 * PIXELVEC_LANES), aligned(2), may_alias));

// Reads kLanes pixels from any address.
inline Pix Load(const uint16_t *p) { return *reinterpret_cast<const RowPix *>(p); }

// Writes kLanes pixels to any address.
inline void Store(uint16_t *p, Pix v) { *reinterpret_cast<RowPix *>(p) = v; }

// kLanes copies of one value.
inline Pix Splat(uint16_t v) { return Pix{} + v; }

// All ones in the lanes where a equals b.
inline Pix Eq(Pix a, Pix b) { return (Pix)(a == b); }

// Lanes of a where m is set, of b elsewhere.
inline Pix Pick(Pix m, Pix a, Pix b) { return (a & m) | (b & ~m); }

#if PIXELVEC_LANES == 8
// The first half of the lanes of a and b, interleaved: a0 b0 a1 b1 ...
inline Pix InterleaveLow(Pix a, Pix b) { return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11); }

// The second half of the lanes of a and b, interleaved.
inline Pix InterleaveHigh(Pix a, Pix b) {
  return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
#else
inline Pix InterleaveLow(Pix a, Pix b) {
  return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

inline Pix InterleaveHigh(Pix a, Pix b) {
  return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
#endif

// True when any lane of the mask is set.
inline bool AnySet(Pix m) {
  typedef uint64_t Words __attribute__((vector_size(2 * PIXELVEC_LANES)));
  Words w = (Words)m;
  uint64_t any = 0;
  for (int k = 0; k < PIXELVEC_LANES / 4; k++) any |= w[k];
  return any != 0;
}

}  // namespace PIXELVEC_WIDTH
using namespace PIXELVEC_WIDTH;
}  // namespace pixelvec

#endif
