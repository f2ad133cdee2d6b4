// Writes the run fuzz target's seed corpus: runs of every shape the game
// writes, in both input encodings, and files just outside the rules (a huge
// tick count, another format version, cut short, bytes after the end, a
// changed level hash); and, for a run with a larger length limit, the
// longest runs: the whole cave with a new input every tick, the most ticks a
// file holds in run tokens of one tick each, and a file past the size limit.
#include <cstdio>
#include <string>
#include <vector>

#include "core/run/run.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const size_t kAtFormat = 4, kAtLevelHash = 34, kAtTicks = 94, kAtEncoding = 98, kAtInputs = 99;
const size_t kResultSize = 13;

RunRecord Run(std::vector<uint8_t> inputs, int cave) {
  RunRecord run;
  run.version = "1.01";
  run.cave = cave;
  run.caveseed = cave == RUN_CAVE_SEEDED ? 20261215 : 0;
  run.generator = cave == RUN_CAVE_SEEDED ? 1 : 0;
  run.levelhash = 0x9e3779b97f4a7c15ULL;
  run.level = 2;
  run.gravity = 1;
  run.ship = 1;
  run.seed = 42;
  run.carry = {0, 100, 50, 3, 4, -64, 1, 128, 300, 17, 10};
  run.inputs = std::move(inputs);
  run.end = RUN_CRASHED;
  run.distance = static_cast<int32_t>(run.inputs.size() * 2);
  run.score = 777;
  run.seconds = static_cast<int32_t>(run.inputs.size() / 60);
  return run;
}

Bytes Encode(const RunRecord &run) {
  Bytes bytes;
  std::string reason;
  if (!EncodeRun(run, &bytes, &reason)) std::fprintf(stderr, "runseeds: %s\n", reason.c_str());
  return bytes;
}

std::vector<uint8_t> Pattern(size_t ticks, size_t stretch) {
  std::vector<uint8_t> inputs(ticks);
  for (size_t i = 0; i < ticks; i++) inputs[i] = static_cast<uint8_t>((i / stretch * 5) & INPUT_ALL);
  return inputs;
}

void Put(Bytes *bytes, size_t at, uint64_t v, int size) {
  for (int i = 0; i < size; i++) (*bytes)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A valid run written with a run token for every tick, the largest form a
// file of that many ticks can take.
Bytes OneTickTokens(const std::vector<uint8_t> &inputs) {
  Bytes packed = Encode(Run(inputs, RUN_CAVE_CLASSIC));
  Bytes bytes(packed.begin(), packed.begin() + kAtInputs);
  bytes[kAtEncoding] = 0;
  bytes.insert(bytes.end(), inputs.begin(), inputs.end());
  bytes.insert(bytes.end(), packed.end() - kResultSize, packed.end());
  return bytes;
}

std::vector<Bytes> SmallSeeds(void) {
  std::vector<Bytes> seeds;
  for (int cave : {RUN_CAVE_CLASSIC, RUN_CAVE_SEEDED}) {
    seeds.push_back(Encode(Run({}, cave)));
    seeds.push_back(Encode(Run({INPUT_THRUST}, cave)));
    seeds.push_back(Encode(Run(Pattern(200, 1), cave)));
    seeds.push_back(Encode(Run(Pattern(3000, 9), cave)));
    seeds.push_back(Encode(Run(Pattern(72800, 400), cave)));
  }
  seeds.push_back(Encode(Run(Pattern(9000, 150), RUN_CAVE_CLASSIC)));
  seeds.push_back(OneTickTokens(Pattern(37, 1)));
  Bytes base = Encode(Run(Pattern(64, 3), RUN_CAVE_SEEDED));
  Bytes huge = base, format = base, hash = base, trailing = base;
  Put(&huge, kAtTicks, 0xFFFFFFF0u, 4);
  Put(&format, kAtFormat, 2, 2);
  Put(&hash, kAtLevelHash, 1, 8);
  trailing.insert(trailing.end(), {0, 1, 2});
  seeds.insert(seeds.end(), {huge, format, hash, trailing, Bytes(base.begin(), base.end() - 5)});
  // Runs of lengths that also take the target's path through a file: 112
  // bytes around 8 run tokens, and around 40.
  seeds.push_back(Encode(Run(Pattern(24, 3), RUN_CAVE_SEEDED)));
  seeds.push_back(OneTickTokens(Pattern(40, 2)));
  return seeds;
}

std::vector<Bytes> LargeSeeds(void) {
  Bytes toolarge = Encode(Run(Pattern(RUN_MAX_TICKS, 1), RUN_CAVE_CLASSIC));
  toolarge.resize(RUN_MAX_FILE_SIZE + 8);
  return {Encode(Run(Pattern(72800, 1), RUN_CAVE_SEEDED)), OneTickTokens(Pattern(RUN_MAX_TICKS, 1)),
          toolarge};
}

bool WriteBytes(const std::string &path, const Bytes &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WriteSeeds(const std::string &dir, const std::vector<Bytes> &seeds) {
  for (size_t i = 0; i < seeds.size(); i++) {
    std::string path = dir + "/seed" + std::to_string(i) + ".vrun";
    if (seeds[i].empty() || !WriteBytes(path, seeds[i])) {
      std::fprintf(stderr, "runseeds: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: runseeds DIRECTORY LARGE-DIRECTORY\n");
    return 2;
  }
  return WriteSeeds(argv[1], SmallSeeds()) && WriteSeeds(argv[2], LargeSeeds()) ? 0 : 1;
}
