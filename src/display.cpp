// The graphics mode and the presentation of each frame through the chosen
// filter, with screen shake and the smoothing pass.
#include "display.h"

#include <cstdlib>
#include <initializer_list>

#include "global.h"
#include "main.h"
#include "scalers/scalers.h"

int RESX = 320;
int RESY = 240;

BITMAP *buffer = nullptr;
BITMAP *effectbuffer = nullptr;
BITMAP *myscreen = nullptr;

int filtering = 0;
int rendershake = 0;

namespace {

// Tries 16-, 15- and then 24-bit colour for one driver and size; returns the
// depth that was set, or 0.
int SetModeAnyDepth(int card, int w, int h) {
  for (int depth : {16, 15, 24}) {
    set_color_depth(depth);
    if (set_gfx_mode(card, w, h, 0, 0) == 0) return depth;
  }
  return 0;
}

// The scalers and the smoothing pass read and write pixels as 16-bit values;
// at 24 bits the frame is only stretched.
bool PacksSixteenBits(BITMAP *bmp) {
  int depth = bitmap_color_depth(bmp);
  return depth == 15 || depth == 16;
}

bool CanSmooth(void) {
  return filtering && PacksSixteenBits(buffer) && PacksSixteenBits(effectbuffer) &&
         bitmap_color_depth(buffer) == bitmap_color_depth(effectbuffer);
}

bool CanScale(BITMAP *source) {
  return PacksSixteenBits(source) && bitmap_color_depth(source) == bitmap_color_depth(myscreen) &&
         myscreen->w >= 2 * RESX && myscreen->h >= 2 * RESY;
}

// Runs the smoothing pass when it is on; returns the bitmap to present.
BITMAP *Smooth(void) {
  if (!CanSmooth()) return buffer;
  FilterBuffer();
  return effectbuffer;
}

void PresentNormal(int dx, int dy) {
  BITMAP *source = Smooth();
  if (source == effectbuffer) blit(effectbuffer, buffer, 0, 0, 0, 0, RESX, RESY);
  if (Settings.vsync) vsync();
  blit(source, screen, dx, dy, (SCREEN_W - RESX) / 2, (SCREEN_H - RESY) / 2, RESX, RESY);
}

void PresentScaled(int dx, int dy) {
  BITMAP *source = Smooth();
  if (!CanScale(source)) {
    stretch_blit(source, myscreen, 0, 0, RESX, RESY, 0, 0, SCREEN_W, SCREEN_H);
  } else if (Settings.filter == FILTER_SAIX2) {
    Super2xSaI(source, myscreen, 0, 0, 0, 0, RESX, RESY);
  } else {
    SuperEagle(source, myscreen, 0, 0, 0, 0, RESX, RESY);
  }
  if (Settings.vsync) vsync();
  blit(myscreen, screen, 0, 0, dx, dy, SCREEN_W, SCREEN_H);
}

void PresentDouble(int dx, int dy) {
  BITMAP *source = Smooth();
  stretch_blit(source, myscreen, 0, 0, RESX, RESY, dx, dy, SCREEN_W, SCREEN_H);
  if (Settings.vsync) vsync();
  blit(myscreen, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

void PresentDoubleSlow(int dx, int dy) {
  if (Settings.vsync) vsync();
  BITMAP *source = Smooth();
  stretch_blit(source, screen, 0, 0, RESX, RESY, dx, dy, SCREEN_W, SCREEN_H);
}

}  // namespace

int InitScreen(void) {
  int w = Settings.filter == FILTER_NORMAL ? 320 : 640;
  int h = Settings.filter == FILTER_NORMAL ? 240 : 480;
  int depth = 0;
  if (Settings.fullscreen) depth = SetModeAnyDepth(GFX_AUTODETECT, w, h);
  if (!depth) depth = SetModeAnyDepth(GFX_AUTODETECT_WINDOWED, w, h);
  if (!depth) return 1;
  if (Settings.filter == FILTER_SAIX2 || Settings.filter == FILTER_EAGLE) Init_2xSaI(depth);
  return 0;
}

int RenderScreen(void) {
  fps_counter.fetch_add(1);
  acquire_screen();
  int dx = 0;
  int dy = 0;
  if (rendershake > 0) {
    dx = std::rand() % 8 - 4;
    dy = std::rand() % 16 - 8;
  }
  switch (Settings.filter) {
    case FILTER_NORMAL: PresentNormal(dx, dy); break;
    case FILTER_SAIX2:
    case FILTER_EAGLE: PresentScaled(dx, dy); break;
    case FILTER_DOUBLE: PresentDouble(dx, dy); break;
    case FILTER_DOUBLESLOW: PresentDoubleSlow(dx, dy); break;
    default: break;
  }
  release_screen();
  return 0;
}

// Each pixel is blended with the average of itself, its right neighbour and
// the pixel below; later steps overwrite earlier ones, as the edges rely on.
void FilterBuffer(void) {
  for (int x = 0; x <= RESX - 3; x++) {
    for (int y = 0; y <= RESY - 3; y++) {
      int p0 = getpixel(buffer, x, y);
      int p1 = getpixel(buffer, x + 1, y);
      int p2 = getpixel(buffer, x, y + 1);
      int ar = (getr(p0) + getr(p1) + getr(p2)) / 3;
      int ag = (getg(p0) + getg(p1) + getg(p2)) / 3;
      int ab = (getb(p0) + getb(p1) + getb(p2)) / 3;
      putpixel(effectbuffer, x, y,
               makecol((getr(p0) + 2 * ar) / 3, (getg(p0) + 2 * ag) / 3, (getb(p0) + 2 * ab) / 3));
      putpixel(effectbuffer, x + 1, y,
               makecol((getr(p1) + 2 * ar) / 3, (getg(p1) + 2 * ag) / 3, (getb(p1) + 2 * ab) / 3));
      putpixel(effectbuffer, x, y + 1,
               makecol((getr(p2) + 2 * ar) / 3, (getg(p2) + 2 * ag) / 3, (getb(p2) + 2 * ab) / 3));
    }
  }
}
