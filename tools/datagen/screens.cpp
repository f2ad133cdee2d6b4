// The three full-screen backgrounds: the menu's cave, the game-over cave lit
// by a dying fire, and the open sky at the cave's exit. All of them keep
// their middle dark and calm, where the screens draw their texts.
#include "pictures.h"
#include "scenery.h"

namespace {

const int kW = 320;
const int kH = 240;

const Ramp kDeepRock = {{{8, 9, 18}, {18, 20, 34}, {34, 40, 60}, {58, 68, 94}, {96, 110, 140}}};
const Ramp kFarRock = {{{20, 18, 40}, {26, 24, 50}, {32, 30, 60}, {40, 38, 74}, {52, 50, 92}}};
const Ramp kFarCold = {{{14, 18, 28}, {18, 24, 36}, {24, 32, 46}, {32, 42, 58}, {46, 58, 76}}};
const Ramp kEmberRock = {{{10, 6, 10}, {20, 10, 16}, {40, 18, 22}, {86, 34, 26}, {150, 70, 34}}};

// Distant rock behind the near walls: a violet silhouette, barely lit.
void FarWalls(BITMAP *dst, const Ramp &ramp, int seed) {
  RockStyle ceiling{ramp, ramp[4], 40, 20, 34, seed};
  RockStyle floor{ramp, ramp[4], 30, 12, 18, seed + 1};
  PaintRock(dst, true, ceiling);
  PaintRock(dst, false, floor);
}

}  // namespace

BitmapPtr PaintMenuBackground(void) {
  BitmapPtr pic = NewPicture(kW, kH);
  BITMAP *p = pic.get();
  FillGradient(p, 0, 0, kW - 1, kH - 1, {8, 10, 24}, {20, 14, 36});
  FarWalls(p, kFarRock, 40);
  PaintMist(p, 150, 26, {30, 90, 100}, 0.45, 3);
  PaintRock(p, true, {kDeepRock, {40, 90, 110}, 14, 12, 30, 7});
  PaintRock(p, false, {kDeepRock, {40, 90, 110}, 24, 12, 24, 9});
  PaintCrystals(p, 26, 230, true, 30, kAmber, 5);
  PaintCrystals(p, 290, 232, true, 24, kAmber, 6);
  PaintCrystals(p, 246, 10, false, 16, kTeal, 8);
  Vignette(p, 0.45);
  return pic;
}

BitmapPtr PaintGameOverBackground(void) {
  BitmapPtr pic = NewPicture(kW, kH);
  BITMAP *p = pic.get();
  FillGradient(p, 0, 0, kW - 1, kH - 1, {6, 8, 16}, {18, 12, 22});
  FarWalls(p, kFarCold, 60);
  PaintMist(p, 226, 16, {110, 40, 20}, 0.6, 13);
  PaintRock(p, true, {kDeepRock, {60, 30, 40}, 12, 8, 30, 17});
  PaintRock(p, false, {kEmberRock, {120, 40, 20}, 16, 8, 14, 19});
  PaintCrystals(p, 160, 236, true, 10, kRed, 21);
  Vignette(p, 0.55);
  return pic;
}

BitmapPtr PaintVictoryBackground(void) {
  BitmapPtr pic = NewPicture(kW, kH);
  BITMAP *p = pic.get();
  FillGradient(p, 0, 0, kW - 1, 150, {10, 8, 30}, {40, 40, 90});
  FillGradient(p, 0, 151, kW - 1, kH - 1, {40, 40, 90}, {150, 80, 50});
  PaintStars(p, 0, 130, 90, 31);
  PaintMist(p, 206, 18, {140, 90, 40}, 0.6, 33);
  PaintRock(p, false, {kFarRock, {120, 80, 90}, 30, 14, 6, 35});
  PaintRock(p, false, {kDeepRock, {120, 90, 80}, 10, 8, 8, 39});
  PaintArch(p, 160, 214, 152, 236, {kDeepRock, {150, 100, 80}, 0, 30, 0, 37});
  Vignette(p, 0.35);
  return pic;
}
