// Pictures of caves, drawn by the game's own loader and map drawing code:
// strips of a whole level and an overview of its sections, and a sheet of
// several caves side by side.
#ifndef VORTANA_LEVEL_PREVIEW_H
#define VORTANA_LEVEL_PREVIEW_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/cave/layout.h"
#include "core/cave/profile.h"

namespace level {

// Writes level-strip-NN.png (500 columns each) and level-overview.png (a
// view of every one of the sections, the last at the finish) into dir, made
// first when it is not there; false, with a message on stderr, when the
// folder cannot be made, the map cannot be loaded or a picture cannot be
// written.
bool WritePictures(const std::string &mapPath, const std::string &dir, const std::vector<Leg> &legs);

// One cave of the sheet: its title, the bytes of its map, its sections and
// its profile.
struct SheetCave {
  std::string title;
  std::vector<uint8_t> bytes;
  std::vector<Leg> legs;
  CaveProfile profile;
};

// Writes caves-side-by-side.png into dir: a column for each cave, with the
// views at the same places of the flown part, each named by its section's
// shape and style, and under them the width of its passage along the flown
// part. False, with a message on stderr, as for WritePictures.
bool WriteSideBySide(const std::vector<SheetCave> &caves, const std::string &dir);

}  // namespace level

#endif
