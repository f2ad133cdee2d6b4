// board_runmaker: records runs as the game records them, in a chosen cave
// with a chosen world seed (the seed a board gave an attempt), for the
// board's tests.
//
//   board_runmaker --game DIR --cave classic|SEED --seed N --out FILE
//                  (--inputs RUN [--ticks N] | --autopilot [--into-platform] [--level L] [--gravity G] [--ship S])
//   board_runmaker --game DIR --inputs RUN [--ticks N] --batch FILE
//   board_runmaker --edit RUN --out FILE [--flip-input T] [--cave SEED] [--seed N]
//
// --inputs flies the first N ticks (all by default) of another run's inputs,
// with that run's settings, then lets go of every key until the game ends:
// the ship falls, crashes and the game is over some seconds later, so a
// short flight still ends as the game ends a lost one. --autopilot flies the
// whole game with the autopilot. --batch reads lines "CAVE SEED FILE" and
// records each with --inputs. --edit writes a run changed as a cheat would
// change it, its recorded result kept: the thrust of tick T turned over, or
// another cave or world seed claimed. The status is 0 when every run was
// written.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/cave/carve.h"
#include "core/run/run.h"
#include "core/world/game.h"
#include "core/world/gamerun.h"
#include "pilot.h"

namespace {

struct Options {
  std::string game = ".", cave = "classic", out, inputs, batch, edit;
  uint64_t seed = 1;
  long ticks = -1, flip = -1;
  bool autopilot = false, intoplatform = false, seedgiven = false, cavegiven = false;
  int level = 3, gravity = 2, ship = 0;
};

bool ParseSeed(const std::string &text, uint64_t *seed) {
  char *end = nullptr;
  errno = 0;
  unsigned long long n = std::strtoull(text.c_str(), &end, 10);
  if (errno || text.empty() || *end || text[0] == '-') return false;
  *seed = n;
  return true;
}

// The cave's level, as the game flies it, and what a run records of it.
struct Cave {
  pilot::Level level;
  int kind = RUN_CAVE_CLASSIC;
  uint32_t seed = 0;
  uint32_t generator = 0;
};

// Reads the classic cave or carves a seeded one as the game does; false
// with a line on stderr.
bool ReadCave(const Options &o, const std::string &name, Cave *cave) {
  std::string why;
  if (name == "classic") {
    if (pilot::ReadLevel((o.game + "/Map.FMP").c_str(), &cave->level, &why)) return true;
    std::fprintf(stderr, "board_runmaker: %s\n", why.c_str());
    return false;
  }
  uint64_t seed = 0;
  if (!ParseSeed(name, &seed) || seed > level::kSeedMax) {
    std::fprintf(stderr, "board_runmaker: no cave %s\n", name.c_str());
    return false;
  }
  cave->kind = RUN_CAVE_SEEDED;
  cave->seed = static_cast<uint32_t>(seed);
  cave->generator = level::kGeneratorVersion;
  if (pilot::CarveLevel(cave->seed, &cave->level, &why)) return true;
  std::fprintf(stderr, "board_runmaker: %s\n", why.c_str());
  return false;
}

// What the run records of the game and its cave, as the game fills it in.
void NameCave(const Cave &cave, RunRecord *run) {
  run->version = VORTANA_VERSION;
  run->cave = cave.kind;
  run->caveseed = cave.seed;
  run->generator = cave.generator;
  run->levelhash = cave.level.hash;
}

// The inputs of the source run, then none until the game ends.
bool FlyInputs(const Cave &cave, const RunRecord &source, long ticks, uint64_t seed, RunRecord *run) {
  RunRecord start = source;
  start.seed = seed;
  World w;
  std::string why;
  if (StartRun(&w, start, cave.level.store, &why) != 0) {
    std::fprintf(stderr, "board_runmaker: %s\n", why.c_str());
    return false;
  }
  *run = RunRecord{};
  NameCave(cave, run);
  BeginRun(run, w, seed);
  size_t held = ticks < 0 ? source.inputs.size() : std::min<size_t>(source.inputs.size(), ticks);
  int result = TICK_GOING;
  while (result == TICK_GOING && run->inputs.size() < RUN_MAX_TICKS) {
    size_t tick = run->inputs.size();
    int input = tick < held ? source.inputs[tick] : 0;
    run->inputs.push_back(static_cast<uint8_t>(input));
    result = PlayTick(w, input, nullptr);
    RecordCheckpoint(run, w);
  }
  EndRun(run, w, result);
  return true;
}

bool FlyAutopilot(const Options &o, const Cave &cave, uint64_t seed, RunRecord *run) {
  pilot::RunSetup setup;
  setup.level = o.level;
  setup.gravity = o.gravity;
  setup.ship = o.ship;
  setup.seed = seed;
  setup.map = &cave.level;
  setup.record = run;
  setup.intoplatform = o.intoplatform;
  pilot::RunResult result;
  World w;
  if (pilot::FlyGame(setup, &result, &w) != 0) return false;
  NameCave(cave, run);
  return true;
}

bool WriteRun(const std::string &path, const RunRecord &run) {
  std::vector<uint8_t> bytes;
  std::string why;
  std::FILE *file = nullptr;
  bool ok = EncodeRun(run, &bytes, &why) && (file = std::fopen(path.c_str(), "wb")) &&
            std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file && std::fclose(file) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "board_runmaker: %s: %s\n", path.c_str(), why.empty() ? "cannot be written" : why.c_str());
  return ok;
}

bool Record(const Options &o, const RunRecord *source, const std::string &name, uint64_t seed,
            const std::string &out) {
  Cave cave;
  if (!ReadCave(o, name, &cave)) return false;
  RunRecord run;
  bool flown = source ? FlyInputs(cave, *source, o.ticks, seed, &run) : FlyAutopilot(o, cave, seed, &run);
  if (!flown) return false;
  if (run.end == RUN_LEFT) {
    std::fprintf(stderr, "board_runmaker: the game in %s did not end\n", name.c_str());
    return false;
  }
  if (!WriteRun(out, run)) return false;
  std::printf("%s: cave %s seed %" PRIu64 " score %d ticks %zu\n", out.c_str(), name.c_str(), seed,
              run.score, run.inputs.size());
  return true;
}

bool RecordBatch(const Options &o, const RunRecord &source) {
  std::ifstream list(o.batch);
  std::string cave, seedtext, out;
  uint64_t seed = 0;
  bool all = list.good();
  while (list >> cave >> seedtext >> out) {
    if (!ParseSeed(seedtext, &seed) || !Record(o, &source, cave, seed, out)) all = false;
  }
  return all;
}

bool ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; i++) {
    std::string name = argv[i];
    if (name == "--autopilot" || name == "--into-platform") {
      (name == "--autopilot" ? o->autopilot : o->intoplatform) = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string value = argv[++i];
    if (name == "--game") o->game = value;
    else if (name == "--cave") { o->cave = value; o->cavegiven = true; }
    else if (name == "--seed") { if (!ParseSeed(value, &o->seed)) return false; o->seedgiven = true; }
    else if (name == "--edit") o->edit = value;
    else if (name == "--flip-input") o->flip = std::atol(value.c_str());
    else if (name == "--out") o->out = value;
    else if (name == "--inputs") o->inputs = value;
    else if (name == "--ticks") o->ticks = std::atol(value.c_str());
    else if (name == "--batch") o->batch = value;
    else if (name == "--level") o->level = std::atoi(value.c_str());
    else if (name == "--gravity") o->gravity = std::atoi(value.c_str());
    else if (name == "--ship") o->ship = std::atoi(value.c_str());
    else return false;
  }
  if (!o->edit.empty()) return !o->out.empty();
  return o->autopilot != !o->inputs.empty() && (o->batch.empty() ? !o->out.empty() : !o->autopilot);
}

// The run as a cheat would change it, the recorded result kept.
int Edit(const Options &o) {
  RunRecord run;
  std::string why;
  if (!LoadRun(o.edit.c_str(), &run, &why)) {
    std::fprintf(stderr, "board_runmaker: %s: %s\n", o.edit.c_str(), why.c_str());
    return 1;
  }
  if (o.flip >= 0 && static_cast<size_t>(o.flip) < run.inputs.size()) run.inputs[o.flip] ^= INPUT_THRUST;
  if (o.seedgiven) run.seed = o.seed;
  if (o.cavegiven) {
    run.cave = o.cave == "classic" ? RUN_CAVE_CLASSIC : RUN_CAVE_SEEDED;
    run.caveseed = o.cave == "classic" ? 0 : static_cast<uint32_t>(std::strtoul(o.cave.c_str(), nullptr, 10));
    run.generator = o.cave == "classic" ? 0 : level::kGeneratorVersion;
  }
  return WriteRun(o.out, run) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: board_runmaker --game DIR --cave classic|SEED --seed N --out FILE\n"
                 "                      (--inputs RUN [--ticks N] | --autopilot [--into-platform] [--level L] [--gravity G] [--ship S])\n"
                 "       board_runmaker --game DIR --inputs RUN [--ticks N] --batch FILE\n"
                 "       board_runmaker --edit RUN --out FILE [--flip-input T] [--cave SEED] [--seed N]\n");
    return 2;
  }
  if (!o.edit.empty()) return Edit(o);
  RunRecord source;
  std::string why;
  if (!o.inputs.empty() && !LoadRun(o.inputs.c_str(), &source, &why)) {
    std::fprintf(stderr, "board_runmaker: %s: %s\n", o.inputs.c_str(), why.c_str());
    return 1;
  }
  bool ok = o.batch.empty() ? Record(o, o.autopilot ? nullptr : &source, o.cave, o.seed, o.out)
                            : RecordBatch(o, source);
  return ok ? 0 : 1;
}
