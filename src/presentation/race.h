// What a frame shows of a race besides the world: the ghost (the ship of a
// run flown ahead of time, where its run put it at the player's tick), the
// split just passed, the best distance on the progress readout and, while a
// run is watched, how far it is. None of it is world input; the application
// works it out and hands it over as plain records.
//
// Callers: the game frame (DrawGhost, from DrawGame), the game and watching
// loops (DrawRaceHud after DrawGame), the result screen (SplitText,
// SplitColour).
#ifndef VORTANA_PRESENTATION_RACE_H
#define VORTANA_PRESENTATION_RACE_H

#include <string>

#include "core/world/game.h"

// The ghost as the frame sees it.
struct GhostSight {
  int x = 0, y = 0;  // its ship's top left on the frame; x may lie off the frame
  int tilt = 0;
  int ship = SHIP_TILTING;
  int alpha = 0;     // its strength, 1 to 255 while it shows: it fades where its run ended
  int ahead = 0;     // metres it is ahead of the player, negative behind
  int playery = -100;  // the middle of the player's ship, which the mark behind keeps clear of
  std::string label; // "ghost: hard" for a ghost of other settings, else empty
};

// The translucent ship over the cave (drawn before the effects and the
// player's ship, which it never hides), or at the edge it is beyond a small
// mark with how far ahead or behind it is ("+412m", "-37m"); its label at
// the top left under the watch hint, on two lines where one would not fit.
void DrawGhost(const GhostSight &ghost);
// Lets go of the ghost's pictures (with the level's).
void ReleaseGhostPicture(void);

// How a split compares: ahead of the ghost or behind it at the same
// distance (or of the section's best time, without a ghost), or a best-ever
// time of the section just flown.
enum SplitKind { SPLIT_AHEAD, SPLIT_BEHIND, SPLIT_BEST };

struct RaceHud {
  int flashsection = 0;  // the section whose end is shown (1 on), 0 for none
  int flashticks = 0;    // the difference, in ticks (or the section's time)
  int flashkind = SPLIT_BEST;
  bool flashsigned = true;  // a difference; false for a time with nothing to compare
  int distance = 0;      // the player's, for the progress readout
  int bestdistance = -1; // the best distance on the cave, -1 for none yet
  int ghostdistance = -1;
  int watched = -1;      // while a run is watched: its ticks shown, of...
  int watchlength = 0;   // ...its ticks in all
  bool watchhint = false;  // the keys of watching, at its start
};

// Over the frame DrawGame made: the split above the HUD's time, the thin
// bar under the progress readout with the best distance (and the ghost)
// marked on it, and the watched run's bar above the HUD.
void DrawRaceHud(const RaceHud &hud);

// "-1.25", "+0.40" (ticks as seconds to two decimals, signed; "0.00" for
// none); "17.25" for a plain time.
std::string SplitText(int ticks, bool sign);
int SplitColour(int kind);

#endif
