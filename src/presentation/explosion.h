// Particle effects: the particle list, the ten particle generators
// (fountains), explosions and the shock circles that shake the screen.
//
// Callers: the world tick moves them (game), the frame renderer draws them
// (gamedraw), flight, objects and crashes add them (game, gamedraw).
#ifndef VORTANA_EXPLOSION_H
#define VORTANA_EXPLOSION_H

#include <allegro.h>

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

// Whether effects are made at all: on, but off while a run is flown again
// only to learn its result (SimulateRun). Off, nothing is added to the
// lists and no generator or explosion starts; the world never reads them, so
// it runs the same, without the bomb waves' hundreds of particles to move.
void SetEffectsMade(bool on);
bool EffectsMade(void);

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
