// data.dat as built: loaded the way the game loads it (16-bit colour), every
// object of the kind and size the game relies on, a real 8 x 8 font, clean
// mask-colour transparency, and pictures that work where the game puts them.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/main.h"
#include "core/world/game.h"
#include "presentation/datafile.h"
#include "support/headless.h"

namespace {

const char *const kDataPath = VORTANA_GAME_DIR "/data.dat";

class BuiltDataFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    set_color_depth(16);
    file = load_datafile(kDataPath);
  }
  static void TearDownTestSuite() {
    if (file) unload_datafile(file);
    file = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(file, nullptr) << kDataPath << " is missing: build the gamedata target";
  }

  static BITMAP *Bmp(int index) { return static_cast<BITMAP *>(file[index].dat); }
  static FONT *Font() { return static_cast<FONT *>(file[OBJ_FONT].dat); }
  static DATAFILE *file;
};

DATAFILE *BuiltDataFile::file = nullptr;

bool IsMask(int c) { return c == makecol(255, 0, 255); }

// A colour a player could mistake for the mask colour, other than the mask.
bool NearMask(int c) {
  const int r = getr(c), g = getg(c), b = getb(c);
  return !IsMask(c) && (255 - r) + g + (255 - b) < 150;
}

int CountOpaque(BITMAP *bmp) {
  int n = 0;
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++) n += !IsMask(getpixel(bmp, x, y));
  return n;
}

// pivot_sprite without the left shifts of negative values in its inline and
// in itofix, which the sanitizers rightly refuse: the same call, scaled by
// multiplying.
void PivotSprite(BITMAP *dst, BITMAP *spr, int x, int y, int cx, int cy, int angle) {
  dst->vtable->pivot_scaled_sprite_flip(dst, spr, x * 65536, y * 65536, cx * 65536, cy * 65536,
                                        angle * 65536, itofix(1), FALSE);
}

int Luminance(int c) { return (getr(c) * 30 + getg(c) * 59 + getb(c) * 11) / 100; }

TEST_F(BuiltDataFile, HoldsTheThirtyNineObjectsAndPassesTheGamesOwnCheck) {
  int count = 0;
  while (file[count].type != DAT_END) count++;
  EXPECT_EQ(count, OBJ_OBJECT_COUNT);
  char why[160] = "";
  EXPECT_EQ(CheckDataFile(file, why, sizeof why), 0) << why;
}

TEST_F(BuiltDataFile, EveryObjectHasTheKindAndSizeOfTheTable) {
  // index, kind, width, height (0: any), from the table of the data file.
  const struct {
    int index, type, w, h;
  } table[] = {
      {0, DAT_FONT, 0, 0},       {1, DAT_SAMPLE, 0, 0},      {2, DAT_SAMPLE, 0, 0},
      {3, DAT_SAMPLE, 0, 0},     {4, DAT_SAMPLE, 0, 0},      {5, DAT_SAMPLE, 0, 0},
      {6, DAT_SAMPLE, 0, 0},     {7, DAT_SAMPLE, 0, 0},      {8, DAT_SAMPLE, 0, 0},
      {9, DAT_SAMPLE, 0, 0},     {23, DAT_BITMAP, 320, 240}, {24, DAT_BITMAP, 320, 240},
      {25, DAT_BITMAP, 16, 16},  {26, DAT_BITMAP, 640, 164}, {27, DAT_BITMAP, 16, 16},
      {28, DAT_BITMAP, 32, 16},  {29, DAT_BITMAP, 16, 16},   {30, DAT_BITMAP, 16, 16},
      {31, DAT_BITMAP, 320, 16}, {32, DAT_BITMAP, 32, 16},   {33, DAT_BITMAP, 32, 16},
      {35, DAT_BITMAP, 310, 0},  {36, DAT_BITMAP, 320, 240}, {37, DAT_BITMAP, 16, 16},
      {38, DAT_BITMAP, 250, 60},
  };
  for (const auto &t : table) {
    SCOPED_TRACE("object " + std::to_string(t.index));
    ASSERT_EQ(file[t.index].type, t.type);
    ASSERT_NE(file[t.index].dat, nullptr);
    if (t.type != DAT_BITMAP) continue;
    EXPECT_EQ(bitmap_color_depth(Bmp(t.index)), 16);
    if (t.w) {
      EXPECT_EQ(Bmp(t.index)->w, t.w);
    }
    if (t.h) {
      EXPECT_EQ(Bmp(t.index)->h, t.h);
    }
  }
  for (int i = OBJ_ENEMY_FIRST; i < OBJ_ENEMY_FIRST + OBJ_ENEMY_FRAMES; i++) {
    ASSERT_EQ(file[i].type, DAT_BITMAP) << "enemy frame " << i;
    EXPECT_EQ(Bmp(i)->w, Bmp(OBJ_ENEMY_FIRST)->w);
    EXPECT_EQ(Bmp(i)->h, Bmp(OBJ_ENEMY_FIRST)->h);
  }
  for (int unused : {10, 11, 34}) EXPECT_NE(file[unused].dat, nullptr) << "object " << unused;
}

// The world flies the ships and turns the hand with the sizes of its own
// table: the pictures have them.
TEST_F(BuiltDataFile, ShipsAndHandHaveTheWorldsSizesAndTheLogoLeavesRoomForTheMenu) {
  const struct {
    int picture, w, h;
  } sizes[] = {{OBJ_SHIP_TILTING, kShipKinds[SHIP_TILTING].w, kShipKinds[SHIP_TILTING].h},
               {OBJ_SHIP_STEADY, kShipKinds[SHIP_STEADY].w, kShipKinds[SHIP_STEADY].h},
               {OBJ_HAND, kHandWidth, kHandHeight}};
  for (const auto &s : sizes) {
    EXPECT_EQ(Bmp(s.picture)->w, s.w) << "object " << s.picture;
    EXPECT_EQ(Bmp(s.picture)->h, s.h) << "object " << s.picture;
  }
  for (int kind = 0; kind < SHIP_KINDS; kind++) {
    EXPECT_EQ(Bmp(ShipPicture(kind))->w, kShipKinds[kind].w) << "ship kind " << kind;
    EXPECT_EQ(Bmp(ShipPicture(kind))->h, kShipKinds[kind].h) << "ship kind " << kind;
  }
  // Drawn at y = 10; the menu items start at y = 115.
  EXPECT_LE(10 + Bmp(OBJ_LOGO)->h, 115);
}

TEST_F(BuiltDataFile, FontHasAnEightByEightGlyphForEveryPrintableCharacter) {
  FONT *f = Font();
  EXPECT_EQ(text_height(f), 8);
  const int white = makecol(255, 255, 255);
  std::set<std::vector<bool>> shapes;
  for (int c = 32; c <= 126; c++) {
    const char text[2] = {static_cast<char>(c), 0};
    SCOPED_TRACE(std::string("character ") + text);
    EXPECT_EQ(text_length(f, text), 8);
    Bitmap cell(16, 16);
    textout_ex(cell.bmp, f, text, 4, 4, white, -1);
    std::vector<bool> shape;
    int lit = 0;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        const int p = getpixel(cell.bmp, x, y);
        const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
        if (!inside) {
          EXPECT_EQ(p, 0) << "pixel outside the cell at " << x << "," << y;
        }
        if (inside) shape.push_back(p == white);
        if (p != 0) {
          EXPECT_EQ(p, white) << "glyphs take the colour they are drawn in";
        }
        lit += p == white;
      }
    if (c == ' ') {
      EXPECT_EQ(lit, 0);
    } else {
      EXPECT_GT(lit, 0);
      EXPECT_TRUE(shapes.insert(shape).second) << "two characters share one glyph";
    }
  }
}

TEST_F(BuiltDataFile, SpritesAreTransparentInTheMaskColourOnly) {
  const int sprites[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                         25, 26, 27, 28, 29, 30, 32, 33, 35, 37};
  for (int index : sprites) {
    SCOPED_TRACE("sprite " + std::to_string(index));
    BITMAP *bmp = Bmp(index);
    int masked = 0, near = 0;
    for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++) {
        masked += IsMask(getpixel(bmp, x, y));
        near += NearMask(getpixel(bmp, x, y));
      }
    EXPECT_GT(masked, 0);
    EXPECT_EQ(near, 0);
    EXPECT_GT(CountOpaque(bmp), bmp->w * bmp->h / 10);
  }
}

TEST_F(BuiltDataFile, OpaquePicturesShowNoMaskColour) {
  // Blitted backgrounds and the victory picture, whose tiles are turned with
  // rotate_sprite: a mask-coloured pixel would be a hole or a magenta speck.
  for (int index : {OBJ_GAMEOVER_BG, OBJ_VICTORY_BG, OBJ_HUD, OBJ_MENU_BG, OBJ_VICTORY_PICTURE}) {
    BITMAP *bmp = Bmp(index);
    int bad = 0;
    for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
        bad += IsMask(getpixel(bmp, x, y)) || NearMask(getpixel(bmp, x, y));
    EXPECT_EQ(bad, 0) << "picture " << index;
  }
}

TEST_F(BuiltDataFile, BonusIconsStayInsideTheirCircleSoTheySpinCleanly) {
  for (int index : {OBJ_BONUS_TRANSPARENCY, OBJ_BONUS_NOGRAVITY, OBJ_BONUS_SHIELD,
                    OBJ_BONUS_REVGRAVITY, OBJ_BONUS_INVINCIBILITY}) {
    BITMAP *bmp = Bmp(index);
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        const double dx = x + 0.5 - 8, dy = y + 0.5 - 8;
        if (dx * dx + dy * dy > 8.5 * 8.5) {
          EXPECT_TRUE(IsMask(getpixel(bmp, x, y))) << index << " at " << x << "," << y;
        }
      }
  }
}

TEST_F(BuiltDataFile, BonusIconsDifferInShapeNotOnlyInColour) {
  const int icons[] = {OBJ_BONUS_TRANSPARENCY, OBJ_BONUS_NOGRAVITY, OBJ_BONUS_SHIELD,
                       OBJ_BONUS_REVGRAVITY, OBJ_BONUS_INVINCIBILITY};
  std::vector<std::vector<bool>> silhouettes;
  for (int index : icons) {
    std::vector<bool> s;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) s.push_back(!IsMask(getpixel(Bmp(index), x, y)));
    silhouettes.push_back(s);
  }
  for (size_t a = 0; a < silhouettes.size(); a++)
    for (size_t b = a + 1; b < silhouettes.size(); b++) {
      int differ = 0;
      for (size_t i = 0; i < silhouettes[a].size(); i++)
        differ += silhouettes[a][i] != silhouettes[b][i];
      EXPECT_GE(differ, 20) << "icons " << icons[a] << " and " << icons[b]
                            << " have nearly one outline";
    }
}

TEST_F(BuiltDataFile, TiltedShipKeepsItsShapeInsideItsOwnRectangle) {
  // The transparency effect turns the ship into a work bitmap of the ship's
  // own size; at the largest tilt, 9 units, little of it may be cut off.
  BITMAP *ship = Bmp(OBJ_SHIP_TILTING);
  const int whole = CountOpaque(ship);
  EXPECT_GE(whole, ship->w * ship->h / 2) << "the collision test uses the full rectangle";
  Bitmap scratch(ship->w, ship->h);
  clear_to_color(scratch.bmp, makecol(255, 0, 255));
  rotate_sprite(scratch.bmp, ship, 0, 0, itofix(9));
  EXPECT_GE(CountOpaque(scratch.bmp), whole * 9 / 10);
}

TEST_F(BuiltDataFile, EnemyFramesChangeALittleFromEachToTheNextAroundTheLoop) {
  for (int i = 0; i < OBJ_ENEMY_FRAMES; i++) {
    BITMAP *a = Bmp(OBJ_ENEMY_FIRST + i);
    BITMAP *b = Bmp(OBJ_ENEMY_FIRST + (i + 1) % OBJ_ENEMY_FRAMES);
    int changed = 0;
    for (int y = 0; y < a->h; y++)
      for (int x = 0; x < a->w; x++) changed += getpixel(a, x, y) != getpixel(b, x, y);
    EXPECT_GT(changed, 0) << "frame " << i << " does not move";
    EXPECT_LT(changed, a->w * a->h * 2 / 5) << "frame " << i << " jumps";
  }
}

TEST_F(BuiltDataFile, HandSweepsMostOfThePlayfield) {
  // The hand's bottom-right corner is pinned at (RESX + w/2, -40) or
  // (RESX + w/2, 240) and turned from 45 down to -131 units, 4 at a time.
  BITMAP *hand = Bmp(OBJ_HAND);
  for (int pivoty : {-40, 240}) {
    Bitmap swept(320, 224);
    Bitmap step(320, 224);
    for (int rot = 45; rot >= -131; rot -= 4) {
      clear_bitmap(step.bmp);
      PivotSprite(step.bmp, hand, 320 + hand->w / 2, pivoty, hand->w, hand->h, rot);
      for (int y = 0; y < 224; y++)
        for (int x = 0; x < 320; x++)
          if (getpixel(step.bmp, x, y) != 0) putpixel(swept.bmp, x, y, 1);
    }
    int covered = 0;
    for (int y = 0; y < 224; y++)
      for (int x = 0; x < 320; x++) covered += getpixel(swept.bmp, x, y) != 0;
    EXPECT_GT(covered, 320 * 224 * 7 / 10) << "pivot at y " << pivoty;
  }
}

TEST_F(BuiltDataFile, HudLeavesDarkRoomForItsTextsAndFramesTheMiniMap) {
  BITMAP *hud = Bmp(OBJ_HUD);
  // "TIME" at 12 and three digits at 48; "PROGRESS" at 102 and up to "100%"
  // at 170; rows 4..11. The amber texts need a dark ground.
  const struct {
    int x0, x1;
  } texts[] = {
      {12, 12 + 4 * 8 - 1}, {48, 48 + 3 * 8 - 1}, {102, 102 + 8 * 8 - 1}, {170, 170 + 4 * 8 - 1}};
  for (const auto &t : texts)
    for (int y = 4; y <= 11; y++)
      for (int x = t.x0; x <= t.x1; x++)
        EXPECT_LT(Luminance(getpixel(hud, x, y)), 70) << x << "," << y;
  // The mini-map window is 74 x 14 from (229, 1); its frame is the ring
  // around it, which must stand out from the window.
  const int window = getpixel(hud, 229, 1);
  for (int x = 228; x <= 303; x++)
    for (int y : {0, 15})
      EXPECT_GT(std::abs(Luminance(getpixel(hud, x, y)) - Luminance(window)), 40) << x;
  for (int y = 0; y <= 15; y++)
    for (int x : {228, 303})
      EXPECT_GT(std::abs(Luminance(getpixel(hud, x, y)) - Luminance(window)), 40) << y;
}

}  // namespace
