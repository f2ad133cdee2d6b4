// The frame globals and the choice of the graphics mode: full screen at the
// desktop's resolution, a window of the configured multiple, their
// fallbacks, and the colour depth the frames are composed in.
#include "platform/display.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "platform/display_internal.h"
#include "platform/settings.h"
#include "presentation/scalers/scalers.h"

BITMAP *effectbuffer = nullptr;
BITMAP *myscreen = nullptr;

int filtering = 0;

namespace {

// The desktop cannot hold a doubled picture (InitScreen looks).
bool desktopsmall = false;

}  // namespace

int ShownFilter(void) { return desktopsmall ? FILTER_NORMAL : Settings.filter; }

bool Doubling(void) { return ShownFilter() != FILTER_NORMAL; }
bool Scaling(void) { return ShownFilter() == FILTER_SAIX2 || ShownFilter() == FILTER_EAGLE; }

int SmallestFactor(void) { return Doubling() ? 2 : 1; }

// The scalers' picture is twice the frame and is enlarged by whole factors
// only, so they take an even one.
int UsableFactor(int fit) {
  int factor = std::max(fit, SmallestFactor());
  return Scaling() ? factor & ~1 : factor;
}

Layout PictureLayout(void) {
  Layout l;
  l.factor = UsableFactor(std::min(SCREEN_W / RESX, SCREEN_H / RESY));
  l.w = RESX * l.factor;
  l.h = RESY * l.factor;
  l.x = std::max(0, (SCREEN_W - l.w) / 2);
  l.y = std::max(0, (SCREEN_H - l.h) / 2);
  return l;
}

namespace {

// The colour depths to try, in order: the desktop's own first where it is
// known, so that no conversion is left to the X library, then 16, 15 and 24.
std::vector<int> ModeDepths(bool desktopfirst) {
  std::vector<int> depths;
  int desktop = desktopfirst ? desktop_color_depth() : 0;
  if (desktop == 15 || desktop == 16 || desktop == 24 || desktop == 32) depths.push_back(desktop);
  for (int depth : {16, 15, 24})
    if (depth != desktop) depths.push_back(depth);
  return depths;
}

// Tries the depths for one driver and size; returns the depth that was set,
// or 0.
int SetModeAnyDepth(int card, int w, int h, bool desktopfirst) {
  for (int depth : ModeDepths(desktopfirst)) {
    set_color_depth(depth);
    if (set_gfx_mode(card, w, h, 0, 0) == 0) return depth;
  }
  return 0;
}

// Full screen at the desktop's own resolution: the monitor keeps its mode.
// 0 when the desktop's size is unknown or too small for the filter.
int SetDesktopMode(void) {
  int w = 0;
  int h = 0;
  if (get_desktop_resolution(&w, &h) != 0) return 0;
  if (std::min(w / RESX, h / RESY) < SmallestFactor()) return 0;
  return SetModeAnyDepth(GFX_AUTODETECT_FULLSCREEN, w, h, true);
}

// The configured multiple, 1 when it is out of range.
int ConfiguredScale(void) {
  int s = Settings.windowscale;
  return s < 1 || s > WINDOWSCALE_MAX ? 1 : s;
}

// The largest multiple whose window fits on the desktop, 0 when its size is
// unknown.
int DesktopFit(void) {
  int w = 0;
  int h = 0;
  if (get_desktop_resolution(&w, &h) != 0) return 0;
  return std::max(1, std::min(w / RESX, h / RESY));
}

// The largest multiple whose window fits in nine tenths of the desktop.
int AutoScale(void) {
  int w = 0;
  int h = 0;
  if (get_desktop_resolution(&w, &h) != 0) return 1;
  return std::max(1, std::min(w * 9 / (10 * RESX), h * 9 / (10 * RESY)));
}

// Says once a run that the configured multiple was reduced to fit.
void ReportReducedScale(void) {
  static bool reported = false;
  int fit = DesktopFit();
  if (reported || Settings.windowscale == WINDOWSCALE_AUTO || fit == 0) return;
  if (ConfiguredScale() <= fit) return;
  int w = 0;
  int h = 0;
  get_desktop_resolution(&w, &h);
  std::fprintf(stderr,
               "vortana: [WINDOWSCALE] = %d does not fit the %dx%d desktop; the window is %d times "
               "320x240 instead\n",
               ConfiguredScale(), w, h, WindowScale());
  reported = true;
}

// A window of the configured multiple, or of the picture's size when that
// cannot be had.
int SetWindow(void) {
  int s = WindowScale();
  ReportReducedScale();
  int depth = SetModeAnyDepth(GFX_AUTODETECT_WINDOWED, RESX * s, RESY * s, true);
  if (!depth && s > SmallestFactor())
    depth = SetModeAnyDepth(GFX_AUTODETECT_WINDOWED, PictureWidth(), PictureHeight(), true);
  return depth;
}

// The scalers and the smoothing read 15- or 16-bit pixels, so frames are
// composed in 16 bits on any screen but a 15-bit one. Once the frame
// bitmaps exist they keep their depth (a later mode is converted to).
void ComposeFor(int screendepth) {
  int depth = buffer ? bitmap_color_depth(buffer) : (screendepth == 15 ? 15 : 16);
  set_color_depth(depth);
  if (Scaling()) Init_2xSaI(depth);
}

// A desktop smaller than 640 x 480 shows no doubled picture whole, in a
// window or full screen: the frame is shown as it is (the configured filter
// stays in the file, for a larger desktop), and stderr says so once.
void LookAtDesktop(void) {
  int w = 0;
  int h = 0;
  desktopsmall = get_desktop_resolution(&w, &h) == 0 && (w < 2 * RESX || h < 2 * RESY);
  static bool reported = false;
  if (!desktopsmall || Settings.filter == FILTER_NORMAL || reported) return;
  std::fprintf(stderr,
               "vortana: the %dx%d desktop cannot show the filter's %dx%d picture; showing the "
               "frame as it is (NORMAL) instead\n",
               w, h, 2 * RESX, 2 * RESY);
  reported = true;
}

}  // namespace

int InitScreen(void) {
  LookAtDesktop();
  int depth = Settings.fullscreen ? SetDesktopMode() : 0;
  if (!depth && Settings.fullscreen)
    depth = SetModeAnyDepth(GFX_AUTODETECT, PictureWidth(), PictureHeight(), false);
  if (!depth) depth = SetWindow();
  if (!depth) return 1;
  ComposeFor(depth);
  ForgetPresentedPicture();
  return 0;
}

int WindowScale(void) {
  if (Settings.windowscale == WINDOWSCALE_AUTO) return UsableFactor(AutoScale());
  int fit = DesktopFit();
  int s = ConfiguredScale();
  return UsableFactor(fit ? std::min(s, fit) : s);
}

int PictureWidth(void) { return Doubling() ? 2 * RESX : RESX; }

int PictureHeight(void) { return Doubling() ? 2 * RESY : RESY; }
