// The nine synthesised sound effects as built: valid WAV files that Allegro
// reads as samples, audible, of sensible lengths, the engine loop without a
// seam, the ship explosion fit to be sped up, and nine different sounds.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "support/headless.h"

namespace {

struct Wav {
  int rate = 0;
  int bits = 0;
  int channels = 0;
  std::vector<double> samples;  // -1 .. 1
};

uint32_t Le(const std::string &bytes, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

void DecodePcm(const std::string &bytes, size_t at, size_t size, Wav *wav) {
  size_t width = wav->bits / 8;
  for (size_t i = 0; i + width <= size; i += width) {
    if (wav->bits == 8) {
      wav->samples.push_back((static_cast<unsigned char>(bytes[at + i]) - 128) / 128.0);
    } else {
      wav->samples.push_back(static_cast<int16_t>(Le(bytes, at + i, 2)) / 32768.0);
    }
  }
}

// Parses a RIFF/WAVE file chunk by chunk, never reading past its end; the
// failure, if any, is described in *error.
bool ParseWav(const std::string &bytes, Wav *wav, std::string *error) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    *error = "not a RIFF/WAVE file";
    return false;
  }
  bool have_format = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    std::string id = bytes.substr(at, 4);
    size_t size = Le(bytes, at + 4, 4);
    if (size > bytes.size() - at - 8) {
      *error = "chunk " + id + " runs past the end of the file";
      return false;
    }
    if (id == "fmt " && size >= 16) {
      if (Le(bytes, at + 8, 2) != 1) {
        *error = "not PCM";
        return false;
      }
      wav->channels = static_cast<int>(Le(bytes, at + 10, 2));
      wav->rate = static_cast<int>(Le(bytes, at + 12, 4));
      wav->bits = static_cast<int>(Le(bytes, at + 22, 2));
      have_format = true;
    } else if (id == "data" && have_format && (wav->bits == 8 || wav->bits == 16)) {
      DecodePcm(bytes, at + 8, size, wav);
    }
    at += 8 + size + (size & 1);
  }
  if (!have_format || wav->samples.empty()) {
    *error = "no format or no sample data";
    return false;
  }
  return true;
}

std::string EffectPath(const char *file) {
  return std::string(VORTANA_BINARY_DIR) + "/tools/sfx/wav/" + file;
}

struct EffectCase {
  int object;
  const char *file;
  double min_seconds, max_seconds;
};

// Data-file objects 1..9. Explosions ring out; the ship explosion must still
// last a quarter second at four times its pitch; pickups are short.
const EffectCase kEffects[] = {
    {1, "sfx_bomb.wav", 1.2, 3.0},          {2, "sfx_blast.wav", 0.3, 1.2},
    {3, "sfx_shipexplode.wav", 1.0, 2.5},   {4, "sfx_engine.wav", 0.25, 2.0},
    {5, "sfx_transparency.wav", 0.3, 1.5},  {6, "sfx_invincibility.wav", 0.3, 1.5},
    {7, "sfx_nogravity.wav", 0.3, 1.5},     {8, "sfx_shield.wav", 0.3, 1.5},
    {9, "sfx_reversegravity.wav", 0.3, 1.5},
};

Wav LoadEffect(const char *file) {
  Wav wav;
  std::string error;
  std::string bytes = ReadFileBytes(EffectPath(file));
  EXPECT_TRUE(ParseWav(bytes, &wav, &error)) << file << ": " << error;
  return wav;
}

double Rms(const std::vector<double> &s, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; i++) sum += s[i] * s[i];
  return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

TEST(SoundEffects, EveryEffectIsAnAudibleMonoPcmWavOfItsLength) {
  for (const EffectCase &c : kEffects) {
    SCOPED_TRACE(c.file);
    Wav wav = LoadEffect(c.file);
    ASSERT_FALSE(wav.samples.empty());
    EXPECT_EQ(wav.channels, 1);
    EXPECT_TRUE(wav.bits == 8 || wav.bits == 16);
    EXPECT_GE(wav.rate, 11025);
    EXPECT_LE(wav.rate, 44100);
    double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
    EXPECT_GE(seconds, c.min_seconds);
    EXPECT_LE(seconds, c.max_seconds);
    double peak = 0.0;
    for (double v : wav.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3) << "too quiet for a game that plays it at a quarter volume";
    EXPECT_LT(peak, 0.999) << "clipped";
    EXPECT_GT(Rms(wav.samples, 0, wav.samples.size()), 0.03);
  }
}

// The five pickups follow each other in play at the same volume: none may
// stand out or vanish beside the others.
TEST(SoundEffects, PickupsAreEquallyLoud) {
  std::vector<double> levels;
  for (const EffectCase &c : kEffects) {
    if (c.object < 5) continue;
    Wav wav = LoadEffect(c.file);
    levels.push_back(20.0 * std::log10(Rms(wav.samples, 0, wav.samples.size()) + 1e-9));
  }
  ASSERT_EQ(levels.size(), 5u);
  auto [low, high] = std::minmax_element(levels.begin(), levels.end());
  EXPECT_LT(*high - *low, 3.0) << "loudest " << *high << " dB, softest " << *low << " dB";
}

// One-shot effects must fade out: a sample that stops on a large value
// clicks. The engine is a loop and is checked on its own.
TEST(SoundEffects, OneShotEffectsEndInSilence) {
  for (const EffectCase &c : kEffects) {
    if (c.object == 4) continue;
    SCOPED_TRACE(c.file);
    Wav wav = LoadEffect(c.file);
    ASSERT_GT(wav.samples.size(), 100u);
    size_t n = wav.samples.size();
    EXPECT_LT(std::fabs(wav.samples[n - 1]), 0.002);
    EXPECT_LT(Rms(wav.samples, n - wav.rate / 100, n), 0.01);
  }
}

// Allegro's own WAV reader (the one the data-file packer grabs with) takes
// every file, with the length and rate the header promises, and plays it
// whole as a loop.
TEST(SoundEffects, AllegroLoadsEveryEffectAsASample) {
  for (const EffectCase &c : kEffects) {
    SCOPED_TRACE(c.file);
    Wav wav = LoadEffect(c.file);
    SAMPLE *sample = load_sample(EffectPath(c.file).c_str());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->len, wav.samples.size());
    EXPECT_EQ(sample->freq, wav.rate);
    EXPECT_EQ(sample->bits, wav.bits);
    EXPECT_EQ(sample->stereo, 0);
    EXPECT_EQ(sample->loop_start, 0u);
    EXPECT_EQ(sample->loop_end, sample->len);
    destroy_sample(sample);
  }
}

// A loop's seam is clean when the step from its last sample to its first is
// no larger than the sound's largest step (a click is a jump beyond all
// others), the change of slope there is an ordinary one (no corner), and
// the level does not drop or swell across it.
::testing::AssertionResult LoopsSmoothly(const std::vector<double> &s, int rate) {
  size_t n = s.size();
  if (n < 1000) return ::testing::AssertionFailure() << "too short for a loop";
  std::vector<double> steps, bends;
  for (size_t i = 1; i < n; i++) steps.push_back(std::fabs(s[i] - s[i - 1]));
  for (size_t i = 2; i < n; i++) bends.push_back(std::fabs(s[i] - 2 * s[i - 1] + s[i - 2]));
  std::sort(steps.begin(), steps.end());
  std::sort(bends.begin(), bends.end());
  double step_max = steps.back();
  double bend_p99 = bends[bends.size() * 99 / 100];
  double jump = std::fabs(s[0] - s[n - 1]);
  double bend = std::max(std::fabs(s[0] - 2 * s[n - 1] + s[n - 2]), std::fabs(s[1] - 2 * s[0] + s[n - 1]));
  if (jump > step_max) return ::testing::AssertionFailure() << "jump " << jump << " > " << step_max;
  if (bend > bend_p99) return ::testing::AssertionFailure() << "bend " << bend << " > " << bend_p99;
  size_t w = std::min<size_t>(n / 4, static_cast<size_t>(rate / 10));
  double middle = Rms(s, n / 2 - w, n / 2 + w);
  double seam = std::sqrt((Rms(s, n - w, n) * Rms(s, n - w, n) + Rms(s, 0, w) * Rms(s, 0, w)) / 2);
  if (std::fabs(seam / middle - 1.0) > 0.35)
    return ::testing::AssertionFailure() << "level " << seam << " at the seam, " << middle << " inside";
  return ::testing::AssertionSuccess();
}

std::vector<double> SineLoop(double cycles, size_t n) {
  std::vector<double> s(n);
  for (size_t i = 0; i < n; i++) s[i] = 0.5 * std::sin(2.0 * M_PI * cycles * i / n);
  return s;
}

// The measure itself: whole periods loop cleanly, a half period short clicks.
TEST(SoundEffects, SeamMeasureTellsWholePeriodsFromBrokenOnes) {
  EXPECT_TRUE(LoopsSmoothly(SineLoop(55.0, 22050), 22050));
  EXPECT_FALSE(LoopsSmoothly(SineLoop(55.5, 22050), 22050));
  EXPECT_FALSE(LoopsSmoothly(SineLoop(55.25, 22050), 22050));
}

// The engine plays looped for a whole game, at pitches 1000 to 2200.
TEST(SoundEffects, EngineLoopsWithoutASeam) {
  Wav wav = LoadEffect("sfx_engine.wav");
  EXPECT_TRUE(LoopsSmoothly(wav.samples, wav.rate));
}

void Fft(std::vector<std::complex<double>> &a) {
  size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; i++) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> w = std::polar(1.0, -2.0 * M_PI / len);
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wn = 1.0;
      for (size_t k = 0; k < len / 2; k++, wn *= w) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wn;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Share of the signal's energy above the given frequency.
double EnergyAbove(const Wav &wav, double hz) {
  size_t n = 1;
  while (n < wav.samples.size()) n <<= 1;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < wav.samples.size(); i++) a[i] = wav.samples[i];
  Fft(a);
  double above = 0.0, total = 0.0;
  for (size_t k = 1; k < n / 2; k++) {
    double e = std::norm(a[k]);
    total += e;
    if (k * static_cast<double>(wav.rate) / n > hz) above += e;
  }
  return total > 0 ? above / total : 0.0;
}

// The crash plays the ship explosion at four times its rate: whatever lies
// above a quarter of the output's Nyquist frequency (44.1 kHz output) would
// fold back as hiss, so almost nothing may lie above 5.5 kHz.
TEST(SoundEffects, ShipExplosionSurvivesFourTimesItsPitch) {
  Wav wav = LoadEffect("sfx_shipexplode.wav");
  EXPECT_LT(EnergyAbove(wav, 5512.0), 0.001);
  // The blast, never sped up, is a bright full-range sound: the measure
  // tells the two kinds apart.
  EXPECT_GT(EnergyAbove(LoadEffect("sfx_blast.wav"), 5512.0), 0.01);
}

// No two effects are the same sound, nor one a louder or softer copy of
// another: the correlation of any two over their common length stays low.
TEST(SoundEffects, TheNineAreDifferentSounds) {
  std::vector<Wav> all;
  for (const EffectCase &c : kEffects) all.push_back(LoadEffect(c.file));
  for (size_t a = 0; a < all.size(); a++) {
    for (size_t b = a + 1; b < all.size(); b++) {
      SCOPED_TRACE(std::string(kEffects[a].file) + " vs " + kEffects[b].file);
      size_t n = std::min(all[a].samples.size(), all[b].samples.size());
      double ab = 0, aa = 0, bb = 0;
      for (size_t i = 0; i < n; i++) {
        ab += all[a].samples[i] * all[b].samples[i];
        aa += all[a].samples[i] * all[a].samples[i];
        bb += all[b].samples[i] * all[b].samples[i];
      }
      ASSERT_GT(aa * bb, 0.0);
      EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb), 0.5);
    }
  }
}

}  // namespace
