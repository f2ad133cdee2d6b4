// What the parts of the display module share: what the filter needs, where
// the picture lies on the screen, and how a presentation's rows reach it.
// display.cpp chooses the mode, display_present.cpp enlarges pictures into
// the screen and runs the filters, display_handover.cpp hands the written
// rows to the display; the smoothing pass is in scalers/smoothing.cpp.
#ifndef VORTANA_DISPLAY_INTERNAL_H
#define VORTANA_DISPLAY_INTERNAL_H

#include <allegro.h>

#include <array>
#include <cstdint>

// The filter doubles the frame (every filter but NORMAL); it doubles it
// through one of the two pixel-art scalers (SAIX2, EAGLE).
bool Doubling(void);
bool Scaling(void);
// The smallest enlargement of the logical frame the filter can show.
int SmallestFactor(void);
// The enlargement the filter takes out of the largest that fits.
int UsableFactor(int fit);

// Where the picture lies on the screen.
struct Layout {
  int factor;      // screen pixels per pixel of the logical frame
  int x, y, w, h;  // the picture rectangle
};
// The largest whole enlargement that fits the screen, centred. A screen too
// small for the filter shows the picture's top left corner.
Layout PictureLayout(void);

inline int BytesPerPixel(int depth) { return (depth + 7) / 8; }

// Both are memory bitmaps of the same 15- or 16-bit depth, whose rows the
// fast paths read and write directly as 16-bit pixels.
bool SameSixteenBitDepth(BITMAP *a, BITMAP *b);
// The smoothing pass can run: both frame bitmaps hold RESX x RESY pixels of
// the same 15- or 16-bit depth.
bool SmoothingFits(void);

// Runs of screen rows written by one presentation, [first, last) each, in
// the order written, merged so that there are never more than kMaxBands.
// Each band goes to the display as one request.
constexpr int kMaxBands = 4;
struct Band {
  int first, last;
};
struct Bands {
  std::array<Band, kMaxBands + 1> band;
  int count = 0;
};
// Adds screen row y to the bands: it extends the last band when it follows
// it, or starts a new one; past kMaxBands, the two bands with the smallest
// gap between them become one (with the rows between them).
void AddRow(Bands *bands, int y);

// One presentation's access to the screen: BeginScreenRows before the first
// row, ScreenRow for every row written (left to right, any columns), then
// HandOverRows with the columns [x, x + w) that the rows changed, which
// sends them to the display.
void BeginScreenRows(void);
uint8_t *ScreenRow(int y);
void HandOverRows(int x, int w);
// Whether presentations go straight into the X server's image: then the
// display has no retrace to wait for, and every frame is handed over whole
// and waited for.
bool HandsOverToX(void);

// Fills the picture rectangle with the w x h pixels of src (a memory
// bitmap), each screen pixel taking the picture pixel under it, shifted by
// (sx, sy) screen pixels; rows that show what they showed are not written
// again. What the shift uncovers keeps what it showed.
void Show(BITMAP *src, int w, int h, int sx, int sy);

#endif
