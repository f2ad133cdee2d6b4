// Pixel-art 2x scalers: Super2xSaI and SuperEagle for 15- and 16-bit bitmaps.
#ifndef VORTANA_SCALERS_H
#define VORTANA_SCALERS_H

#include <allegro.h>

// Prepares the scalers for a colour depth (15 or 16); 0 on success, -1 for
// any other depth (the scalers then draw nothing).
int Init_2xSaI(int depth);
// The depth the scalers are prepared for (15 or 16), or 0 when they are not.
int Get2xSaIDepth(void);
// Doubles the w x h region of src at (s_x, s_y) into dest at (d_x, d_y).
void Super2xSaI(BITMAP *src, BITMAP *dest, int s_x, int s_y, int d_x, int d_y, int w, int h);
void SuperEagle(BITMAP *src, BITMAP *dest, int s_x, int s_y, int d_x, int d_y, int w, int h);

#endif
