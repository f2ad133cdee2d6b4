// The pictures show both layers as the game draws them: the background solid,
// scrolled at a twelfth of the main layer's pace (20 pixels per second behind
// a ship at 4 pixels per tick), then the main layer with its masked blocks.
#include "preview.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/cave/layout.h"
#include "png.h"
#include "presentation/tiles.h"

namespace level {

namespace {

constexpr int kViewW = 320, kViewH = 224;
constexpr int kStripColumns = 500;
constexpr int kGap = 4;

// A bitmap that is destroyed when the guard goes out of scope.
struct BitmapGuard {
  explicit BitmapGuard(BITMAP *b) : bmp(b) {}
  ~BitmapGuard() {
    if (bmp) destroy_bitmap(bmp);
  }
  BitmapGuard(const BitmapGuard &) = delete;
  BitmapGuard &operator=(const BitmapGuard &) = delete;
  BITMAP *bmp;
};

// The level loaded for drawing.
struct Level {
  MapStore store;
  MapTiles tiles;
};

// Draws the level as seen with the main layer scrolled to scrollx.
void DrawView(const Level &level, BITMAP *dest, int x, int y, int scrollx, int w) {
  MapDrawBG(dest, level.tiles, StoreLayer(level.store, 0), scrollx / 12, 0, x, y, w, kViewH);
  MapDrawBGT(dest, level.tiles, StoreLayer(level.store, 1), scrollx, 0, x, y, w, kViewH);
}

bool Save(const std::string &path, BITMAP *bmp) {
  if (SavePng(path.c_str(), bmp)) return true;
  std::fprintf(stderr, "vortana_level: cannot write %s\n", path.c_str());
  return false;
}

bool WriteStrips(const Level &level, const std::string &dir) {
  BitmapGuard strip(create_bitmap(kStripColumns * 16, kViewH));
  for (int i = 0; i * kStripColumns < kColumns; i++) {
    clear_bitmap(strip.bmp);
    DrawView(level, strip.bmp, 0, 0, i * kStripColumns * 16, kStripColumns * 16);
    char name[64];
    std::snprintf(name, sizeof name, "/level-strip-%02d.png", i);
    if (!Save(dir + name, strip.bmp)) return false;
  }
  return true;
}

// One view of every section, two to a row; the last one shows the gate.
bool WriteOverview(const Level &level, const std::string &dir) {
  int rows = (kSections + 1) / 2;
  BitmapGuard sheet(create_bitmap(2 * kViewW + kGap, rows * kViewH + (rows - 1) * kGap));
  clear_to_color(sheet.bmp, makecol(20, 22, 28));
  for (int s = 0; s < kSections; s++) {
    int column = s + 1 < kSections ? SectionStart(s) + 140 : kFinishColumn - 12;
    DrawView(level, sheet.bmp, (s % 2) * (kViewW + kGap), (s / 2) * (kViewH + kGap), column * 16,
             kViewW);
  }
  return Save(dir + "/level-overview.png", sheet.bmp);
}

// The folder for the pictures, with its parents, as the README's examples
// expect of a folder that is not there yet.
bool MakeFolder(const std::string &dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!error) return true;
  std::fprintf(stderr, "vortana_level: cannot make the folder %s: %s\n", dir.c_str(),
               error.message().c_str());
  return false;
}

}  // namespace

bool WritePictures(const std::string &mapPath, const std::string &dir) {
  if (!MakeFolder(dir)) return false;
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) return false;
  set_color_depth(16);
  BitmapGuard fake(create_bitmap(kViewW, kViewH + 16));
  screen = fake.bmp;
  Level level;
  MapError error;
  bool ok = MapLoadForDrawing(mapPath.c_str(), &level.store, &level.tiles, &error) == 0;
  if (!ok)
    std::fprintf(stderr, "vortana_level: the game cannot load %s: %s\n", mapPath.c_str(),
                 MapErrorText(error));
  ok = ok && WriteStrips(level, dir) && WriteOverview(level, dir);
  FreeMapTiles(&level.tiles);
  screen = nullptr;
  return ok;
}

}  // namespace level
