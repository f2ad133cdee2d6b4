// Eight 15- or 16-bit pixels side by side, for the scalers and the frame
// passes that handle whole rows at once. Built on the compiler's generic
// vectors, so the same source uses SSE2 on x86-64 and NEON on ARM.
#ifndef VORTANA_SCALERS_PIXELVEC_H
#define VORTANA_SCALERS_PIXELVEC_H

#include <cstdint>
#include <cstring>

namespace pixelvec {

constexpr int kLanes = 8;

// Eight pixels; a comparison gives all ones in every lane where it holds.
typedef uint16_t Pix __attribute__((vector_size(16)));
// The same lanes read as signed numbers, for counting with masks.
typedef int16_t SPix __attribute__((vector_size(16)));
// Eight pixels anywhere in a row: aligned only as a pixel, and allowed to
// overlay pixels stored as plain uint16_t.
typedef uint16_t RowPix __attribute__((vector_size(16), aligned(2), may_alias));

// Reads eight pixels from any address.
inline Pix Load(const uint16_t *p) { return *reinterpret_cast<const RowPix *>(p); }

// Writes eight pixels to any address.
inline void Store(uint16_t *p, Pix v) { *reinterpret_cast<RowPix *>(p) = v; }

// Eight copies of one value.
inline Pix Splat(uint16_t v) { return Pix{} + v; }

// All ones in the lanes where a equals b.
inline Pix Eq(Pix a, Pix b) { return (Pix)(a == b); }

// Lanes of a where m is set, of b elsewhere.
inline Pix Pick(Pix m, Pix a, Pix b) { return (a & m) | (b & ~m); }

// The first four lanes of a and b, interleaved: a0 b0 a1 b1 ...
inline Pix InterleaveLow(Pix a, Pix b) { return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11); }

// The last four lanes of a and b, interleaved: a4 b4 a5 b5 ...
inline Pix InterleaveHigh(Pix a, Pix b) {
  return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}

// True when any lane of the mask is set.
inline bool AnySet(Pix m) {
  uint64_t half[2];
  std::memcpy(half, &m, sizeof half);
  return (half[0] | half[1]) != 0;
}

}  // namespace pixelvec

#endif
