// Draws every picture and the font of the game's data file into an output
// folder and writes the packing list: one "TYPE path" line per data-file
// object, in index order, which pack.cmake hands to the dat tool.
//
//   vortana_datagen <output folder> <nine WAV files for objects 1..9>
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "font.h"
#include "presentation/datafile.h"
#include "pictures.h"

namespace {

const int kSampleCount = OBJ_SND_REVGRAVITY - OBJ_SND_BOMB + 1;

// One object of the data file: its dat type, its source file and, for
// pictures, the painter that makes it.
struct Entry {
  int index;
  const char *type;
  std::string file;
  std::function<BitmapPtr()> paint;
};

void AddPicture(std::vector<Entry> &table, int index, const char *file, BitmapPtr (*paint)(void)) {
  table.push_back({index, "BMP", file, paint});
}

std::vector<Entry> DataTable(char **samples) {
  std::vector<Entry> table;
  table.push_back({OBJ_FONT, "FONT", "font.pcx", nullptr});
  for (int i = 0; i < kSampleCount; i++)
    table.push_back({OBJ_SND_BOMB + i, "SAMP", samples[i], nullptr});
  AddPicture(table, 10, "unused10.bmp", PaintUnused);
  AddPicture(table, 11, "unused11.bmp", PaintUnused);
  for (int i = 0; i < OBJ_ENEMY_FRAMES; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "enemy%02d.bmp", i + 1);
    table.push_back({OBJ_ENEMY_FIRST + i, "BMP", name, [i] { return PaintEnemyFrame(i); }});
  }
  AddPicture(table, OBJ_GAMEOVER_BG, "gameover.bmp", PaintGameOverBackground);
  AddPicture(table, OBJ_VICTORY_BG, "victorybg.bmp", PaintVictoryBackground);
  AddPicture(table, OBJ_BONUS_TRANSPARENCY, "bonus_transparency.bmp", PaintBonusTransparency);
  AddPicture(table, OBJ_HAND, "hand.bmp", PaintHand);
  AddPicture(table, OBJ_BONUS_NOGRAVITY, "bonus_nogravity.bmp", PaintBonusNoGravity);
  AddPicture(table, OBJ_PLATFORM, "platform.bmp", PaintPlatform);
  AddPicture(table, OBJ_BONUS_SHIELD, "bonus_shield.bmp", PaintBonusShield);
  AddPicture(table, OBJ_BONUS_REVGRAVITY, "bonus_revgravity.bmp", PaintBonusReverseGravity);
  AddPicture(table, OBJ_HUD, "hud.bmp", PaintHud);
  AddPicture(table, OBJ_SHIP_TILTING, "ship_dart.bmp", PaintShipDart);
  AddPicture(table, OBJ_SHIP_STEADY, "ship_hauler.bmp", PaintShipHauler);
  AddPicture(table, 34, "unused34.bmp", PaintUnused);
  AddPicture(table, OBJ_LOGO, "logo.bmp", PaintLogo);
  AddPicture(table, OBJ_MENU_BG, "menu.bmp", PaintMenuBackground);
  AddPicture(table, OBJ_BONUS_INVINCIBILITY, "bonus_invincibility.bmp", PaintBonusInvincibility);
  AddPicture(table, OBJ_VICTORY_PICTURE, "victorypic.bmp", PaintVictoryPicture);
  return table;
}

// The table must list every object once, in index order, or the packed file
// would put objects where the game does not look for them.
bool InIndexOrder(const std::vector<Entry> &table) {
  for (size_t i = 0; i < table.size(); i++)
    if (table[i].index != static_cast<int>(i)) return false;
  return static_cast<int>(table.size()) == OBJ_OBJECT_COUNT;
}

bool SaveFontSheet(const std::string &path) {
  BitmapPtr sheet = MakeFontSheet();
  PALETTE pal;
  for (int i = 0; i < PAL_SIZE; i++) pal[i].r = pal[i].g = pal[i].b = (i == 1 || i == 255) ? 63 : 0;
  return save_bitmap(path.c_str(), sheet.get(), pal) == 0;
}

bool SavePicture(const std::string &path, const std::function<BitmapPtr()> &paint) {
  BitmapPtr bmp = paint();
  return bmp && save_bitmap(path.c_str(), bmp.get(), nullptr) == 0;
}

bool WritePackList(const std::string &dir, const std::vector<Entry> &table) {
  const std::string path = dir + "/pack.txt";
  FILE *out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  for (const Entry &e : table) {
    const std::string file = e.type == std::string("SAMP") ? e.file : dir + "/" + e.file;
    std::fprintf(out, "%s %s\n", e.type, file.c_str());
  }
  return std::fclose(out) == 0;
}

bool WriteAll(const std::string &dir, const std::vector<Entry> &table) {
  for (const Entry &e : table) {
    const std::string path = dir + "/" + e.file;
    bool ok = true;
    if (e.type == std::string("FONT")) ok = SaveFontSheet(path);
    if (e.paint) ok = SavePicture(path, e.paint);
    if (!ok) {
      std::fprintf(stderr, "vortana_datagen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return WritePackList(dir, table);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2 + kSampleCount) {
    std::fprintf(stderr,
                 "usage: vortana_datagen <output folder> <%d WAV files for objects 1..%d>\n",
                 kSampleCount, kSampleCount);
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "vortana_datagen: cannot start Allegro\n");
    return 1;
  }
  set_color_depth(16);
  const std::vector<Entry> table = DataTable(argv + 2);
  if (!InIndexOrder(table)) {
    std::fprintf(stderr, "vortana_datagen: the object table is not in index order\n");
    return 1;
  }
  return WriteAll(argv[1], table) ? 0 : 1;
}
END_OF_MAIN()
