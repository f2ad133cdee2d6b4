// Effects: the particle list, the ten particle generators (fountains),
// explosions and the shock circles that shake the screen, made from what
// the world says happened (PresentEvents) and drawn from the effects' own
// generator, with the sound cues of the same events.
//
// Callers: the game and demonstration loops (PresentEvents after every
// tick, the cues to the platform's sound), the frame renderer (drawing
// them), the text utilities (EffectRandom).
#ifndef VORTANA_EXPLOSION_H
#define VORTANA_EXPLOSION_H

#include <allegro.h>

#include <array>

#include "core/world/game.h"
#include "core/world/random.h"

struct Particle {
  double x, y;    // screen position
  double vx, vy;  // added to the position every tick
  double ay;      // added to vy every tick (positive: downwards)
  int r, g, b;
  int life;        // ticks left; removed when it drops below 0
  BITMAP *sprite;  // drawn as this sprite when present
  int size;        // radius of the dot without a sprite; 0: one pixel
  int scrolls;     // 1: moves with the level's scroll
  Particle *next;
};

struct ParticleGenerator {
  int x, y;
  int rmin, gmin, bmin;
  int rmax, gmax, bmax;  // exclusive bounds
  int sizemin, sizemax;
  int active;
  int vxmin, vymin, vxmax, vymax;  // tenths of a pixel per tick
  int timer, period, count;
  int column, row;  // the spawn cell: a fountain's identity
};

struct Circle {
  int x, y;
  int radius;
  int r, g, b;
  int maxradius;
  int step;  // radius change per tick; negative once shrinking
  Circle *next;
};

enum { MAX_GENERATORS = 10 };

extern Particle *first;    // the particle list in creation order
extern Particle *current;  // walking cursor
extern Circle *firstcircle;
extern Circle *currentcircle;
extern ParticleGenerator generators[MAX_GENERATORS];

// The effects' generator: particles, shake, text jitter, the choice of a
// sound. The world never draws from it, so drawing and sound never move the
// world.
extern RandomGenerator effectrandom;
inline int EffectRandom(void) { return NextRandom(&effectrandom); }

// A sound the events ask for: a sample of the data file played once, the
// engine started looping, or the looping engine retuned.
enum { CUE_PLAY = 0, CUE_LOOP = 1, CUE_RETUNE = 2 };
struct SoundCue {
  int kind;    // CUE_*
  int sample;  // data-file object
  int volume;
  int pitch;
};
struct SoundCues {
  std::array<SoundCue, 32> list;
  int count = 0;
};

// Turns one tick's events into effects and sound cues, in the order they
// happened; the world's demonstration plays none of the loss's and the
// bombs' sounds.
void PresentEvents(const Events &events, const World &world, SoundCues *cues);
// The engine's sound starts at the game's start: the retune of its first
// tick, with the level's speed.
SoundCue EngineCue(const World &world);
// Every effect and the engine's state back to their start (a new game).
void ResetEffects(void);

int AddParticle(double x, double y, double vx, double vy, double ay, int r, int g, int b,
                int life, BITMAP *sprite, int size, int scrolls);
void MoveParticles(void);
void DrawParticles(void);
void ScrollParticles(int dx, int dy);
// Empties the particle and the circle lists (also used at shutdown).
void InitParticles(void);

void CreateParticleGenerator(int x, int y, int rmin, int rmax, int gmin, int gmax, int bmin,
                             int bmax, int vxmin, int vxmax, int vymin, int vymax, int sizemin,
                             int sizemax, int period, int count, int column, int row);
void CreateFountain(int x, int y, int column, int row);
void ProcessParticleGenerators(void);
void ScrollParticleGenerators(int dx, int dy);
void InitParticleGenerators(void);

void CreateExplosion(int x, int y, int count);
int AddCircle(int x, int y, int radius, int r, int g, int b, int maxradius, int step);
void MoveCircles(void);
void DrawCircles(void);
int KillCircle(Circle *c);

#endif
