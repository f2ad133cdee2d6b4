// Headless Allegro for the soak, which draws the autopilot's flights: no
// display, 16-bit colour, memory bitmaps for the screen and the frame, the
// game's data file.
#ifndef VORTANA_AUTOPILOT_SESSION_H
#define VORTANA_AUTOPILOT_SESSION_H

#include <string>

namespace pilot {

// Starts headless Allegro and loads "data.dat" from the game's folder.
// Without a usable data file the stand-in objects of the tests, of the same
// sizes, take its place, and a note says so on stderr.
void OpenSession(const std::string &gamedir);
// Releases the data file and the frame bitmaps.
void CloseSession(void);

}  // namespace pilot

#endif
