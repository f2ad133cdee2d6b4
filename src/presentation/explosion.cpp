// Particle effects: the particle list, the particle generators (fountains),
// explosions and the shock circles that shake the screen.
#include "presentation/explosion.h"

#include <new>

#include "presentation/frame.h"

RandomGenerator effectrandom{0x5eed};
Particle *first = nullptr;
Particle *current = nullptr;
Circle *firstcircle = nullptr;
Circle *currentcircle = nullptr;
ParticleGenerator generators[MAX_GENERATORS];

namespace {

// The last element of each list: a bomb wave appends dozens of elements every
// fifth tick, so appending must not walk the list.
Particle *lastparticle = nullptr;
Circle *lastcircle = nullptr;

// Unlinks p, whose predecessor is prev (null for the head), and releases it.
void RemoveParticle(Particle *prev, Particle *p) {
  if (prev)
    prev->next = p->next;
  else
    first = p->next;
  if (lastparticle == p) lastparticle = prev;
  delete p;
}

// Unlinks c, whose predecessor is prev (null for the head), and releases it;
// the screen stops shaking once no circle is left.
void RemoveCircle(Circle *prev, Circle *c) {
  if (prev)
    prev->next = c->next;
  else
    firstcircle = c->next;
  if (lastcircle == c) lastcircle = prev;
  delete c;
  if (!firstcircle) rendershake = 0;
}

// One tick of one particle: move, age, shrink once and fade near the end.
void StepParticle(Particle *p) {
  p->x += p->vx;
  p->life -= 1;
  p->y += p->vy;
  p->vy += p->ay;
  if (p->life == 5 && p->size > 0) p->size -= 1;
  if (p->life <= 9) {
    if (p->r > 0) p->r -= 1;
    if (p->g > 0) p->g -= 1;
    if (p->b > 0) p->b -= 1;
  }
}

// A value drawn from the half-open range [min, max).
int Draw(int min, int max) { return min + EffectRandom() % (max - min); }

// One burst of a generator, with the draws in the order the fountains use.
void Burst(const ParticleGenerator &gen) {
  for (int i = 0; i < gen.count; i++) {
    double vx = Draw(gen.vxmin, gen.vxmax) / 10.0;
    double vy = Draw(gen.vymin, gen.vymax) / 10.0;
    int r = Draw(gen.rmin, gen.rmax);
    int g = Draw(gen.gmin, gen.gmax);
    int b = Draw(gen.bmin, gen.bmax);
    int size = Draw(gen.sizemin, gen.sizemax);
    int life = 15 + EffectRandom() % 20;
    AddParticle(gen.x, gen.y, vx, vy, 0.2, r, g, b, life, nullptr, size, 1);
  }
}

// One debris particle and one shock circle of an explosion.
void ExplosionPass(int x, int y, int count) {
  int px = x - EffectRandom() % 12 - 6;
  int py = y - EffectRandom() % 12 - 6;
  int cx = x - EffectRandom() % 20 - 10;
  int cy = y - EffectRandom() % 20 - 10;
  double vx = (EffectRandom() % 38 - 16) / 10.0;
  double vy = (1 - EffectRandom() % 28) / 6.0;
  int life = 25 + EffectRandom() % (count / 2 + 15);
  int blue = EffectRandom() % 20;
  int green = EffectRandom() % 150;
  int red = 180 + EffectRandom() % 70;
  AddParticle(px, py, vx, vy, 0.2, red, green, blue, life, nullptr, 2, 0);
  int radius = 2 + EffectRandom() % (count / 5);
  int cr = 180 + EffectRandom() % 70;
  int cg = 30 + EffectRandom() % 200;
  int cb = EffectRandom() % 30;
  int maxradius = 6 + EffectRandom() % count;
  int step = 1 + EffectRandom() % 3;
  AddCircle(cx + 8, cy + 8, radius, cr, cg, cb, maxradius, step);
}

}  // namespace

// Appends a particle; 1 when no memory was left for it.
int AddParticle(double x, double y, double vx, double vy, double ay, int r, int g, int b, int life,
                BITMAP *sprite, int size, int scrolls) {
  Particle *p =
      new (std::nothrow) Particle{x, y, vx, vy, ay, r, g, b, life, sprite, size, scrolls, nullptr};
  if (!p) return 1;
  if (lastparticle)
    lastparticle->next = p;
  else
    first = p;
  lastparticle = p;
  return 0;
}

// One tick of every particle; those whose life dropped below 0 are released
// once the walk has moved past them.
void MoveParticles(void) {
  Particle *prev = nullptr;
  current = first;
  while (current) {
    Particle *p = current;
    current = p->next;
    StepParticle(p);
    if (p->life < 0)
      RemoveParticle(prev, p);
    else
      prev = p;
  }
}

// Adds every particle's colour to the frame at 100/255 of its strength.
void DrawParticles(void) {
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  set_add_blender(64, 64, 64, 100);
  for (current = first; current; current = current->next) {
    int x = static_cast<int>(current->x);
    int y = static_cast<int>(current->y);
    if (current->sprite)
      draw_trans_sprite(buffer, current->sprite, x, y);
    else if (current->size > 0)
      circlefill(buffer, x, y, current->size, makecol(current->r, current->g, current->b));
    else
      putpixel(buffer, x, y, makecol(current->r, current->g, current->b));
  }
  solid_mode();
}

// Moves the particles that travel with the level.
void ScrollParticles(int dx, int dy) {
  for (current = first; current; current = current->next) {
    if (!current->scrolls) continue;
    current->x -= dx;
    current->y += dy;
  }
}

// Releases every particle and every shock circle.
void InitParticles(void) {
  while (first) {
    Particle *next = first->next;
    delete first;
    first = next;
  }
  while (firstcircle) {
    Circle *next = firstcircle->next;
    delete firstcircle;
    firstcircle = next;
  }
  current = nullptr;
  currentcircle = nullptr;
  lastparticle = nullptr;
  lastcircle = nullptr;
}

// Takes the first free generator slot; the request is dropped when all are busy.
void CreateParticleGenerator(int x, int y, int rmin, int rmax, int gmin, int gmax, int bmin,
                             int bmax, int vxmin, int vxmax, int vymin, int vymax, int sizemin,
                             int sizemax, int period, int count, int column, int row) {
  for (ParticleGenerator &gen : generators) {
    if (gen.active) continue;
    gen = ParticleGenerator{x, y,     rmin,  gmin,  bmin,  rmax, gmax,   bmax,  sizemin, sizemax,
                            1, vxmin, vymin, vxmax, vymax, 0,    period, count, column,  row};
    return;
  }
}

// A fountain for the level cell (column, row), unless that cell already has one.
void CreateFountain(int x, int y, int column, int row) {
  for (const ParticleGenerator &gen : generators) {
    if (gen.active && gen.column == column && gen.row == row) return;
  }
  CreateParticleGenerator(x, y, 0, 1, 0, 255, 0, 255, -10, 10, -30, -20, 2, 5, 4, 3, column, row);
}

// One tick of every generator: a burst every period, and the spout is dropped
// once it has scrolled off the left edge.
void ProcessParticleGenerators(void) {
  for (ParticleGenerator &gen : generators) {
    if (gen.active != 1) continue;
    gen.timer += 1;
    if (gen.timer >= gen.period) {
      gen.timer = 0;
      Burst(gen);
    }
    if (gen.x < 0) gen.active = 0;
  }
}

void ScrollParticleGenerators(int dx, int dy) {
  for (ParticleGenerator &gen : generators) {
    if (!gen.active) continue;
    gen.x -= dx;
    gen.y += dy;
  }
}

void InitParticleGenerators(void) {
  for (ParticleGenerator &gen : generators) gen.active = 0;
}

// Debris and shock circles about a point a little up and left of (x, y);
// count must be at least 5.
void CreateExplosion(int x, int y, int count) {
  rendershake = 1;
  for (int i = 0; i < count; i++) ExplosionPass(x, y, count);
}

// Appends a circle (a radius above maxradius starts at half of maxradius);
// 1 when no memory was left for it.
int AddCircle(int x, int y, int radius, int r, int g, int b, int maxradius, int step) {
  if (maxradius < radius) radius = maxradius / 2;
  Circle *c = new (std::nothrow) Circle{x, y, radius, r, g, b, maxradius, step, nullptr};
  if (!c) return 1;
  if (lastcircle)
    lastcircle->next = c;
  else
    firstcircle = c;
  lastcircle = c;
  return 0;
}

// One tick of every circle: grow, turn at maxradius, vanish at radius 0.
void MoveCircles(void) {
  Circle *prev = nullptr;
  currentcircle = firstcircle;
  while (currentcircle) {
    Circle *c = currentcircle;
    currentcircle = c->next;
    c->radius += c->step;
    if (c->radius > c->maxradius) c->step = -c->step;
    if (c->radius <= 0)
      RemoveCircle(prev, c);
    else
      prev = c;
  }
}

// Lays each circle over the frame in its own colour at 15/255 opacity.
void DrawCircles(void) {
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  for (currentcircle = firstcircle; currentcircle; currentcircle = currentcircle->next) {
    Circle *c = currentcircle;
    set_trans_blender(c->r, c->g, c->b, 15);
    circlefill(buffer, c->x, c->y, c->radius, makecol(c->r, c->g, c->b));
  }
  solid_mode();
}

// Unlinks and releases c; 1 when c is not in the list.
int KillCircle(Circle *c) {
  Circle *prev = nullptr;
  for (Circle *it = firstcircle; it; prev = it, it = it->next) {
    if (it != c) continue;
    RemoveCircle(prev, c);
    return 0;
  }
  return 1;
}
