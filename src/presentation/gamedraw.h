// Game presentation: the level, the ship, the objects and the hand, the
// game frame with its HUD and status line, and the pictures of the level
// the frame is drawn with.
//
// Callers: the game and demonstration loops (DrawGame, after which the
// application draws its overlays), the application when it loads a level
// (PrepareLevelPictures), the menus (the ship), the tools that draw games.
#ifndef VORTANA_PRESENTATION_GAMEDRAW_H
#define VORTANA_PRESENTATION_GAMEDRAW_H

#include <allegro.h>

#include <memory>

#include "core/world/game.h"
#include "presentation/race.h"
#include "presentation/tiles.h"

// What the frame shows besides the world, set by the application.
extern int gDemoMode;      // 1 while a demonstration runs: no ship
extern int gReplayMode;    // 1 while a recorded run is watched: "REPLAY"
extern int fpson;          // non-zero: the frame rate is shown
extern int framerate;      // the frames presented in the last second
extern int speedreadout;   // non-zero: the ship's vertical speed is shown
extern const char *gCaveLabel;  // the seeded cave's name for the top right corner, or ""

// The pictures a level is drawn with: the tiles of its graphics and the
// mini-map (one pixel per block of the main layer), copied from the store,
// which must hold its graphics and the level's shape. 0, or -1 with *error
// saying why.
int PrepareLevelPictures(const MapStore &store, MapError *error);
void ReleaseLevelPictures(void);
extern MapTiles gametiles;
extern BITMAP *mappanel;

// The background solid, the main layer over it, as the world has them.
void DrawMap(const World &w);
void DrawMiniMap(const World &w, int x, int y, int width);
void DrawPlayer(const World &w);
void DrawObjects(const World &w);
void DrawHand(const World &w);
// Composes one frame of play or demonstration: everything but the
// application's overlays; a ghost, when one races, over the cave and under
// everything else.
void DrawGame(const World &w, const GhostSight *ghost = nullptr);
// The seeded cave's name over the frame of play; nothing for the classic
// cave.
void DrawCaveLabel(void);
// A line on the frame's status line for the second it is set and the two
// following (the second counted by the world's clock, now).
void ShowStatus(const char *text, int now);

// Owns a bitmap that a screen creates for itself and releases on leaving.
struct BitmapDeleter {
  void operator()(BITMAP *bmp) const { destroy_bitmap(bmp); }
};
typedef std::unique_ptr<BITMAP, BitmapDeleter> BitmapPtr;

#endif
