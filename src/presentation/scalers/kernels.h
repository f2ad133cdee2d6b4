// The row kernels behind Super2xSaI and SuperEagle. The kernels see only
// padded copies of the source rows, so they never need to know where the
// source bitmap ends. Each is built twice: eight pixels at a time for every
// machine and, on x86-64, sixteen at a time for the ones with AVX2.
#ifndef VORTANA_SCALERS_KERNELS_H
#define VORTANA_SCALERS_KERNELS_H

#include <cstdint>

namespace scalers {

// The widest group of pixels a kernel takes at once.
constexpr int kWidestGroup = 16;

// Channel masks of the prepared colour depth.
struct ChannelMasks {
  uint16_t half;     // every channel without its lowest bit
  uint16_t low;      // the lowest bit of every channel
  uint16_t quarter;  // every channel without its two lowest bits
  uint16_t lowtwo;   // the two lowest bits of every channel
};

// Four consecutive source rows around the row being doubled. Each pointer
// addresses the region's first pixel; index -1 and indices up to
// count + 1 + kWidestGroup hold readable pixels (the borders already
// clamped).
struct RowWindow {
  const uint16_t *above;   // source row y - 1
  const uint16_t *row;     // source row y
  const uint16_t *below;   // source row y + 1
  const uint16_t *below2;  // source row y + 2
};

// Doubles `count` pixels of rows.row into two output rows of 2 * count
// pixels. With fewer than kWidestGroup pixels, both outputs need room for
// 2 * kWidestGroup.
typedef void (*RowKernel)(const RowWindow &rows, int count, const ChannelMasks &masks,
                          uint16_t *out0, uint16_t *out1);

#define VORTANA_DECLARE_ROW_KERNELS                                                         \
  void Super2xSaIRow(const RowWindow &rows, int count, const ChannelMasks &masks,           \
                     uint16_t *out0, uint16_t *out1);                                       \
  void SuperEagleRow(const RowWindow &rows, int count, const ChannelMasks &masks,           \
                     uint16_t *out0, uint16_t *out1);

namespace lanes8 {
VORTANA_DECLARE_ROW_KERNELS
}
namespace lanes16 {
VORTANA_DECLARE_ROW_KERNELS
}

#undef VORTANA_DECLARE_ROW_KERNELS

// Whether this machine runs the sixteen-pixel kernels.
bool WideKernelsAvailable(void);
// Chooses the sixteen-pixel kernels (where available) or the eight-pixel
// ones for the scalers from now on; returns whether the wide ones are in use.
// The best choice is made on its own; the tests try both.
bool UseWideKernels(bool wide);

}  // namespace scalers

#endif
