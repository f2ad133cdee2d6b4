// Writes the run fuzz target's seed corpus: runs of every shape the game
// writes, in both formats and both input encodings, and files just outside
// the rules (a huge tick count, an unknown format version, cut short, bytes
// after the end, a changed level hash, a wrong checkpoint count, a practice
// start); and, for a run with a larger length limit, the longest runs: the
// whole cave with a new input every tick, the most ticks a file holds in run
// tokens of one tick each, and a file past the size limit.
#include <cstdio>
#include <string>
#include <vector>

#include "core/run/run.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const size_t kAtFormat = 4, kAtLevelHash = 34, kAtTicks = 94, kAtEncoding = 98;
const size_t kResultSize = 13;

// Where the inputs begin: after the start column in format 2.
size_t InputsAt(int format) { return format == RUN_FORMAT_FIRST ? 99 : 103; }

RunRecord Run(std::vector<uint8_t> inputs, int cave, int format) {
  RunRecord run;
  run.format = format;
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
  if (format == RUN_FORMAT) {
    for (size_t i = 0; i < run.inputs.size() / RUN_CHECKPOINT_TICKS; i++)
      run.checkpoints.push_back(static_cast<uint32_t>(0x85ebca6bu * (i + 7)));
  }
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
Bytes OneTickTokens(const std::vector<uint8_t> &inputs, int format) {
  Bytes packed = Encode(Run(inputs, RUN_CAVE_CLASSIC, format));
  size_t after = kResultSize + (format == RUN_FORMAT ? 4 + 4 * (inputs.size() / RUN_CHECKPOINT_TICKS) : 0);
  Bytes bytes(packed.begin(), packed.begin() + static_cast<long>(InputsAt(format)));
  bytes[kAtEncoding] = 0;
  bytes.insert(bytes.end(), inputs.begin(), inputs.end());
  bytes.insert(bytes.end(), packed.end() - static_cast<long>(after), packed.end());
  return bytes;
}

// The runs of a format, and files just outside its rules.
void AddSmallSeeds(int format, std::vector<Bytes> *seeds) {
  for (int cave : {RUN_CAVE_CLASSIC, RUN_CAVE_SEEDED}) {
    seeds->push_back(Encode(Run({}, cave, format)));
    seeds->push_back(Encode(Run({INPUT_THRUST}, cave, format)));
    seeds->push_back(Encode(Run(Pattern(200, 1), cave, format)));
    seeds->push_back(Encode(Run(Pattern(3000, 9), cave, format)));
    seeds->push_back(Encode(Run(Pattern(72800, 400), cave, format)));
  }
  seeds->push_back(Encode(Run(Pattern(9000, 150), RUN_CAVE_CLASSIC, format)));
  seeds->push_back(OneTickTokens(Pattern(37, 1), format));
  Bytes base = Encode(Run(Pattern(64, 3), RUN_CAVE_SEEDED, format));
  Bytes huge = base, unknown = base, hash = base, trailing = base;
  Put(&huge, kAtTicks, 0xFFFFFFF0u, 4);
  Put(&unknown, kAtFormat, 3, 2);
  Put(&hash, kAtLevelHash, 1, 8);
  trailing.insert(trailing.end(), {0, 1, 2});
  seeds->insert(seeds->end(), {huge, unknown, hash, trailing, Bytes(base.begin(), base.end() - 5)});
  // Runs of lengths that also take the target's path through a file: 112
  // bytes around 8 run tokens, and around 40.
  seeds->push_back(Encode(Run(Pattern(24, 3), RUN_CAVE_SEEDED, format)));
  seeds->push_back(OneTickTokens(Pattern(40, 2), format));
}

// Files of the second format only: a practice game, a checkpoint count that
// does not match the ticks, checkpoints cut short.
void AddSecondFormatSeeds(std::vector<Bytes> *seeds) {
  RunRecord practice = Run(Pattern(1250, 7), RUN_CAVE_CLASSIC, RUN_FORMAT);
  practice.start = 1234;
  seeds->push_back(Encode(practice));
  Bytes counted = Encode(Run(Pattern(1800, 13), RUN_CAVE_SEEDED, RUN_FORMAT));
  Bytes wrongcount = counted;
  Put(&wrongcount, wrongcount.size() - 4 - 4 * 3, 4, 4);
  seeds->push_back(wrongcount);
  seeds->push_back(Bytes(counted.begin(), counted.end() - 6));
}

std::vector<Bytes> SmallSeeds(void) {
  std::vector<Bytes> seeds;
  AddSmallSeeds(RUN_FORMAT_FIRST, &seeds);
  AddSmallSeeds(RUN_FORMAT, &seeds);
  AddSecondFormatSeeds(&seeds);
  return seeds;
}

std::vector<Bytes> LargeSeeds(void) {
  std::vector<Bytes> seeds;
  for (int format : {RUN_FORMAT_FIRST, RUN_FORMAT}) {
    Bytes toolarge = Encode(Run(Pattern(RUN_MAX_TICKS, 1), RUN_CAVE_CLASSIC, format));
    toolarge.resize(RUN_MAX_FILE_SIZE + 8);
    seeds.push_back(Encode(Run(Pattern(72800, 1), RUN_CAVE_SEEDED, format)));
    seeds.push_back(OneTickTokens(Pattern(RUN_MAX_TICKS, 1), format));
    seeds.push_back(toolarge);
  }
  return seeds;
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
