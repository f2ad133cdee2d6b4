// The game world: the state of one game in one record, its set-up, the
// world tick with the ship's flight, the objects spawned from the level, the
// hazards and the crash test.
//
// The world is a pure function of its seed, its settings (difficulty, ship,
// demonstration), the level, the state carried over from the previous game
// and one input byte per tick: it draws only from its own generator, counts
// time in ticks and never reads a clock, a picture or a setting of sound or
// display. What it does that can be seen or heard leaves each tick as
// events (WorldEvent) for the presentation to turn into pictures and
// sounds; the world never learns what became of them.
//
// A World is a plain value: copy it to fly on from the same point (the
// autopilot, a ghost), compare it or hash it (runs, tests). Its level is a
// copy of the level file's main layer, the level file itself is borrowed
// and must outlive it.
//
// Callers: the application's loops (InitWorld, PlayTick, DemoTick), the
// presentation (reads the records, turns the events into effects), the runs
// (core/run/verify.h), the autopilot, the tests.
#ifndef VORTANA_CORE_WORLD_GAME_H
#define VORTANA_CORE_WORLD_GAME_H

#include <array>
#include <cstdint>
#include <string>

#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/map.h"
#include "core/world/random.h"

// The frame the rules see: 320 x 240 pixels, the top 224 rows the playfield.
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
// The ship's left edge on the frame: the world keeps it there for the whole
// game, so that the distance flown says where the ship is in the level.
constexpr int kShipLeft = 20;

// Ship.bonus: the active bonus effect.
enum {
  EFFECT_NONE = 0,
  EFFECT_INVINCIBLE = 1,
  EFFECT_TRANSPARENT = 2,
  EFFECT_SHIELD = 3,
  EFFECT_NOGRAVITY = 4,
  EFFECT_REVGRAVITY = 5,
};

// Bonus kinds: the spawn codes 1..5 of the level data.
enum {
  KIND_INVINCIBILITY = 1,
  KIND_SHIELD = 2,
  KIND_TRANSPARENCY = 3,
  KIND_NOGRAVITY = 4,
  KIND_REVGRAVITY = 5,
};

// Spawn codes 10..14 of the level data (uservalue1 of a block).
enum {
  SPAWN_PLATFORM_DOWN = 10,
  SPAWN_FOUNTAIN = 11,
  SPAWN_BOMBWAVE = 12,
  SPAWN_PLATFORM_UP = 13,
  SPAWN_ANIMENEMY = 14,
};

// What a tick of a played game ended in.
enum {
  TICK_GOING = 0,  // the flight goes on, or the ship's loss is still shown
  TICK_OVER = 1,   // the ship has been gone long enough: the game is over
  TICK_WON = 2,    // the level was completed in this tick
};

// Object entry states.
enum { STATE_FREE = 0, STATE_ACTIVE = 1, STATE_FLYING = 2 };

enum { MAX_BONUS = 5, MAX_PLATFORMS = 5, MAX_ANIMENEMIES = 5 };

// The two ships the player chooses from. Their pictures in the data file
// have these sizes (the game checks them at start): the world needs the
// size for its collisions and for the bonus time a bonus gives.
enum { SHIP_TILTING = 0, SHIP_STEADY = 1, SHIP_KINDS = 2 };
struct ShipKind {
  int w, h;
  int tilts;  // 1: the ship tilts while thrusting
};
extern const std::array<ShipKind, SHIP_KINDS> kShipKinds;

// The giant hand's picture: the world turns it about its bottom-right corner.
constexpr int kHandWidth = 640;
constexpr int kHandHeight = 164;
// The creature's frames.
constexpr int kEnemyFrames = 11;

struct ShipRecord {
  double x;          // left edge on screen, 20.0 for the whole game
  double y;          // top edge on screen
  double vy;         // pixels per tick, positive downwards
  int kind;          // SHIP_*: which ship flies
  int tilt;          // drawn rotation in angle units, 0..9
  int alive;         // 1 while flying
  int score;
  int deathtime;     // the game clock's whole seconds when the flight ended
  int deathdistance; // Map.scrollx when the flight ended
  int tilts;         // 1: this ship tilts while thrusting
  int bonus;         // EFFECT_*
  int bonustick;     // ticks towards the next bonustime decrement
  int bonusangle;    // 0..255, advances 4 per tick while a bonus runs
  int bonustime;     // bonus time units left
};

struct BonusRecord {
  int x, y;
  double vx, vy;  // while flying off
  int flystep;
  int frame;      // spin phase 0..16
  int state;
  int tick;       // divider 0..2
  int kind;       // KIND_*: also which picture it shows
};

struct PlatformRecord {
  int x, y;
  double vx, vy;  // vy: +2.0 / -2.0 in play, fly-off speed after a hit
  int flystep;
  int frame;      // moves since the last reset
  int state;
  int tick;       // divider 0..2
};

struct AnimEnemyRecord {
  int x, y;
  int state;
  int nframes;
  int frame;
  int delay;  // ticks to the next frame
};

// The rotating shield's orb.
struct PodRecord {
  int x, y;
};

struct MapRecord {
  int scrollx;       // main layer scroll in pixels: the distance flown
  int scrollcount;
  int bgscrollx;     // background layer scroll in pixels
  int bgscrollcount;
  int scrolldelay;
  int speed;         // pixels per main-layer step
  int maxspeed;
  int minspeed;
};

enum { DIFF_GRAVITY = 0, DIFF_LEVEL = 1 };

// Every record of the world but its level: small, and copied on its own
// where a caller takes back what a tick did to the level (LevelMark).
struct WorldRecords {
  ShipRecord Ship;
  std::array<BonusRecord, MAX_BONUS> Bonus;
  std::array<PlatformRecord, MAX_PLATFORMS> Platform;
  std::array<AnimEnemyRecord, MAX_ANIMENEMIES> AnimEnemy;
  PodRecord Pod;
  MapRecord Map;
  std::array<int, 2> difficulty;  // [DIFF_GRAVITY] 0..2, [DIFF_LEVEL] 0..3
  // The hand.
  int vicioushand, vicioushandx, vicioushandy, vicioushandrotx, vicioushandroty;
  int vicioushandrot, vicioushanddir, vicioushandendrot, vicioushandcounter;
  // The bomb wave.
  int bombwave, bombwavecounter, bombwavestart;
  // The game clock: logic ticks since the game began.
  int gameticks;
  RandomGenerator worldrandom;
  int animtick;  // ticks towards the next step of the block animations, 0..9
  int pressed;   // the speed controls' repeat delay
  // A demonstration: no bonus spawns and the ship meets no object.
  int demo;
};

struct World : WorldRecords {
  LevelState level;
};

inline int GameSeconds(const World &w) { return w.gameticks / 60; }

// What the world does that can be seen or heard, in the order it happens
// within a tick. Positions are on the frame.
enum WorldEventKind : uint8_t {
  EVENT_THRUST,        // the engine pushed (x, y: the ship, a: the speed's step above the slowest)
  EVENT_COAST,         // the ship flew a tick without thrust (a: the speed's step)
  EVENT_SLOWER,        // the slower control took a step (x, y: the ship, a: the step before it)
  EVENT_FASTER,        // the faster control is held (x, y: the ship, a: the step before it)
  EVENT_SHIP_SPARKLE,  // the ship flew a tick (x, y: the ship, a: its bonus, b: the bonus's angle)
  EVENT_CRASH,         // the ship knocked out a solid block at (x, y)
  EVENT_KNOCK,         // the invincible ship flew on through it
  EVENT_SHIP_LOST,     // the ship is destroyed: an explosion about (x, y)
  EVENT_BOMB,          // a bomb of the wave at (x, y), a: its size
  EVENT_BONUS,         // a bonus was taken, a: its kind
  EVENT_PLATFORM_HIT,  // a platform was knocked away from (x, y)
  EVENT_ORB_SPARKLE,   // the orb at (x, y) throws its sparks
  EVENT_ORB_BREAK,     // the orb at (x, y) knocked out a block
  EVENT_FOUNTAIN,      // a fountain's cell (a, b) entered the frame at (x, y)
  EVENT_EFFECTS_STEP,  // the effects move on a tick
  EVENT_SCROLL,        // the level moved a pixels to the left
};

struct WorldEvent {
  uint8_t kind;
  double x, y;
  int a, b;
};

// The events of one tick. A tick makes a few dozen at most; any beyond the
// room are dropped and counted.
struct Events {
  std::array<WorldEvent, 64> list;
  int count = 0;
  int dropped = 0;
};

// What one game carries into the next: the hand still turning, the block
// animations' tick counter and the speed controls' repeat delay, in the
// order of the run file's header. A run records it so that it replays the
// same.
enum { CARRY_VALUES = RUN_CARRY_VALUES };
typedef std::array<int32_t, CARRY_VALUES> CarriedState;

// The settings a world starts from.
struct WorldSettings {
  int level = 1;    // 0..3
  int gravity = 0;  // 0..2
  int ship = SHIP_TILTING;
  int demo = 0;
};

// Sets up one game on the level file: the records, the level's main layer
// with its random bonuses (drawn from the world's generator, seeded with
// seed), scrolling, the clock at 0, the carried state. 0 when the game can
// start; 1 with *why saying so when the level is not one of this game (see
// LevelShapeFault) or a setting is out of its range. The carried state
// must be one the game can carry (CarriedStateFault, core/world/gamerun.h).
int InitWorld(World *w, const MapStore &level, const WorldSettings &settings, uint64_t seed,
              const CarriedState &carry, std::string *why);
// The start of a demonstration: somewhere in the first 4000 pixels, at
// speed 4.
void StartDemo(World &w);
// The start of a practice game at a column of the level: the ship over
// that column, at rest in the middle of the widest passage its two columns
// share, the level at its slowest speed, the clock at 0; what the columns
// already on the frame hold does not spawn. A world just set up by
// InitWorld; the column must pass PracticeFault.
void StartPractice(World &w, int column);
// Why a practice cannot start at this column, or null when it can: the
// ship must start within the level, before its end.
const char *PracticeFault(int column);

// One tick of a played game: the player's side, then the world's. TICK_*.
// events, when not null, receives what the tick did (emptied first).
int PlayTick(World &w, int input, Events *events);
// One tick of a demonstration: the world's side only; of the input only the
// hand counts.
void DemoTick(World &w, int input, Events *events);

CarriedState CarryOut(const World &w);

// A hash of everything that decides the rest of a game, and the comparison
// of the same: every field of the record, the level as this game changed
// it. Events are no part of it.
uint64_t WorldHash(const World &w);
bool SameWorld(const World &a, const World &b);

// The parts of a tick, for the tests and the autopilot.

// Level set-up and scrolling (map.cpp): the level and the random bonuses of
// a new game, the block animations' tick (a step every tenth), one scroll
// tick (the pixels the main layer moved: 0 or Map.speed).
void InitMap(World &w, const MapStore &level);
void UpdateMapAnims(World &w);
int ScrollMap(World &w);

// Flight: the player's side of one tick with that tick's input; 1 when the
// game should end.
int ProcessPlayer(World &w, int input, Events *events);
// World tick and hazards: TICK_WON when the level was completed in this
// tick (the result is then fixed, see CompleteLevel), else TICK_GOING. The
// hand is set off at the end of a tick whose input asks for it.
int ProcessGame(World &w, int input, Events *events);
// Fixes the result of a completed level: distance, time and score (distance
// plus average speed plus 500 for each level of difficulty).
void CompleteLevel(World &w);
void CreateHand(World &w);
void ProcessHand(World &w);

// Objects.
void CheckVisibleBonii(World &w, Events *events);
void CreateBonus(World &w, int y, int kind);
void CreatePlatform(World &w, int y, int dir);
void CreateAnimEnemy(World &w, int y);
void ScrollObjects(World &w, int n);
int detect_collision(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
void ProcessObjects(World &w, Events *events);

// Crash and ship loss. PlayerCrash: -1 when the ship's rectangle meets a
// solid block, which is knocked out and its screen position put in *cx,
// *cy; 0 otherwise.
int PlayerCrash(World &w, int *cx, int *cy, Events *events);
void KillShip(World &w, Events *events);

// Adds an event; dropped (and counted) when the tick's room is full.
void PostEvent(Events *events, int kind, double x, double y, int a = 0, int b = 0);

#endif
