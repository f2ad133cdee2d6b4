# Exact arithmetic for the code that must give the same bits on every
# compiler and processor: the rules of the world, the cave generator and the
# tools that make the game's data. VORTANA_EXACT_OPTIONS holds the compiler
# options that keep IEEE double arithmetic as written:
#   -ffp-contract=off   no a * b + c fused into one rounding (GCC fuses by
#                       default where the processor can, as on arm64)
#   -fno-fast-math      no reordering or dropped roundings
#   -msse2 -mfpmath=sse on x86, arithmetic in SSE2 registers, never in the
#                       80-bit x87 ones (what a 32-bit build uses by default)
# They are target options, which come after CMAKE_CXX_FLAGS on the command
# line, so that a packager's own flags (-ffp-contract=fast, -mfpmath=387,
# -march=...) cannot undo them. Each is asked of the compiler first, so that
# GCC and clang both build with warnings as errors. A compiler that still
# keeps more precision than the type's (FLT_EVAL_METHOD other than 0) stops
# the configuration: its world would fly otherwise.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

function(vortana_exact_try_flag flag)
  string(MAKE_C_IDENTIFIER "VORTANA_HAS${flag}" var)
  check_cxx_compiler_flag("${flag}" ${var})
  if(${var})
    list(APPEND VORTANA_EXACT_OPTIONS ${flag})
    set(VORTANA_EXACT_OPTIONS ${VORTANA_EXACT_OPTIONS} PARENT_SCOPE)
  endif()
endfunction()

set(VORTANA_EXACT_OPTIONS "")
vortana_exact_try_flag(-ffp-contract=off)
vortana_exact_try_flag(-fno-fast-math)

check_cxx_source_compiles("
#if !defined(__i386__) && !defined(__x86_64__)
#error not x86
#endif
int main(void) { return 0; }" VORTANA_TARGET_X86)
if(VORTANA_TARGET_X86)
  check_cxx_compiler_flag("-msse2 -mfpmath=sse" VORTANA_HAS_SSE2_MATH)
  if(NOT VORTANA_HAS_SSE2_MATH)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not take -msse2 -mfpmath=sse: on x86 the game "
      "computes in SSE2 registers only, so that its world flies the same on every machine")
  endif()
  list(APPEND VORTANA_EXACT_OPTIONS -msse2 -mfpmath=sse)
endif()

# Asked anew at every configuration: the answer depends on CMAKE_CXX_FLAGS.
unset(VORTANA_EXACT_ARITHMETIC CACHE)
string(JOIN " " CMAKE_REQUIRED_FLAGS ${VORTANA_EXACT_OPTIONS})
string(STRIP "${CMAKE_CXX_FLAGS} ${CMAKE_REQUIRED_FLAGS}" vortana_exact_flags)
check_cxx_source_compiles("
#include <cfloat>
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error excess precision
#endif
#if defined(__FAST_MATH__)
#error fast maths
#endif
int main(void) { return 0; }" VORTANA_EXACT_ARITHMETIC)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT VORTANA_EXACT_ARITHMETIC)
  message(FATAL_ERROR "With the options ${vortana_exact_flags}, ${CMAKE_CXX_COMPILER} computes doubles with "
    "more precision than a double has (FLT_EVAL_METHOD is not 0) or with fast maths. "
    "The game's world must give the same bits on every machine: on 32-bit x86 it needs a processor "
    "with SSE2 (-msse2 -mfpmath=sse), and no -ffast-math.")
endif()

# C++ only: the few C files of the tests are no part of the world.
list(TRANSFORM VORTANA_EXACT_OPTIONS PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
list(TRANSFORM VORTANA_EXACT_OPTIONS APPEND ">")
