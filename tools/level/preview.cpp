// The pictures show both layers as the game draws them: the background solid,
// scrolled at a twelfth of the main layer's pace (20 pixels per second behind
// a ship at 4 pixels per tick), then the main layer with its masked blocks.
#include "preview.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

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

// A level loaded for drawing: its store and the tiles of its graphics,
// released with it.
struct Level {
  MapStore store;
  MapTiles tiles;
  Level() = default;
  ~Level() { FreeMapTiles(&tiles); }
  Level(const Level &) = delete;
  Level &operator=(const Level &) = delete;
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

int BackgroundColour() { return makecol(20, 22, 28); }

// One view of every section, two to a row; the last one shows the gate.
bool WriteOverview(const Level &level, const std::string &dir, const std::vector<Leg> &legs) {
  int count = static_cast<int>(legs.size()), rows = (count + 1) / 2;
  BitmapGuard sheet(create_bitmap(2 * kViewW + kGap, rows * kViewH + (rows - 1) * kGap));
  clear_to_color(sheet.bmp, BackgroundColour());
  for (int s = 0; s < count; s++) {
    int column = s + 1 < count ? legs[s].start + 140 : kFinishColumn - 12;
    DrawView(level, sheet.bmp, (s % 2) * (kViewW + kGap), (s / 2) * (kViewH + kGap), column * 16,
             kViewW);
  }
  return Save(dir + "/level-overview.png", sheet.bmp);
}

// ---- caves side by side

constexpr double kPlaces[] = {0.08, 0.3, 0.52, 0.74, 0.92};  // of the flown part
constexpr int kPlaceCount = sizeof kPlaces / sizeof kPlaces[0];
constexpr int kTitleH = 14, kLabelH = 12, kGraphH = 84, kMargin = 6, kColumnGap = 8;
constexpr int kSheetColumnH = kTitleH + kPlaceCount * (kViewH + kLabelH) + kGraphH;

const Leg &LegAt(const std::vector<Leg> &legs, int column) {
  size_t i = 0;
  while (i + 1 < legs.size() && column >= legs[i + 1].start) i++;
  return legs[i];
}

// The width of the passage along the flown part as the cave's silhouette,
// widest run per column in grey, each stretch's mean as a gold line.
void DrawWidths(BITMAP *dest, int x, int y, const CaveProfile &profile) {
  int middle = y + kGraphH / 2, grey = makecol(150, 156, 170), gold = makecol(236, 186, 80);
  for (int px = 0; px < kViewW; px++) {
    int first = px * kStraightStart / kViewW, last = (px + 1) * kStraightStart / kViewW;
    int rows = kRows;
    for (int c = first; c < last; c++) rows = std::min(rows, profile.widths[c]);
    vline(dest, x + px, middle - rows * 3, middle + rows * 3 - 1, grey);
    int mean = static_cast<int>(profile.stretches[first / kStretchColumns].mean * 3.0 + 0.5);
    putpixel(dest, x + px, middle - mean, gold);
    putpixel(dest, x + px, middle + mean - 1, gold);
  }
}

// One cave's column of the sheet, its map already loaded.
void DrawSheetColumn(const Level &level, BITMAP *sheet, int x, const SheetCave &cave) {
  int y = kMargin, white = makecol(230, 232, 240), dim = makecol(170, 176, 190);
  textout_centre_ex(sheet, font, cave.title.c_str(), x + kViewW / 2, y + 3, white, -1);
  y += kTitleH;
  for (double place : kPlaces) {
    int column = static_cast<int>(place * kStraightStart);
    DrawView(level, sheet, x, y, (column - kViewW / 32) * 16, kViewW);
    const Leg &leg = LegAt(cave.legs, column);
    char label[64];
    std::snprintf(label, sizeof label, "%d km: %s, %s", column * 16 / 1000, ShapeName(leg.shape), StyleName(leg.style));
    textout_ex(sheet, font, label, x + 2, y + kViewH + 2, dim, -1);
    y += kViewH + kLabelH;
  }
  DrawWidths(sheet, x, y, cave.profile);
}

// A cave's bytes made into a level to draw.
bool LoadCave(const std::vector<uint8_t> &bytes, Level *level, MapError *error) {
  return MapDecode(bytes.data(), bytes.size(), MAPLOAD_GRAPHICS, &level->store, error) == 0 &&
         MakeMapTiles(level->store, &level->tiles, error) == 0;
}

bool DrawSheet(BITMAP *sheet, const std::vector<SheetCave> &caves) {
  for (size_t i = 0; i < caves.size(); i++) {
    Level level;
    MapError error;
    if (!LoadCave(caves[i].bytes, &level, &error)) {
      std::fprintf(stderr, "vortana_level: the game cannot load %s (%s)\n", caves[i].title.c_str(),
                   MapErrorText(error));
      return false;
    }
    DrawSheetColumn(level, sheet, kMargin + static_cast<int>(i) * (kViewW + kColumnGap), caves[i]);
  }
  return true;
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

// The map loader makes its bitmaps at the screen's depth: a memory bitmap
// stands in for the screen while the pictures are drawn.
struct PictureScreen {
  PictureScreen() {
    ok = install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
    if (!ok) return;
    set_color_depth(16);
    screen = create_bitmap(kViewW, kViewH + 16);
  }
  ~PictureScreen() {
    if (screen) destroy_bitmap(screen);
    screen = nullptr;
  }
  PictureScreen(const PictureScreen &) = delete;
  PictureScreen &operator=(const PictureScreen &) = delete;
  bool ok;
};

bool WritePictures(const std::string &mapPath, const std::string &dir, const std::vector<Leg> &legs) {
  if (!MakeFolder(dir)) return false;
  PictureScreen picture;
  if (!picture.ok) return false;
  Level level;
  MapError error;
  bool ok = MapLoadForDrawing(mapPath.c_str(), &level.store, &level.tiles, &error) == 0;
  if (!ok)
    std::fprintf(stderr, "vortana_level: the game cannot load %s: %s\n", mapPath.c_str(),
                 MapErrorText(error));
  return ok && WriteStrips(level, dir) && WriteOverview(level, dir, legs);
}

bool WriteSideBySide(const std::vector<SheetCave> &caves, const std::string &dir) {
  if (!MakeFolder(dir)) return false;
  PictureScreen picture;
  if (!picture.ok) return false;
  int count = static_cast<int>(caves.size());
  BitmapGuard sheet(create_bitmap(2 * kMargin + count * kViewW + (count - 1) * kColumnGap, 2 * kMargin + kSheetColumnH));
  clear_to_color(sheet.bmp, BackgroundColour());
  return DrawSheet(sheet.bmp, caves) && Save(dir + "/caves-side-by-side.png", sheet.bmp);
}

}  // namespace level
