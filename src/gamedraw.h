// Game presentation: the ship, the objects and the hand, the game frame with
// its HUD and attract overlays, screenshots, the result screen with name entry
// and the victory scene.
//
// Callers: the game and demonstration loops (DrawGame, GameKeys, GameOver,
// GameWon), the main menu (ScreenShot).
#ifndef VORTANA_GAMEDRAW_H
#define VORTANA_GAMEDRAW_H

#include <allegro.h>

#include <memory>

extern int fpson;  // non-zero: the frame rate is shown

void DrawPlayer(void);
void DrawObjects(void);
void DrawHand(void);
// Composes one frame of play or demonstration.
void DrawGame(void);
// The in-game keys, read by the game and demonstration loops once a frame
// after it is presented: the frame rate (F11, F10), smoothing (F9, F8), the
// speed readout (Q), the pause (P or Start, played games only) and the
// screenshot (F3). None of them is input to the world.
void GameKeys(void);
// Saves what the display shows to "dump%d.bmp".
void ScreenShot(void);
// The result screen with name entry; needs Ship.deathtime >= 1.
void GameOver(void);
// The victory scene of a completed level, until Back.
void GameWon(void);

// Owns a bitmap that a screen creates for itself and releases on leaving.
struct BitmapDeleter {
  void operator()(BITMAP *bmp) const { destroy_bitmap(bmp); }
};
typedef std::unique_ptr<BITMAP, BitmapDeleter> BitmapPtr;

#endif
