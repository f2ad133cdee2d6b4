// The frame every screen is composed in before the platform presents it,
// and the shake that the explosions give the picture.
//
// Callers: everything that draws (presentation, application), the display
// (platform) that presents the frame.
#ifndef VORTANA_PRESENTATION_FRAME_H
#define VORTANA_PRESENTATION_FRAME_H

#include <allegro.h>

extern int RESX;  // logical frame width, 320 (set by the entry point)
extern int RESY;  // logical frame height, 240

extern BITMAP *buffer;   // the frame being composed, RESX x RESY
extern int rendershake;  // > 0: shake the picture at every presentation

#endif
