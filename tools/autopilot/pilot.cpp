// The autopilot's flights (see pilot.h).
#include "pilot.h"

#include <allegro.h>

#include <algorithm>
#include <cinttypes>
#include <string>

#include "platform/display.h"
#include "core/world/game.h"
#include "platform/global.h"
#include "app/main.h"
#include "core/world/map.h"
#include "planner.h"
#include "predict.h"

namespace pilot {

namespace {

int levelwon = 0;

void PrepareGame(const RunSetup &setup) {
  difficulty[DIFF_LEVEL] = setup.level;
  difficulty[DIFF_GRAVITY] = setup.gravity;
  Settings.sound = 0;
  gDemoMode = 0;
  gHiScoreMode = 0;
  gLevelFile = setup.levelfile;
  Ship.sprite = DataBitmap(setup.ship ? OBJ_SHIP_STEADY : OBJ_SHIP_TILTING);
  Ship.tilts = setup.ship ? 0 : 1;
  levelwon = 0;
}

// Where the ship was lost: the contact the prediction saw, or the ship's nose
// when the loss came unforeseen.
void RecordLoss(const Flight &expected, int tick, RunResult *result) {
  result->crashed = 1;
  result->crashtick = tick;
  if (expected.crashed) {
    result->crashx = expected.contactx;
    result->crashy = expected.contacty;
    result->platform = expected.platform;
  } else {
    result->crashx = Map.scrollx + static_cast<int>(Ship.x) + Ship.sprite->w;
    result->crashy = static_cast<int>(Ship.y);
  }
  result->crashcolumn = result->crashx / LEVEL_BLOCK;
  result->crashrow = result->crashy / LEVEL_BLOCK;
}

// One played-game tick with the keys the planner chose; 1 when the game ends.
int FlyTick(const RunSetup &setup, Planner &planner, int tick, RunResult *result) {
  bool flying = Ship.alive == 1;
  Flight now = CaptureFlight();
  Keys keys = flying ? NextKeys(planner, now) : Keys{};
  Flight expected = now;
  PredictTick(expected, planner.setting, keys);
  int input = KeysInput(keys);
  if (std::binary_search(setup.handticks.begin(), setup.handticks.end(), tick)) input |= INPUT_HAND;
  if (setup.record) setup.record->inputs.push_back(static_cast<uint8_t>(input));
  int ended = PlayTick(input);
  if (setup.watch) golden::WatchTick(*setup.watch, input, ended);
  if (ended == TICK_WON) levelwon = 1;
  if (!flying) return ended != TICK_GOING;
  if (!expected.bored && !SameFlight(CaptureFlight(), expected)) result->mismatches += 1;
  result->ticks = tick + 1;
  if (Ship.alive == 0 && !levelwon) RecordLoss(expected, tick, result);
  return ended != TICK_GOING;
}

void Summarise(const Planner &planner, RunResult *result) {
  result->completed = levelwon;
  result->distance = Ship.alive ? Map.scrollx : Ship.deathdistance;
  result->seconds = Ship.alive ? GameSeconds() : Ship.deathtime;
  result->score = Ship.score;
  result->lostcourse = planner.lostcourse;
  result->nodes = planner.nodes;
}

}  // namespace

int FlyGame(const RunSetup &setup, RunResult *result) {
  *result = RunResult{};
  PrepareGame(setup);
  if (InitGame(setup.seed) != 0) return 1;
  std::string why;
  if (setup.record && !BeginRun(setup.record, setup.seed, &why)) {
    std::fprintf(stderr, "autopilot: %s: %s\n", setup.levelfile, why.c_str());
    return 1;
  }
  result->loaded = 1;
  if (setup.watch) golden::StartWatch(*setup.watch);
  Planner planner;
  StartPlanner(planner, setup.cruise);
  planner.intoplatform = setup.intoplatform;
  int tick = 0;
  while (!FlyTick(setup, planner, tick, result)) {
    if (setup.frame) setup.frame();
    tick += 1;
    if (tick >= setup.ticklimit) {
      result->timedout = Ship.alive;
      break;
    }
  }
  Summarise(planner, result);
  if (setup.watch) golden::EndWatch(*setup.watch);
  if (setup.record) EndRun(setup.record, levelwon ? TICK_WON : TICK_OVER);
  bombwave = 0;
  rendershake = 0;
  return 0;
}

void PrintRun(std::FILE *out, const RunSetup &setup, const RunResult &r) {
  std::fprintf(out, "level %d gravity %d seed %" PRIu64 ": ", setup.level, setup.gravity, setup.seed);
  if (!r.loaded) {
    std::fprintf(out, "the level could not be loaded\n");
    return;
  }
  std::fprintf(out, "%s distance %d time %d s score %d ticks %d",
               r.completed ? "completed" : "LOST", r.distance, r.seconds, r.score, r.ticks);
  if (r.crashed) {
    std::fprintf(out, " crashed at column %d row %d (pixel %d, %d) tick %d%s", r.crashcolumn,
                 r.crashrow, r.crashx, r.crashy, r.crashtick, r.platform ? " on a platform" : "");
  }
  if (r.timedout) std::fprintf(out, " stopped at the tick limit");
  if (r.mismatches) std::fprintf(out, " (prediction missed %d ticks)", r.mismatches);
  if (setup.watch) std::fprintf(out, "; seen: %s", golden::ScenarioList(setup.watch->seen).c_str());
  std::fprintf(out, "\n");
}

}  // namespace pilot
