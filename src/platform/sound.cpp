// Playing the cues of the effects through the library's samples.
#include "platform/sound.h"

#include <allegro.h>

#include <initializer_list>

#include "platform/settings.h"
#include "presentation/datafile.h"

void PlayCue(const SoundCue &cue) {
  if (!Settings.sound) return;
  SAMPLE *sample = DataSample(cue.sample);
  // A retune only alters a copy already playing, so the engine's CUE_LOOP must come first; loop
  // stays 1 to keep it running. Pitch 1000 is the recorded rate, so 1300 plays 1.3 times as fast.
  if (cue.kind == CUE_RETUNE)
    adjust_sample(sample, cue.volume, 128, cue.pitch, 1);
  else
    play_sample(sample, cue.volume, 128, cue.pitch, cue.kind == CUE_LOOP ? 1 : 0);
}

void PlayCues(const SoundCues &cues) {
  for (int i = 0; i < cues.count; i++) PlayCue(cues.list[i]);
}

void StopSamples(void) {
  if (!Settings.sound) return;
  // The engine is started looped and would not end by itself; the others are cut short.
  for (int index : {OBJ_SND_ENGINE, OBJ_SND_SHIP_EXPLODE, OBJ_SND_BOMB, OBJ_SND_BLAST,
                    OBJ_SND_REVGRAVITY, OBJ_SND_NOGRAVITY, OBJ_SND_INVINCIBILITY, OBJ_SND_SHIELD,
                    OBJ_SND_TRANSPARENCY})
    stop_sample(DataSample(index));
}
