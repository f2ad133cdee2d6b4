// The samples of the game: the cues the effects turn the world's events
// into, played while sound effects are on, and the silencing of a game's
// samples at its end.
//
// Callers: the game and demonstration loops, the end screens.
#ifndef VORTANA_PLATFORM_SOUND_H
#define VORTANA_PLATFORM_SOUND_H

#include "presentation/explosion.h"

// Plays, starts looping or retunes each cue, in order, while Settings.sound
// is on.
void PlayCue(const SoundCue &cue);
void PlayCues(const SoundCues &cues);
// Stops the engine, the explosions and the five bonus sounds.
void StopSamples(void);

#endif
