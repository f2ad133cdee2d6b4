// The frame globals.
#include "presentation/frame.h"

int RESX = 320;
int RESY = 240;
BITMAP *buffer = nullptr;
int rendershake = 0;
