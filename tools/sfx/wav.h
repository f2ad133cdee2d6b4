// Writes mono 16-bit PCM WAV files, the form Allegro's dat tool grabs as
// SAMPLE objects.
#ifndef VORTANA_TOOLS_WAV_H
#define VORTANA_TOOLS_WAV_H

#include <string>

#include "synth.h"

// Writes buf (values clipped to -1..1) at the given sample rate; false when
// the file cannot be written whole.
bool WriteWav(const std::string &path, const synth::Buffer &buf, int rate);

#endif
