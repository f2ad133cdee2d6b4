// The state of one game, its set-up, and the world tick with its two hazards:
// the bomb waves and the hand.
#include "core/world/game.h"

#include <cstdio>

const std::array<ShipKind, SHIP_KINDS> kShipKinds = {{{32, 16, 1}, {32, 16, 0}}};

namespace {

// The level completes once the main layer has scrolled past this.
const int kLevelEnd = 72799;

void ResetShip(World &w, int kind) {
  ShipRecord &ship = w.Ship;
  ship.kind = kind;
  ship.tilts = kShipKinds[kind].tilts;
  ship.y = kFrameHeight / 2 - 32;
  ship.x = kShipLeft;
  ship.vy = 0;
  ship.tilt = 0;
  ship.alive = 1;
  ship.score = 0;
  ship.bonus = EFFECT_NONE;
  ship.deathtime = 0;
  ship.deathdistance = 0;
}

// The settings' ranges: the world indexes its tables by them.
const char *SettingsFault(const WorldSettings &s) {
  if (s.level < 0 || s.level > 3) return "a level of difficulty the game does not have";
  if (s.gravity < 0 || s.gravity > 2) return "a gravity the game does not have";
  if (s.ship < 0 || s.ship >= SHIP_KINDS) return "a ship the game does not have";
  if (s.demo != 0 && s.demo != 1) return "neither a game nor a demonstration";
  return nullptr;
}

void RestoreCarriedState(World &w, const CarriedState &c) {
  w.vicioushand = c[0];
  w.vicioushandx = c[1];
  w.vicioushandy = c[2];
  w.vicioushandrotx = c[3];
  w.vicioushandroty = c[4];
  w.vicioushandrot = c[5];
  w.vicioushanddir = c[6];
  w.vicioushandendrot = c[7];
  w.vicioushandcounter = c[8];
  w.animtick = c[9];
  w.pressed = c[10];
}

// One bomb every fifth tick at a random place of the frame; the wave ends with
// the first bomb more than five seconds after it began.
void ProcessBombWave(World &w, Events *events) {
  w.bombwavecounter += 1;
  if (w.bombwavecounter <= 4) return;
  int count = NextRandom(&w.worldrandom) % 40 + 10;
  int y = NextRandom(&w.worldrandom) % kFrameHeight;
  int x = NextRandom(&w.worldrandom) % kFrameWidth;
  PostEvent(events, EVENT_BOMB, x, y, count);
  w.bombwavecounter = 0;
  if (GameSeconds(w) - w.bombwavestart > 5) w.bombwave = 0;
}

// Scrolls the level and shifts everything that travels with it, then spawns
// what the entering column holds.
void ScrollWorld(World &w, Events *events) {
  int moved = ScrollMap(w);
  if (moved <= 0) return;
  ScrollObjects(w, moved);
  PostEvent(events, EVENT_SCROLL, 0, 0, moved);
  CheckVisibleBonii(w, events);
}

}  // namespace

int InitWorld(World *w, const MapStore &level, const WorldSettings &settings, uint64_t seed,
              const CarriedState &carry, std::string *why) {
  char reason[160];
  if (const char *fault = LevelShapeFault(level, reason, sizeof reason)) {
    *why = fault;
    return 1;
  }
  if (const char *fault = SettingsFault(settings)) {
    *why = fault;
    return 1;
  }
  *w = World{};
  w->difficulty[DIFF_LEVEL] = settings.level;
  w->difficulty[DIFF_GRAVITY] = settings.gravity;
  w->demo = settings.demo;
  RestoreCarriedState(*w, carry);
  SeedRandom(&w->worldrandom, seed);
  ResetShip(*w, settings.ship);
  w->Map.minspeed = settings.level + 1;
  w->Map.maxspeed = settings.level == 0 ? 4 : settings.level + 6;
  InitMap(*w, level);
  return 0;
}

void StartDemo(World &w) {
  w.Map.speed = 4;
  w.Map.scrollx = NextRandom(&w.worldrandom) % 4000;
}

namespace {

// The first practice column past the last: the ship would start at or past
// the level's end.
const int kPracticeEnd = (kLevelEnd + 20) / LEVEL_BLOCK - kFrameWidth / LEVEL_BLOCK;

// The widest run of open rows (bits) of a mask of rows 1..12, as its first
// and last row; {0, -1} when there is none.
void WidestRun(uint16_t open, int *first, int *last) {
  *first = 0;
  *last = -1;
  for (int row = 0; row < LEVEL_ROWS;) {
    if (!(open & (1u << row))) {
      row++;
      continue;
    }
    int end = row;
    while (end + 1 < LEVEL_ROWS && (open & (1u << (end + 1)))) end++;
    if (end - row > *last - *first) {
      *first = row;
      *last = end;
    }
    row = end + 1;
  }
}

// The open rows of a column as a mask.
uint16_t OpenRows(const LevelState &level, int column) {
  uint16_t open = 0;
  for (int row = 0; row < LEVEL_ROWS; row++)
    if (!LevelSolid(level, column, row)) open = static_cast<uint16_t>(open | 1u << row);
  return open;
}

}  // namespace

const char *PracticeFault(int column) {
  if (column < 1 || column >= kPracticeEnd) return "a practice start outside the level";
  return nullptr;
}

void StartPractice(World &w, int column) {
  w.Map.scrollx = column * LEVEL_BLOCK - static_cast<int>(w.Ship.x);
  uint16_t shared = OpenRows(w.level, column) & OpenRows(w.level, column + 1);
  int first = 0, last = -1;
  WidestRun(shared ? shared : OpenRows(w.level, column), &first, &last);
  if (last >= first)
    w.Ship.y = (first + last + 1) * LEVEL_BLOCK / 2 - kShipKinds[w.Ship.kind].h / 2;
  w.Ship.vy = 0;
}

int PlayTick(World &w, int input, Events *events) {
  if (events) events->count = events->dropped = 0;
  int over = ProcessPlayer(w, input, events);
  if (ProcessGame(w, input, events) == TICK_WON) return TICK_WON;
  return over ? TICK_OVER : TICK_GOING;
}

void DemoTick(World &w, int input, Events *events) {
  if (events) events->count = events->dropped = 0;
  ProcessGame(w, input & INPUT_HAND, events);
}

// The hand is set off after the hazards have moved, so that a held key keeps
// it at its start until the key is let go.
int ProcessGame(World &w, int input, Events *events) {
  UpdateMapAnims(w);
  PostEvent(events, EVENT_EFFECTS_STEP, 0, 0);
  if (w.bombwave == 1) ProcessBombWave(w, events);
  if (w.vicioushand == 1) ProcessHand(w);
  ScrollWorld(w, events);
  ProcessObjects(w, events);
  int result = TICK_GOING;
  if (w.Map.scrollx > kLevelEnd && w.Ship.alive == 1) {
    CompleteLevel(w);
    result = TICK_WON;
  }
  if (input & INPUT_HAND) CreateHand(w);
  w.gameticks += 1;
  return result;
}

void CompleteLevel(World &w) {
  int t = GameSeconds(w);
  ShipRecord &ship = w.Ship;
  ship.alive = 0;
  ship.deathdistance = w.Map.scrollx;
  ship.deathtime = t;
  ship.score = t > 0 ? w.Map.scrollx + w.Map.scrollx / t : 0;
  ship.score += 500 * w.difficulty[DIFF_LEVEL];
  w.bombwave = 0;
}

// Starts the hand's sweep, its pivot above or below the playfield at random.
void CreateHand(World &w) {
  w.vicioushand = 1;
  w.vicioushandy = NextRandom(&w.worldrandom) % 2 == 0 ? -40 : kFrameHeight;
  w.vicioushandrotx = kHandWidth;
  w.vicioushandroty = kHandHeight;
  w.vicioushandx = kFrameWidth + kHandWidth / 2;
  w.vicioushandrot = 45;
  w.vicioushanddir = -4;
  w.vicioushandendrot = -128;
}

// The hand turns one step every second tick until it passes its end angle.
void ProcessHand(World &w) {
  w.vicioushandcounter += 1;
  if (w.vicioushandcounter != 2) return;
  w.vicioushandcounter = 0;
  w.vicioushandrot += w.vicioushanddir;
  if (w.vicioushanddir > 0) {
    if (w.vicioushandrot > w.vicioushandendrot) w.vicioushand = 0;
  } else if (w.vicioushandrot < w.vicioushandendrot) {
    w.vicioushand = 0;
  }
}

CarriedState CarryOut(const World &w) {
  return {w.vicioushand,       w.vicioushandx,   w.vicioushandy,    w.vicioushandrotx,
          w.vicioushandroty,   w.vicioushandrot, w.vicioushanddir,  w.vicioushandendrot,
          w.vicioushandcounter, w.animtick,      w.pressed};
}

void PostEvent(Events *events, int kind, double x, double y, int a, int b) {
  if (!events) return;
  if (events->count >= static_cast<int>(events->list.size())) {
    events->dropped += 1;
    return;
  }
  events->list[events->count++] = WorldEvent{static_cast<uint8_t>(kind), x, y, a, b};
}
