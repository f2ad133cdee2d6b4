// Writes the open test level, a cave without a single wall, for end-to-end
// tests that need a ship that cannot crash: left alone it bounces along the
// bottom of the picture, thrusting it bounces along the top. Given a column,
// the level has one wall there across its whole height, which a ship left at
// the slowest speed of the default level meets about eight seconds into a
// game at column 62.
//
// Test-only: nothing of it is installed.
#include <cstdio>
#include <cstdlib>

#include "support/testlevel.h"

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s MAP.FMP [WALL-COLUMN]\n", argv[0]);
    return 2;
  }
  fmp::Map level = worldtest::MakeLevel();
  if (argc == 3) {
    int column = std::atoi(argv[2]);
    if (column < 1 || column >= LEVEL_COLUMNS) {
      std::fprintf(stderr, "%s: the wall's column is 1 to %d\n", argv[0], LEVEL_COLUMNS - 1);
      return 2;
    }
    for (int row = 0; row < LEVEL_ROWS; row++) worldtest::SetCell(level, column, row, worldtest::TEST_SOLID);
  }
  if (!fmp::SaveMap(level, argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
