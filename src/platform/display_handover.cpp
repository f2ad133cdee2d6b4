// How a presentation's rows reach the display. Under X the library keeps
// the screen as an image in memory, shared with the server where it offers
// that, and writes through its line access send every row as a request of
// its own, so that a frame goes out as hundreds of them, spread over more
// than a millisecond. Here the rows are written straight into that image and
// each band of changed rows is sent as one request, so that a frame reaches
// the server in a handful. Other displays get the rows through the line
// access.
#include <allegro.h>
#include <xalleg.h>

#include <algorithm>

#include "platform/display_internal.h"

// The library's own wait until the X server has handled every request sent
// (it holds the library's X lock meanwhile).
extern "C" void _xwin_flush_buffers(void);

void AddRow(Bands *bands, int y) {
  if (bands->count > 0 && bands->band[bands->count - 1].last == y) {
    bands->band[bands->count - 1].last = y + 1;
    return;
  }
  bands->band[bands->count++] = {y, y + 1};
  if (bands->count <= kMaxBands) return;
  int closest = 0;
  for (int i = 1; i + 1 < bands->count; i++) {
    int gap = bands->band[i + 1].first - bands->band[i].last;
    if (gap < bands->band[closest + 1].first - bands->band[closest].last) closest = i;
  }
  bands->band[closest].last = bands->band[closest + 1].last;
  std::copy(bands->band.begin() + closest + 2, bands->band.begin() + bands->count,
            bands->band.begin() + closest + 1);
  bands->count -= 1;
}

namespace {

// The presentation under way: whether it writes into the X image, and the
// bands it wrote.
struct Handover {
  bool direct = false;
  Bands bands;
};
Handover handover;

// Sends a rectangle of the screen's image to the window: converted first
// where the image differs from the screen's depth, then put (shared memory
// where the server has it).
void SendRectangle(int x, int y, int w, int h) {
  XLOCK();
  if (_xwin.screen_to_buffer) _xwin.screen_to_buffer(x, y, w, h);
  _xwin_window_redrawer(x - _xwin.scroll_x, y - _xwin.scroll_y, w, h);
  XUNLOCK();
}

}  // namespace

// The X drivers that keep an image of the screen (not the direct-access
// one, which has no requests to save), with the screen a plain linear
// bitmap of it.
bool HandsOverToX(void) {
  if (!gfx_driver || !screen || !_xwin.ximage || !is_linear_bitmap(screen)) return false;
  return gfx_driver->id == GFX_XWINDOWS || gfx_driver->id == GFX_XWINDOWS_FULLSCREEN;
}

// Only the line access needs the screen acquired; the X image is written
// without the library's X lock, which the sound and input thread needs
// meanwhile.
void BeginScreenRows(void) {
  handover.direct = HandsOverToX();
  handover.bands.count = 0;
  if (!handover.direct) acquire_screen();
}

uint8_t *ScreenRow(int y) {
  if (!handover.direct) return reinterpret_cast<uint8_t *>(bmp_write_line(screen, y));
  AddRow(&handover.bands, y);
  return screen->line[y];
}

// The frame is waited for: the server has read the shared image before the
// next frame is written into it, and no frames queue up at a slow server.
void HandOverRows(int x, int w) {
  if (!handover.direct) {
    bmp_unwrite_line(screen);
    release_screen();
    return;
  }
  if (w <= 0 || handover.bands.count == 0) return;
  for (int i = 0; i < handover.bands.count; i++) {
    const Band &b = handover.bands.band[i];
    SendRectangle(x, b.first, w, b.last - b.first);
  }
  _xwin_flush_buffers();
  handover.bands.count = 0;
}
