// Where you fall: the chosen cave's overview with the ends of its games
// marked, the stretches where most of them ended lit, and the best
// distance; reached from the high-score demonstration.
//
// Callers: the high-score demonstration (EndsKeyHeld, ShowEndsScreen, and
// DrawEndsKeyHint on its overlay).
#ifndef VORTANA_APP_ENDS_SCREEN_H
#define VORTANA_APP_ENDS_SCREEN_H

// The key that opens the screen from the high-score table: W.
bool EndsKeyHeld(void);
// The line on the table that names the key, from second 3 of the
// demonstration.
void DrawEndsKeyHint(int t);
// The screen, over the cave's pictures the demonstration loaded, until
// Back (or the key again) is pressed anew.
void ShowEndsScreen(void);

#endif
