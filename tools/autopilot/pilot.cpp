// The autopilot's flights (see pilot.h).
#include "pilot.h"

#include <algorithm>
#include <cinttypes>
#include <memory>
#include <string>

#include "core/cave/carve.h"
#include "core/world/gamerun.h"
#include "core/world/map.h"
#include "planner.h"

namespace pilot {

namespace {

// ReadLevel and CarveLevel both end here, so a level's hash is taken over its encoded bytes,
// whether they came from a file or from the generator. When decoding fails the hash keeps its
// former value.
bool DecodeLevel(const std::vector<uint8_t> &bytes, Level *level, std::string *why) {
  MapError error;
  if (MapDecode(bytes.data(), bytes.size(), MAPLOAD_CELLS, &level->store, &error) != 0) {
    *why = MapErrorText(error);
    return false;
  }
  level->hash = HashBytes(bytes.data(), bytes.size());
  return true;
}

// Where the ship was lost: the rock its crash test met, the platform over
// it, or its nose when neither is there (a loss the rules see otherwise).
void RecordLoss(const World &w, const Events &events, int scrollx, int tick, RunResult *result) {
  result->crashed = 1;
  result->crashtick = tick;
  const WorldEvent *crash = nullptr;
  // The loop stops at the first crash event, so later ones in the same tick do not move the
  // recorded spot.
  for (int i = 0; i < events.count && !crash; i++)
    if (events.list[i].kind == EVENT_CRASH) crash = &events.list[i];
  const PlatformRecord *platform = PlatformOnShip(w);
  if (crash) {
    // The event's x is a screen position from before the tick scrolled the level, so it needs the
    // scroll saved before PlayTick. The other two branches read positions as the tick left them
    // and add the current scroll.
    result->crashx = static_cast<int>(crash->x) + scrollx;
    result->crashy = static_cast<int>(crash->y);
  } else if (platform) {
    result->platform = 1;
    result->crashx = w.Map.scrollx + platform->x;
    result->crashy = platform->y;
  } else {
    result->crashx = w.Map.scrollx + static_cast<int>(w.Ship.x) + kShipKinds[w.Ship.kind].w;
    result->crashy = static_cast<int>(w.Ship.y);
  }
  result->crashcolumn = result->crashx / LEVEL_BLOCK;
  result->crashrow = result->crashy / LEVEL_BLOCK;
}

// One played-game tick with the keys the planner chose; the tick's result.
int FlyTick(const RunSetup &setup, Planner &planner, World &w, int tick, RunResult *result) {
  // Read before the tick, so the tick that destroys the ship still counts as flown: a loss on tick
  // 99 gives crashtick 99 and ticks 100.
  bool flying = w.Ship.alive == 1;
  // Once the ship is lost the planner is no longer asked, and the game runs on with no keys until
  // PlayTick ends it.
  Keys keys = flying ? NextKeys(planner, w) : Keys{};
  int input = KeysInput(keys);
  // The binary search relies on handticks being ascending. The hand key joins after the planner
  // has chosen, so its look-ahead does not include it.
  if (std::binary_search(setup.handticks.begin(), setup.handticks.end(), tick)) input |= INPUT_HAND;
  // One byte per tick, those after a loss included, so an input's index is its tick.
  if (setup.record) setup.record->inputs.push_back(static_cast<uint8_t>(input));
  int scrollx = w.Map.scrollx;
  Events events;
  int ended = PlayTick(w, input, &events);
  if (setup.record && setup.record->format == RUN_FORMAT) RecordCheckpoint(setup.record, w);
  if (setup.watch) golden::WatchTick(*setup.watch, w, input, ended);
  if (setup.frame) setup.frame(w, events);
  if (!flying) return ended;
  result->ticks = tick + 1;
  if (w.Ship.alive == 0 && ended != TICK_WON) RecordLoss(w, events, scrollx, tick, result);
  return ended;
}

void Summarise(const World &w, const Planner &planner, RunResult *result) {
  const ShipRecord &ship = w.Ship;
  // The game may tick on after a loss, so a lost ship's distance and time come from its own
  // record, not from the world.
  result->distance = ship.alive ? w.Map.scrollx : ship.deathdistance;
  result->seconds = ship.alive ? GameSeconds(w) : ship.deathtime;
  result->score = ship.score;
  result->lostcourse = planner.lostcourse;
  result->nodes = planner.nodes;
}

}  // namespace

bool ReadLevel(const char *path, Level *level, std::string *why) {
  std::vector<uint8_t> bytes;
  MapError error;
  if (MapReadFile(path, &bytes, &error) != 0) {
    *why = MapErrorText(error);
    return false;
  }
  return DecodeLevel(bytes, level, why);
}

bool CarveLevel(uint32_t seed, Level *level, std::string *why) {
  level::Carving carving = level::CarveCave(seed, level::kGeneratorVersion);
  // Empty bytes mean the cave was refused; the verdict then holds the reason.
  if (carving.bytes.empty()) {
    *why = "the cave of seed " + std::to_string(seed) + " was refused: " + carving.verdict.why;
    return false;
  }
  return DecodeLevel(carving.bytes, level, why);
}

int FlyGame(const RunSetup &setup, RunResult *result, World *world) {
  *result = RunResult{};
  World &w = *world;
  WorldSettings settings;
  settings.level = setup.level;
  settings.gravity = setup.gravity;
  settings.ship = setup.ship;
  std::string why;
  // On failure the result stays as reset, with loaded 0, which PrintRun reports.
  if (InitWorld(&w, setup.map->store, settings, setup.seed, setup.carry, &why) != 0) {
    std::fprintf(stderr, "autopilot: the level cannot be flown: %s\n", why.c_str());
    return 1;
  }
  if (setup.record) {
    BeginRun(setup.record, w, setup.seed);
    // FlyTick reads this format to decide whether to add checkpoints, so it must be set before the
    // first tick.
    setup.record->format = setup.format;
    setup.record->version = VORTANA_VERSION;
    setup.record->cave = RUN_CAVE_CLASSIC;
    setup.record->levelhash = setup.map->hash;
  }
  result->loaded = 1;
  if (setup.watch) golden::StartWatch(*setup.watch, w);
  std::unique_ptr<Planner> planner(new Planner);
  // Copies the world and traces the passage from the ship's height, so InitWorld must have
  // succeeded first.
  StartPlanner(*planner, w, setup.cruise);
  planner->intoplatform = setup.intoplatform;
  int ended = TICK_GOING;
  for (int tick = 0; ended == TICK_GOING; tick++) {
    // With a limit of 100, ticks 0 to 99 are played. Stopping here after the ship is lost is not a
    // timeout, and ended stays TICK_GOING, so the run is not completed.
    if (tick >= setup.ticklimit) {
      result->timedout = w.Ship.alive;
      break;
    }
    ended = FlyTick(setup, *planner, w, tick, result);
  }
  result->completed = ended == TICK_WON;
  Summarise(w, *planner, result);
  if (setup.watch) golden::EndWatch(*setup.watch, w);
  if (setup.record) EndRun(setup.record, w, ended);
  return 0;
}

void PrintRun(std::FILE *out, const RunSetup &setup, const RunResult &r) {
  std::fprintf(out, "level %d gravity %d seed %" PRIu64 ": ", setup.level, setup.gravity, setup.seed);
  if (!r.loaded) {
    std::fprintf(out, "the level could not be flown\n");
    return;
  }
  // A run stopped by the tick limit also reads LOST here; the note further down tells it apart.
  std::fprintf(out, "%s distance %d time %d s score %d ticks %d",
               r.completed ? "completed" : "LOST", r.distance, r.seconds, r.score, r.ticks);
  if (r.crashed) {
    std::fprintf(out, " crashed at column %d row %d (pixel %d, %d) tick %d%s", r.crashcolumn,
                 r.crashrow, r.crashx, r.crashy, r.crashtick, r.platform ? " on a platform" : "");
  }
  if (r.timedout) std::fprintf(out, " stopped at the tick limit");
  if (setup.watch) std::fprintf(out, "; seen: %s", golden::ScenarioList(setup.watch->seen).c_str());
  std::fprintf(out, "\n");
}

}  // namespace pilot
