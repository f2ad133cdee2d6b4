// The row kernels sixteen pixels at a time, for x86-64 machines with AVX2.
// The standard headers come first, so that only the kernels themselves are
// compiled for AVX2.
#include <cstdint>

#if defined(__x86_64__)

#pragma GCC target("avx2")
#define PIXELVEC_LANES 16
#include "presentation/scalers/supereagle.h"
#include "presentation/scalers/super2xsai.h"

#endif
