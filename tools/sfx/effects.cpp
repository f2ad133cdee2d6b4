// Sound design of the nine effects. Each maker is deterministic: fixed seeds,
// no clock, no global state.
#include "effects.h"

#include <algorithm>
#include <cmath>

#include "exactmath.h"

using synth::AttackDecay;
using synth::Buffer;
using synth::kPi;
using synth::NoteFreq;
using synth::Osc;
using synth::Rng;
using synth::Svf;

namespace {

constexpr double R = kEffectRate;

size_t Samples(double seconds) { return static_cast<size_t>(seconds * R); }

// The pickups are played one after another at the same volume: each is
// brought to the same loudness (RMS), its peak kept at or below 0.9.
void LevelPickup(Buffer &buf) {
  const double target = 0.2;  // -14 dBFS
  double sum = 0.0;
  float peak = 0.0f;
  for (float v : buf) {
    sum += v * v;
    peak = std::max(peak, std::fabs(v));
  }
  if (sum <= 0.0) return;
  double scale = std::min(target / std::sqrt(sum / buf.size()), 0.9 / peak);
  for (float &v : buf) v = static_cast<float>(v * scale);
}

// Sparse clicks, each rung through a band-pass of its own pitch: flying
// debris and sizzle. density is the chance of a click per sample at t = 0;
// it halves every halflife seconds.
Buffer Debris(double seconds, uint32_t seed, double density, double halflife, double centre, double q) {
  Buffer out(Samples(seconds));
  Rng rng(seed);
  Svf filter;
  double pitch = centre;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double click = 0.0;
    if (rng.Unit() < density * exact::Exp2(-t / halflife)) {
      click = rng.Uniform() * 4.0;
      pitch = centre * (0.7 + 0.6 * rng.Unit());
    }
    filter.Step(click, R, pitch, q);
    out[i] = static_cast<float>(filter.band);
  }
  return out;
}

// The deep boom of a bomb: a falling sub thump, a roar whose brightness
// closes quickly, a long low rumble, an initial crack and debris.
Buffer BombExplosion(void) {
  Buffer out(Samples(2.2));
  Rng rng(0xB0B1);
  Osc sub;
  Svf roar, tail, crack;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double onset = 1.0 - exact::Exp(-t / 0.004);
    double noise = rng.Uniform();
    double thump = sub.Sine(30.0 + 95.0 * exact::Exp(-t / 0.10), R) * exact::Exp(-t / 0.45) * onset;
    roar.Step(noise, R, 140.0 + 2400.0 * exact::Exp(-t / 0.14), 0.8);
    tail.Step(noise, R, 90.0, 0.9);
    crack.Step(noise, R, 2500.0, 0.7);
    double body = roar.low * onset * exact::Exp(-t / 0.5);
    double rumble = tail.low * 5.0 * AttackDecay(t, 0.06, 0.8);
    double snap = crack.high * exact::Exp(-t / 0.012);
    out[i] = static_cast<float>(1.1 * thump + 1.6 * body + rumble + 0.5 * snap);
  }
  synth::MixInto(out, Debris(1.4, 0xD1, 0.003, 0.25, 1300.0, 3.0), Samples(0.03), 0.35);
  synth::Saturate(out, 1.8);
  synth::Normalize(out, 0.9);
  synth::FadeEnds(out, Samples(0.001), Samples(0.25));
  return out;
}

// A short, sharp blast: a bright crack, a noise burst sweeping down, a
// quick thump and a metallic ring of a struck wall.
Buffer Blast(void) {
  Buffer out(Samples(0.75));
  Rng rng(0xB1A5);
  Osc thump, ring1, ring2, ring3;
  Svf crack, body;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double noise = rng.Uniform();
    crack.Step(noise, R, 1200.0, 0.7);
    body.Step(noise, R, 350.0 + 3200.0 * exact::Exp(-t / 0.06), 1.3);
    double snap = crack.high * exact::Exp(-t / 0.025);
    double burst = body.band * exact::Exp(-t / 0.11);
    double low = thump.Sine(55.0 + 160.0 * exact::Exp(-t / 0.025), R) * exact::Exp(-t / 0.12);
    double metal = (ring1.Sine(523.0, R) + 0.7 * ring2.Sine(1187.0, R) + 0.5 * ring3.Sine(1731.0, R)) *
                   exact::Exp(-t / 0.07);
    out[i] = static_cast<float>(1.2 * snap + 1.8 * burst + 0.9 * low + 0.18 * metal);
  }
  synth::MixInto(out, Debris(0.5, 0xD2, 0.006, 0.08, 2500.0, 2.5), 0, 0.3);
  synth::Saturate(out, 2.2);
  synth::Normalize(out, 0.9);
  synth::FadeEnds(out, Samples(0.001), Samples(0.1));
  return out;
}

// Two passes of a 12 dB/octave low-pass, each with fresh state.
void LowPass24(Buffer &buf, double cutoff) {
  for (int pass = 0; pass < 2; pass++) {
    Svf filter;
    for (float &v : buf) {
      filter.Step(v, R, cutoff, 0.7);
      v = static_cast<float>(filter.low);
    }
  }
}

// The ship blowing up. It is also played four times faster for crashes, so
// everything, the saturation included, stays below 4.5 kHz (no harsh
// aliasing when sped up), and the shape is a double burst that turns into a
// punchy crunch at 4x.
Buffer ShipExplosion(void) {
  Buffer out(Samples(1.7));
  Buffer debris = Debris(out.size() / R, 0xD3, 0.004, 0.3, 1100.0, 2.0);
  Rng rng(0x5417);
  Osc sub;
  Svf roar, second;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double onset = 1.0 - exact::Exp(-t / 0.003);
    double noise = rng.Uniform();
    double thump = sub.Sine(38.0 + 85.0 * exact::Exp(-t / 0.09), R) * exact::Exp(-t / 0.32) * onset;
    roar.Step(noise, R, 260.0 + 3200.0 * exact::Exp(-t / 0.22), 0.9);
    second.Step(noise, R, t < 0.16 ? 2000.0 : 200.0 + 1800.0 * exact::Exp(-(t - 0.16) / 0.2), 1.1);
    double first = roar.low * onset * exact::Exp(-t / 0.42);
    double late = t > 0.16 ? second.low * AttackDecay(t - 0.16, 0.01, 0.35) : 0.0;
    out[i] = static_cast<float>(1.0 * thump + 1.5 * first + 1.1 * late + 0.3 * debris[i] * onset);
  }
  synth::Normalize(out, 1.0);
  synth::Saturate(out, 1.6);
  LowPass24(out, 4500.0);
  synth::Normalize(out, 0.9);
  synth::FadeEnds(out, 0, Samples(0.2));
  return out;
}

// Periodic noise of n samples: the filter runs over the buffer three times
// and the last pass is kept, so its state at the end equals its state at
// the start and the loop has no seam.
Buffer LoopedNoise(size_t n, uint32_t seed, double cutoff, double q, bool band) {
  Buffer white(n);
  Rng rng(seed);
  for (float &v : white) v = static_cast<float>(rng.Uniform());
  Buffer out(n);
  Svf filter;
  for (int pass = 0; pass < 3; pass++) {
    for (size_t i = 0; i < n; i++) {
      filter.Step(white[i], R, cutoff, q);
      out[i] = static_cast<float>(band ? filter.band : filter.low);
    }
  }
  return out;
}

// The engine: a one-second loop of a 55 Hz growl (harmonics with fixed
// random phases), a 15 Hz firing throb, a jet hiss and a low rumble. Every
// periodic part makes whole cycles in the loop and the noise is circular,
// so the end runs into the start without a click at any pitch.
Buffer Engine(void) {
  const size_t n = Samples(1.0);
  const int fundamental = 55, throb = 15;
  Rng rng(0xE791);
  double phases[64];
  for (double &p : phases) p = rng.Unit();
  Buffer hiss = LoopedNoise(n, 0xE792, 700.0, 1.4, true);
  Buffer rumble = LoopedNoise(n, 0xE793, 140.0, 0.9, false);
  Buffer out(n);
  for (size_t i = 0; i < n; i++) {
    double t = static_cast<double>(i) / n;  // fraction of the loop
    double growl = 0.0;
    for (int h = 1; h * fundamental < 4000 && h <= 64; h++) {
      double amp = (h % 2 ? 1.0 : 0.55) / exact::Pow(h, 1.25);
      growl += amp * exact::Sin(2.0 * kPi * (h * fundamental * t + phases[h - 1]));
    }
    double pulse = 0.75 + 0.25 * exact::Sin(2.0 * kPi * throb * t);
    out[i] = static_cast<float>(pulse * (0.8 * growl + 1.2 * hiss[i]) + 2.5 * rumble[i]);
  }
  synth::RemoveDc(out);
  synth::Normalize(out, 0.7);
  return out;
}

// An FM bell: bright at the strike, mellowing as it rings.
double Bell(Osc &carrier, Osc &modulator, double freq, double t, double decay) {
  double index = 2.5 * exact::Exp(-t / (decay * 0.4));
  double mod = modulator.Sine(freq * 3.5, R) * index;
  double env = AttackDecay(t, 0.003, decay);
  double value = exact::Sin(2.0 * kPi * carrier.phase + mod) * env;
  carrier.phase += freq / R;
  carrier.phase -= std::floor(carrier.phase);
  return value;
}

// Transparency: a shimmering rising arpeggio of detuned bells over a breath
// of air that swells and fades, trembling as it goes.
Buffer Transparency(void) {
  Buffer out(Samples(1.0));
  const double notes[4] = {-5, -1, 2, 7};  // E5, G#5, B5, E6 from A4
  Osc car[8], mod[8];
  Rng rng(0x7A45);
  Svf air;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double v = 0.0;
    for (int k = 0; k < 4; k++) {
      double start = 0.065 * k;
      if (t < start) continue;
      double f = NoteFreq(notes[k] + 12);
      v += Bell(car[2 * k], mod[2 * k], f * 1.0035, t - start, 0.28);
      v += Bell(car[2 * k + 1], mod[2 * k + 1], f / 1.0035, t - start, 0.28);
    }
    air.Step(rng.Uniform(), R, 2500.0 + 3000.0 * t, 1.5);
    double breath = air.band * AttackDecay(t, 0.25, 0.25);
    double tremble = 1.0 - 0.35 * (t > 0.3) * (0.5 + 0.5 * exact::Sin(2.0 * kPi * 11.0 * t));
    out[i] = static_cast<float>((0.5 * v + 1.2 * breath) * tremble);
  }
  synth::Normalize(out, 1.0);
  synth::Saturate(out, 2.5);  // denser, as loud as the others
  LevelPickup(out);
  synth::FadeEnds(out, Samples(0.002), Samples(0.15));
  return out;
}

// A brassy voice: a saw whose filter opens at the attack and settles.
double Brass(Osc &osc, Svf &filter, double freq, double t, double vibrato) {
  double wobble = 1.0 + vibrato * exact::Sin(2.0 * kPi * 5.5 * t) * std::min(1.0, t / 0.2);
  double raw = osc.Saw(freq * wobble, R);
  filter.Step(raw, R, freq * (1.5 + 6.0 * AttackDecay(t, 0.03, 0.12)), 1.2);
  return filter.low * AttackDecay(t, 0.012, 0.6);
}

// Invincibility: a short brass fanfare, C-G-C with a held major chord and a
// low punch beneath.
Buffer Invincibility(void) {
  Buffer out(Samples(0.95));
  const double notes[5] = {-9, -2, 3, 7, 10};  // C5, G5, C6 held with E6, G6
  const double starts[5] = {0.0, 0.075, 0.15, 0.15, 0.15};
  Osc osc[5], punch;
  Svf filt[5];
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double v = 0.0;
    for (int k = 0; k < 5; k++) {
      double local = t - starts[k];
      if (local < 0 || (k < 2 && local > 0.2)) continue;
      double gate = k < 2 ? std::min(1.0, (0.2 - local) / 0.03) : 1.0;
      v += Brass(osc[k], filt[k], NoteFreq(notes[k]), local, k >= 2 ? 0.006 : 0.0) * gate;
    }
    double low = punch.Sine(NoteFreq(-33) * (1.0 + exact::Exp(-t / 0.02)), R) * AttackDecay(t, 0.004, 0.15);
    out[i] = static_cast<float>(v + 0.8 * low);
  }
  synth::Saturate(out, 1.3);
  LevelPickup(out);
  synth::FadeEnds(out, Samples(0.002), Samples(0.2));
  return out;
}

// Disable gravity: two soft voices glide up an octave and float there with a
// slow wide vibrato, and a bell answers at the top.
Buffer DisableGravity(void) {
  Buffer out(Samples(1.1));
  Osc low, high, car, mod;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double rise = 1.0 - exact::Exp(-t / 0.14);  // eases into the top note
    double drift = 1.0 + 0.012 * exact::Sin(2.0 * kPi * 4.0 * t) * rise;
    double f = NoteFreq(-12 + 12 * rise) * drift;  // A3 up to A4
    double voice = low.Triangle(f, R) + 0.5 * high.Sine(f * 1.5, R);
    double env = AttackDecay(t, 0.05, 0.5);
    double bell = t > 0.32 ? Bell(car, mod, NoteFreq(12), t - 0.32, 0.35) : 0.0;
    out[i] = static_cast<float>(0.7 * voice * env + 0.45 * bell);
  }
  LevelPickup(out);
  synth::FadeEnds(out, Samples(0.002), Samples(0.2));
  return out;
}

// Rotating shield: a pulse-wave fifth through a resonant filter that whirls
// faster and faster, then a metallic ring-modulated ping.
Buffer RotatingShield(void) {
  Buffer out(Samples(0.9));
  Osc a, b, c, ring, lfo;
  Svf filter;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double spin = lfo.Sine(5.0 + 22.0 * t, R);
    double tone = a.Pulse(NoteFreq(-7), R, 0.3) + b.Pulse(NoteFreq(0), R, 0.4) + 0.6 * c.Saw(NoteFreq(5), R);
    filter.Step(tone, R, 1400.0 * exact::Exp2(1.6 * spin), 5.0);
    double whirl = filter.band * AttackDecay(t, 0.02, 0.3);
    double ping = 0.0;
    if (t > 0.45) ping = exact::Sin(2.0 * kPi * NoteFreq(17) * t) * ring.Sine(NoteFreq(17) * 1.41, R) *
                         AttackDecay(t - 0.45, 0.002, 0.12);
    out[i] = static_cast<float>(0.6 * whirl + 0.5 * ping);
  }
  synth::Normalize(out, 1.0);
  synth::Saturate(out, 2.5);  // denser, as loud as the others
  LevelPickup(out);
  synth::FadeEnds(out, Samples(0.002), Samples(0.15));
  return out;
}

// A plucked square note: bright at once, its filter closing as it decays.
double Pluck(Osc &osc, Svf &filter, double freq, double t) {
  double raw = osc.Pulse(freq, R, 0.5);
  filter.Step(raw, R, freq * (1.0 + 10.0 * exact::Exp(-t / 0.05)), 1.0);
  return filter.low * AttackDecay(t, 0.002, 0.14);
}

// Reverse gravity: a quick tumble down a G major arpeggio, then a low bloop
// that springs back up two octaves and wobbles: the world flipping over.
Buffer ReverseGravity(void) {
  Buffer out(Samples(0.85));
  const double notes[5] = {22, 17, 14, 10, 5};  // G6, D6, B5, G5, D5
  Osc osc[5], swoop;
  Svf filt[5], tone;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double v = 0.0;
    for (int k = 0; k < 5; k++) {
      double local = t - 0.055 * k;
      if (local >= 0) v += Pluck(osc[k], filt[k], NoteFreq(notes[k]), local);
    }
    double s = t - 0.3;
    double bloop = 0.0;
    if (s >= 0) {
      double wobble = 0.6 * exact::Sin(2.0 * kPi * 9.0 * s) * exact::Exp(-s / 0.15);
      double f = NoteFreq(-26 + 24.0 * (1.0 - exact::Exp(-s / 0.05)) + wobble);  // G2 up to G4
      tone.Step(swoop.Triangle(f, R), R, 1800.0, 0.9);
      bloop = tone.low * AttackDecay(s, 0.01, 0.2);
    }
    out[i] = static_cast<float>(0.7 * v + 0.8 * bloop);
  }
  LevelPickup(out);
  synth::FadeEnds(out, Samples(0.002), Samples(0.12));
  return out;
}

}  // namespace

const std::array<EffectInfo, kEffectCount> &EffectTable(void) {
  static const std::array<EffectInfo, kEffectCount> table = {{
      {1, "bomb explosion", BombExplosion},
      {2, "blast", Blast},
      {3, "ship explosion", ShipExplosion},
      {4, "engine", Engine},
      {5, "transparency", Transparency},
      {6, "invincibility", Invincibility},
      {7, "disable gravity", DisableGravity},
      {8, "rotating shield", RotatingShield},
      {9, "reverse gravity", ReverseGravity},
  }};
  return table;
}
