// The screen shown while a seeded cave is carved.
#include <cstdio>

#include "app/cave.h"
#include "app/main.h"
#include "platform/display.h"
#include "platform/music.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/text.h"

namespace {

// Draws one whole frame for each call, background, title and bar, then polls the music and shows
// the frame, so both advance only as often as the carving reports its progress.
const int kBarX = 60, kBarY = 150, kBarW = 200, kBarH = 10;

void DrawCentredText(const char *text, int y, int scale, int colour) {
  FONT *f = DataFont();
  DrawText(text, buffer, f, (RESX - scale * text_length(f, text)) / 2, y, scale, 0, nullptr,
           colour);
}

}  // namespace

// The menu's picture, "carving cave N" and a bar filled to the percentage.
void ShowCarving(int percent) {
  blit(DataBitmap(OBJ_MENU_BG), buffer, 0, 0, 0, 0, RESX, RESY);
  draw_sprite(buffer, DataBitmap(OBJ_LOGO), (RESX - 310) / 2, 10);
  char title[48];
  std::snprintf(title, sizeof title, "carving %s", CaveLabel());
  DrawCentredText(title, 115, 2, makecol(230, 190, 70));
  // Allegro's corners are inclusive, hence the + 1: the frame runs from x 58 to 261 around a bar
  // from 60 to 259.
  rectfill(buffer, kBarX - 2, kBarY - 2, kBarX + kBarW + 1, kBarY + kBarH + 1, makecol(0, 0, 0));
  rect(buffer, kBarX - 2, kBarY - 2, kBarX + kBarW + 1, kBarY + kBarH + 1, makecol(230, 190, 70));
  // Multiplied before dividing, as whole numbers would lose the fraction: 37 gives 7400 / 100 = 74
  // pixels.
  int filled = kBarW * (percent < 0 ? 0 : percent > 100 ? 100 : percent) / 100;
  if (filled > 0)
    rectfill(buffer, kBarX, kBarY, kBarX + filled - 1, kBarY + kBarH - 1, makecol(255, 128, 64));
  PollMusic();
  RenderScreen();
}
