// The attract overlays drawn over the demonstration's frame.
//
// Callers: the demonstration loop.
#ifndef VORTANA_APP_OVERLAYS_H
#define VORTANA_APP_OVERLAYS_H

extern int gHiScoreMode;  // in a demonstration: 1 high scores, 0 bonus guide
// The high-score demonstration's choice of a run to watch: bit p of
// gHiScoreRuns is set when the entry at place p has a kept run; gHiScorePick
// is the place picked, or -1 before the player picks one (the table then
// builds up row by row; once picking, it shows whole).
extern unsigned gHiScoreRuns;
extern int gHiScorePick;

// The overlay of second t of the demonstration.
void DrawDemoOverlay(int t);

#endif
