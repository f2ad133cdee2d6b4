// Saves Allegro bitmaps as PNG files, for the tools' pictures of the data.
#ifndef VORTANA_TOOLS_PNG_H
#define VORTANA_TOOLS_PNG_H

#include <allegro.h>

// Writes bmp (any colour depth of 15 bits or more) as an 8-bit RGB PNG;
// false when the file cannot be written.
bool SavePng(const char *path, BITMAP *bmp);

#endif
