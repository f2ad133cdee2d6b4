// Writes the open test level, a cave without a single wall, for end-to-end
// tests that need a ship that cannot crash: left alone it bounces along the
// bottom of the picture, thrusting it bounces along the top.
//
// Test-only: nothing of it is installed.
#include <cstdio>

#include "support/testlevel.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MAP.FMP\n", argv[0]);
    return 2;
  }
  if (!fmp::SaveMap(worldtest::MakeLevel(), argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
