// The synthesised instruments of the two modules: drums and cymbals that
// play at their recorded speed on C-4, and pitched instruments tuned so that
// every written note sounds at its concert pitch (A-4 = 440 Hz). Sustained
// instruments loop over whole periods of every voice, so their loops have
// no seam.
#ifndef VORTANA_TOOLS_INSTRUMENTS_H
#define VORTANA_TOOLS_INSTRUMENTS_H

#include "synth.h"
#include "xmwriter.h"

namespace instruments {

constexpr int kRate = 44100;  // recording rate of every instrument

// Relative note and finetune so that C-4 plays the sample at rate.
void TuneToRate(xm::Sample &sample, double rate);
// Relative note and finetune for a sample recorded at rate whose pitch is
// freq Hz, so that each written note sounds at its own pitch.
void TuneToPitch(xm::Sample &sample, double rate, double freq);
// The buffer as 16-bit sample data, normalised to a peak of 0.9.
std::vector<int16_t> ToPcm(synth::Buffer buf);

xm::Instrument Kick(void);
xm::Instrument Snare(void);
xm::Instrument Clap(void);
xm::Instrument ClosedHat(void);
xm::Instrument OpenHat(void);
xm::Instrument Crash(void);
xm::Instrument Tom(void);
xm::Instrument Timpani(void);

xm::Instrument Bass(void);
xm::Instrument Pad(void);
xm::Instrument Lead(void);
xm::Instrument Pluck(void);
xm::Instrument Bell(void);
xm::Instrument Brass(void);
xm::Instrument Strings(void);
xm::Instrument Glock(void);

}  // namespace instruments

#endif
