// The display pipeline: the graphics mode and the presentation of each frame.
//
// Every screen is composed in `buffer` at RESX x RESY and handed to
// RenderScreen, which presents it through the filter of the configuration.
// The filter makes the picture (the frame itself, or doubled by a scaler);
// the picture is then enlarged by a whole factor into the picture rectangle,
// the largest that fits the window or the desktop, centred on black, and
// converted to the screen's colour depth on the way. Under X the rows that
// changed reach the server in at most four requests a frame.
#ifndef VORTANA_DISPLAY_H
#define VORTANA_DISPLAY_H

#include <allegro.h>

#include "presentation/frame.h"

extern BITMAP *effectbuffer;  // output of the smoothing pass, RESX x RESY
extern BITMAP *myscreen;      // the scalers' output, at least 2 RESX x 2 RESY

extern int filtering;  // 1: smooth the frame before presenting it

// Sets the mode that Settings.filter, Settings.fullscreen and
// Settings.windowscale ask for: full screen at the desktop's own resolution
// and colour depth; where that cannot be had, a full-screen mode of the
// picture's size, then a window of WindowScale() times 320 x 240 (a
// configured multiple too large for the desktop is reduced, and said so on
// stderr once a run), then one of the picture's size, each in the desktop's depth, 16, 15 or
// 24 bits. Frames are composed in 16 bits (15 on a 15-bit screen) whatever
// the screen's depth. On a desktop smaller than 640 x 480 the frames are
// shown as NORMAL shows them, whatever the filter (ShownFilter). 0 on
// success, 1 when no mode could be set.
int InitScreen(void);
// The window's multiple of 320 x 240 for the configured scale and filter:
// AUTO as large as fits in nine tenths of the desktop, a number no larger
// than fits on the desktop; at least 2 for the doubling filters, and even
// for the two scalers.
int WindowScale(void);
// Presents `buffer` through the configured filter at once; always 0. With
// [VSYNC] it first waits for the retrace where the display has one (X has
// none: there every frame is waited for until the server has taken it,
// whatever the setting).
int RenderScreen(void);

// The filter the frames are shown through: Settings.filter, or NORMAL where
// the desktop is smaller than the doubled picture of the other filters.
int ShownFilter(void);
// The picture at its own size, before the enlargement: RESX x RESY for
// NORMAL, 2 RESX x 2 RESY for the other filters (the sizes of screenshots).
int PictureWidth(void);
int PictureHeight(void);
// Copies the presented picture from the screen into bmp, which is
// PictureWidth() x PictureHeight() at the frames' depth.
void GrabPicture(BITMAP *bmp);
// Shows a picture-sized bitmap in the picture rectangle, enlarged as the
// frames are, without filter or shake.
void ShowPicture(BITMAP *bmp);
// Fills the picture rectangle with one colour.
void FillPicture(int r, int g, int b);
// The screen no longer shows what was last presented (it was drawn on or
// replaced): the next presentation writes every row. Presentations
// otherwise write only the rows of the picture that changed.
void ForgetPresentedPicture(void);
// Fills `effectbuffer` with a softened copy of `buffer`.
void FilterBuffer(void);

// Starts the library without a display: a memory bitmap at the frames'
// depth stands in for the screen, so that the world can run (the level's
// graphics prepared, the data file's pictures converted) with no window,
// as the verification of runs does. 0, or 1 when the library cannot start.
int OpenHeadless(void);
void CloseHeadless(void);

#endif
