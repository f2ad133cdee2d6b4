// The profile of a carved cave as text: its sections, the width of its
// passage in ten stretches with the objects in each, its squeezes and bomb
// waves, and whether it keeps to the bounds the generator aims at.
#ifndef VORTANA_LEVEL_REPORT_H
#define VORTANA_LEVEL_REPORT_H

#include <cstdio>

#include "core/cave/carve.h"

namespace level {

void PrintProfile(std::FILE *out, const Carving &cave, int version);

}  // namespace level

#endif
