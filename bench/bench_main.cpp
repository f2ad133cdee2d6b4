// The benchmark runner's entry point: headless Allegro for every benchmark.
// (allegro.h is kept out of this file: it would rename main.)
#include <benchmark/benchmark.h>

void StartHeadless(void);
void StopHeadless(void);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  StartHeadless();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopHeadless();
  return 0;
}
