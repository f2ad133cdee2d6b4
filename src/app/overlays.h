// What the application draws over the world's frame: the attract overlays
// of the demonstration and the hint of a player's first flights.
//
// Callers: the demonstration and game loops.
#ifndef VORTANA_APP_OVERLAYS_H
#define VORTANA_APP_OVERLAYS_H

#include "core/world/game.h"

extern int gHiScoreMode;  // in a demonstration: 1 high scores, 0 bonus guide
// The high-score demonstration's choice of a run to watch: bit p of
// gHiScoreRuns is set when the entry at place p has a kept run; gHiScorePick
// is the place picked, or -1 before the player picks one (the table then
// builds up row by row; once picking, it shows whole).
extern unsigned gHiScoreRuns;
extern int gHiScorePick;

// A translucent panel, blended with whichever blender the frame left in force.
void DrawPanel(int x1, int y1, int x2, int y2, int colour);
// The overlay of second t of the demonstration.
void DrawDemoOverlay(int t);
// Over the first seconds of a played game: how to thrust.
void DrawFlightHint(const World &w);

#endif
