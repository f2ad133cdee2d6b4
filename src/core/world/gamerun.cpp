// Runs seen from the world: what a recorded game starts from and how it
// ended, and a run flown again from its start with its recorded inputs.
#include "core/world/gamerun.h"

#include <cstdio>

#include "core/cave/carve.h"

namespace {

bool OneOf(int v, int a, int b) { return v == a || v == b; }

// What CreateHand sets and ProcessHand leaves: the sweep starts at 45 and
// turns 4 a step until it passes -128, where it stops at -131.
const char *HandFault(const CarriedState &c) {
  int hand = c[0], x = c[1], y = c[2], rotx = c[3], roty = c[4];
  int rot = c[5], dir = c[6], endrot = c[7], counter = c[8];
  if (!OneOf(hand, 0, 1)) return "the giant hand neither still nor turning";
  if (!OneOf(x, 0, kFrameWidth + kHandWidth / 2) || !OneOf(rotx, 0, kHandWidth) ||
      !OneOf(roty, 0, kHandHeight) || (y != 0 && !OneOf(y, -40, kFrameHeight)))
    return "the giant hand at a place it never takes";
  if (!OneOf(dir, 0, -4) || !OneOf(endrot, 0, -128) || !OneOf(counter, 0, 1) || rot > 45 ||
      rot < -131)
    return "the giant hand turned as it never turns";
  bool sweeping = dir == -4 && endrot == -128 && x != 0 && y != 0 && rotx == kHandWidth &&
                  roty == kHandHeight && (45 - rot) % 4 == 0;
  if (hand == 1 && (!sweeping || rot < -127)) return "the giant hand turning without a sweep";
  // At rest the hand was never set off (every value 0) or ended its sweep.
  bool never = x == 0 && y == 0 && rotx == 0 && roty == 0 && rot == 0 && dir == 0 && endrot == 0 &&
               counter == 0;
  bool ended = sweeping && rot == -131 && counter == 0;
  if (hand == 0 && !never && !ended) return "the giant hand at rest where no sweep ends";
  return nullptr;
}

}  // namespace

const char *CarriedStateFault(const CarriedState &c) {
  if (const char *fault = HandFault(c)) return fault;
  if (c[9] < 0 || c[9] > 9) return "a block animation tick past its ten";
  if (c[10] < 0 || c[10] > 9) return "a speed control delay past its ten ticks";
  return nullptr;
}

namespace {

std::string Say(const char *format, long long a, long long b = 0) {
  char line[160];
  std::snprintf(line, sizeof line, format, a, b);
  return line;
}

std::string CaveFault(const RunRecord &run) {
  if (run.cave == RUN_CAVE_CLASSIC) {
    if (run.caveseed != 0 || run.generator != 0)
      return "the classic cave with a cave seed or a generator version";
    return "";
  }
  if (run.cave != RUN_CAVE_SEEDED) return Say("unknown cave kind %lld", run.cave);
  if (run.caveseed > level::kSeedMax)
    return Say("the cave seed %lld is beyond %lld", run.caveseed, level::kSeedMax);
  if (run.generator < 1 || run.generator > static_cast<uint32_t>(level::kGeneratorVersion))
    return Say("unknown cave generator version %lld (this game knows 1 to %lld)", run.generator,
               level::kGeneratorVersion);
  return "";
}

std::string SettingsFault(const RunRecord &run) {
  if (run.level < 0 || run.level > 3) return Say("impossible level %lld", run.level);
  if (run.gravity < 0 || run.gravity > 2) return Say("impossible gravity %lld", run.gravity);
  if (run.ship < 0 || run.ship >= SHIP_KINDS) return Say("impossible ship %lld", run.ship);
  return "";
}

}  // namespace

std::string RunHeaderFault(const RunRecord &run) {
  std::string fault = CaveFault(run);
  if (fault.empty()) fault = SettingsFault(run);
  if (fault.empty()) {
    if (const char *carried = CarriedStateFault(run.carry))
      fault = std::string("it starts from ") + carried;
  }
  if (fault.empty() && run.start) {
    if (const char *practice = PracticeFault(run.start)) fault = practice;
  }
  return fault;
}

void BeginRun(RunRecord *run, const World &w, uint64_t seed, int start) {
  run->start = start;
  run->level = w.difficulty[DIFF_LEVEL];
  run->gravity = w.difficulty[DIFF_GRAVITY];
  run->ship = w.Ship.kind;
  run->seed = seed;
  run->carry = CarryOut(w);
  run->format = RUN_FORMAT;
  run->inputs.clear();
  run->checkpoints.clear();
}

void RecordCheckpoint(RunRecord *run, const World &w) {
  if (w.gameticks % RUN_CHECKPOINT_TICKS == 0)
    run->checkpoints.push_back(static_cast<uint32_t>(WorldHash(w)));
}

void EndRun(RunRecord *run, const World &w, int result) {
  const ShipRecord &ship = w.Ship;
  if (result == TICK_WON)
    run->end = RUN_COMPLETED;
  else
    run->end = ship.alive ? RUN_LEFT : RUN_CRASHED;
  run->distance = ship.alive ? w.Map.scrollx : ship.deathdistance;
  run->score = ship.score;
  run->seconds = ship.alive ? GameSeconds(w) : ship.deathtime;
}

int StartRun(World *w, const RunRecord &run, const MapStore &level, std::string *why) {
  *why = RunHeaderFault(run);
  if (!why->empty()) return 1;
  WorldSettings settings;
  settings.level = run.level;
  settings.gravity = run.gravity;
  settings.ship = run.ship;
  if (InitWorld(w, level, settings, run.seed, run.carry, why) != 0) return 1;
  if (run.start) StartPractice(*w, run.start);
  return 0;
}

int SimulateRun(const RunRecord &run, const MapStore &level, RunRecord *outcome, std::string *why) {
  World w;
  if (StartRun(&w, run, level, why) != 0) return 1;
  *outcome = run;
  outcome->checkpoints.clear();
  int result = TICK_GOING;
  size_t ticks = 0;
  while (ticks < run.inputs.size() && result == TICK_GOING) {
    result = PlayTick(w, run.inputs[ticks++], nullptr);
    if (run.format == RUN_FORMAT) RecordCheckpoint(outcome, w);
  }
  outcome->inputs.resize(ticks);
  EndRun(outcome, w, result);
  return 0;
}

namespace {

// The ten seconds in which the flight first parted from a record with
// checkpoints, as the index of the checkpoint that closes them, or -1: the
// first checkpoint that differs; or, when every checkpoint the flight
// reached agrees but the game ended sooner than recorded, the ten seconds
// after the last of them, where the recorded game went on. (A result that
// differs after as many ticks may be the record's own, changed: it says
// nothing of the world.)
int FirstParting(const RunRecord &recorded, const RunRecord &flown) {
  if (recorded.format != RUN_FORMAT) return -1;
  size_t n = std::min(recorded.checkpoints.size(), flown.checkpoints.size());
  for (size_t i = 0; i < n; i++)
    if (recorded.checkpoints[i] != flown.checkpoints[i]) return static_cast<int>(i);
  return flown.inputs.size() < recorded.inputs.size() ? static_cast<int>(n) : -1;
}

}  // namespace

std::string RunDifferences(const RunRecord &recorded, const RunRecord &flown) {
  static const char *const kEnds[] = {"", "a crash", "the cave completed", "the game left"};
  std::string text;
  auto add = [&text](const std::string &what) { text += (text.empty() ? "" : "; ") + what; };
  if (flown.inputs.size() != recorded.inputs.size())
    add("the game ended after " + std::to_string(flown.inputs.size()) + " of its " +
        std::to_string(recorded.inputs.size()) + " ticks");
  if (flown.end != recorded.end)
    add(std::string("it ended in ") + kEnds[flown.end] + ", recorded " + kEnds[recorded.end]);
  if (flown.score != recorded.score)
    add("score " + std::to_string(flown.score) + ", recorded " + std::to_string(recorded.score));
  if (flown.distance != recorded.distance)
    add("distance " + std::to_string(flown.distance) + ", recorded " +
        std::to_string(recorded.distance));
  if (flown.seconds != recorded.seconds)
    add("time " + std::to_string(flown.seconds) + " s, recorded " +
        std::to_string(recorded.seconds) + " s");
  int parting = FirstParting(recorded, flown);
  if (parting < 0) return text;
  int to = (parting + 1) * RUN_CHECKPOINT_TICKS / 60;
  std::string seconds = "the world first differs between second " +
                        std::to_string(to - RUN_CHECKPOINT_TICKS / 60) + " and second " +
                        std::to_string(to);
  return text.empty() ? seconds : seconds + "; " + text;
}
