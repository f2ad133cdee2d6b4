// Super2xSaI and SuperEagle: set-up by depth, agreement with a plain
// per-pixel rendering of the published algorithms, patterns whose doubled
// picture is known, clamping at the source's borders and clipping at the
// destination's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/display.h"
#include "presentation/scalers/kernels.h"
#include "presentation/scalers/scalers.h"
#include "support/headless.h"

namespace {

// ---------------------------------------------------------------------------
// The published algorithms, one pixel at a time, with the neighbours clamped
// at the source bitmap's borders.

// The channel masks of the published algorithms: 5-6-5 for 16 bits, 5-5-5
// for 15 bits.
struct Masks {
  uint16_t colour, low, qcolour, qlow;
};

Masks MasksFor(int depth) {
  if (depth == 16) return {0xF7DE, 0x0821, 0xE79C, 0x1863};
  return {0x7BDE, 0x0421, 0x739C, 0x0C63};
}

uint16_t Interpolate(uint16_t a, uint16_t b, const Masks &m) {
  if (a == b) return a;
  return ((a & m.colour) >> 1) + ((b & m.colour) >> 1) + (a & b & m.low);
}

uint16_t QInterpolate(uint16_t a, uint16_t b, uint16_t c, uint16_t d, const Masks &m) {
  int x = ((a & m.qcolour) >> 2) + ((b & m.qcolour) >> 2) + ((c & m.qcolour) >> 2) +
          ((d & m.qcolour) >> 2);
  int y = (((a & m.qlow) + (b & m.qlow) + (c & m.qlow) + (d & m.qlow)) >> 2) & m.qlow;
  return static_cast<uint16_t>(x + y);
}

int GetResult(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  int x = 0, y = 0, r = 0;
  if (a == c) x++;
  else if (b == c) y++;
  if (a == d) x++;
  else if (b == d) y++;
  if (x <= 1) r++;
  if (y <= 1) r--;
  return r;
}

uint16_t Px(BITMAP *b, int x, int y) {
  x = std::clamp(x, 0, b->w - 1);
  y = std::clamp(y, 0, b->h - 1);
  return reinterpret_cast<uint16_t *>(b->line[y])[x];
}

// The 4 x 4 neighbourhood of a source pixel, named as in the algorithms.
struct Hood {
  uint16_t b0, b1, b2, b3, c4, c5, c6, s2, c1, c2, c3, s1, a0, a1, a2, a3;
};

Hood HoodAt(BITMAP *s, int x, int y) {
  return {Px(s, x - 1, y - 1), Px(s, x, y - 1), Px(s, x + 1, y - 1), Px(s, x + 2, y - 1),
          Px(s, x - 1, y),     Px(s, x, y),     Px(s, x + 1, y),     Px(s, x + 2, y),
          Px(s, x - 1, y + 1), Px(s, x, y + 1), Px(s, x + 1, y + 1), Px(s, x + 2, y + 1),
          Px(s, x - 1, y + 2), Px(s, x, y + 2), Px(s, x + 1, y + 2), Px(s, x + 2, y + 2)};
}

struct Products {
  uint16_t p1a, p1b, p2a, p2b;
};

Products Super2xSaIPixel(const Hood &n, const Masks &m) {
  Products p;
  if (n.c2 == n.c6 && n.c5 != n.c3) {
    p.p2b = p.p1b = n.c2;
  } else if (n.c5 == n.c3 && n.c2 != n.c6) {
    p.p2b = p.p1b = n.c5;
  } else if (n.c5 == n.c3 && n.c2 == n.c6) {
    int r = GetResult(n.c6, n.c5, n.c1, n.a1) + GetResult(n.c6, n.c5, n.c4, n.b1) +
            GetResult(n.c6, n.c5, n.a2, n.s1) + GetResult(n.c6, n.c5, n.b2, n.s2);
    if (r > 0) p.p2b = p.p1b = n.c6;
    else if (r < 0) p.p2b = p.p1b = n.c5;
    else p.p2b = p.p1b = Interpolate(n.c5, n.c6, m);
  } else {
    if (n.c6 == n.c3 && n.c3 == n.a1 && n.c2 != n.a2 && n.c3 != n.a0)
      p.p2b = QInterpolate(n.c3, n.c3, n.c3, n.c2, m);
    else if (n.c5 == n.c2 && n.c2 == n.a2 && n.a1 != n.c3 && n.c2 != n.a3)
      p.p2b = QInterpolate(n.c2, n.c2, n.c2, n.c3, m);
    else
      p.p2b = Interpolate(n.c2, n.c3, m);
    if (n.c6 == n.c3 && n.c6 == n.b1 && n.c5 != n.b2 && n.c6 != n.b0)
      p.p1b = QInterpolate(n.c6, n.c6, n.c6, n.c5, m);
    else if (n.c5 == n.c2 && n.c5 == n.b2 && n.b1 != n.c6 && n.c5 != n.b3)
      p.p1b = QInterpolate(n.c6, n.c5, n.c5, n.c5, m);
    else
      p.p1b = Interpolate(n.c5, n.c6, m);
  }
  if (n.c5 == n.c3 && n.c2 != n.c6 && n.c4 == n.c5 && n.c5 != n.a2)
    p.p2a = Interpolate(n.c2, n.c5, m);
  else if (n.c5 == n.c1 && n.c6 == n.c5 && n.c4 != n.c2 && n.c5 != n.a0)
    p.p2a = Interpolate(n.c2, n.c5, m);
  else
    p.p2a = n.c2;
  if (n.c2 == n.c6 && n.c5 != n.c3 && n.c1 == n.c2 && n.c2 != n.b2)
    p.p1a = Interpolate(n.c2, n.c5, m);
  else if (n.c4 == n.c2 && n.c3 == n.c2 && n.c1 != n.c5 && n.c2 != n.b0)
    p.p1a = Interpolate(n.c2, n.c5, m);
  else
    p.p1a = n.c5;
  return p;
}

Products SuperEaglePixel(const Hood &n, const Masks &m) {
  Products p;
  if (n.c2 == n.c6 && n.c5 != n.c3) {
    p.p1b = p.p2a = n.c2;
    if (n.c1 == n.c2 || n.c6 == n.b2)
      p.p1a = Interpolate(n.c2, Interpolate(n.c2, n.c5, m), m);
    else
      p.p1a = Interpolate(n.c5, n.c6, m);
    if (n.c6 == n.s2 || n.c2 == n.a1)
      p.p2b = Interpolate(n.c2, Interpolate(n.c2, n.c3, m), m);
    else
      p.p2b = Interpolate(n.c2, n.c3, m);
  } else if (n.c5 == n.c3 && n.c2 != n.c6) {
    p.p2b = p.p1a = n.c5;
    if (n.b1 == n.c5 || n.c3 == n.s1)
      p.p1b = Interpolate(n.c5, Interpolate(n.c5, n.c6, m), m);
    else
      p.p1b = Interpolate(n.c5, n.c6, m);
    if (n.c3 == n.a2 || n.c4 == n.c5)
      p.p2a = Interpolate(n.c5, Interpolate(n.c5, n.c2, m), m);
    else
      p.p2a = Interpolate(n.c2, n.c3, m);
  } else if (n.c5 == n.c3 && n.c2 == n.c6) {
    int r = GetResult(n.c6, n.c5, n.c1, n.a1) + GetResult(n.c6, n.c5, n.c4, n.b1) +
            GetResult(n.c6, n.c5, n.a2, n.s1) + GetResult(n.c6, n.c5, n.b2, n.s2);
    if (r > 0) {
      p.p1b = p.p2a = n.c2;
      p.p1a = p.p2b = Interpolate(n.c5, n.c6, m);
    } else if (r < 0) {
      p.p2b = p.p1a = n.c5;
      p.p1b = p.p2a = Interpolate(n.c5, n.c6, m);
    } else {
      p.p2b = p.p1a = n.c5;
      p.p1b = p.p2a = n.c2;
    }
  } else {
    p.p2b = QInterpolate(n.c3, n.c3, n.c3, Interpolate(n.c2, n.c6, m), m);
    p.p1a = QInterpolate(n.c5, n.c5, n.c5, Interpolate(n.c2, n.c6, m), m);
    p.p2a = QInterpolate(n.c2, n.c2, n.c2, Interpolate(n.c5, n.c3, m), m);
    p.p1b = QInterpolate(n.c6, n.c6, n.c6, Interpolate(n.c5, n.c3, m), m);
  }
  return p;
}

typedef Products (*PixelRule)(const Hood &, const Masks &);
typedef void (*Scaler)(BITMAP *, BITMAP *, int, int, int, int, int, int);

// Doubles a region the plain way; dest must hold the whole doubled region.
void Reference(PixelRule rule, BITMAP *src, BITMAP *dest, int sx, int sy, int dx, int dy, int w,
               int h) {
  Masks m = MasksFor(bitmap_color_depth(src));
  for (int j = 0; j < h; j++) {
    for (int i = 0; i < w; i++) {
      Products p = rule(HoodAt(src, sx + i, sy + j), m);
      putpixel(dest, dx + 2 * i, dy + 2 * j, p.p1a);
      putpixel(dest, dx + 2 * i + 1, dy + 2 * j, p.p1b);
      putpixel(dest, dx + 2 * i, dy + 2 * j + 1, p.p2a);
      putpixel(dest, dx + 2 * i + 1, dy + 2 * j + 1, p.p2b);
    }
  }
}

// ---------------------------------------------------------------------------
// Pictures.

// Random pixels of the bitmap's depth drawn from `colours` distinct values
// (0: any value); few colours make the equal neighbours the rules look for.
void FillRandom(BITMAP *b, unsigned seed, int colours) {
  std::mt19937 rng(seed);
  uint16_t valid = bitmap_color_depth(b) == 15 ? 0x7FFF : 0xFFFF;
  std::vector<uint16_t> palette;
  for (int k = 0; k < colours; k++) palette.push_back(static_cast<uint16_t>(rng() & valid));
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) {
      uint16_t v = colours ? palette[rng() % colours] : static_cast<uint16_t>(rng() & valid);
      reinterpret_cast<uint16_t *>(b->line[y])[x] = v;
    }
}

// Lines, stripes and checks: the edges the scalers are made for.
void FillPattern(BITMAP *b, int kind) {
  int ink = makecol(250, 240, 10);
  int paper = makecol(10, 20, 120);
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) {
      bool on = false;
      switch (kind) {
        case 0: on = (x + y) % 2 == 0; break;         // one-pixel checks
        case 1: on = (x / 2 + y / 2) % 2 == 0; break;  // two-pixel checks
        case 2: on = (x - y) % 7 == 0; break;          // falling diagonals
        case 3: on = (x + y) % 5 == 0; break;          // rising diagonals
        case 4: on = x % 3 == 0; break;                // vertical stripes
        case 5: on = y % 4 < 2; break;                 // horizontal bands
        case 6: on = (2 * x - y) % 9 == 0; break;      // steep lines
        case 7: on = (x - 2 * y) % 11 == 0; break;     // shallow lines
        default: on = (x * x + y * y) % 37 < 18; break;  // rings
      }
      putpixel(b, x, y, on ? ink : paper);
    }
}

std::string Describe(BITMAP *expected, BITMAP *actual) {
  int differ = 0;
  std::string first;
  for (int y = 0; y < expected->h; y++)
    for (int x = 0; x < expected->w; x++)
      if (getpixel(expected, x, y) != getpixel(actual, x, y)) {
        if (!differ++)
          first = " first at " + std::to_string(x) + "," + std::to_string(y) + ": expected " +
                  std::to_string(getpixel(expected, x, y)) + ", got " +
                  std::to_string(getpixel(actual, x, y));
      }
  return differ ? std::to_string(differ) + " pixels differ;" + first : std::string();
}

// ---------------------------------------------------------------------------

TEST(ScalerSetup, PreparesOnlyFifteenAndSixteenBits) {
  const struct {
    int depth, result;
  } cases[] = {{8, -1}, {15, 0}, {16, 0}, {24, -1}, {32, -1}, {0, -1}};
  for (const auto &c : cases) {
    EXPECT_EQ(Init_2xSaI(c.depth), c.result) << c.depth;
    EXPECT_EQ(Get2xSaIDepth(), c.result == 0 ? c.depth : 0) << c.depth;
  }
  Init_2xSaI(16);
}

// Unprepared, or handed bitmaps of another depth than prepared, the scalers
// leave the destination alone (and read nothing as 16-bit pixels).
TEST(ScalerSetup, WrongDepthDrawsNothing) {
  const struct {
    int prepared, bitmaps;
  } cases[] = {{24, 16}, {8, 16}, {16, 15}, {15, 16}, {16, 24}, {16, 8}, {16, 32}};
  for (const auto &c : cases) {
    for (Scaler scale : {Super2xSaI, SuperEagle}) {
      set_color_depth(c.bitmaps);
      Bitmap src(6, 5);
      Bitmap dest(12, 10);
      clear_to_color(src.bmp, makecol(200, 10, 10));
      clear_to_color(dest.bmp, makecol(1, 2, 3));
      Init_2xSaI(c.prepared);
      scale(src.bmp, dest.bmp, 0, 0, 0, 0, 6, 5);
      Bitmap untouched(12, 10);
      clear_to_color(untouched.bmp, makecol(1, 2, 3));
      EXPECT_EQ(Describe(untouched.bmp, dest.bmp), "") << c.prepared << " " << c.bitmaps;
    }
  }
  set_color_depth(16);
  Init_2xSaI(16);
}

// Depth x algorithm x kernel width (eight pixels at a time, or sixteen on
// machines with AVX2).
struct ScalerCase {
  int depth;
  const char *name;
  Scaler scale;
  PixelRule rule;
  bool wide;
};

void PrintTo(const ScalerCase &c, std::ostream *os) { *os << c.name; }

class ScalerTest : public ::testing::TestWithParam<ScalerCase> {
 protected:
  void SetUp() override {
    if (GetParam().wide && !scalers::WideKernelsAvailable()) GTEST_SKIP() << "no AVX2 here";
    ASSERT_EQ(scalers::UseWideKernels(GetParam().wide), GetParam().wide);
    set_color_depth(GetParam().depth);
    ASSERT_EQ(Init_2xSaI(GetParam().depth), 0);
  }
  void TearDown() override {
    scalers::UseWideKernels(true);
    set_color_depth(16);
    Init_2xSaI(16);
  }
  // Scales the whole of src both ways and returns the differences.
  std::string CompareWhole(BITMAP *src) {
    Bitmap expected(2 * src->w, 2 * src->h);
    Bitmap actual(2 * src->w, 2 * src->h);
    Reference(GetParam().rule, src, expected.bmp, 0, 0, 0, 0, src->w, src->h);
    GetParam().scale(src, actual.bmp, 0, 0, 0, 0, src->w, src->h);
    return Describe(expected.bmp, actual.bmp);
  }
};

TEST_P(ScalerTest, MatchesThePlainRenderingOnRandomFrames) {
  const struct {
    int w, h, colours;
  } cases[] = {{320, 240, 0}, {320, 240, 2}, {320, 240, 3}, {320, 240, 5},
               {37, 23, 2},   {9, 17, 3},    {8, 8, 2},     {7, 3, 3}};
  unsigned seed = 1;
  for (const auto &c : cases) {
    Bitmap src(c.w, c.h);
    FillRandom(src.bmp, seed++, c.colours);
    EXPECT_EQ(CompareWhole(src.bmp), "") << c.w << "x" << c.h << " colours " << c.colours;
  }
}

TEST_P(ScalerTest, MatchesThePlainRenderingOnEdgePatterns) {
  for (int kind = 0; kind <= 8; kind++) {
    Bitmap src(320, 240);
    FillPattern(src.bmp, kind);
    EXPECT_EQ(CompareWhole(src.bmp), "") << "pattern " << kind;
  }
}

TEST_P(ScalerTest, OneColourDoublesToTheSameColour) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 3}, {3, 2}, {8, 8}, {17, 5}, {320, 240}};
  const int colour = makecol(90, 160, 230);
  for (const auto &s : sizes) {
    Bitmap src(s.w, s.h);
    Bitmap dest(2 * s.w, 2 * s.h);
    clear_to_color(src.bmp, colour);
    GetParam().scale(src.bmp, dest.bmp, 0, 0, 0, 0, s.w, s.h);
    for (int y = 0; y < dest.bmp->h; y++)
      for (int x = 0; x < dest.bmp->w; x++)
        ASSERT_EQ(getpixel(dest.bmp, x, y), colour) << s.w << "x" << s.h << " at " << x << "," << y;
  }
}

// A white horizontal line on black at source row 4, doubled. Both algorithms
// take the lower half of a block from the row below, so the picture sits
// half a source pixel higher. Super2xSaI keeps the edges sharp: white rows 7
// and 8. SuperEagle mixes each edge three to one with the half-way colour:
// 7/8 of white on rows 7 and 8, 1/8 on rows 6 and 9.
TEST_P(ScalerTest, HorizontalLine) {
  Bitmap src(12, 9);
  Bitmap dest(24, 18);
  hline(src.bmp, 0, 4, 11, makecol(255, 255, 255));
  GetParam().scale(src.bmp, dest.bmp, 0, 0, 0, 0, 12, 9);
  bool eagle = GetParam().scale == SuperEagle;
  bool wide_green = GetParam().depth == 16;
  // (3 x 31 + 15) / 4 = 27 of 31 reads back as 222; (3 x 63 + 31) / 4 = 55 of
  // 63 as 223. 15 / 4 = 3 of 31 reads back as 24; 31 / 4 = 7 of 63 as 28.
  struct Rgb {
    int r, g, b;
  };
  const Rgb white = {255, 255, 255};
  const Rgb black = {0, 0, 0};
  const Rgb seven_eighths = {222, wide_green ? 223 : 222, 222};
  const Rgb one_eighth = {24, wide_green ? 28 : 24, 24};
  for (int y = 0; y < 18; y++) {
    Rgb want = black;
    if (!eagle && (y == 7 || y == 8)) want = white;
    if (eagle && (y == 7 || y == 8)) want = seven_eighths;
    if (eagle && (y == 6 || y == 9)) want = one_eighth;
    for (int x = 0; x < 24; x++) {
      int c = getpixel(dest.bmp, x, y);
      ASSERT_EQ(getr(c), want.r) << x << "," << y;
      ASSERT_EQ(getg(c), want.g) << x << "," << y;
      ASSERT_EQ(getb(c), want.b) << x << "," << y;
    }
  }
}

// Super2xSaI and SuperEagle differ on a one-pixel diagonal; both are checked
// away from the clamped borders, against the outputs the rules give.
TEST_P(ScalerTest, DiagonalLineIsSmoothed) {
  Bitmap src(12, 12);
  Bitmap dest(24, 24);
  const int white = makecol(255, 255, 255);
  for (int i = 0; i < 12; i++) putpixel(src.bmp, i, i, white);
  GetParam().scale(src.bmp, dest.bmp, 0, 0, 0, 0, 12, 12);
  bool eagle = GetParam().scale == SuperEagle;
  // Half of white, channel by channel: 15 of 31 (getr gives 123) and 31 of 63
  // for the 16-bit green (125).
  const int half_green = GetParam().depth == 16 ? 125 : 123;
  for (int y = 2; y < 20; y++) {
    for (int x = 2; x < 20; x++) {
      int c = getpixel(dest.bmp, x, y);
      int d = x - y;
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      if (eagle && (d == 1 || d == -1)) {
        EXPECT_EQ(getr(c), 123);
        EXPECT_EQ(getg(c), half_green);
        EXPECT_EQ(getb(c), 123);
      } else if (d == 0 || (!eagle && d == 1)) {
        // Super2xSaI widens the line by a pixel to its upper right: a
        // two-pixel band in place of a staircase of squares.
        EXPECT_EQ(c, white);
      } else {
        EXPECT_EQ(c, 0);
      }
    }
  }
}

// Regions that touch the borders of small bitmaps read their neighbours
// clamped at the source bitmap. Each case runs on a bitmap of its own (under
// AddressSanitizer a read past it is reported) and on a sub-bitmap framed by
// another colour, which must never show up in the result.
TEST_P(ScalerTest, NeighboursAreClampedAtTheSourceBorders) {
  const struct {
    int w, h;  // source bitmap
    int sx, sy, rw, rh;  // region
  } cases[] = {{1, 1, 0, 0, 1, 1}, {2, 3, 0, 0, 2, 3}, {3, 2, 0, 0, 3, 2}, {2, 3, 1, 2, 1, 1},
               {3, 2, 2, 1, 1, 1}, {9, 7, 0, 0, 9, 1}, {9, 7, 0, 6, 9, 1}, {9, 7, 0, 0, 1, 7},
               {9, 7, 8, 0, 1, 7}, {9, 7, 7, 5, 2, 2}, {20, 11, 3, 2, 16, 8}, {20, 11, 11, 0, 9, 11}};
  unsigned seed = 100;
  for (const auto &c : cases) {
    for (bool framed : {false, true}) {
      Bitmap frame(c.w + 6, c.h + 6);
      clear_to_color(frame.bmp, makecol(255, 0, 255));
      Bitmap own(c.w, c.h);
      Bitmap sub(frame.bmp, 3, 3, c.w, c.h);
      BITMAP *src = framed ? sub.bmp : own.bmp;
      FillRandom(src, seed++, 3);
      Bitmap expected(2 * c.rw, 2 * c.rh);
      Bitmap actual(2 * c.rw, 2 * c.rh);
      Reference(GetParam().rule, src, expected.bmp, c.sx, c.sy, 0, 0, c.rw, c.rh);
      GetParam().scale(src, actual.bmp, c.sx, c.sy, 0, 0, c.rw, c.rh);
      EXPECT_EQ(Describe(expected.bmp, actual.bmp), "")
          << c.w << "x" << c.h << (framed ? " framed" : "") << " region " << c.sx << "," << c.sy
          << " " << c.rw << "x" << c.rh;
    }
  }
}

// The destination is a sub-bitmap in a larger canvas: whatever the offsets,
// only the part of the doubled region inside it is written, exactly as the
// whole region would look, and the canvas around it is left alone.
TEST_P(ScalerTest, WritesOnlyInsideTheDestination) {
  const struct {
    int sx, sy, w, h;  // region of the 24 x 16 source
    int dx, dy;        // where it lands in the 30 x 20 destination
  } cases[] = {{0, 0, 24, 16, -1, -1}, {0, 0, 24, 16, -3, -2}, {0, 0, 24, 16, 7, 5},
               {5, 3, 10, 6, 25, 15},  {5, 3, 10, 6, -19, 0},  {0, 0, 24, 16, 0, 0},
               {-4, -2, 12, 8, 0, 0},  {20, 10, 8, 9, 3, 3},   {0, 0, 3, 2, 29, 19},
               {0, 0, 24, 16, -48, 0}, {0, 0, 24, 16, 30, 0},  {2, 2, 9, 1, 1, -1}};
  const int sentinel = makecol(255, 0, 255);
  Bitmap src(24, 16);
  FillRandom(src.bmp, 7, 3);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.sx) + "," + std::to_string(c.sy) + " " + std::to_string(c.w) +
                 "x" + std::to_string(c.h) + " to " + std::to_string(c.dx) + "," +
                 std::to_string(c.dy));
    // The whole doubled source, computed the plain way, with its origin at
    // (64, 64) so that any offset fits.
    Bitmap whole(48 + 128, 32 + 128);
    clear_to_color(whole.bmp, sentinel);
    Reference(GetParam().rule, src.bmp, whole.bmp, 0, 0, 64, 64, 24, 16);
    Bitmap canvas(40, 30);
    clear_to_color(canvas.bmp, sentinel);
    Bitmap dest(canvas.bmp, 5, 5, 30, 20);
    GetParam().scale(src.bmp, dest.bmp, c.sx, c.sy, c.dx, c.dy, c.w, c.h);
    for (int y = 0; y < 30; y++) {
      for (int x = 0; x < 40; x++) {
        int dx = x - 5, dy = y - 5;  // in the destination
        int i = (dx - c.dx) >> 1, j = (dy - c.dy) >> 1;  // source pixel, relative to the region
        bool covered = dx >= 0 && dx < 30 && dy >= 0 && dy < 20 && dx >= c.dx && dy >= c.dy &&
                       i < c.w && j < c.h && c.sx + i >= 0 && c.sy + j >= 0 && c.sx + i < 24 &&
                       c.sy + j < 16;
        int want = covered ? getpixel(whole.bmp, 64 + 2 * c.sx + (dx - c.dx), 64 + 2 * c.sy + (dy - c.dy))
                           : sentinel;
        ASSERT_EQ(getpixel(canvas.bmp, x, y), want) << "canvas " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scalers, ScalerTest,
    ::testing::Values(ScalerCase{16, "Super2xSaI16", Super2xSaI, Super2xSaIPixel, false},
                      ScalerCase{15, "Super2xSaI15", Super2xSaI, Super2xSaIPixel, false},
                      ScalerCase{16, "SuperEagle16", SuperEagle, SuperEaglePixel, false},
                      ScalerCase{15, "SuperEagle15", SuperEagle, SuperEaglePixel, false},
                      ScalerCase{16, "Super2xSaI16Wide", Super2xSaI, Super2xSaIPixel, true},
                      ScalerCase{15, "Super2xSaI15Wide", Super2xSaI, Super2xSaIPixel, true},
                      ScalerCase{16, "SuperEagle16Wide", SuperEagle, SuperEaglePixel, true},
                      ScalerCase{15, "SuperEagle15Wide", SuperEagle, SuperEaglePixel, true}),
    [](const ::testing::TestParamInfo<ScalerCase> &info) { return std::string(info.param.name); });

}  // namespace
