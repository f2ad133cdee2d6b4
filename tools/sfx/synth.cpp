// The synthesis kit's building blocks.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "exactmath.h"

namespace synth {

uint32_t Rng::Next(void) {
  // A state of zero would stay zero for ever, so the seed must be non-zero.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

double Rng::Unit(void) { return (Next() >> 8) / 16777216.0; }

double Rng::Uniform(void) { return Unit() * 2.0 - 1.0; }

void Svf::Step(double x, double rate, double cutoff, double q) {
  // The upper limit keeps the tangent's argument at or below 0.45 pi, short of its pole at pi / 2;
  // at 22050 samples per second it is 9922.5 Hz.
  cutoff = std::clamp(cutoff, 10.0, rate * 0.45);
  double g = exact::Tan(kPi * cutoff / rate);
  double k = 1.0 / std::max(q, 0.05);
  double a1 = 1.0 / (1.0 + g * (g + k));
  double a2 = g * a1;
  double a3 = g * a2;
  // Solves both trapezoidal integrators together, so the feedback has no delay of a sample. ic1
  // and ic2 carry over to the next call, so samples must be fed in order.
  double v3 = x - ic2;
  double v1 = a1 * ic1 + a2 * v3;
  double v2 = ic2 + a2 * ic1 + a3 * v3;
  ic1 = 2.0 * v1 - ic1;
  ic2 = 2.0 * v2 - ic2;
  low = v2;
  band = v1;
  high = x - k * v1 - v2;
}

namespace {

// Correction around a step of the waveform, t and dt in periods.
double PolyBlep(double t, double dt) {
  // After the step the correction rises from -1 to 0 at t = dt; before it, from 0 to 1. Saw
  // subtracts it, so its jump from 1 to -1 meets at 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Advance(double &phase, double dt) {
  double now = phase;
  phase += dt;
  phase -= std::floor(phase);
  return now;
}

}  // namespace

double Osc::Sine(double freq, double rate) {
  return exact::Sin(2.0 * kPi * Advance(phase, freq / rate));
}

double Osc::Saw(double freq, double rate) {
  double dt = freq / rate;
  double t = Advance(phase, dt);
  return 2.0 * t - 1.0 - PolyBlep(t, dt);
}

double Osc::Pulse(double freq, double rate, double width) {
  double dt = freq / rate;
  double t = Advance(phase, dt);
  double v = t < width ? 1.0 : -1.0;
  v += PolyBlep(t, dt);
  // Shifts the phase so that the falling edge at t = width lands on 0, where the same correction
  // applies with the opposite sign.
  double shifted = t + 1.0 - width;
  v -= PolyBlep(shifted - std::floor(shifted), dt);
  return v;
}

double Osc::Triangle(double freq, double rate) {
  double t = Advance(phase, freq / rate);
  double sum = 0.0;
  double sign = 1.0;
  // Harmonics stop below 0.45 of the rate to avoid aliasing: at 1000 Hz and 22050 samples per
  // second the last is n = 9.
  for (int n = 1; n <= 15 && n * freq < rate * 0.45; n += 2) {
    sum += sign * exact::Sin(2.0 * kPi * n * t) / (n * n);
    sign = -sign;
  }
  return sum * 8.0 / (kPi * kPi);
}

double AttackDecay(double t, double attack, double decay) {
  if (t < 0) return 0.0;
  if (t < attack) return t / attack;
  return exact::Exp(-(t - attack) / decay);
}

double Ramp(double t, const std::vector<std::pair<double, double>> &points) {
  if (points.empty()) return 0.0;
  if (t <= points.front().first) return points.front().second;
  for (size_t i = 1; i < points.size(); i++) {
    // Points must be in ascending time. The strict comparison makes two points at the same time a
    // jump, not a division by zero. Between (0, 1) and (2, 5), t = 0.5 gives 2.
    if (t < points[i].first) {
      const auto &a = points[i - 1];
      const auto &b = points[i];
      return a.second + (b.second - a.second) * (t - a.first) / (b.first - a.first);
    }
  }
  return points.back().second;
}

double NoteFreq(double semitones_from_a4) { return 440.0 * exact::Exp2(semitones_from_a4 / 12.0); }

void Normalize(Buffer &buf, double peak) {
  float top = 0.0f;
  for (float v : buf) top = std::max(top, std::fabs(v));
  if (top <= 0.0f) return;
  float scale = static_cast<float>(peak / top);
  for (float &v : buf) v *= scale;
}

void Saturate(Buffer &buf, double drive) {
  double norm = exact::Tanh(drive);
  // Dividing by tanh(drive) keeps an input of 1 at 1; drive must not be zero, which would give 0 /
  // 0.
  for (float &v : buf) v = static_cast<float>(exact::Tanh(drive * v) / norm);
}

void MixInto(Buffer &dst, const Buffer &src, size_t offset, double gain) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); i++) dst[offset + i] += static_cast<float>(src[i] * gain);
}

void FadeEnds(Buffer &buf, size_t fade_in, size_t fade_out) {
  size_t n = buf.size();
  fade_in = std::min(fade_in, n);
  fade_out = std::min(fade_out, n);
  // The outermost samples become exactly zero: a fade of 4 multiplies by 0, 0.25, 0.5 and 0.75.
  // Where the two fades overlap, both factors apply.
  for (size_t i = 0; i < fade_in; i++) buf[i] *= static_cast<float>(i) / fade_in;
  for (size_t i = 0; i < fade_out; i++) buf[n - 1 - i] *= static_cast<float>(i) / fade_out;
}

void RemoveDc(Buffer &buf) {
  if (buf.empty()) return;
  double sum = 0.0;
  for (float v : buf) sum += v;
  float mean = static_cast<float>(sum / buf.size());
  // This shifts every sample, so run after FadeEnds it can move the ends off zero again, and after
  // Normalize it can change the peak.
  for (float &v : buf) v -= mean;
}

}  // namespace synth
