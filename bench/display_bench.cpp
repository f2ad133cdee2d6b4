// The display pipeline's pixel work on memory bitmaps: each scaler alone, the
// smoothing pass alone, RenderScreen through every filter with and without
// smoothing, and RenderScreen on a 32-bit desktop screen. Every figure also
// carries x_memcpy, its time over a plain memcpy of the same output frame
// (614,400 bytes at 640 x 480, 153,600 at 320 x 240, the picture rectangle's
// bytes on a desktop), and BM_Memcpy gives that floor on its own.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/display.h"
#include "platform/global.h"
#include "app/main.h"
#include "presentation/scalers/kernels.h"
#include "presentation/scalers/scalers.h"
#include "support/headless.h"

namespace {

// CPU time of this thread in nanoseconds: on a shared machine it is steadier
// than the wall clock, and the floor is measured the same way.
double ThreadNanos(void) {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// Time of one memcpy of `bytes` between two warm buffers: the median of
// eleven batches, measured right after the benchmark it is compared with.
double MemcpyNanos(size_t bytes) {
  std::vector<char> from(bytes, 1), to(bytes, 0);
  const int per_batch = std::max<int>(1, static_cast<int>(20000000 / bytes));
  std::vector<double> batches;
  for (int b = 0; b < 11; b++) {
    double start = ThreadNanos();
    for (int i = 0; i < per_batch; i++) {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::ClobberMemory();
    }
    batches.push_back((ThreadNanos() - start) / per_batch);
  }
  std::nth_element(batches.begin(), batches.begin() + 5, batches.end());
  return batches[5];
}

// Runs the body once per iteration and reports its CPU time per frame over
// the memcpy floor of the same output frame.
template <typename Body>
void RunAgainstFloor(benchmark::State &state, size_t frame_bytes, Body body) {
  double start = ThreadNanos();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  double per_frame = (ThreadNanos() - start) / static_cast<double>(state.iterations());
  state.counters["x_memcpy"] = per_frame / MemcpyNanos(frame_bytes);
}

constexpr size_t kBigFrame = 640 * 480 * 2;
constexpr size_t kSmallFrame = 320 * 240 * 2;

// A frame like the game's: a dark sky, a cave of textured walls in blocks of
// 16, a few sprites and a HUD strip; or, with `noise`, every pixel random
// (the worst case for anything that looks for equal neighbours).
void DrawFrame(BITMAP *b, bool noise) {
  std::mt19937 rng(2024);
  if (noise) {
    for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++) putpixel(b, x, y, makecol(rng() & 255, rng() & 255, rng() & 255));
    return;
  }
  clear_to_color(b, makecol(0, 0, 16));
  const int rock[4] = {makecol(90, 60, 40), makecol(110, 75, 50), makecol(70, 50, 30),
                       makecol(130, 95, 60)};
  for (int bx = 0; bx < b->w / 16; bx++) {
    int top = 2 + static_cast<int>(rng() % 3);
    int bottom = 11 + static_cast<int>(rng() % 3);
    for (int by = 0; by < 14; by++) {
      if (by >= top && by < bottom) continue;
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) putpixel(b, bx * 16 + x, by * 16 + y, rock[rng() % 4]);
    }
  }
  for (int k = 0; k < 6; k++)
    circlefill(b, 40 + 45 * k, 110, 6, makecol(255, 200 - 30 * k, 40 * k));
  rectfill(b, 0, 224, b->w - 1, b->h - 1, makecol(40, 40, 60));
  textout_ex(b, font, "SCORE 0012345", 8, 228, makecol(255, 255, 255), -1);
}

// Prepares the frame bitmaps for one filter and restores the defaults after.
// The screen is the filter's window at 16 bits, or the w x h desktop given at
// 32.
struct Presentation {
  Presentation(int filter, int smoothing, int w = 0, int h = 0) {
    saved = Settings;
    Settings.filter = filter;
    Settings.vsync = 0;
    if (w)
      SetHeadlessScreen(w, h, 32);
    else
      SetHeadlessScreen(filter == FILTER_NORMAL ? 320 : 640, filter == FILTER_NORMAL ? 240 : 480);
    Init_2xSaI(16);
    filtering = smoothing;
    rendershake = 0;
    DrawFrame(buffer, false);
  }
  ~Presentation() {
    Settings = saved;
    filtering = 0;
    SetHeadlessScreen(320, 240);
  }
  Presentation(const Presentation &) = delete;
  Presentation &operator=(const Presentation &) = delete;
  SettingsRecord saved;
};

void BM_Memcpy(benchmark::State &state) {
  size_t bytes = static_cast<size_t>(state.range(0));
  std::vector<char> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Memcpy)->Arg(kSmallFrame)->Arg(kBigFrame);

// One 320 x 240 frame doubled into 640 x 480. Arguments: random pixels
// instead of the game-like frame; the kernels that take sixteen pixels at a
// time (AVX2, what the game runs where it can) instead of eight.
template <void (*Scale)(BITMAP *, BITMAP *, int, int, int, int, int, int)>
void BM_Scaler(benchmark::State &state) {
  bool wide = state.range(1) != 0;
  if (scalers::UseWideKernels(wide) != wide) {
    state.SkipWithError("this machine has no AVX2");
    return;
  }
  Init_2xSaI(16);
  Bitmap src(320, 240);
  Bitmap dest(640, 480);
  DrawFrame(src.bmp, state.range(0) != 0);
  RunAgainstFloor(state, kBigFrame, [&] { Scale(src.bmp, dest.bmp, 0, 0, 0, 0, 320, 240); });
  scalers::UseWideKernels(true);
}
BENCHMARK_TEMPLATE(BM_Scaler, Super2xSaI)->ArgNames({"noise", "wide"})->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK_TEMPLATE(BM_Scaler, SuperEagle)->ArgNames({"noise", "wide"})->ArgsProduct({{0, 1}, {0, 1}});

// The smoothing pass alone; argument 1: random pixels.
void BM_FilterBuffer(benchmark::State &state) {
  DrawFrame(buffer, state.range(0) != 0);
  RunAgainstFloor(state, kSmallFrame, [] { FilterBuffer(); });
}
BENCHMARK(BM_FilterBuffer)->ArgName("noise")->Arg(0)->Arg(1);

// A whole presentation with every row written (as in play); arguments: the
// filter (1 NORMAL .. 5 DOUBLESLOW) and smoothing off or on.
void BM_RenderScreen(benchmark::State &state) {
  int filter = static_cast<int>(state.range(0));
  Presentation setup(filter, static_cast<int>(state.range(1)));
  RunAgainstFloor(state, filter == FILTER_NORMAL ? kSmallFrame : kBigFrame, [] {
    ForgetPresentedPicture();
    RenderScreen();
  });
}
BENCHMARK(BM_RenderScreen)
    ->ArgNames({"filter", "smooth"})
    ->ArgsProduct({{FILTER_NORMAL, FILTER_SAIX2, FILTER_EAGLE, FILTER_DOUBLE, FILTER_DOUBLESLOW}, {0, 1}});

// A whole presentation full screen on a 32-bit desktop, converted from the
// 16-bit frame, with every row written as in play (where the cave scrolls
// and every row changes). Arguments: the filter, and the enlargement k of
// the frame that fits the desktop: 4 on 1920 x 1080, 9 on 3840 x 2160 (the
// scalers' picture is enlarged k / 2 times).
void BM_PresentDesktop(benchmark::State &state) {
  int filter = static_cast<int>(state.range(0));
  int k = static_cast<int>(state.range(1));
  Presentation setup(filter, 0, k == 4 ? 1920 : 3840, k == 4 ? 1080 : 2160);
  int zoom = filter == FILTER_NORMAL ? k : 2 * (k / 2);
  size_t bytes = static_cast<size_t>(320 * zoom) * (240 * zoom) * 4;
  RunAgainstFloor(state, bytes, [] {
    ForgetPresentedPicture();
    RenderScreen();
  });
}
BENCHMARK(BM_PresentDesktop)->ArgNames({"filter", "k"})->ArgsProduct({{FILTER_NORMAL, FILTER_SAIX2}, {4, 9}});

}  // namespace
