// A small sound-synthesis kit shared by the sound-effect generator and the
// music generator: deterministic noise, band-limited oscillators, a
// state-variable filter that may be swept sample by sample, envelopes and
// buffer helpers. Signals are floats in -1..1.
#ifndef VORTANA_TOOLS_SYNTH_H
#define VORTANA_TOOLS_SYNTH_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// xorshift32: the same numbers on every machine, unlike rand().
struct Rng {
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next(void);
  double Unit(void);     // 0 .. 1
  double Uniform(void);  // -1 .. 1
};

// Zero-delay-feedback state-variable filter: stays stable while its cutoff
// moves every sample, which the sweeps of explosions and basses need.
struct Svf {
  double ic1 = 0, ic2 = 0;
  double low = 0, band = 0, high = 0;
  void Step(double x, double rate, double cutoff, double q);
};

// Phase accumulator with band-limited saw and pulse shapes (polyBLEP) and
// an additive triangle, so that bright waves do not alias into whistles.
struct Osc {
  double phase = 0;  // 0 .. 1
  double Sine(double freq, double rate);
  double Saw(double freq, double rate);
  double Pulse(double freq, double rate, double width);
  double Triangle(double freq, double rate);
};

// Rises linearly over attack seconds, then falls exponentially with time
// constant decay seconds.
double AttackDecay(double t, double attack, double decay);
// Linear interpolation through (time, value) breakpoints; holds the ends.
double Ramp(double t, const std::vector<std::pair<double, double>> &points);
// Frequency of a note given as semitones from A4 (440 Hz).
double NoteFreq(double semitones_from_a4);

// Scales the buffer so that its largest magnitude is peak.
void Normalize(Buffer &buf, double peak);
// Soft saturation: tanh(drive * x) / tanh(drive).
void Saturate(Buffer &buf, double drive);
// Adds src into dst starting at sample offset, times gain; grows dst.
void MixInto(Buffer &dst, const Buffer &src, size_t offset, double gain);
// Short linear fades at both ends, against clicks at start and stop.
void FadeEnds(Buffer &buf, size_t fade_in, size_t fade_out);
// Removes the mean, so that a looped sample does not thump.
void RemoveDc(Buffer &buf);

}  // namespace synth

#endif
