// Pictures of a level file, drawn by the game's own loader and map drawing
// code: strips of the whole level and an overview of its sections.
#ifndef VORTANA_LEVEL_PREVIEW_H
#define VORTANA_LEVEL_PREVIEW_H

#include <string>

namespace level {

// Writes level-strip-NN.png (500 columns each) and level-overview.png into
// dir, made first when it is not there; false, with a message on stderr, when
// the folder cannot be made, the map cannot be loaded or a picture cannot be
// written.
bool WritePictures(const std::string &mapPath, const std::string &dir);

}  // namespace level

#endif
