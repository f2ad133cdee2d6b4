// File names as the program prints them on a line of its own output.
#ifndef VORTANA_SHOWNNAME_H
#define VORTANA_SHOWNNAME_H

#include <string>

// The name as it is when it holds only printable characters (UTF-8 letters
// included); otherwise in double quotes, with a newline, a tab, a quote and
// a backslash escaped as in C and every other byte that prints nothing (a
// control character, a character that turns the direction of the text, a
// byte that is no UTF-8) as \xHH. So no name can make a line look like
// another, or several.
std::string ShownFileName(const char *name);

#endif
