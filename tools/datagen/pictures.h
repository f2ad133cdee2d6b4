// The picture makers: each one paints one data-file picture into a new
// 16-bit bitmap. Sprites use the mask colour for their transparent pixels.
#ifndef VORTANA_DATAGEN_PICTURES_H
#define VORTANA_DATAGEN_PICTURES_H

#include "paint.h"

enum { kEnemyFrames = 11 };

BitmapPtr PaintShipDart(void);    // the first ship, 32 x 16, tilts
BitmapPtr PaintShipHauler(void);  // the second ship, 32 x 16
BitmapPtr PaintBonusInvincibility(void);
BitmapPtr PaintBonusTransparency(void);
BitmapPtr PaintBonusShield(void);  // also the shield orb
BitmapPtr PaintBonusNoGravity(void);
BitmapPtr PaintBonusReverseGravity(void);
BitmapPtr PaintPlatform(void);  // 32 x 16
BitmapPtr PaintUnused(void);    // a small blank for the unused places
// Frame 0..kEnemyFrames-1 of the looping cave creature, 32 x 32.
BitmapPtr PaintEnemyFrame(int frame);
BitmapPtr PaintHand(void);
BitmapPtr PaintHud(void);   // 320 x 16
BitmapPtr PaintLogo(void);  // 310 wide
BitmapPtr PaintMenuBackground(void);
BitmapPtr PaintGameOverBackground(void);
BitmapPtr PaintVictoryBackground(void);
BitmapPtr PaintVictoryPicture(void);  // 250 x 60

// Where the HUD's texts and mini-map go, in strip coordinates.
enum {
  kHudTimeLabelX = 12,
  kHudTimeX = 48,
  kHudProgressLabelX = 102,
  kHudPercentX = 170,
  kHudMapX = 229,
  kHudMapY = 1,
  kHudMapW = 74,
  kHudMapH = 14,
};

#endif
