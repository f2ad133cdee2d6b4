// The state of one game, its set-up, and the world tick with its two hazards:
// the bomb waves and the hand.
#include "game.h"

#include <cstdio>
#include <cstdlib>

#include "display.h"
#include "explosion.h"
#include "gamedraw.h"
#include "global.h"
#include "main.h"
#include "map.h"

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

void (*gLevelCompleted)(void) = nullptr;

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
  int count = std::rand() % 40 + 10;
  int y = std::rand() % RESY;
  int x = std::rand() % RESX;
  CreateExplosion(x, y, count);
  if (Settings.sound && !gDemoMode)
    PlayEffect(std::rand() % 4 == 3 ? OBJ_SND_BLAST : OBJ_SND_BOMB, 64, 1000);
  bombwavecounter = 0;
  if (time_lapsed - bombwavestart > 5) bombwave = 0;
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

int InitGame(void) {
  ResetShip();
  Map.minspeed = difficulty[DIFF_LEVEL] + 1;
  Map.maxspeed = difficulty[DIFF_LEVEL] == 0 ? 4 : difficulty[DIFF_LEVEL] + 6;
  int status = InitMap();
  if (status != 0)
    std::fprintf(stderr, "vortana: cannot load the level %s: %s\n", gLevelFile, LevelError());
  InitParticles();
  InitParticleGenerators();
  time_lapsed = 0;
  fps_counter = 0;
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

int ProcessGame(void) {
  UpdateMapAnims();
  ProcessParticleGenerators();
  MoveParticles();
  MoveCircles();
  if (bombwave == 1) ProcessBombWave();
  if (vicioushand == 1) ProcessHand();
  ScrollWorld();
  ProcessObjects();
  if (Map.scrollx > kLevelEnd && Ship.alive == 1 && gLevelCompleted) gLevelCompleted();
  return 0;
}

// Starts the hand's sweep, its pivot above or below the playfield at random.
void CreateHand(void) {
  BITMAP *hand = DataBitmap(OBJ_HAND);
  vicioushand = 1;
  vicioushandy = std::rand() % 2 == 0 ? -40 : RESY;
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
