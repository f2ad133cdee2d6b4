// Where the shield's orb circles: 36 pixels from the ship's centre, at the
// bonus angle (256 to a turn), as the nearest whole pixel (halves up) of the
// game library's own fixed-point cosine and sine. The tables are made at
// build time by tools/orbit, which computes them with the library's own
// functions, so that the world computes exactly what the library would
// without linking it.
#ifndef VORTANA_CORE_WORLD_ORBIT_H
#define VORTANA_CORE_WORLD_ORBIT_H

#include <array>

extern const std::array<int, 256> kOrbitCos;
extern const std::array<int, 256> kOrbitSin;

#endif
