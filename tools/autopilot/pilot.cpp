// The autopilot's flights (see pilot.h).
#include "pilot.h"

#include <allegro.h>

#include "display.h"
#include "game.h"
#include "global.h"
#include "main.h"
#include "map.h"
#include "planner.h"
#include "predict.h"

namespace pilot {

namespace {

int levelwon = 0;

// What the victory scene fixes when the level is won, without the scene.
void LevelWon(void) {
  levelwon = 1;
  Ship.deathdistance = Map.scrollx;
  bombwave = 0;
  rendershake = 0;
  Ship.alive = 0;
  Ship.deathtime = time_lapsed;
  Ship.score = time_lapsed > 0 ? Map.scrollx + Map.scrollx / time_lapsed : 0;
  Ship.score += 500 * difficulty[DIFF_LEVEL];
}

void ReleaseKeys(void) {
  HoldKeys(Keys{});
  key[KEY_UP] = 0;
}

void PrepareGame(const RunSetup &setup) {
  difficulty[DIFF_LEVEL] = setup.level;
  difficulty[DIFF_GRAVITY] = setup.gravity;
  Settings.sound = 0;
  gDemoMode = 0;
  gHiScoreMode = 0;
  gSeedFixed = 1;
  gSeed = setup.seed;
  gLevelFile = setup.levelfile;
  gLevelCompleted = LevelWon;
  Ship.sprite = DataBitmap(OBJ_SHIP_TILTING);
  Ship.tilts = 1;
  levelwon = 0;
  ReleaseKeys();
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
int PlayTick(Planner &planner, int *pressed, int tick, RunResult *result) {
  time_lapsed = tick / 60;
  bool flying = Ship.alive == 1;
  Flight now = CaptureFlight(*pressed);
  Keys keys = flying ? NextKeys(planner, now) : Keys{};
  Flight expected = now;
  PredictTick(expected, planner.setting, keys);
  HoldKeys(keys);
  int done = ProcessPlayer();
  ProcessGame();
  *pressed = expected.pressed;
  if (!flying) return done;
  if (!expected.bored && !SameFlight(CaptureFlight(*pressed), expected)) result->mismatches += 1;
  result->ticks = tick + 1;
  if (Ship.alive == 0 && !levelwon) RecordLoss(expected, tick, result);
  return done || levelwon;
}

void Summarise(const Planner &planner, RunResult *result) {
  result->completed = levelwon;
  result->distance = Ship.alive ? Map.scrollx : Ship.deathdistance;
  result->seconds = Ship.alive ? time_lapsed.load() : Ship.deathtime;
  result->score = Ship.score;
  result->lostcourse = planner.lostcourse;
  result->nodes = planner.nodes;
}

}  // namespace

int FlyGame(const RunSetup &setup, RunResult *result) {
  *result = RunResult{};
  PrepareGame(setup);
  if (InitGame() != 0) {
    gLevelCompleted = nullptr;
    return 1;
  }
  result->loaded = 1;
  Map.scrollx = 0;
  Planner planner;
  StartPlanner(planner, setup.cruise);
  // The game keeps the speed keys' repeat delay from the last game: until it
  // has surely run out the autopilot leaves the speed alone.
  int pressed = 10;
  int tick = 0;
  while (!PlayTick(planner, &pressed, tick, result)) {
    if (setup.frame) setup.frame();
    tick += 1;
    if (tick >= setup.ticklimit) {
      result->timedout = Ship.alive;
      break;
    }
  }
  Summarise(planner, result);
  ReleaseKeys();
  bombwave = 0;
  rendershake = 0;
  gLevelCompleted = nullptr;
  return 0;
}

void PrintRun(std::FILE *out, const RunSetup &setup, const RunResult &r) {
  std::fprintf(out, "level %d gravity %d seed %u: ", setup.level, setup.gravity, setup.seed);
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
  std::fprintf(out, "\n");
}

}  // namespace pilot
