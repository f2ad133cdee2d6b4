// Game presentation: the ship, the objects and the hand, the game frame with
// its HUD and attract overlays, screenshots, the result screen with name entry
// and the victory scene.
//
// Callers: the game and demonstration loops (DrawGame, GameKeys, GameOver,
// GameWon), the main menu (ScreenShotKey), the main loop (ShowCarving).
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
// The sparks of invincibility and the trails of transparency and the
// gravity bonuses: effect particles, emitted by the flight once a tick.
void EmitShipSparkle(void);
void DrawObjects(void);
void DrawHand(void);
// Composes one frame of play or demonstration.
void DrawGame(void);
// The in-game keys, read by the game and demonstration loops once a frame
// after it is presented: the frame rate (F11, F10), smoothing (F9, F8), the
// speed readout (Q), the pause (P or Start, played games only) and the
// screenshot (F3). None of them is input to the world.
void GameKeys(void);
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
struct RunRecord;
// The result screen with name entry; needs Ship.deathtime >= 1. A new
// table entry keeps the game's run when one is given; runlost says at the
// foot of the screen that the run could not be kept as the last run.
void GameOver(const RunRecord *run = nullptr, bool runlost = false);
// The victory scene of a completed level, until Back.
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
