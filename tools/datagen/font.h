// The game's 8 x 8 pixel font: its glyphs and the sheet the dat tool grabs
// a fixed-size mono font from.
#ifndef VORTANA_DATAGEN_FONT_H
#define VORTANA_DATAGEN_FONT_H

#include <allegro.h>

#include "paint.h"

enum { kFirstGlyph = 32, kLastGlyph = 126, kGlyphSize = 8 };

// Row y (0 at the top) of the glyph of character c, as eight '#' or '.'
// marks from left to right; an empty row for characters outside 32..126.
const char *GlyphRow(int c, int y);

// An 8-bit sheet of 16 x 6 cells of 8 x 8 pixels in a grid of colour 255,
// glyph pixels in colour 1 on 0, characters 32..126 in order: the layout
// from which the dat tool reads a fixed-size font.
BitmapPtr MakeFontSheet(void);

#endif
