// The game world: the state of one game, the ship's flight, the objects
// spawned from the level, the hazards, the crash test, and the game and
// demonstration loops.
//
// The world is a pure function of its seed, the settings (difficulty, ship),
// the level file, the state carried over from the previous game and one
// input byte per tick: it draws only from worldrandom, counts time in
// gameticks and never reads a clock, a drawing or the sound setting.
//
// Callers: the main loop (Game, Demo), the renderer (records), the end
// screens (records, StopSamples), the options menu (Ship.sprite,
// difficulty), the runs (InitGame, PlayTick, the carried state, WorldHash),
// the autopilot (InitGame, PlayTick).
#ifndef VORTANA_GAME_H
#define VORTANA_GAME_H

#include <allegro.h>

#include <array>
#include <cstdint>
#include <string>

// One tick's input, the world's only input, is a byte of INPUT_* bits: what
// the player held during the tick (INPUT_DOWN moves the ship down while
// gravity is switched off, INPUT_HAND sets off the giant hand). A run
// records one per tick.
#include "core/run/run.h"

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

struct ShipRecord {
  double x;          // left edge on screen, 20.0 for the whole game
  double y;          // top edge on screen
  double vy;         // pixels per tick, positive downwards
  BITMAP *sprite;    // the chosen ship image (borrowed from the data file)
  BITMAP *scratch;   // work bitmap of the image's size (made by InitGame)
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
  BITMAP *sprite;
  int frame;      // spin phase 0..16
  int state;
  int tick;       // divider 0..2
  int kind;       // KIND_*
};

struct PlatformRecord {
  int x, y;
  double vx, vy;  // vy: +2.0 / -2.0 in play, fly-off speed after a hit
  int flystep;
  BITMAP *sprite;
  int frame;      // moves since the last reset
  int state;
  int tick;       // divider 0..2
};

struct AnimEnemyRecord {
  int x, y;
  int state;
  int firstobject;  // data-file index of the first frame
  int nframes;
  int frame;
  int delay;        // ticks to the next frame
};

struct PodRecord {
  int x, y;
  BITMAP *sprite;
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

extern ShipRecord Ship;
extern BonusRecord Bonus[MAX_BONUS];
extern PlatformRecord Platform[MAX_PLATFORMS];
extern AnimEnemyRecord AnimEnemy[MAX_ANIMENEMIES];
extern PodRecord Pod;
extern MapRecord Map;

enum { DIFF_GRAVITY = 0, DIFF_LEVEL = 1 };
extern int difficulty[2];  // [0] gravity 0..2, [1] level 0..3

// The hand.
extern int vicioushand, vicioushandx, vicioushandy, vicioushandrotx, vicioushandroty;
extern int vicioushandrot, vicioushanddir, vicioushandendrot, vicioushandcounter;
// The bomb wave.
extern int bombwave, bombwavecounter, bombwavestart;

// The game clock: logic ticks since the game began, counted by ProcessGame.
extern int gameticks;
inline int GameSeconds(void) { return gameticks / 60; }

// Set-up of one game (records, level, particle lists, clock), the world's
// generator seeded with seed. 0 when the game can start; 1 when the level
// could not be loaded: the reason is already on stderr and the caller must
// not run the game.
int InitGame(uint64_t seed);
// Releases what InitGame made: the level, the particles and fountains, the
// ship's work bitmap (shutdown, headless runners).
void UnInitGame(void);

// Plays a data-file sample once at the centre, only while sound effects are on.
void PlayEffect(int index, int volume, int pitch);

// One tick of a played game: the player's side, then the world's. TICK_*.
int PlayTick(int input);

// Flight: the player's side of one tick with that tick's input; 1 when the
// game should end.
int ProcessPlayer(int input);

// Objects.
void CheckVisibleBonii(void);
void CreateBonus(int y, int kind);
void CreatePlatform(int y, int dir);
void CreateAnimEnemy(int y);
void ScrollObjects(int n);
int detect_collision(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
void ProcessObjects(void);

// World tick and hazards: TICK_WON when the level was completed in this
// tick (the result is then fixed, see CompleteLevel), else TICK_GOING. The
// hand is set off at the end of a tick whose input asks for it.
int ProcessGame(int input);
// Fixes the result of a completed level: distance, time and score (distance
// plus average speed plus 500 for each level of difficulty).
void CompleteLevel(void);
void CreateHand(void);
void ProcessHand(void);

// Crash and ship loss.
int PlayerCrash(int *cx, int *cy);
void KillShip(void);

// What one game carries into the next: the hand still turning, the block
// animations' tick counter and the speed keys' repeat delay. A run records
// it so that it replays the same.
enum { CARRY_VALUES = 11 };
typedef std::array<int32_t, CARRY_VALUES> CarriedState;
CarriedState SaveCarriedState(void);
void RestoreCarriedState(const CarriedState &carry);
// The speed keys' repeat delay, kept by the flight between games.
int SpeedKeyDelay(void);
void SetSpeedKeyDelay(int ticks);

// Runs. A played game is recorded from BeginRun (called once InitGame has
// set it up, which leaves the carried state as it found it) through one
// input byte per tick to EndRun, given what the last tick ended in. StartRun sets the world up at a run's start: its settings, ship,
// carried state and seed (0, or 1 when the level could not be loaded);
// SimulateRun flies the run again from there, without effects, and fills
// *outcome with what the re-simulation ended in: its result fields, and as
// its inputs the ticks that were run before the game ended. StartRun and
// SimulateRun change the level, gravity and ship settings.
bool BeginRun(RunRecord *run, uint64_t seed, std::string *reason);
void EndRun(RunRecord *run, int result);
int StartRun(const RunRecord &run);
int SimulateRun(const RunRecord &run, RunRecord *outcome);
// The version of the game, as runs record it.
const char *GameVersion(void);
// Why a run cannot be flown again here, or "" when it can: another version
// of the game or of the cave generator, or a level (gLevelFile) other than
// the one it was flown on.
std::string RunCaveFault(const RunRecord &run);
// Chooses and makes ready the run's cave (a seeded one that is not kept is
// carved into a temporary file, never among the kept caves), then says what
// RunCaveFault says.
std::string PrepareRunCave(const RunRecord &run);

// A hash of everything that decides the rest of a run: the records, the
// hazards, the clock, the world's generator, the carried state and the
// level's main layer with its animations. Effects are left out.
uint64_t WorldHash(void);

// Loops. Both return 0 when they ran and 1 when the level could not be
// loaded (the reason is on stderr).
int Game(void);
int Demo(void);
// Shows a run as it was flown, from its start, with a "REPLAY" mark; the
// pause works, Back leaves, the fast control plays four ticks a tick. The
// level, gravity and ship settings are put back afterwards. 0 when it ran;
// 1 when its level could not be loaded (the reason is on stderr).
int WatchRun(const RunRecord &run);
// The pause screen (POSIX already owns the name pause).
void PauseGame(void);
void StopSamples(void);

#endif
