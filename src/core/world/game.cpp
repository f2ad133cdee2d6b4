// The state of one game, its set-up, and the world tick with its two hazards:
// the bomb waves and the hand.
#include "core/world/game.h"

#include <cstdio>
#include <cstdlib>

#include "platform/display.h"
#include "presentation/explosion.h"
#include "presentation/gamedraw.h"
#include "platform/global.h"
#include "app/main.h"
#include "core/world/map.h"
#include "core/level/tilemap.h"

ShipRecord Ship;
BonusRecord Bonus[MAX_BONUS];
PlatformRecord Platform[MAX_PLATFORMS];
AnimEnemyRecord AnimEnemy[MAX_ANIMENEMIES];
PodRecord Pod;
MapRecord Map;

int difficulty[2] = {0, 1};

int vicioushand = 0, vicioushandx = 0, vicioushandy = 0, vicioushandrotx = 0, vicioushandroty = 0;
int vicioushandrot = 0, vicioushanddir = 0, vicioushandendrot = 0, vicioushandcounter = 0;
int bombwave = 0, bombwavecounter = 0, bombwavestart = 0;

int gameticks = 0;

namespace {

// The level completes once the main layer has scrolled past this.
const int kLevelEnd = 72799;

void ResetShip(void) {
  Ship.y = RESY / 2 - 32;
  fpson = 0;
  Ship.x = 20.0;
  Ship.vy = 0;
  Ship.tilt = 0;
  Ship.alive = 1;
  if (Ship.scratch) destroy_bitmap(Ship.scratch);
  Ship.scratch = create_bitmap(Ship.sprite->w, Ship.sprite->h);
  Ship.score = 0;
  Ship.bonus = EFFECT_NONE;
  Ship.deathtime = 0;
  Ship.deathdistance = 0;
}

void ResetObjects(void) {
  for (BonusRecord &bonus : Bonus) {
    bonus.state = STATE_FREE;
    bonus.sprite = DataBitmap(OBJ_BONUS_INVINCIBILITY);
  }
  for (PlatformRecord &platform : Platform) {
    platform.state = STATE_FREE;
    platform.sprite = DataBitmap(OBJ_PLATFORM);
  }
  for (AnimEnemyRecord &enemy : AnimEnemy) enemy.state = STATE_FREE;
  Pod.sprite = DataBitmap(OBJ_BONUS_SHIELD);
  Pod.x = 0;
  Pod.y = 0;
}

// One bomb every fifth tick at a random place of the frame; the wave ends with
// the first bomb more than five seconds after it began.
void ProcessBombWave(void) {
  bombwavecounter += 1;
  if (bombwavecounter <= 4) return;
  int count = WorldRandom() % 40 + 10;
  int y = WorldRandom() % RESY;
  int x = WorldRandom() % RESX;
  CreateExplosion(x, y, count);
  if (!gDemoMode) PlayEffect(EffectRandom() % 4 == 3 ? OBJ_SND_BLAST : OBJ_SND_BOMB, 64, 1000);
  bombwavecounter = 0;
  if (GameSeconds() - bombwavestart > 5) bombwave = 0;
}

// Scrolls the level and shifts everything that travels with it, then spawns
// what the entering column holds.
void ScrollWorld(void) {
  int moved = ScrollMap();
  if (moved <= 0) return;
  ScrollObjects(moved);
  ScrollParticles(moved, 0);
  ScrollParticleGenerators(moved, 0);
  CheckVisibleBonii();
}

}  // namespace

int InitGame(uint64_t seed) {
  SeedRandom(&worldrandom, seed);
  ResetShip();
  Map.minspeed = difficulty[DIFF_LEVEL] + 1;
  Map.maxspeed = difficulty[DIFF_LEVEL] == 0 ? 4 : difficulty[DIFF_LEVEL] + 6;
  int status = InitMap();
  if (status != 0)
    std::fprintf(stderr, "vortana: cannot load the level %s: %s\n", gLevelFile, LevelError());
  InitParticles();
  InitParticleGenerators();
  gameticks = 0;
  ResetObjects();
  return status;
}

void PlayEffect(int index, int volume, int pitch) {
  if (Settings.sound) play_sample(DataSample(index), volume, 128, pitch, 0);
}

void UnInitGame(void) {
  InitParticles();
  InitParticleGenerators();
  UnInitMap();
  if (Ship.scratch) destroy_bitmap(Ship.scratch);
  Ship.scratch = nullptr;
}

int PlayTick(int input) {
  int over = ProcessPlayer(input);
  if (ProcessGame(input) == TICK_WON) return TICK_WON;
  return over ? TICK_OVER : TICK_GOING;
}

// The hand is set off after the hazards have moved, so that a held key keeps
// it at its start until the key is let go.
int ProcessGame(int input) {
  UpdateMapAnims();
  ProcessParticleGenerators();
  MoveParticles();
  MoveCircles();
  if (bombwave == 1) ProcessBombWave();
  if (vicioushand == 1) ProcessHand();
  ScrollWorld();
  ProcessObjects();
  int result = TICK_GOING;
  if (Map.scrollx > kLevelEnd && Ship.alive == 1) {
    CompleteLevel();
    result = TICK_WON;
  }
  if (input & INPUT_HAND) CreateHand();
  gameticks += 1;
  return result;
}

void CompleteLevel(void) {
  int t = GameSeconds();
  Ship.alive = 0;
  Ship.deathdistance = Map.scrollx;
  Ship.deathtime = t;
  Ship.score = t > 0 ? Map.scrollx + Map.scrollx / t : 0;
  Ship.score += 500 * difficulty[DIFF_LEVEL];
  bombwave = 0;
}

// Starts the hand's sweep, its pivot above or below the playfield at random.
void CreateHand(void) {
  BITMAP *hand = DataBitmap(OBJ_HAND);
  vicioushand = 1;
  vicioushandy = WorldRandom() % 2 == 0 ? -40 : RESY;
  vicioushandrotx = hand->w;
  vicioushandroty = hand->h;
  vicioushandx = RESX + hand->w / 2;
  vicioushandrot = 45;
  vicioushanddir = -4;
  vicioushandendrot = -128;
}

// The hand turns one step every second tick until it passes its end angle.
void ProcessHand(void) {
  vicioushandcounter += 1;
  if (vicioushandcounter != 2) return;
  vicioushandcounter = 0;
  vicioushandrot += vicioushanddir;
  if (sign(vicioushanddir) == 1) {
    if (vicioushandrot > vicioushandendrot) vicioushand = 0;
  } else if (vicioushandrot < vicioushandendrot) {
    vicioushand = 0;
  }
}

CarriedState SaveCarriedState(void) {
  return {vicioushand,      vicioushandx,   vicioushandy,      vicioushandrotx,
          vicioushandroty,  vicioushandrot, vicioushanddir,    vicioushandendrot,
          vicioushandcounter, AnimationTick(), SpeedKeyDelay()};
}

void RestoreCarriedState(const CarriedState &c) {
  vicioushand = c[0];
  vicioushandx = c[1];
  vicioushandy = c[2];
  vicioushandrotx = c[3];
  vicioushandroty = c[4];
  vicioushandrot = c[5];
  vicioushanddir = c[6];
  vicioushandendrot = c[7];
  vicioushandcounter = c[8];
  SetAnimationTick(c[9]);
  SetSpeedKeyDelay(c[10]);
}

namespace {

// FNV-1a, 64 bits, fed value by value.
struct Hasher {
  uint64_t h = 14695981039346656037ull;
  void Bytes(const void *p, size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Value(T v) {
    Bytes(&v, sizeof v);
  }
};

// The bonus's counters run on from game to game but mean nothing, and
// change nothing, while no bonus runs.
void HashShip(Hasher &h) {
  for (double v : {Ship.x, Ship.y, Ship.vy}) h.Value(v);
  for (int v : {Ship.tilt, Ship.alive, Ship.score, Ship.deathtime, Ship.deathdistance, Ship.tilts,
                Ship.bonus, Ship.sprite->w, Ship.sprite->h})
    h.Value(v);
  if (Ship.bonus != EFFECT_NONE)
    for (int v : {Ship.bonustick, Ship.bonusangle, Ship.bonustime}) h.Value(v);
}

// A free entry keeps the values of its last object; only its state counts.
void HashObjects(Hasher &h) {
  for (const BonusRecord &b : Bonus) {
    h.Value(b.state);
    if (b.state == STATE_FREE) continue;
    for (int v : {b.x, b.y, b.flystep, b.frame, b.tick, b.kind}) h.Value(v);
    for (double v : {b.vx, b.vy}) h.Value(v);
  }
  for (const PlatformRecord &p : Platform) {
    h.Value(p.state);
    if (p.state == STATE_FREE) continue;
    for (int v : {p.x, p.y, p.flystep, p.frame, p.tick}) h.Value(v);
    for (double v : {p.vx, p.vy}) h.Value(v);
  }
  for (const AnimEnemyRecord &e : AnimEnemy) {
    h.Value(e.state);
    if (e.state != STATE_FREE)
      for (int v : {e.x, e.y, e.frame, e.delay}) h.Value(v);
  }
  for (int v : {Pod.x, Pod.y}) h.Value(v);
}

// The main layer's cells and the animations' frames: crashes, the orb and
// the spawns change the first, the collisions read both.
void HashLevel(Hasher &h) {
  if (mapmappt[1]) h.Bytes(mapmappt[1], sizeof(int16_t) * LEVEL_COLUMNS * LEVEL_ROWS);
  for (const MapAnim *a = mapanimstrpt; a && a < mapanimstrendpt; a++)
    for (int v : {static_cast<int>(a->counter), a->curframe}) h.Value(v);
}

}  // namespace

uint64_t WorldHash(void) {
  Hasher h;
  HashShip(h);
  HashObjects(h);
  for (int v : {Map.scrollx, Map.scrollcount, Map.bgscrollx, Map.bgscrollcount, Map.scrolldelay,
                Map.speed, Map.maxspeed, Map.minspeed, bombwave, gameticks,
                difficulty[DIFF_GRAVITY], difficulty[DIFF_LEVEL]})
    h.Value(v);
  if (bombwave)
    for (int v : {bombwavecounter, bombwavestart}) h.Value(v);
  for (int32_t v : SaveCarriedState()) h.Value(v);
  h.Value(worldrandom.state);
  HashLevel(h);
  return h.h;
}
