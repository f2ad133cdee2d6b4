// The row kernels sixteen pixels at a time, for x86-64 machines with AVX2.
// The standard headers come first, so that only the kernels themselves are
// compiled for AVX2.
#include <cstdint>

#if defined(__x86_64__)

// GCC and clang each have their own way to compile a stretch of a file
// for another instruction set.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif
#define PIXELVEC_LANES 16
#include "presentation/scalers/supereagle.h"
#include "presentation/scalers/super2xsai.h"
#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif
