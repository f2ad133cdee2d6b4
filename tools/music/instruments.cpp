// Sound design of the module instruments. Deterministic: fixed seeds only.
#include "instruments.h"

#include <algorithm>
#include <cmath>

#include "exactmath.h"

using synth::AttackDecay;
using synth::Buffer;
using synth::kPi;
using synth::Osc;
using synth::Rng;
using synth::Svf;

namespace instruments {

namespace {

constexpr double R = kRate;

size_t Samples(double seconds) { return static_cast<size_t>(seconds * R); }

// Relative note and finetune (1/128 semitone) from a shift in semitones.
void ApplyShift(xm::Sample &sample, double semitones) {
  int rel = static_cast<int>(std::lround(semitones));
  int fine = static_cast<int>(std::lround((semitones - rel) * 128.0));
  sample.relative_note = static_cast<int8_t>(std::clamp(rel, -96, 95));
  sample.finetune = static_cast<int8_t>(std::clamp(fine, -128, 127));
}

xm::Instrument OneShot(const char *name, Buffer buf, uint8_t volume) {
  xm::Instrument ins;
  ins.name = name;
  synth::FadeEnds(buf, 0, Samples(0.005));
  ins.sample.data = ToPcm(buf);
  ins.sample.volume = volume;
  TuneToRate(ins.sample, R);
  return ins;
}

// A pitched instrument that rings out without a loop.
xm::Instrument Pitched(const char *name, Buffer buf, double freq) {
  xm::Instrument ins;
  ins.name = name;
  ins.sample.data = ToPcm(buf);
  TuneToPitch(ins.sample, R, freq);
  return ins;
}

// A sustained instrument: the loop covers [loop_start, end of buf). The
// loop's mean is taken off the whole sample: a pulse wave's offset would
// thump at every note on and off and waste headroom in the mix.
xm::Instrument Sustained(const char *name, Buffer buf, size_t loop_start, double freq) {
  double sum = 0.0;
  for (size_t i = loop_start; i < buf.size(); i++) sum += buf[i];
  float mean = static_cast<float>(sum / (buf.size() - loop_start));
  for (float &v : buf) v -= mean;
  xm::Instrument ins;
  ins.name = name;
  ins.sample.data = ToPcm(buf);
  ins.sample.loop_start = static_cast<uint32_t>(loop_start);
  ins.sample.loop_length = static_cast<uint32_t>(buf.size() - loop_start);
  TuneToPitch(ins.sample, R, freq);
  return ins;
}

// Six square waves at inharmonic ratios: the metal of hats and cymbals.
double Metal(Osc *osc, double scale) {
  static const double ratios[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  double v = 0.0;
  for (int k = 0; k < 6; k++) v += osc[k].Pulse(ratios[k] * scale, R, 0.5);
  return v / 6.0;
}

Buffer Cymbal(double seconds, double decay, double highpass, uint32_t seed) {
  Buffer out(Samples(seconds));
  Rng rng(seed);
  Osc osc[6];
  Svf hp1, hp2, air;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double src = 0.55 * Metal(osc, 2.0) + 0.45 * rng.Uniform();
    hp1.Step(src, R, highpass, 0.7);
    hp2.Step(hp1.high, R, highpass, 0.7);
    air.Step(hp2.high, R, 10000.0, 0.6);
    out[i] = static_cast<float>((0.6 * hp2.high + 0.8 * air.band) * AttackDecay(t, 0.0008, decay));
  }
  return out;
}

// Saws at whole numbers of cycles per loop: every voice repeats exactly
// after loop samples, so the loop is seamless, while their small
// differences in pitch give the chorus of a section of players.
Buffer Ensemble(size_t total, size_t loop, const std::vector<int> &cycles, const std::vector<double> &gains,
                uint32_t seed) {
  Buffer out(total, 0.0f);
  Rng rng(seed);
  for (size_t v = 0; v < cycles.size(); v++) {
    Osc osc;
    osc.phase = rng.Unit();
    double freq = cycles[v] * R / loop;
    for (size_t i = 0; i < total; i++) out[i] += static_cast<float>(gains[v] * osc.Saw(freq, R));
  }
  return out;
}

// A low-pass whose cutoff falls from start to end over settle seconds and
// then stays put, so that the loop after it repeats exactly.
void SweepLowPass(Buffer &buf, double start, double end, double settle, double q) {
  Svf filter;
  for (size_t i = 0; i < buf.size(); i++) {
    double left = std::max(0.0, 1.0 - (i / R) / settle);
    filter.Step(buf[i], R, end + (start - end) * left * left, q);
    buf[i] = static_cast<float>(filter.low);
  }
}

}  // namespace

void TuneToRate(xm::Sample &sample, double rate) { ApplyShift(sample, 12.0 * exact::Log2(rate / 8363.0)); }

void TuneToPitch(xm::Sample &sample, double rate, double freq) {
  ApplyShift(sample, 12.0 * exact::Log2(440.0 * rate / (8363.0 * freq)) - 9.0);
}

std::vector<int16_t> ToPcm(Buffer buf) {
  synth::Normalize(buf, 0.9);
  std::vector<int16_t> pcm(buf.size());
  for (size_t i = 0; i < buf.size(); i++)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(buf[i], -1.0f, 1.0f) * 32767.0f));
  return pcm;
}

// A punchy kick: a sine dropping from 160 to 48 Hz, a click on top.
xm::Instrument Kick(void) {
  Buffer out(Samples(0.45));
  Osc body;
  Rng rng(0x4B1C);
  Svf click;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double tone = body.Sine(48.0 + 112.0 * exact::Exp(-t / 0.028), R) * AttackDecay(t, 0.001, 0.17);
    click.Step(rng.Uniform(), R, 3500.0, 0.7);
    out[i] = static_cast<float>(tone + 0.35 * click.high * exact::Exp(-t / 0.004));
  }
  synth::Saturate(out, 1.6);
  return OneShot("kick", out, 64);
}

// A snare: two drum-head tones under a bright burst of snares.
xm::Instrument Snare(void) {
  Buffer out(Samples(0.32));
  Osc head1, head2;
  Rng rng(0x5A4E);
  Svf wires, body;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double tone = (head1.Sine(186.0, R) + 0.6 * head2.Sine(331.0, R)) * AttackDecay(t, 0.001, 0.05);
    double noise = rng.Uniform();
    wires.Step(noise, R, 5000.0, 0.6);
    body.Step(noise, R, 1800.0, 0.8);
    double snares = (wires.band + 0.5 * body.band) * AttackDecay(t, 0.001, 0.1);
    out[i] = static_cast<float>(0.8 * tone + 1.3 * snares);
  }
  synth::Saturate(out, 1.4);
  return OneShot("snare", out, 64);
}

// A hand clap: three quick slaps, then the room.
xm::Instrument Clap(void) {
  Buffer out(Samples(0.35));
  Rng rng(0xC1A9);
  Svf band;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double env = 0.0;
    for (int k = 0; k < 3; k++) env = std::max(env, AttackDecay(t - 0.011 * k, 0.0005, 0.006));
    env = std::max(env, AttackDecay(t - 0.033, 0.001, 0.09) * 0.8);
    band.Step(rng.Uniform(), R, 1300.0, 1.1);
    out[i] = static_cast<float>(band.band * env);
  }
  return OneShot("clap", out, 64);
}

xm::Instrument ClosedHat(void) { return OneShot("closed hat", Cymbal(0.12, 0.025, 7000.0, 0xC4A7), 64); }

xm::Instrument OpenHat(void) { return OneShot("open hat", Cymbal(0.5, 0.16, 6500.0, 0x0FE4), 64); }

xm::Instrument Crash(void) {
  Buffer out = Cymbal(1.8, 0.55, 3500.0, 0xC7A5);
  synth::FadeEnds(out, 0, Samples(0.3));
  return OneShot("crash", out, 64);
}

// A tom tuned to A2, playable at any pitch for fills.
xm::Instrument Tom(void) {
  Buffer out(Samples(0.5));
  Osc body;
  Rng rng(0x70A1);
  Svf stick;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double tone = body.Sine(110.0 * (1.0 + 0.45 * exact::Exp(-t / 0.04)), R) * AttackDecay(t, 0.001, 0.2);
    stick.Step(rng.Uniform(), R, 2500.0, 0.9);
    out[i] = static_cast<float>(tone + 0.25 * stick.band * exact::Exp(-t / 0.01));
  }
  synth::Saturate(out, 1.3);
  xm::Instrument ins = OneShot("tom", out, 64);
  TuneToPitch(ins.sample, R, 110.0);
  return ins;
}

// A timpani tuned to G2: the kettle's slightly inharmonic partials, a soft
// mallet thud and a long ring.
xm::Instrument Timpani(void) {
  const double base = 98.0;
  const double ratios[5] = {1.0, 1.504, 1.742, 2.0, 2.245};
  const double levels[5] = {1.0, 0.5, 0.25, 0.3, 0.15};
  Buffer out(Samples(1.6));
  Osc partial[5];
  Rng rng(0x7141);
  Svf mallet;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double drop = 1.0 + 0.03 * exact::Exp(-t / 0.05);
    double v = 0.0;
    for (int k = 0; k < 5; k++)
      v += levels[k] * partial[k].Sine(base * ratios[k] * drop, R) * AttackDecay(t, 0.003, 0.9 / (1 + k));
    mallet.Step(rng.Uniform(), R, 400.0, 0.8);
    out[i] = static_cast<float>(v + 0.6 * mallet.low * exact::Exp(-t / 0.03));
  }
  synth::FadeEnds(out, 0, Samples(0.3));
  xm::Instrument ins = OneShot("timpani", out, 64);
  TuneToPitch(ins.sample, R, base);
  return ins;
}

// A growling synth bass at C2: saw and square through a filter that snaps
// shut after the attack; loops over eight periods.
xm::Instrument Bass(void) {
  const size_t period = 674;  // 44100 / 674 = 65.43 Hz
  const size_t start = Samples(0.2);
  Buffer out(start + 8 * period);
  Osc saw, square, sub;
  double freq = R / period;
  for (size_t i = 0; i < out.size(); i++)
    out[i] = static_cast<float>(0.6 * saw.Saw(freq, R) + 0.35 * square.Pulse(freq, R, 0.5) + 0.5 * sub.Sine(freq, R));
  SweepLowPass(out, 3200.0, 520.0, 0.12, 1.4);
  synth::Saturate(out, 1.5);
  xm::Instrument ins = Sustained("bass", out, start, freq);
  ins.volume = {{{0, 64}, {5, 54}, {30, 44}}, 2};
  ins.fadeout = 3000;
  return ins;
}

// A warm pad at C4: five detuned saws and a sub-octave sine, softened.
xm::Instrument Pad(void) {
  const size_t loop = static_cast<size_t>(R);
  const size_t start = Samples(0.3);
  Buffer out = Ensemble(start + loop, loop, {258, 260, 262, 264, 266}, {0.45, 0.8, 1.0, 0.8, 0.45}, 0xFAD);
  Osc sub;
  for (size_t i = 0; i < out.size(); i++) out[i] += static_cast<float>(0.8 * sub.Sine(131.0, R));
  SweepLowPass(out, 1900.0, 1900.0, 0.01, 0.7);
  xm::Instrument ins = Sustained("pad", out, start, 262.0);
  ins.volume = {{{0, 0}, {14, 64}, {40, 50}}, 2};
  ins.fadeout = 700;
  return ins;
}

// A singing lead at C5: a narrow pulse and a saw a few cents apart.
xm::Instrument Lead(void) {
  const size_t loop = Samples(0.5);
  const size_t start = Samples(0.1);
  Buffer out(start + loop);
  Osc pulse, saw;
  for (size_t i = 0; i < out.size(); i++)
    out[i] = static_cast<float>(0.7 * pulse.Pulse(262.0 * R / loop, R, 0.3) + 0.5 * saw.Saw(263.0 * R / loop, R));
  SweepLowPass(out, 4200.0, 4200.0, 0.01, 1.0);
  xm::Instrument ins = Sustained("lead", out, start, 262.0 * R / loop);
  ins.volume = {{{0, 64}, {6, 58}, {60, 46}}, 2};
  ins.fadeout = 1400;
  ins.vibrato_type = 0;
  ins.vibrato_sweep = 48;
  ins.vibrato_depth = 5;
  ins.vibrato_rate = 10;
  return ins;
}

// A plucked string at C4 (Karplus-Strong): a burst of soft noise
// recirculating through a damped delay line of one period.
xm::Instrument Pluck(void) {
  const size_t period = 168;
  Buffer out(Samples(1.0));
  Rng rng(0x9C);
  Svf soft;
  for (size_t i = 0; i < out.size(); i++) {
    double excite = 0.0;
    if (i < period) {
      soft.Step(rng.Uniform(), R, 3500.0, 0.7);
      excite = soft.low * 3.0;
    }
    double fed = i > period ? 0.4985 * (out[i - period] + out[i - period - 1]) : 0.0;
    out[i] = static_cast<float>(excite + fed);
  }
  return Pitched("pluck", out, R / (period + 0.5));
}

// A glassy FM bell at C5.
xm::Instrument Bell(void) {
  const double freq = 523.25;
  Buffer out(Samples(1.6));
  Osc mod;
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double index = 1.8 * exact::Exp(-t / 0.3) + 0.3;
    out[i] = static_cast<float>(exact::Sin(2.0 * kPi * phase + index * mod.Sine(freq * 3.5, R)) * AttackDecay(t, 0.002, 0.5));
    phase += freq / R;
    phase -= std::floor(phase);
  }
  synth::FadeEnds(out, 0, Samples(0.2));
  return Pitched("bell", out, freq);
}

// Brass at C4: three saws whose filter blares open at the attack and
// settles to a round tone for the loop.
xm::Instrument Brass(void) {
  const size_t loop = static_cast<size_t>(R);
  const size_t start = Samples(0.3);
  Buffer out = Ensemble(start + loop, loop, {261, 262, 263}, {0.7, 1.0, 0.7}, 0xB4A5);
  SweepLowPass(out, 5200.0, 1700.0, 0.22, 1.3);
  synth::Saturate(out, 1.3);
  xm::Instrument ins = Sustained("brass", out, start, 262.0);
  ins.volume = {{{0, 20}, {3, 64}, {10, 52}, {60, 48}}, 3};
  ins.fadeout = 1200;
  ins.vibrato_sweep = 64;
  ins.vibrato_depth = 3;
  ins.vibrato_rate = 9;
  return ins;
}

// Strings at C4: three saws with a gentle vibrato of five whole cycles per
// loop (so each voice still makes a whole number of cycles), thinned below
// and softened above.
xm::Instrument Strings(void) {
  const size_t loop = static_cast<size_t>(R);
  const size_t start = Samples(0.3);
  const int cycles[3] = {260, 262, 264};
  Buffer out(start + loop, 0.0f);
  Rng rng(0x5791);
  for (int v = 0; v < 3; v++) {
    Osc osc;
    osc.phase = rng.Unit();
    for (size_t i = 0; i < out.size(); i++) {
      double t = static_cast<double>(i) / loop;
      double freq = cycles[v] * R / loop + 1.6 * exact::Cos(2.0 * kPi * (5.0 * t + v / 3.0));
      out[i] += static_cast<float>(osc.Saw(freq, R));
    }
  }
  Svf thin;
  for (float &v : out) {
    thin.Step(v, R, 180.0, 0.7);
    v = static_cast<float>(thin.high);
  }
  SweepLowPass(out, 3000.0, 3000.0, 0.01, 0.7);
  xm::Instrument ins = Sustained("strings", out, start, 262.0);
  ins.volume = {{{0, 0}, {24, 64}, {60, 56}}, 2};
  ins.fadeout = 500;
  return ins;
}

// A glockenspiel at C6: a struck bar's partials, the high ones short.
xm::Instrument Glock(void) {
  const double freq = 1046.5;
  const double ratios[4] = {1.0, 2.76, 5.40, 8.93};
  const double decays[4] = {0.8, 0.25, 0.1, 0.05};
  Buffer out(Samples(1.2));
  Osc partial[4];
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / R;
    double v = 0.0;
    for (int k = 0; k < 4; k++) v += partial[k].Sine(freq * ratios[k], R) * AttackDecay(t, 0.001, decays[k]) / (1 + k);
    out[i] = static_cast<float>(v);
  }
  synth::FadeEnds(out, 0, Samples(0.2));
  return Pitched("glockenspiel", out, freq);
}

}  // namespace instruments
