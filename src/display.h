// The display pipeline: the graphics mode and the presentation of each frame.
//
// Every screen is composed in `buffer` at RESX x RESY and handed to
// RenderScreen, which presents it through the filter of the configuration.
#ifndef VORTANA_DISPLAY_H
#define VORTANA_DISPLAY_H

#include <allegro.h>

extern int RESX;  // logical frame width, 320 (set by the entry point)
extern int RESY;  // logical frame height, 240

extern BITMAP *buffer;        // the frame being composed, RESX x RESY
extern BITMAP *effectbuffer;  // output of the smoothing pass, RESX x RESY
extern BITMAP *myscreen;      // the doubled frame before it reaches the screen

extern int filtering;    // 1: smooth the frame before presenting it
extern int rendershake;  // > 0: shake the picture at every presentation

// Sets the mode that Settings.filter and Settings.fullscreen ask for, trying
// 16-, 15- and 24-bit colour (and the same size windowed when a fullscreen
// mode cannot be set). 0 on success, 1 when no mode could be set.
int InitScreen(void);
// Presents `buffer` through the configured filter, then takes the pads' new
// state (once per frame, for every screen's controls); always 0.
int RenderScreen(void);
// Fills `effectbuffer` with a softened copy of `buffer`.
void FilterBuffer(void);

#endif
