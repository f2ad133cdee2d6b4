// The text utilities: text as a grid of enlarged dots, and outlined text.
//
// Callers: the frame and the HUD, the menus, the end screens, the pause.
#ifndef VORTANA_PRESENTATION_TEXT_H
#define VORTANA_PRESENTATION_TEXT_H

#include <allegro.h>

// Draws text as a grid of enlarged dots: a sprite, or a square of side
// scale/3+1 in color, per lit font pixel; jitter > 0 shakes each dot (drawn
// from the effects' generator).
void DrawText(const char *text, BITMAP *bmp, FONT *font, int x, int y, int scale, int jitter,
              BITMAP *sprite, int color);
// Draws text with a one-pixel outline; leaves the text background transparent.
void OutlineText(const char *text, BITMAP *bmp, FONT *font, int x, int y, int color,
                 int outlinecolor);
// The same centred across the frame's width.
void OutlineCentred(const char *text, BITMAP *bmp, FONT *font, int y, int color, int outlinecolor);
// Releases the scratch bitmap DrawText keeps between calls (at shutdown).
void ReleaseTextScratch(void);

#endif
