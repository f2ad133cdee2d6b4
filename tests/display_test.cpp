// The smoothing pass and the presentation of a frame through the five
// filters: exact values, the shake, the smoothed picture kept in NORMAL, the
// frame counter and the plain stretch at 24 bits; the enlargement to larger
// windows and to the desktop, in the desktop's colour depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/world/random.h"
#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/global.h"
#include "platform/settings.h"
#include "presentation/explosion.h"
#include "presentation/scalers/scalers.h"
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

// Rows that are byte for byte the same are passed over quickly.
std::string Describe(BITMAP *expected, BITMAP *actual) {
  int differ = 0;
  std::string first;
  size_t rowbytes = static_cast<size_t>(expected->w) * ((bitmap_color_depth(expected) + 7) / 8);
  bool comparable = bitmap_color_depth(expected) == bitmap_color_depth(actual) &&
                    expected->w == actual->w && is_memory_bitmap(expected) && is_memory_bitmap(actual);
  for (int y = 0; y < expected->h; y++) {
    if (comparable && std::memcmp(expected->line[y], actual->line[y], rowbytes) == 0) continue;
    for (int x = 0; x < expected->w; x++)
      if (getpixel(expected, x, y) != getpixel(actual, x, y) && !differ++)
        first = " first at " + std::to_string(x) + "," + std::to_string(y) + ": expected " +
                std::to_string(getpixel(expected, x, y)) + ", got " +
                std::to_string(getpixel(actual, x, y));
  }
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
        ForgetPresentedPicture();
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

// ---------------------------------------------------------------------------
// Enlargement to the desktop and to larger windows

// pic enlarged zoom times in both directions, centred in out over black, in
// out's colours.
void Enlarge(BITMAP *pic, int zoom, BITMAP *out) {
  clear_bitmap(out);
  int x0 = (out->w - pic->w * zoom) / 2;
  int y0 = (out->h - pic->h * zoom) / 2;
  int from = bitmap_color_depth(pic);
  int to = bitmap_color_depth(out);
  for (int y = 0; y < pic->h; y++)
    for (int x = 0; x < pic->w; x++) {
      int c = getpixel(pic, x, y);
      rectfill(out, x0 + x * zoom, y0 + y * zoom, x0 + x * zoom + zoom - 1, y0 + y * zoom + zoom - 1,
               makecol_depth(to, getr_depth(from, c), getg_depth(from, c), getb_depth(from, c)));
    }
}

// The frames at 16 bits, the screen a w x h desktop at 32.
class DesktopTest : public DisplayTest {
 protected:
  void Desktop(int w, int h, int filter, int depth = 32) {
    SetHeadlessDepth(16);
    SetHeadlessScreen(w, h, depth);
    Settings.filter = filter;
    Init_2xSaI(16);
  }
};

struct DesktopCase {
  int w, h, k;  // desktop size and the largest whole factor that fits
};
const DesktopCase kDesktops[] = {{1920, 1080, 4}, {1366, 768, 3}, {2560, 1440, 6}, {3840, 2160, 9},
                                 {1024, 768, 3},  {640, 480, 2},  {320, 240, 1}};

// NORMAL and DOUBLE show each pixel of the frame as a k x k square of its
// colour, centred, black around it; at the windows' sizes (k x 320 by k x
// 240) the picture fills the window.
TEST_F(DesktopTest, EachPixelOfTheFrameBecomesASquareOfTheLargestWholeSize) {
  for (const DesktopCase &c : kDesktops) {
    for (int filter : {FILTER_NORMAL, FILTER_DOUBLE, FILTER_DOUBLESLOW}) {
      if (filter != FILTER_NORMAL && c.k < 2) continue;
      if (filter != FILTER_NORMAL && c.w > 2560) continue;  // the largest once is enough
      Desktop(c.w, c.h, filter);
      FillRandom(buffer, c.w + filter, 6);
      Bitmap expected(SCREEN_W, SCREEN_H, bitmap_color_depth(screen));
      Enlarge(buffer, c.k, expected.bmp);
      RenderScreen();
      EXPECT_EQ(Describe(expected.bmp, screen), "") << c.w << "x" << c.h << ", filter " << filter;
    }
  }
}

// The scalers double the frame, and their picture is enlarged by whole
// factors only: by k / 2, so that for an odd k it is one step of the frame
// smaller than NORMAL's (k - 1 instead of k) but stays even.
TEST_F(DesktopTest, TheScalersPictureIsEnlargedByHalfTheLargestEvenFactor) {
  const struct {
    int w, h, zoom;
  } cases[] = {{1920, 1080, 2}, {1366, 768, 1}, {2560, 1440, 3}, {3840, 2160, 4}, {640, 480, 1}};
  for (const auto &c : cases) {
    for (int filter : {FILTER_SAIX2, FILTER_EAGLE}) {
      Desktop(c.w, c.h, filter);
      FillRandom(buffer, c.h + filter, 4);
      Bitmap doubled(2 * RESX, 2 * RESY);
      if (filter == FILTER_SAIX2) Super2xSaI(buffer, doubled.bmp, 0, 0, 0, 0, RESX, RESY);
      if (filter == FILTER_EAGLE) SuperEagle(buffer, doubled.bmp, 0, 0, 0, 0, RESX, RESY);
      Bitmap expected(SCREEN_W, SCREEN_H, bitmap_color_depth(screen));
      Enlarge(doubled.bmp, c.zoom, expected.bmp);
      RenderScreen();
      EXPECT_EQ(Describe(expected.bmp, screen), "") << c.w << "x" << c.h << ", filter " << filter;
    }
  }
}

// Every screen depth gets the frame's colours, from 16- and 15-bit frames.
TEST_F(DesktopTest, TheFrameIsConvertedToTheScreensDepth) {
  for (int frames : {16, 15}) {
    for (int depth : {32, 24, 16, 15}) {
      SetHeadlessDepth(frames);
      SetHeadlessScreen(640, 480, depth);
      Settings.filter = FILTER_NORMAL;
      FillRandom(buffer, 3 * depth + frames, 0);
      Bitmap expected(SCREEN_W, SCREEN_H, bitmap_color_depth(screen));
      Enlarge(buffer, 2, expected.bmp);
      RenderScreen();
      EXPECT_EQ(Describe(expected.bmp, screen), "") << frames << "-bit frame, " << depth << "-bit screen";
    }
  }
}

// The screen the shake should show: still shifted by (vx, vy) inside the
// picture rectangle (x0, y0, w, h); everything else untouched.
void Shifted(BITMAP *still, int x0, int y0, int w, int h, int vx, int vy, int untouched, BITMAP *out) {
  clear_to_color(out, untouched);
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) {
      int sx = x - vx, sy = y - vy;
      if (sx >= x0 && sy >= y0 && sx < x0 + w && sy < y0 + h) putpixel(out, x, y, getpixel(still, sx, sy));
    }
}

// The shake grows with the enlargement and stays inside the picture: NORMAL
// moves the picture by k logical pixels per step the other way, the
// doubling filters by k / 2 screen pixels per pixel of their doubled
// picture (the scalers by their whole zoom).
TEST_F(DesktopTest, TheShakeGrowsWithTheEnlargement) {
  const struct {
    int w, h, filter, x0, y0, pw, ph;
    int (*shift)(int d, int k);
    int k;
  } cases[] = {
      {1366, 768, FILTER_NORMAL, 203, 24, 960, 720, [](int d, int k) { return -d * k; }, 3},
      {1366, 768, FILTER_DOUBLE, 203, 24, 960, 720, [](int d, int k) { return d * k / 2; }, 3},
      {1920, 1080, FILTER_SAIX2, 320, 60, 1280, 960, [](int d, int k) { return d * (k / 2); }, 4},
  };
  const int untouched = makecol_depth(32, 255, 0, 255);
  for (const auto &c : cases) {
    Desktop(c.w, c.h, c.filter);
    FillRandom(buffer, c.filter, 6);
    RenderScreen();
    Bitmap still(SCREEN_W, SCREEN_H, bitmap_color_depth(screen));
    blit(screen, still.bmp, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    rendershake = 1;
    std::set<std::pair<int, int>> seen;
    for (int n = 0; n < 12; n++) {
      RandomGenerator next = effectrandom;  // the two draws the presentation makes
      int dx = NextRandom(&next) % 8 - 4;
      int dy = NextRandom(&next) % 16 - 8;
      clear_to_color(screen, untouched);
      ForgetPresentedPicture();
      RenderScreen();
      Bitmap expected(SCREEN_W, SCREEN_H, bitmap_color_depth(screen));
      Shifted(still.bmp, c.x0, c.y0, c.pw, c.ph, c.shift(dx, c.k), c.shift(dy, c.k), untouched,
              expected.bmp);
      ASSERT_EQ(Describe(expected.bmp, screen), "") << "filter " << c.filter << ", shake " << dx << "," << dy;
      seen.insert({dx, dy});
    }
    EXPECT_GE(seen.size(), 8u);
    rendershake = 0;
  }
}

// The presented picture comes back from the screen at its own size: the
// frame for NORMAL, the scaler's or the doubled picture for the others.
// Shown again it gives the same screen.
TEST_F(DesktopTest, ThePictureComesBackFromTheScreenAtItsOwnSize) {
  const struct {
    int w, h, filter;
  } cases[] = {{1366, 768, FILTER_NORMAL}, {1920, 1080, FILTER_SAIX2}, {1366, 768, FILTER_DOUBLE},
               {320, 240, FILTER_NORMAL}};
  for (const auto &c : cases) {
    Desktop(c.w, c.h, c.filter);
    FillRandom(buffer, c.w - c.filter, 5);
    Bitmap expected(PictureWidth(), PictureHeight());
    if (c.filter == FILTER_NORMAL) blit(buffer, expected.bmp, 0, 0, 0, 0, RESX, RESY);
    if (c.filter == FILTER_SAIX2) Super2xSaI(buffer, expected.bmp, 0, 0, 0, 0, RESX, RESY);
    if (c.filter == FILTER_DOUBLE)
      stretch_blit(buffer, expected.bmp, 0, 0, RESX, RESY, 0, 0, 2 * RESX, 2 * RESY);
    RenderScreen();
    Bitmap shown(SCREEN_W, SCREEN_H, bitmap_color_depth(screen));
    blit(screen, shown.bmp, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    Bitmap grabbed(PictureWidth(), PictureHeight());
    GrabPicture(grabbed.bmp);
    EXPECT_EQ(Describe(expected.bmp, grabbed.bmp), "") << c.w << "x" << c.h << ", filter " << c.filter;
    clear_bitmap(screen);
    ForgetPresentedPicture();
    ShowPicture(grabbed.bmp);
    EXPECT_EQ(Describe(shown.bmp, screen), "") << c.w << "x" << c.h << ", filter " << c.filter;
  }
}

// A presentation writes only the rows of the picture that changed since the
// last one; once the screen was drawn on or replaced, all of them.
TEST_F(DesktopTest, OnlyChangedRowsAreWrittenAgain) {
  Desktop(1920, 1080, FILTER_NORMAL);
  FillRandom(buffer, 8, 0);
  RenderScreen();
  const int mark = makecol_depth(32, 1, 2, 3);
  // Logical rows 10 and 50 start at screen rows 60 + 40 and 60 + 200.
  putpixel(screen, 400, 100, mark);
  putpixel(screen, 400, 260, mark);
  putpixel(buffer, 7, 50, getpixel(buffer, 7, 50) ^ 0x0841);
  RenderScreen();
  EXPECT_EQ(getpixel(screen, 400, 100), mark) << "an unchanged row is left alone";
  EXPECT_NE(getpixel(screen, 400, 260), mark) << "a changed row is written whole";
  ForgetPresentedPicture();
  RenderScreen();
  EXPECT_NE(getpixel(screen, 400, 100), mark);
}

TEST_F(DesktopTest, FillPictureFillsOnlyThePictureRectangle) {
  Desktop(1920, 1080, FILTER_NORMAL);
  FillPicture(192, 128, 192);
  const int pink = makecol_depth(32, 192, 128, 192);
  int inside = 0, all = 0;
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) {
      if (getpixel(screen, x, y) != pink) continue;
      all++;
      if (x >= 320 && x < 1600 && y >= 60 && y < 1020) inside++;
    }
  EXPECT_EQ(inside, 1280 * 960);
  EXPECT_EQ(all, 1280 * 960);
}

// The window's multiple: as configured, at least 2 for the doubling filters
// and even for the scalers; a value out of range is 1. Without a desktop to
// measure, AUTO is the smallest the filter allows.
TEST_F(DisplayTest, TheWindowScaleSuitsTheFilter) {
  const struct {
    int scale, filter, expected;
  } cases[] = {{1, FILTER_NORMAL, 1},  {3, FILTER_NORMAL, 3},  {8, FILTER_NORMAL, 8},
               {1, FILTER_SAIX2, 2},   {3, FILTER_SAIX2, 2},   {5, FILTER_EAGLE, 4},
               {8, FILTER_EAGLE, 8},   {1, FILTER_DOUBLE, 2},  {3, FILTER_DOUBLE, 3},
               {3, FILTER_DOUBLESLOW, 3}, {0, FILTER_NORMAL, 1}, {9, FILTER_NORMAL, 1},
               {WINDOWSCALE_AUTO, FILTER_NORMAL, 1}, {WINDOWSCALE_AUTO, FILTER_SAIX2, 2}};
  for (const auto &c : cases) {
    Settings.windowscale = c.scale;
    Settings.filter = c.filter;
    EXPECT_EQ(WindowScale(), c.expected) << "scale " << c.scale << ", filter " << c.filter;
  }
}

// ---------------------------------------------------------------------------
// The bands of written rows

std::vector<std::pair<int, int>> BandsOf(const std::vector<int> &rows) {
  Bands bands;
  for (int y : rows) AddRow(&bands, y);
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < bands.count; i++) out.push_back({bands.band[i].first, bands.band[i].last});
  return out;
}

std::vector<int> Rows(int first, int last) {
  std::vector<int> rows;
  for (int y = first; y < last; y++) rows.push_back(y);
  return rows;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> rows;
  for (const auto &p : parts) rows.insert(rows.end(), p.begin(), p.end());
  return rows;
}

// Runs of rows become bands; past four, the closest two bands become one
// (the first of equals), taking in the rows between them.
TEST(DisplayBands, RowsMakeAtMostFourBands) {
  typedef std::vector<std::pair<int, int>> B;
  const struct {
    const char *label;
    std::vector<int> rows;
    B expected;
  } cases[] = {
      {"nothing", {}, {}},
      {"a whole screen", Rows(0, 1080), {{0, 1080}}},
      {"four runs", Join({Rows(0, 4), Rows(10, 12), Rows(100, 101), Rows(500, 560)}),
       {{0, 4}, {10, 12}, {100, 101}, {500, 560}}},
      {"five runs", Join({Rows(0, 2), Rows(5, 7), Rows(10, 11), Rows(20, 21), Rows(30, 31)}),
       {{0, 7}, {10, 11}, {20, 21}, {30, 31}}},
      {"the closest pair last", Join({Rows(0, 2), Rows(50, 52), Rows(100, 102), Rows(150, 152), Rows(153, 160)}),
       {{0, 2}, {50, 52}, {100, 102}, {150, 160}}},
      {"one row in two", {0, 2, 4, 6, 8, 10}, {{0, 5}, {6, 7}, {8, 9}, {10, 11}}},
  };
  for (const auto &c : cases) EXPECT_EQ(BandsOf(c.rows), c.expected) << c.label;
}

// Whatever rows a presentation writes, in order: at most four bands, in
// order and apart, each starting and ending on a written row, together
// holding every written row.
TEST(DisplayBands, EveryWrittenRowIsInABand) {
  std::mt19937 rng(21);
  for (int trial = 0; trial < 200; trial++) {
    std::vector<int> rows;
    for (int y = 0; y < 2160; y++)
      if (static_cast<int>(rng() % 100) < trial % 50) rows.push_back(y);
    auto bands = BandsOf(rows);
    ASSERT_LE(bands.size(), 4u);
    std::set<int> written(rows.begin(), rows.end());
    size_t covered = 0;
    for (size_t i = 0; i < bands.size(); i++) {
      EXPECT_TRUE(written.count(bands[i].first) && written.count(bands[i].second - 1)) << trial;
      if (i > 0) {
        EXPECT_GT(bands[i].first, bands[i - 1].second) << trial;
      }
      for (int y : rows) covered += y >= bands[i].first && y < bands[i].second;
    }
    EXPECT_EQ(covered, rows.size()) << trial;
  }
}

}  // namespace
