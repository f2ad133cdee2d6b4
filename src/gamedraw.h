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

// The high-score demonstration's choice of a run to watch: bit p of
// gHiScoreRuns is set when the entry at place p has a kept run; gHiScorePick
// is the place picked, or -1 before the player picks one (the table then
// builds up row by row; once picking, it shows whole).
extern unsigned gHiScoreRuns;
extern int gHiScorePick;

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
struct RunRecord;
// The result screen with name entry; needs Ship.deathtime >= 1. A new
// table entry keeps the game's run when one is given.
void GameOver(const RunRecord *run = nullptr);
// The victory scene of a completed level, until Back.
void GameWon(void);

// Owns a bitmap that a screen creates for itself and releases on leaving.
struct BitmapDeleter {
  void operator()(BITMAP *bmp) const { destroy_bitmap(bmp); }
};
typedef std::unique_ptr<BITMAP, BitmapDeleter> BitmapPtr;

#endif
