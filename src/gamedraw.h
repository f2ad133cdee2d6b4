// Game presentation: the ship, the objects and the hand, the game frame with
// its HUD and attract overlays, screenshots, the result screen with name entry
// and the victory scene.
//
// Callers: the game and demonstration loops (DrawGame, GameOver), the world
// tick (GameWon), the main menu (ScreenShotKey), the main loop (ShowCarving).
#ifndef VORTANA_GAMEDRAW_H
#define VORTANA_GAMEDRAW_H

#include <allegro.h>

#include <memory>

extern int fpson;  // non-zero: the frame rate is shown

void DrawPlayer(void);
void DrawObjects(void);
void DrawHand(void);
// Composes one frame of play or demonstration and polls the in-game keys.
void DrawGame(void);
// Saves the picture the display shows as "dump%d.bmp" under the first
// number from gScreenshotNo on that no file has, never replacing a file;
// gScreenshotNo then follows it. A failure is told in one line on stderr.
// Returns 0, or the errno value of the failure.
int ScreenShot(void);
// A screenshot for a new press of F3: a held key takes one. In a game or a
// demonstration a failure also shows on the status line. Called once a
// frame by the screens that offer screenshots (in the game and the
// demonstration, after DrawGame).
void ScreenShotKey(void);
// The result screen with name entry; needs Ship.deathtime >= 1.
void GameOver(void);
// Fixes the winning result and plays the victory scene until Escape.
void GameWon(void);
// One frame of the screen shown while a seeded cave is carved, its bar
// filled to percent (0 to 100).
void ShowCarving(int percent);
// The name of a seeded cave over the frame of play; nothing for the classic
// cave.
void DrawCaveLabel(void);

// Owns a bitmap that a screen creates for itself and releases on leaving.
struct BitmapDeleter {
  void operator()(BITMAP *bmp) const { destroy_bitmap(bmp); }
};
typedef std::unique_ptr<BITMAP, BitmapDeleter> BitmapPtr;

#endif
