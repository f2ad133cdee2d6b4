// The smoothing pass and the presentation of a frame through the five
// filters: exact values, the shake, the smoothed picture kept in NORMAL, the
// frame counter and the plain stretch at 24 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display.h"
#include "global.h"
#include "main.h"
#include "scalers/scalers.h"
#include "support/headless.h"

namespace {

// The smoothing pass written the plain way, one pixel at a time through
// getpixel, getr and makecol, in the order the rules give.
void ReferenceFilter(BITMAP *in, BITMAP *out) {
  for (int x = 0; x <= RESX - 3; x++) {
    for (int y = 0; y <= RESY - 3; y++) {
      int p0 = getpixel(in, x, y);
      int p1 = getpixel(in, x + 1, y);
      int p2 = getpixel(in, x, y + 1);
      int ar = (getr(p0) + getr(p1) + getr(p2)) / 3;
      int ag = (getg(p0) + getg(p1) + getg(p2)) / 3;
      int ab = (getb(p0) + getb(p1) + getb(p2)) / 3;
      putpixel(out, x, y,
               makecol((getr(p0) + 2 * ar) / 3, (getg(p0) + 2 * ag) / 3, (getb(p0) + 2 * ab) / 3));
      putpixel(out, x + 1, y,
               makecol((getr(p1) + 2 * ar) / 3, (getg(p1) + 2 * ag) / 3, (getb(p1) + 2 * ab) / 3));
      putpixel(out, x, y + 1,
               makecol((getr(p2) + 2 * ar) / 3, (getg(p2) + 2 * ag) / 3, (getb(p2) + 2 * ab) / 3));
    }
  }
}

// Random colours of the current depth; `colours` distinct ones (0: any).
void FillRandom(BITMAP *b, unsigned seed, int colours) {
  std::mt19937 rng(seed);
  std::vector<int> palette;
  for (int k = 0; k < colours; k++) palette.push_back(makecol(rng() & 255, rng() & 255, rng() & 255));
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) {
      int c = colours ? palette[rng() % colours] : makecol(rng() & 255, rng() & 255, rng() & 255);
      putpixel(b, x, y, c);
    }
}

// Bands of colour that change every few pixels in both directions.
void FillGradient(BITMAP *b) {
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) putpixel(b, x, y, makecol(x * 255 / b->w, y * 255 / b->h, (x ^ y) & 255));
}

std::string Describe(BITMAP *expected, BITMAP *actual) {
  int differ = 0;
  std::string first;
  for (int y = 0; y < expected->h; y++)
    for (int x = 0; x < expected->w; x++)
      if (getpixel(expected, x, y) != getpixel(actual, x, y) && !differ++)
        first = " first at " + std::to_string(x) + "," + std::to_string(y) + ": expected " +
                std::to_string(getpixel(expected, x, y)) + ", got " +
                std::to_string(getpixel(actual, x, y));
  return differ ? std::to_string(differ) + " pixels differ;" + first : std::string();
}

// Restores the presentation state and the headless 16-bit, 320 x 240 screen.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Settings;
    Settings.vsync = 0;
    filtering = 0;
    rendershake = 0;
  }
  void TearDown() override {
    Settings = saved_;
    filtering = 0;
    rendershake = 0;
    SetHeadlessDepth(16);
    SetHeadlessScreen(320, 240);
    Init_2xSaI(16);
  }
  // Switches to a depth and a screen size for one filter.
  void Use(int depth, int filter) {
    SetHeadlessDepth(depth);
    SetHeadlessScreen(filter == FILTER_NORMAL ? 320 : 640, filter == FILTER_NORMAL ? 240 : 480);
    Settings.filter = filter;
    Init_2xSaI(depth);
  }
  SettingsRecord saved_;
};

// ---------------------------------------------------------------------------
// FilterBuffer

TEST_F(DisplayTest, FilterBufferMatchesThePlainVersion) {
  const struct {
    int depth, colours;
  } cases[] = {{16, 0}, {16, 3}, {16, -1}, {15, 0}, {15, 4}, {15, -1}};  // -1: a gradient
  unsigned seed = 11;
  for (const auto &c : cases) {
    SetHeadlessDepth(c.depth);
    if (c.colours < 0) FillGradient(buffer);
    else FillRandom(buffer, seed++, c.colours);
    FillRandom(effectbuffer, seed++, 0);  // what the untouched edge keeps
    Bitmap expected(RESX, RESY);
    blit(effectbuffer, expected.bmp, 0, 0, 0, 0, RESX, RESY);
    ReferenceFilter(buffer, expected.bmp);
    FilterBuffer();
    EXPECT_EQ(Describe(expected.bmp, effectbuffer), "") << c.depth << "-bit, colours " << c.colours;
  }
}

// A uniform frame comes out unchanged, white included (no channel runs past
// 255), except the pixels the pass never writes.
TEST_F(DisplayTest, FilterBufferKeepsUniformFrames) {
  const int colours[][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 255}, {128, 64, 200}};
  for (int depth : {16, 15}) {
    SetHeadlessDepth(depth);
    for (const auto &rgb : colours) {
      const int colour = makecol(rgb[0], rgb[1], rgb[2]);
      const int previous = makecol(7, 200, 90);
      clear_to_color(buffer, colour);
      clear_to_color(effectbuffer, previous);
      FilterBuffer();
      for (int y = 0; y < RESY; y++)
        for (int x = 0; x < RESX; x++) {
          bool untouched = x == RESX - 1 || y == RESY - 1 || (x == RESX - 2 && y == RESY - 2);
          ASSERT_EQ(getpixel(effectbuffer, x, y), untouched ? previous : colour)
              << depth << "-bit (" << rgb[0] << "," << rgb[1] << "," << rgb[2] << ") at " << x << ","
              << y;
        }
    }
  }
}

// One white pixel on black: (255 + 2 x 85) / 3 = 141 on it, (0 + 2 x 85) / 3
// = 56 on its left and upper neighbours, black elsewhere. Stored in 5 bits,
// 141 keeps 17 of 31 and reads back as 140; in the 6-bit green, 35 of 63 and
// 142. 56 keeps 7 of 31 (57) and 14 of 63 (56).
TEST_F(DisplayTest, FilterBufferBlendsASinglePixel) {
  const struct {
    int depth;
    int lit[3], side[3];
  } cases[] = {{16, {140, 142, 140}, {57, 56, 57}}, {15, {140, 140, 140}, {57, 57, 57}}};
  const int px = 100, py = 50;
  for (const auto &c : cases) {
    SetHeadlessDepth(c.depth);
    clear_to_color(buffer, 0);
    clear_to_color(effectbuffer, 0);
    putpixel(buffer, px, py, makecol(255, 255, 255));
    FilterBuffer();
    for (int y = 0; y < RESY; y++)
      for (int x = 0; x < RESX; x++) {
        int p = getpixel(effectbuffer, x, y);
        const int black[3] = {0, 0, 0};
        const int *want = black;
        if (x == px && y == py) want = c.lit;
        if ((x == px - 1 && y == py) || (x == px && y == py - 1)) want = c.side;
        ASSERT_EQ(getr(p), want[0]) << c.depth << "-bit at " << x << "," << y;
        ASSERT_EQ(getg(p), want[1]) << c.depth << "-bit at " << x << "," << y;
        ASSERT_EQ(getb(p), want[2]) << c.depth << "-bit at " << x << "," << y;
      }
  }
}

// ---------------------------------------------------------------------------
// RenderScreen

// Every filter, unshaken and without smoothing, shows the frame as its rule
// says: 1:1, one of the two scalers, or a plain 2x stretch.
TEST_F(DisplayTest, EachFilterPresentsItsPicture) {
  const int filters[] = {FILTER_NORMAL, FILTER_SAIX2, FILTER_EAGLE, FILTER_DOUBLE, FILTER_DOUBLESLOW};
  for (int depth : {16, 15}) {
    for (int filter : filters) {
      Use(depth, filter);
      FillRandom(buffer, 5 + filter, 4);
      Bitmap expected(SCREEN_W, SCREEN_H);
      if (filter == FILTER_NORMAL) blit(buffer, expected.bmp, 0, 0, 0, 0, RESX, RESY);
      if (filter == FILTER_SAIX2) Super2xSaI(buffer, expected.bmp, 0, 0, 0, 0, RESX, RESY);
      if (filter == FILTER_EAGLE) SuperEagle(buffer, expected.bmp, 0, 0, 0, 0, RESX, RESY);
      if (filter >= FILTER_DOUBLE)
        stretch_blit(buffer, expected.bmp, 0, 0, RESX, RESY, 0, 0, SCREEN_W, SCREEN_H);
      RenderScreen();
      EXPECT_EQ(Describe(expected.bmp, screen), "") << depth << "-bit, filter " << filter;
    }
  }
}

// When the mode was set again at another depth, the frame bitmaps keep
// theirs and the scalers are prepared for the new one: the doubling filters
// then fall back to the plain stretch instead of leaving the screen as it was.
TEST_F(DisplayTest, ScalersPreparedForAnotherDepthFallBackToAStretch) {
  const struct {
    int frames, prepared;
  } cases[] = {{16, 15}, {15, 16}, {16, 24}};
  for (const auto &c : cases) {
    for (int filter : {FILTER_SAIX2, FILTER_EAGLE}) {
      Use(c.frames, filter);
      Init_2xSaI(c.prepared);
      FillRandom(buffer, 30 + filter, 4);
      Bitmap expected(SCREEN_W, SCREEN_H);
      stretch_blit(buffer, expected.bmp, 0, 0, RESX, RESY, 0, 0, SCREEN_W, SCREEN_H);
      RenderScreen();
      EXPECT_EQ(Describe(expected.bmp, screen), "")
          << c.frames << "-bit frame, scalers for " << c.prepared << ", filter " << filter;
    }
  }
}

// How far `shown` is displaced from `picture`: the (vx, vy) in -8..8 for
// which shown(x, y) = picture(x - vx, y - vy) wherever that lies inside the
// picture and the rest of shown is `untouched`; false when none fits.
bool FindDisplacement(BITMAP *shown, BITMAP *picture, int untouched, int *vx, int *vy) {
  for (int cy = -8; cy <= 8; cy++) {
    for (int cx = -8; cx <= 8; cx++) {
      bool fits = true;
      for (int y = 0; y < shown->h && fits; y++) {
        const uint16_t *row = reinterpret_cast<const uint16_t *>(shown->line[y]);
        int sy = y - cy;
        for (int x = 0; x < shown->w && fits; x++) {
          int sx = x - cx;
          bool inside = sx >= 0 && sy >= 0 && sx < picture->w && sy < picture->h;
          int want = inside ? reinterpret_cast<const uint16_t *>(picture->line[sy])[sx] : untouched;
          fits = row[x] == want;
        }
      }
      if (fits) {
        *vx = cx;
        *vy = cy;
        return true;
      }
    }
  }
  return false;
}

// With rendershake the picture jumps by a new offset at every presentation,
// dx in -4..3 and dy in -8..7; NORMAL moves the source rectangle (the picture
// goes the other way), the doubling filters move the picture. What the shake
// uncovers keeps the previous content of the screen (of myscreen in DOUBLE).
// Without rendershake the picture stands still.
TEST_F(DisplayTest, ShakeOffsetsStayInRange) {
  const struct {
    int filter, direction;
  } cases[] = {{FILTER_NORMAL, -1}, {FILTER_SAIX2, 1}, {FILTER_EAGLE, 1}, {FILTER_DOUBLE, 1},
               {FILTER_DOUBLESLOW, 1}};
  for (const auto &c : cases) {
    Use(16, c.filter);
    FillRandom(buffer, 40 + c.filter, 6);
    rendershake = 0;
    RenderScreen();
    Bitmap still(SCREEN_W, SCREEN_H);
    blit(screen, still.bmp, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    const int untouched = makecol(255, 0, 255);
    for (int shake : {0, 1}) {
      rendershake = shake;
      std::set<std::pair<int, int>> seen;
      for (int n = 0; n < 40; n++) {
        clear_to_color(screen, untouched);
        clear_to_color(myscreen, untouched);
        RenderScreen();
        int vx = 0, vy = 0;
        ASSERT_TRUE(FindDisplacement(screen, still.bmp, untouched, &vx, &vy))
            << "filter " << c.filter << ", presentation " << n;
        int dx = c.direction * vx, dy = c.direction * vy;
        EXPECT_TRUE(dx >= -4 && dx <= 3 && dy >= -8 && dy <= 7)
            << "filter " << c.filter << ": " << dx << "," << dy;
        seen.insert({dx, dy});
      }
      if (shake) {
        EXPECT_GE(seen.size(), 8u) << "filter " << c.filter;
      } else {
        EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{0, 0}})) << "filter " << c.filter;
      }
    }
  }
}

// NORMAL with smoothing copies the smoothed picture back into buffer (its
// untouched edge then holds the previous smoothed frame's) and presents it.
TEST_F(DisplayTest, SmoothingInNormalKeepsTheSmoothedFrame) {
  Use(16, FILTER_NORMAL);
  filtering = 1;
  FillRandom(buffer, 77, 0);
  FillRandom(effectbuffer, 78, 0);
  Bitmap expected(RESX, RESY);
  blit(effectbuffer, expected.bmp, 0, 0, 0, 0, RESX, RESY);
  ReferenceFilter(buffer, expected.bmp);
  RenderScreen();
  EXPECT_EQ(Describe(expected.bmp, buffer), "");
  EXPECT_EQ(Describe(expected.bmp, screen), "");
}

// The doubling filters smooth a copy: buffer keeps the frame as drawn.
TEST_F(DisplayTest, SmoothingInTheDoublingFiltersPresentsTheSmoothedFrame) {
  for (int filter : {FILTER_SAIX2, FILTER_EAGLE, FILTER_DOUBLE, FILTER_DOUBLESLOW}) {
    Use(16, filter);
    filtering = 1;
    FillRandom(buffer, 90 + filter, 5);
    Bitmap drawn(RESX, RESY);
    blit(buffer, drawn.bmp, 0, 0, 0, 0, RESX, RESY);
    Bitmap smoothed(RESX, RESY);
    blit(effectbuffer, smoothed.bmp, 0, 0, 0, 0, RESX, RESY);
    ReferenceFilter(buffer, smoothed.bmp);
    Bitmap expected(SCREEN_W, SCREEN_H);
    if (filter == FILTER_SAIX2) Super2xSaI(smoothed.bmp, expected.bmp, 0, 0, 0, 0, RESX, RESY);
    if (filter == FILTER_EAGLE) SuperEagle(smoothed.bmp, expected.bmp, 0, 0, 0, 0, RESX, RESY);
    if (filter >= FILTER_DOUBLE)
      stretch_blit(smoothed.bmp, expected.bmp, 0, 0, RESX, RESY, 0, 0, SCREEN_W, SCREEN_H);
    RenderScreen();
    EXPECT_EQ(Describe(expected.bmp, screen), "") << "filter " << filter;
    EXPECT_EQ(Describe(drawn.bmp, buffer), "") << "filter " << filter;
  }
}

TEST_F(DisplayTest, EveryPresentationCountsOneFrame) {
  for (int filter = FILTER_NORMAL; filter <= FILTER_DOUBLESLOW; filter++) {
    Use(16, filter);
    for (int shaking : {0, 1}) {
      filtering = shaking;
      rendershake = shaking;
      int before = fps_counter.load();
      for (int n = 1; n <= 3; n++) {
        EXPECT_EQ(RenderScreen(), 0);
        EXPECT_EQ(fps_counter.load(), before + n) << "filter " << filter;
      }
    }
  }
}

// At 24 bits nothing is read or written as 16-bit pixels: smoothing stays off
// (buffer and effectbuffer unchanged), NORMAL copies 1:1 and every doubling
// filter, the two scalers included, shows a plain 2x stretch.
TEST_F(DisplayTest, TwentyFourBitsPresentWithAPlainStretch) {
  for (int filter = FILTER_NORMAL; filter <= FILTER_DOUBLESLOW; filter++) {
    Use(24, filter);
    EXPECT_EQ(Init_2xSaI(24), -1);
    filtering = 1;
    FillRandom(buffer, 60 + filter, 4);
    FillRandom(effectbuffer, 70 + filter, 0);
    Bitmap drawn(RESX, RESY);
    Bitmap previous(RESX, RESY);
    blit(buffer, drawn.bmp, 0, 0, 0, 0, RESX, RESY);
    blit(effectbuffer, previous.bmp, 0, 0, 0, 0, RESX, RESY);
    Bitmap expected(SCREEN_W, SCREEN_H);
    stretch_blit(buffer, expected.bmp, 0, 0, RESX, RESY, 0, 0, SCREEN_W, SCREEN_H);
    RenderScreen();
    EXPECT_EQ(Describe(expected.bmp, screen), "") << "filter " << filter;
    EXPECT_EQ(Describe(drawn.bmp, buffer), "") << "filter " << filter;
    EXPECT_EQ(Describe(previous.bmp, effectbuffer), "") << "filter " << filter;
  }
}

}  // namespace
