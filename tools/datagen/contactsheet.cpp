// Renders everything the packed data file holds into one PNG for review:
// the font, every sprite enlarged, the screens as the game composes them,
// the HUD with its readouts, and the hand's swing over the playfield.
//
//   vortana_contactsheet <data.dat> <sheet.png>
#include <allegro.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "presentation/datafile.h"
#include "paint.h"
#include "png.h"

namespace {

// The sections sit at fixed positions, so both sizes must cover the furthest of them. With a hand
// 164 pixels high, the last coverage map ends at 10 + 990 + 320 = 1320 across and 810 + 164 + 30 +
// 250 + 10 + 224 = 1488 down.
const int kSheetW = 1340;
const int kSheetH = 1500;
// The playfield is the 320 x 240 screen less the 16 rows of the HUD strip.
const int kPlayW = 320;
const int kPlayH = 224;

// Set in main before anything is drawn; Obj and GameFont index it unchecked, so they may run only
// between Usable's approval and the unload.
DATAFILE *sheetdata = nullptr;

// The cast relies on Usable having checked the object's type. The bitmap stays the data file's own
// and must not be destroyed by the caller.
BITMAP *Obj(int index) { return static_cast<BITMAP *>(sheetdata[index].dat); }
FONT *GameFont(void) { return static_cast<FONT *>(sheetdata[OBJ_FONT].dat); }

// The file must hold every object the sheet shows, of the right kind.
bool Usable(const DATAFILE *file) {
  // The array carries no length, so it is counted up to its end mark before any fixed index is
  // read.
  int count = 0;
  while (file[count].type != DAT_END) count++;
  if (count < OBJ_OBJECT_COUNT || file[OBJ_FONT].type != DAT_FONT) return false;
  // Sounds are not checked because the sheet does not draw them, and neither is blank 34.
  for (int i = OBJ_ENEMY_FIRST; i < OBJ_OBJECT_COUNT; i++)
    if (i != 34 && file[i].type != DAT_BITMAP) return false;
  return true;
}

// pivot_sprite without the left shifts of negative values in its inline and
// in itofix (undefined behaviour): the same call, scaled by multiplying.
void PivotSprite(BITMAP *dst, BITMAP *spr, int x, int y, int cx, int cy, int angle) {
  // Positions and angle become 16.16 fixed point, so a pivot at y = -40 is passed as -2621440. The
  // sprite's point (cx, cy) lands on (x, y), and 256 angle units make a full turn.
  dst->vtable->pivot_scaled_sprite_flip(dst, spr, x * 65536, y * 65536, cx * 65536, cy * 65536,
                                        angle * 65536, itofix(1), FALSE);
}

// Uses Allegro's built-in font, so labels stay readable whatever the packed font looks like.
void Label(BITMAP *sheet, int x, int y, const char *text) {
  textout_ex(sheet, font, text, x, y, makecol(230, 230, 230), -1);
}

// A sprite enlarged `scale` times over a dark tile, with its label.
void Enlarged(BITMAP *sheet, BITMAP *spr, int x, int y, int scale, const char *label) {
  // The sprite is first drawn on a tile with a 2-pixel border, because stretch_blit would copy its
  // mask-coloured pixels too. A 16 x 16 icon at scale 4 fills 80 x 80 pixels, 10 rows below its
  // label.
  BitmapPtr tile = NewPicture(spr->w + 4, spr->h + 4);
  clear_to_color(tile.get(), makecol(34, 38, 56));
  draw_sprite(tile.get(), spr, 2, 2);
  stretch_blit(tile.get(), sheet, 0, 0, tile->w, tile->h, x, y + 10, tile->w * scale,
               tile->h * scale);
  Label(sheet, x, y, label);
}

// A sprite turned by `angle` units, enlarged, as rotate_sprite draws it.
void Turned(BITMAP *sheet, BITMAP *spr, int x, int y, int scale, int angle, const char *label) {
  // Six spare pixels on every side leave room for turned corners: a 16 x 16 icon has a diagonal of
  // about 23 and the tile is 28 wide.
  BitmapPtr tile = NewPicture(spr->w + 12, spr->h + 12);
  clear_to_color(tile.get(), makecol(34, 38, 56));
  rotate_sprite(tile.get(), spr, 6, 6, itofix(angle));
  stretch_blit(tile.get(), sheet, 0, 0, tile->w, tile->h, x, y + 10, tile->w * scale,
               tile->h * scale);
  Label(sheet, x, y, label);
}

// Text as the game's enlarged dot letters: one dot sprite per font pixel.
void DotText(BITMAP *dst, const char *text, int x, int y, int scale, BITMAP *dot, int colour) {
  const int w = text_length(GameFont(), text), h = text_height(GameFont());
  BitmapPtr scratch = NewPicture(w, h);
  // The text is drawn in one known colour and read back pixel by pixel, which gives the glyph
  // shapes without looking inside the font.
  textout_ex(scratch.get(), GameFont(), text, 0, 0, makecol(255, 0, 0), -1);
  for (int i = 0; i < w; i++)
    for (int j = 0; j < h; j++) {
      if (getpixel(scratch.get(), i, j) != makecol(255, 0, 0)) continue;
      // When a dot sprite is given, colour is ignored. Otherwise the block is scale / 3 + 1 pixels
      // wide, since rectfill includes both corners: one pixel at scale 1 or 2, and 2 x 2 at scale
      // 3.
      if (dot)
        draw_sprite(dst, dot, x + i * scale, y + j * scale);
      else
        rectfill(dst, x + i * scale, y + j * scale, x + i * scale + scale / 3,
                 y + j * scale + scale / 3, colour);
    }
}

void Outlined(BITMAP *dst, const char *text, int x, int y) {
  for (int dx : {-1, 1})
    for (int dy : {-1, 1}) textout_ex(dst, GameFont(), text, x + dx, y + dy, makecol(0, 0, 0), -1);
  // White goes on last, so the four black copies shifted diagonally show only around its edges.
  textout_ex(dst, GameFont(), text, x, y, makecol(255, 255, 255), -1);
}

void FontSection(BITMAP *sheet, int x, int y) {
  Label(sheet, x, y, "#0 font: glyphs 32..126 at 2x, then 1x samples");
  BitmapPtr glyphs = NewPicture(16 * 10, 6 * 10);
  clear_to_color(glyphs.get(), makecol(20, 22, 30));
  // Ten-pixel cells leave a gap around the 8-pixel glyphs. 'A' is 65, so 33 places after the
  // space: column 1, row 2, drawn at (11, 21).
  for (int c = 32; c <= 126; c++) {
    char s[2] = {static_cast<char>(c), 0};
    textout_ex(glyphs.get(), GameFont(), s, ((c - 32) % 16) * 10 + 1, ((c - 32) / 16) * 10 + 1,
               makecol(230, 230, 230), -1);
  }
  stretch_blit(glyphs.get(), sheet, 0, 0, glyphs->w, glyphs->h, x, y + 12, glyphs->w * 2,
               glyphs->h * 2);
  const char *samples[] = {
      "start game  options  exit to os", "A high score! Please enter your name",
      "nobody knows how... Congratulations!", "TIME 123  PROGRESS 99%  fps: 60"};
  for (int i = 0; i < 4; i++)
    textout_ex(sheet, GameFont(), samples[i], x + 340, y + 14 + i * 14, makecol(220, 180, 60), -1);
  char metrics[64];
  std::snprintf(metrics, sizeof metrics, "text_height %d, text_length(\"W\") %d",
                text_height(GameFont()), text_length(GameFont(), "W"));
  Label(sheet, x + 340, y + 80, metrics);
}

void SpriteSection(BITMAP *sheet, int x, int y) {
  Enlarged(sheet, Obj(OBJ_SHIP_TILTING), x, y, 4, "#32 ship");
  Turned(sheet, Obj(OBJ_SHIP_TILTING), x + 160, y, 4, 9, "#32 tilted 9");
  Enlarged(sheet, Obj(OBJ_SHIP_STEADY), x + 350, y, 4, "#33 ship 2");
  Enlarged(sheet, Obj(OBJ_PLATFORM), x + 510, y, 4, "#28 platform");
  const int bonuses[] = {OBJ_BONUS_INVINCIBILITY, OBJ_BONUS_TRANSPARENCY, OBJ_BONUS_SHIELD,
                         OBJ_BONUS_NOGRAVITY, OBJ_BONUS_REVGRAVITY};
  for (int i = 0; i < 5; i++) {
    char label[16];
    std::snprintf(label, sizeof label, "#%d", bonuses[i]);
    Enlarged(sheet, Obj(bonuses[i]), x + 680 + i * 90, y, 4, label);
    // 45 is in Allegro's units, about 63 degrees. The tile is (16 + 12) * 3 = 84 pixels wide,
    // which fits the 90-pixel spacing.
    Turned(sheet, Obj(bonuses[i]), x + 680 + i * 90, y + 90, 3, 45, "turned");
  }
  for (int i = 0; i < OBJ_ENEMY_FRAMES; i++) {
    char label[16];
    std::snprintf(label, sizeof label, "#%d", OBJ_ENEMY_FIRST + i);
    Enlarged(sheet, Obj(OBJ_ENEMY_FIRST + i), x + i * 110, y + 200, 3, label);
  }
}

// The two outlines cover all 16 pixels. At scale 2 the letters' dots are 2 pixels apart, so
// neighbours overlap and the later one shows on top.
BitmapPtr MenuDot(void) {
  BitmapPtr dot = NewPicture(4, 4);
  clear_to_color(dot.get(), 0);
  rect(dot.get(), 0, 0, 3, 3, makecol(0, 32, 0));
  rect(dot.get(), 1, 1, 2, 2, makecol(192, 48, 24));
  return dot;
}

void MenuScreen(BITMAP *sheet, int x, int y) {
  BitmapPtr frame = NewPicture(320, 240);
  BITMAP *f = frame.get();
  blit(Obj(OBJ_MENU_BG), f, 0, 0, 0, 0, 320, 240);
  draw_sprite(f, Obj(OBJ_LOGO), (320 - 310) / 2, 10);
  // Alpha 128 makes the grey bar add about half its value, some 64 per channel, to the background,
  // which marks the first item as selected.
  set_add_blender(255, 128, 64, 128);
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  rectfill(f, 20, 115, 300, 145, makecol(128, 128, 128));
  // The drawing mode is global, so it must go back to solid or later rectangles and lines would
  // blend as well.
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
  BitmapPtr dot = MenuDot();
  const char *items[] = {"start game", "options", "exit to os"};
  // Centring uses the enlarged width: ten 8-pixel letters at scale 2 take 160 pixels and start at
  // x = 80.
  for (int i = 0; i < 3; i++)
    DotText(f, items[i], (320 - 2 * text_length(GameFont(), items[i])) / 2, 120 + 30 * i, 2,
            dot.get(), 0);
  const char *help = "H for high-scores, D for bonus guide";
  // Starting at row 232, the 8-pixel letters end on the frame's last row.
  DotText(f, help, (320 - text_length(GameFont(), help)) / 2, 232, 1, nullptr,
          makecol(128, 224, 92));
  blit(f, sheet, 0, 0, x, y + 10, 320, 240);
  Label(sheet, x, y, "#36 menu + #35 logo, as composed");
}

void GameOverScreen(BITMAP *sheet, int x, int y) {
  BitmapPtr frame = NewPicture(320, 240);
  BITMAP *f = frame.get();
  blit(Obj(OBJ_GAMEOVER_BG), f, 0, 0, 0, 0, 320, 240);
  DotText(f, "GAME OVER", (320 - 3 * text_length(GameFont(), "GAME OVER")) / 2, 10, 3, nullptr,
          makecol(255, 32, 32));
  const char *lines[] = {"distance = 41234m", "speed = 187m/s", "score = 43821"};
  for (int i = 0; i < 3; i++)
    DotText(f, lines[i], (320 - 2 * text_length(GameFont(), lines[i])) / 2, 50 + 20 * i, 2, nullptr,
            makecol(255, 128, 64));
  const char *ask = "A high score! Please enter your name";
  Outlined(f, ask, (320 - text_length(GameFont(), ask)) / 2, 140);
  DotText(f, "ACE______", (320 - text_length(GameFont(), "ACE      ")) / 2, 180, 2, nullptr,
          makecol(255, 0, 0));
  blit(f, sheet, 0, 0, x, y + 10, 320, 240);
  Label(sheet, x, y, "#23 game over, as composed");
}

void VictoryScreen(BITMAP *sheet, int x, int y) {
  BitmapPtr frame = NewPicture(320, 240);
  BITMAP *f = frame.get();
  blit(Obj(OBJ_VICTORY_BG), f, 0, 0, 0, 0, 320, 240);
  // The picture goes down before the text because the lines, from row 80 on, are written across
  // it.
  draw_sprite(f, Obj(OBJ_VICTORY_PICTURE), (320 - 250) / 2, 15);
  const char *lines[] = {"nobody knows how...", "nobody understands why...",
                         "but against all odds...", "you made it", "Congratulations!"};
  for (int i = 0; i < 5; i++)
    Outlined(f, lines[i], (320 - text_length(GameFont(), lines[i])) / 2, 80 + 30 * i);
  blit(f, sheet, 0, 0, x, y + 10, 320, 240);
  Label(sheet, x, y, "#24 victory + #38 picture, as composed");
}

void HudStrip(BITMAP *sheet, int x, int y) {
  BitmapPtr frame = NewPicture(320, 16);
  BITMAP *f = frame.get();
  blit(Obj(OBJ_HUD), f, 0, 0, 0, 0, 320, 16);
  textout_ex(f, GameFont(), "TIME", 12, 4, makecol(220, 180, 60), -1);
  textout_ex(f, GameFont(), "123", 48, 4, makecol(230, 190, 70), -1);
  textout_ex(f, GameFont(), "PROGRESS", 102, 4, makecol(220, 180, 60), -1);
  textout_ex(f, GameFont(), "100%", 170, 4, makecol(230, 190, 70), -1);
  // A fixed pattern, the same on every run. Tops lie in rows 1 to 5 and bottoms in rows 11 to 14,
  // so no line is turned upside down.
  for (int i = 0; i < 74; i++)
    vline(f, 229 + i, 1 + (i * 7) % 5, 14 - (i * 3) % 4, makecol(60, 90, 110));
  putpixel(f, 229 + 1, 1 + 5, makecol(255, 0, 0));
  Label(sheet, x, y, "#31 HUD at 3x, with readouts and a stand-in mini-map");
  stretch_blit(f, sheet, 0, 0, 320, 16, x, y + 10, 960, 48);
}

// The hand at the angles it passes (every 4 units from 45 down to -131),
// pivoted as the game does, from above and below; returns the percentage of
// the playfield that some step covers.
double SweepCoverage(BITMAP *cover, int side) {
  // The caller must have cleared cover to (20, 22, 30), the colour by which untouched pixels are
  // told apart at the end.
  BITMAP *hand = Obj(OBJ_HAND);
  BitmapPtr field = NewPicture(kPlayW, kPlayH);
  int covered = 0;
  for (int rot = 45; rot >= -131; rot -= 4) {
    // Clearing to 0 before each step means that a non-zero pixel was drawn by the hand at this
    // angle.
    clear_to_color(field.get(), 0);
    // The pivot is the hand's bottom-right corner, placed half a hand's width beyond the right
    // edge; for a 640-pixel hand that is x = 640. It lies 40 rows above the field or 16 below it.
    PivotSprite(field.get(), hand, kPlayW + hand->w / 2, side ? 240 : -40, hand->w, hand->h, rot);
    for (int py = 0; py < kPlayH; py++)
      for (int px = 0; px < kPlayW; px++)
        if (getpixel(field.get(), px, py) != 0)
          putpixel(cover, px, py, makecol(150, 60 + side * 80, 40));
  }
  // Counting waits until the sweep is over, so a pixel covered at several angles counts once.
  for (int py = 0; py < kPlayH; py++)
    for (int px = 0; px < kPlayW; px++) covered += getpixel(cover, px, py) != makecol(20, 22, 30);
  return 100.0 * covered / (kPlayW * kPlayH);
}

void HandSection(BITMAP *sheet, int x, int y) {
  BITMAP *hand = Obj(OBJ_HAND);
  char label[96];
  std::snprintf(label, sizeof label, "#26 hand %dx%d", hand->w, hand->h);
  Label(sheet, x, y, label);
  BitmapPtr tile = NewPicture(hand->w, hand->h);
  clear_to_color(tile.get(), makecol(34, 38, 56));
  draw_sprite(tile.get(), hand, 0, 0);
  blit(tile.get(), sheet, 0, 0, x, y + 10, hand->w, hand->h);
  const int angles[] = {-6, -16, -26, 22, 12, 2};
  for (int i = 0; i < 6; i++) {
    BitmapPtr field = NewPicture(kPlayW, kPlayH);
    clear_to_color(field.get(), makecol(34, 38, 56));
    // The first three angles belong to the pivot above and the last three to the one below; i = 4
    // gives side 1, column 1, angle 12.
    const int side = i / 3;
    PivotSprite(field.get(), hand, kPlayW + hand->w / 2, side ? 240 : -40, hand->w, hand->h,
                angles[i]);
    const int fx = x + (i % 3) * 330, fy = y + hand->h + 30 + side * 250;
    blit(field.get(), sheet, 0, 0, fx, fy + 10, kPlayW, kPlayH);
    std::snprintf(label, sizeof label, "hand at %d, pivot %s", angles[i], side ? "below" : "above");
    Label(sheet, fx, fy, label);
  }
  for (int side = 0; side < 2; side++) {
    BitmapPtr cover = NewPicture(kPlayW, kPlayH);
    clear_to_color(cover.get(), makecol(20, 22, 30));
    const double percent = SweepCoverage(cover.get(), side);
    // 990 is three columns of 330, so each coverage map ends the row of its own pivot.
    const int fx = x + 990, fy = y + hand->h + 30 + side * 250;
    std::snprintf(label, sizeof label, "swept from %s: %.0f%% of playfield",
                  side ? "below" : "above", percent);
    blit(cover.get(), sheet, 0, 0, fx, fy + 10, kPlayW, kPlayH);
    Label(sheet, fx, fy, label);
    // Also printed, so the coverage can be read without opening the picture.
    std::printf("%s\n", label);
  }
}

// Clearing must come first. Each band ends just above the next: the screens at 480 + 10 + 240 =
// 730, the HUD at 740 + 10 + 48 = 798, the hand starting at 810.
void DrawSheet(BITMAP *sheet) {
  clear_to_color(sheet, makecol(52, 54, 62));
  FontSection(sheet, 10, 10);
  SpriteSection(sheet, 10, 150);
  MenuScreen(sheet, 10, 480);
  GameOverScreen(sheet, 340, 480);
  VictoryScreen(sheet, 670, 480);
  Enlarged(sheet, Obj(OBJ_VICTORY_PICTURE), 1000, 480, 1, "#38 victory picture");
  HudStrip(sheet, 10, 740);
  HandSection(sheet, 10, 810);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vortana_contactsheet <data.dat> <sheet.png>\n");
    return 2;
  }
  // No window or graphics driver is needed, as everything is drawn in memory bitmaps.
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "vortana_contactsheet: cannot start Allegro\n");
    return 1;
  }
  // Must precede loading, because Allegro converts a data file's pictures to the current depth as
  // it reads them and makecol packs colours for that depth.
  set_color_depth(16);
  sheetdata = load_datafile(argv[1]);
  if (!sheetdata || !Usable(sheetdata)) {
    std::fprintf(stderr, "vortana_contactsheet: %s is missing or lacks objects\n", argv[1]);
    if (sheetdata) unload_datafile(sheetdata);
    return 1;
  }
  BitmapPtr sheet = NewPicture(kSheetW, kSheetH);
  DrawSheet(sheet.get());
  // The result is kept so that the data file is unloaded on both outcomes before the exit code is
  // chosen.
  const bool saved = SavePng(argv[2], sheet.get());
  unload_datafile(sheetdata);
  if (!saved) {
    std::fprintf(stderr, "vortana_contactsheet: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
END_OF_MAIN()
