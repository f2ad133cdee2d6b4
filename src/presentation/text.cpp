// The text utilities.
#include "presentation/text.h"

#include "presentation/explosion.h"
#include "presentation/frame.h"

namespace {

// DrawText renders into this bitmap; it is kept between calls so that menus
// and the HUD do not allocate on every frame.
BITMAP *text_scratch = nullptr;

// A cleared scratch bitmap of at least w x h at the current colour depth.
BITMAP *TextScratch(int w, int h) {
  if (text_scratch &&
      (text_scratch->w < w || text_scratch->h < h ||
       bitmap_color_depth(text_scratch) != get_color_depth())) {
    destroy_bitmap(text_scratch);
    text_scratch = nullptr;
  }
  if (!text_scratch) text_scratch = create_bitmap(w < 64 ? 64 : w, h < 16 ? 16 : h);
  if (text_scratch) rectfill(text_scratch, 0, 0, w - 1, h - 1, 0);
  return text_scratch;
}

}  // namespace

void DrawText(const char *text, BITMAP *bmp, FONT *font, int x, int y, int scale, int jitter,
              BITMAP *sprite, int color) {
  if (x < 0 || x > RESX || y < 0 || y > RESY) return;
  int w = text_length(font, text);
  int h = text_height(font);
  if (w <= 0 || h <= 0) return;
  BITMAP *scratch = TextScratch(w, h);
  if (!scratch) return;
  int marker = makecol_depth(bitmap_color_depth(scratch), 255, 0, 0);
  textout_ex(scratch, font, text, 0, 0, marker, -1);
  for (int i = 0; i < w; i++) {
    for (int j = 0; j < h; j++) {
      if (getpixel(scratch, i, j) != marker) continue;
      int px = x + i * scale;
      if (jitter) px += EffectRandom() % jitter;
      int py = y + j * scale;
      if (jitter) py += EffectRandom() % jitter;
      if (sprite)
        draw_sprite(bmp, sprite, px, py);
      else
        rectfill(bmp, px, py, px + scale / 3, py + scale / 3, color);
    }
  }
}

// The outline is four diagonal copies; all text of the program is drawn with
// a transparent background.
void OutlineText(const char *text, BITMAP *bmp, FONT *font, int x, int y, int color,
                 int outlinecolor) {
  textout_ex(bmp, font, text, x - 1, y - 1, outlinecolor, -1);
  textout_ex(bmp, font, text, x - 1, y + 1, outlinecolor, -1);
  textout_ex(bmp, font, text, x + 1, y - 1, outlinecolor, -1);
  textout_ex(bmp, font, text, x + 1, y + 1, outlinecolor, -1);
  textout_ex(bmp, font, text, x, y, color, -1);
}

void OutlineCentred(const char *text, BITMAP *bmp, FONT *font, int y, int color, int outlinecolor) {
  OutlineText(text, bmp, font, (RESX - text_length(font, text)) / 2, y, color, outlinecolor);
}

void ReleaseTextScratch(void) {
  if (text_scratch) destroy_bitmap(text_scratch);
  text_scratch = nullptr;
}
