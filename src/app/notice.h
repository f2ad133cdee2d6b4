// A notice over the last frame: what could not be done and why, for a
// moment, before the screen it came from goes on.
//
// Callers: the high-score demonstration, when a kept run cannot be watched.
#ifndef VORTANA_NOTICE_H
#define VORTANA_NOTICE_H

#include <allegro.h>

#include <string>
#include <vector>

// The text broken into lines of at most width pixels in font f, at its
// blanks; a word wider than a line is cut.
std::vector<std::string> WrapText(FONT *f, const std::string &text, int width);
// Shows the title and the reason on a panel over the frame in `buffer` for
// two seconds of the game clock (a stop signal ends it sooner).
void ShowNotice(const char *title, const std::string &reason);

#endif
