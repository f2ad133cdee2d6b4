// The two XM modules as built: well-formed headers, loadable by DUMB, as
// long as promised before they repeat, audible all the way through and not
// clipped at the game's playback volume.
#include <dumb.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/headless.h"

namespace {

struct ModuleCase {
  const char *file;
  double min_seconds, max_seconds;  // until the song loops
  int min_channels;
};

// The menu module plays for minutes on end: over a minute before it
// repeats; the victory module accompanies a scene of about eleven seconds
// and then loops as long as the player stays.
const ModuleCase kModules[] = {
    {"tz_ctech.xm", 60.0, 240.0, 8},
    {"stal-rem.xm", 20.0, 180.0, 8},
};

constexpr int kRate = 44100;
constexpr float kGameVolume = 0.5f;  // the volume the game streams at

std::string ModulePath(const char *file) { return std::string(VORTANA_GAME_DIR) + "/" + file; }

uint32_t Le(const std::string &b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Renders the module once through, as the game's stream would (stereo,
// 44.1 kHz, 16 bits, half volume), until it loops; calls sink with each
// block of interleaved samples. Returns the number of frames rendered.
template <typename Sink>
long RenderOnce(DUH *duh, Sink sink) {
  DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 2, 0);
  if (!sr) return -1;
  dumb_it_set_loop_callback(duh_get_it_sigrenderer(sr), dumb_it_callback_terminate, nullptr);
  std::vector<int16_t> block(2 * 4096);
  long frames = 0;
  for (;;) {
    long n = duh_render(sr, 16, 0, kGameVolume, 65536.0f / kRate, 4096, block.data());
    sink(block.data(), n);
    frames += n;
    if (n < 4096 || frames > 600L * kRate) break;
  }
  duh_end_sigrenderer(sr);
  return frames;
}

class MusicModules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dumb_register_stdfiles(); }
};

TEST_F(MusicModules, HeadersAreFastTrackerModulesWithSeveralChannels) {
  for (const ModuleCase &c : kModules) {
    SCOPED_TRACE(c.file);
    std::string b = ReadFileBytes(ModulePath(c.file));
    ASSERT_GE(b.size(), 336u) << "missing or shorter than an XM header";
    EXPECT_EQ(b.substr(0, 17), "Extended Module: ");
    EXPECT_EQ(static_cast<unsigned char>(b[37]), 0x1A);
    EXPECT_EQ(Le(b, 58, 2), 0x0104u);
    uint32_t orders = Le(b, 64, 2), channels = Le(b, 68, 2), patterns = Le(b, 70, 2), instruments = Le(b, 72, 2);
    EXPECT_GE(channels, static_cast<uint32_t>(c.min_channels));
    EXPECT_EQ(channels % 2, 0u) << "FastTracker 2 plays only even channel counts";
    EXPECT_GE(instruments, 6u);
    ASSERT_GE(orders, 1u);
    ASSERT_LE(orders, 256u);
    for (uint32_t i = 0; i < orders; i++) EXPECT_LT(Le(b, 80 + i, 1), patterns) << "order " << i;
  }
}

// DUMB's own run-through length and an actual rendering agree, and both
// fall in the range the scene needs.
TEST_F(MusicModules, DumbLoadsEachModuleWithTheExpectedLength) {
  for (const ModuleCase &c : kModules) {
    SCOPED_TRACE(c.file);
    DUH *duh = dumb_load_xm(ModulePath(c.file).c_str());
    ASSERT_NE(duh, nullptr);
    double announced = duh_get_length(duh) / 65536.0;
    EXPECT_GE(announced, c.min_seconds);
    EXPECT_LE(announced, c.max_seconds);
    long frames = RenderOnce(duh, [](const int16_t *, long) {});
    EXPECT_NEAR(static_cast<double>(frames) / kRate, announced, 0.1);
    unload_duh(duh);
  }
}

// No stretch of ten seconds is silent, and nothing reaches full scale at the
// game's volume (DUMB clips what would exceed it).
TEST_F(MusicModules, AudibleThroughoutAndNeverClipped) {
  for (const ModuleCase &c : kModules) {
    SCOPED_TRACE(c.file);
    DUH *duh = dumb_load_xm(ModulePath(c.file).c_str());
    ASSERT_NE(duh, nullptr);
    std::vector<double> window_rms;
    double sum = 0.0;
    long in_window = 0;
    int peak = 0;
    RenderOnce(duh, [&](const int16_t *s, long frames) {
      for (long i = 0; i < 2 * frames; i++) {
        sum += static_cast<double>(s[i]) * s[i];
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        if (++in_window == 2L * 10 * kRate) {
          window_rms.push_back(std::sqrt(sum / in_window) / 32768.0);
          sum = 0.0;
          in_window = 0;
        }
      }
    });
    if (in_window >= 2L * 5 * kRate) window_rms.push_back(std::sqrt(sum / in_window) / 32768.0);
    ASSERT_FALSE(window_rms.empty());
    for (size_t w = 0; w < window_rms.size(); w++)
      EXPECT_GT(20.0 * std::log10(window_rms[w] + 1e-12), -32.0) << "window " << w << " is nearly silent";
    EXPECT_LT(peak, 32767) << "clipped";
    EXPECT_GT(peak, 32768 / 4) << "too quiet overall";
    unload_duh(duh);
  }
}

}  // namespace
