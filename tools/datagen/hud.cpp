// The HUD strip: a bevelled steel panel with two dark recessed slots for
// the time and progress readouts and a gold frame for the mini-map.
#include "pictures.h"

namespace {

const int kStripW = 320;
const int kStripH = 16;

// A dark slot sunk into the panel: shadow along its top and left edges,
// caught light along its bottom and right.
void Slot(BITMAP *dst, int x0, int y0, int x1, int y1) {
  rectfill(dst, x0, y0, x1, y1, Col({12, 14, 22}));
  hline(dst, x0, y0, x1, Col(kSteel[0]));
  vline(dst, x0, y0, y1, Col(kSteel[0]));
  hline(dst, x0, y1 + 1, x1 + 1, Col(kSteel[3]));
  vline(dst, x1 + 1, y0, y1 + 1, Col(kSteel[3]));
}

void Rivet(BITMAP *dst, int x, int y) {
  putpixel(dst, x, y, Col(kSteel[4]));
  putpixel(dst, x + 1, y, Col(kSteel[3]));
  putpixel(dst, x, y + 1, Col(kSteel[3]));
  putpixel(dst, x + 1, y + 1, Col(kSteel[0]));
}

void Grille(BITMAP *dst, int x0, int x1) {
  for (int x = x0; x <= x1; x += 3) {
    vline(dst, x, 4, 11, Col(kSteel[0]));
    vline(dst, x + 1, 4, 11, Col(kSteel[3]));
  }
}

void Lamp(BITMAP *dst, int x, int y, const Ramp &ramp) {
  ShadeEllipsoid(dst, x + 0.5, y + 0.5, 2.2, 2.2, ramp);
  putpixel(dst, x - 1, y - 1, Col(ramp[4]));
}

// The gold frame around the mini-map's window; the window itself is dark.
void MapFrame(BITMAP *dst) {
  const int x0 = kHudMapX - 1, y0 = kHudMapY - 1;
  const int x1 = kHudMapX + kHudMapW, y1 = kHudMapY + kHudMapH;
  rect(dst, x0, y0, x1, y1, Col(kGold[1]));
  hline(dst, x0, y0, x1 - 1, Col(kGold[3]));
  vline(dst, x0, y0, y1 - 1, Col(kGold[2]));
  rectfill(dst, kHudMapX, kHudMapY, x1 - 1, y1 - 1, Col({8, 10, 16}));
}

}  // namespace

BitmapPtr PaintHud(void) {
  BitmapPtr pic = NewPicture(kStripW, kStripH);
  BITMAP *p = pic.get();
  BitmapPtr mask = NewMask(kStripW, kStripH);
  rectfill(mask.get(), 0, 0, kStripW - 1, kStripH - 1, 1);
  ShadeBevel(p, mask.get(), 0, 0, kSteel, 2.0);
  hline(p, 0, 0, kStripW - 1, Col(kSteel[4]));
  Slot(p, kHudTimeLabelX - 4, 2, kHudTimeX + 28, 13);
  Slot(p, kHudProgressLabelX - 4, 2, kHudPercentX + 34, 13);
  Grille(p, 84, 93);
  Lamp(p, 214, 7, kAmber);
  Lamp(p, 221, 7, kAmber);
  MapFrame(p);
  Lamp(p, 310, 7, kTeal);
  for (int x : {2, 316}) {
    Rivet(p, x, 3);
    Rivet(p, x, 11);
  }
  return pic;
}
