// The text utilities: dot lettering and outlined text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "presentation/text.h"
#include "support/headless.h"

namespace {

int CountColour(BITMAP *bmp, int colour) {
  int n = 0;
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++) n += getpixel(bmp, x, y) == colour;
  return n;
}

TEST(DrawText, ScaleOneMatchesTheFontPixelForPixel) {
  Bitmap expected(80, 12);
  Bitmap actual(80, 12);
  const int colour = makecol(10, 200, 30);
  textout_ex(expected.bmp, font, "Ag%9", 3, 2, colour, -1);
  DrawText("Ag%9", actual.bmp, font, 3, 2, 1, 0, nullptr, colour);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 80; x++)
      ASSERT_EQ(getpixel(actual.bmp, x, y), getpixel(expected.bmp, x, y)) << x << "," << y;
  EXPECT_GT(CountColour(actual.bmp, colour), 20);
}

TEST(DrawText, OnlyTheStartingPointIsTested) {
  const struct {
    int x, y;
    bool draws;
  } cases[] = {{-1, 10, false}, {10, -1, false}, {321, 10, false}, {10, 241, false},
               {320, 10, true},  {10, 240, true}, {0, 0, true}};
  const int colour = makecol(255, 255, 255);
  for (const auto &c : cases) {
    Bitmap target(400, 300);
    DrawText("W", target.bmp, font, c.x, c.y, 1, 0, nullptr, colour);
    EXPECT_EQ(CountColour(target.bmp, colour) > 0, c.draws) << c.x << "," << c.y;
  }
}

// Each lit font pixel becomes a square of side scale/3 + 1 at scale spacing.
TEST(DrawText, EnlargedDotsWithoutSprite) {
  Bitmap one(16, 16);
  Bitmap big(64, 64);
  const int colour = makecol(200, 100, 50);
  DrawText("I", one.bmp, font, 0, 0, 1, 0, nullptr, colour);
  DrawText("I", big.bmp, font, 0, 0, 6, 0, nullptr, colour);
  int lit = CountColour(one.bmp, colour);
  ASSERT_GT(lit, 0);
  EXPECT_EQ(CountColour(big.bmp, colour), lit * 3 * 3);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      EXPECT_EQ(getpixel(big.bmp, x * 6 + 2, y * 6 + 2) == colour,
                getpixel(one.bmp, x, y) == colour);
}

// With scale 2 and a 4 x 4 sprite the dots overlap; dots drawn later (further
// right, then further down within a column) cover earlier ones.
TEST(DrawText, LaterSpriteDotsCoverEarlierOnes) {
  Bitmap sprite(4, 4);
  // Left half red, right half blue: where dots overlap, the later dot's left
  // half shows.
  rectfill(sprite.bmp, 0, 0, 1, 3, makecol(255, 0, 0));
  rectfill(sprite.bmp, 2, 0, 3, 3, makecol(0, 0, 255));
  Bitmap target(40, 40);
  DrawText("-", target.bmp, font, 0, 0, 2, 0, sprite.bmp, 0);
  Bitmap one(16, 16);
  DrawText("-", one.bmp, font, 0, 0, 1, 0, nullptr, makecol(255, 255, 255));
  int row = -1;
  int firstx = -1;
  for (int y = 0; y < 8 && row < 0; y++)
    for (int x = 0; x < 8; x++)
      if (getpixel(one.bmp, x, y) == makecol(255, 255, 255) &&
          getpixel(one.bmp, x + 1, y) == makecol(255, 255, 255)) {
        row = y;
        firstx = x;
        break;
      }
  ASSERT_GE(row, 0) << "the font's minus has two neighbouring pixels";
  // Dot i covers x = 2i .. 2i+3; dot i+1 starts at 2i+2 and is drawn later.
  EXPECT_EQ(getpixel(target.bmp, firstx * 2 + 2, row * 2), makecol(255, 0, 0));
  EXPECT_EQ(getpixel(target.bmp, firstx * 2, row * 2), makecol(255, 0, 0));
}

TEST(DrawText, JitterMovesDotsByLessThanTheJitter) {
  Bitmap calm(64, 32);
  Bitmap shaky(64, 32);
  const int colour = makecol(255, 255, 0);
  DrawText("H", calm.bmp, font, 4, 4, 3, 0, nullptr, colour);
  DrawText("H", shaky.bmp, font, 4, 4, 3, 2, nullptr, colour);
  // Every shaken pixel lies within one pixel right/down of a calm one.
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) {
      if (getpixel(shaky.bmp, x, y) != colour) continue;
      bool near = false;
      for (int dy = 0; dy <= 1; dy++)
        for (int dx = 0; dx <= 1; dx++)
          near |= x - dx >= 0 && y - dy >= 0 && getpixel(calm.bmp, x - dx, y - dy) == colour;
      EXPECT_TRUE(near) << x << "," << y;
    }
}

TEST(OutlineText, OutlineSurroundsTheText) {
  Bitmap target(40, 20);
  const int text = makecol(255, 255, 255);
  const int outline = makecol(255, 0, 0);
  OutlineText("X", target.bmp, font, 10, 5, text, outline);
  EXPECT_GT(CountColour(target.bmp, text), 0);
  EXPECT_GT(CountColour(target.bmp, outline), 0);
  // The background stays untouched (transparent text background).
  EXPECT_EQ(getpixel(target.bmp, 0, 0), makecol(0, 0, 0));
  EXPECT_EQ(getpixel(target.bmp, 39, 19), makecol(0, 0, 0));
}

}  // namespace
