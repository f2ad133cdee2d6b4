// Renders the desktop icon from the game's own data file: the player's ship
// over a piece of the menu backdrop, composed at 32 x 32 pixels and brought
// to each requested size with nearest-neighbour sampling, so that the pixel
// art stays crisp.
//
//   vortana_icon <data.dat> <folder> <size>...
//
// writes <folder>/vortana-<size>.png for every size.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "presentation/datafile.h"
#include "png.h"

namespace {

const int kBase = 32;
const int kMaxSize = 1024;
// The backdrop is cut from one column of the menu picture: a band of cave air
// between the tips of a stalactite above and a rock spike below, brought
// close together so that the ship is seen flying through the cave.
const int kBackdropX = 180;
const int kAirY = 100;
const int kCeilingY = 46;
const int kFloorY = 196;
const int kRimRows = 9;

struct BitmapDeleter {
  void operator()(BITMAP *bmp) const { destroy_bitmap(bmp); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

struct DataDeleter {
  void operator()(DATAFILE *file) const { unload_datafile(file); }
};
using DataPtr = std::unique_ptr<DATAFILE, DataDeleter>;

// The objects the icon is made of must be there and be pictures.
bool Usable(const DATAFILE *file) {
  int count = 0;
  while (file[count].type != DAT_END) count++;
  if (count <= OBJ_MENU_BG) return false;
  if (file[OBJ_SHIP_TILTING].type != DAT_BITMAP || file[OBJ_MENU_BG].type != DAT_BITMAP) return false;
  const BITMAP *ship = static_cast<BITMAP *>(file[OBJ_SHIP_TILTING].dat);
  const BITMAP *backdrop = static_cast<BITMAP *>(file[OBJ_MENU_BG].dat);
  return ship->w <= kBase && ship->h <= kBase && backdrop->w >= kBackdropX + kBase &&
         backdrop->h >= kFloorY + kRimRows && backdrop->h >= kAirY + kBase;
}

// The icon at its own size: the cave backdrop, the ship centred on it.
BitmapPtr Compose(const DATAFILE *file) {
  BITMAP *ship = static_cast<BITMAP *>(file[OBJ_SHIP_TILTING].dat);
  BITMAP *backdrop = static_cast<BITMAP *>(file[OBJ_MENU_BG].dat);
  BitmapPtr base(create_bitmap(kBase, kBase));
  if (!base) return base;
  blit(backdrop, base.get(), kBackdropX, kAirY, 0, 0, kBase, kBase);
  blit(backdrop, base.get(), kBackdropX, kCeilingY, 0, 0, kBase, kRimRows);
  blit(backdrop, base.get(), kBackdropX, kFloorY, 0, kBase - kRimRows, kBase, kRimRows);
  draw_sprite(base.get(), ship, (kBase - ship->w) / 2, (kBase - ship->h) / 2);
  return base;
}

// A size argument: a whole number of pixels from 1 to kMaxSize, or 0.
int ParseSize(const char *text) {
  char *end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > kMaxSize) return 0;
  return static_cast<int>(value);
}

// Writes the base picture stretched to size x size; false on failure.
bool WriteSize(BITMAP *base, int size, const std::string &folder) {
  BitmapPtr icon(create_bitmap(size, size));
  if (!icon) return false;
  stretch_blit(base, icon.get(), 0, 0, kBase, kBase, 0, 0, size, size);
  const std::string path = folder + "/vortana-" + std::to_string(size) + ".png";
  if (SavePng(path.c_str(), icon.get())) return true;
  std::fprintf(stderr, "vortana_icon: cannot write %s\n", path.c_str());
  return false;
}

int Run(int argc, char **argv) {
  std::vector<int> sizes;
  for (int i = 3; i < argc; i++) {
    sizes.push_back(ParseSize(argv[i]));
    if (sizes.back() == 0) {
      std::fprintf(stderr, "vortana_icon: not a size from 1 to %d: %s\n", kMaxSize, argv[i]);
      return 2;
    }
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "vortana_icon: cannot start Allegro\n");
    return 1;
  }
  set_color_depth(16);
  DataPtr file(load_datafile(argv[1]));
  if (!file || !Usable(file.get())) {
    std::fprintf(stderr, "vortana_icon: %s is missing or lacks the ship and the menu backdrop\n",
                 argv[1]);
    return 1;
  }
  BitmapPtr base = Compose(file.get());
  if (!base) return 1;
  for (int size : sizes)
    if (!WriteSize(base.get(), size, argv[2])) return 1;
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vortana_icon <data.dat> <folder> <size>...\n");
    return 2;
  }
  return Run(argc, argv);
}
END_OF_MAIN()
