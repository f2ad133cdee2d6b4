// The world's state as bytes, from one listing of its fields: its hash and
// its comparison. Every field of every record counts; the level counts by
// its animations and the digest of the cells written.
#include <cstring>
#include <vector>

#include "core/world/game.h"

namespace {

// The bytes of values, each in the order of its listing; numbers in the
// machine's own order (both sides of a comparison are one machine's, and
// every machine the game runs on stores them little-endian).
struct Bytes {
  std::vector<uint8_t> out;
  template <typename T>
  void operator()(const T &v) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
    out.insert(out.end(), p, p + sizeof v);
  }
};

template <typename F>
void Fields(const ShipRecord &s, F &f) {
  f(s.x); f(s.y); f(s.vy); f(s.kind); f(s.tilt); f(s.alive); f(s.score); f(s.deathtime);
  f(s.deathdistance); f(s.tilts); f(s.bonus); f(s.bonustick); f(s.bonusangle); f(s.bonustime);
}

template <typename F>
void Fields(const BonusRecord &b, F &f) {
  f(b.x); f(b.y); f(b.vx); f(b.vy); f(b.flystep); f(b.frame); f(b.state); f(b.tick); f(b.kind);
}

template <typename F>
void Fields(const PlatformRecord &p, F &f) {
  f(p.x); f(p.y); f(p.vx); f(p.vy); f(p.flystep); f(p.frame); f(p.state); f(p.tick);
}

template <typename F>
void Fields(const AnimEnemyRecord &e, F &f) {
  f(e.x); f(e.y); f(e.state); f(e.nframes); f(e.frame); f(e.delay);
}

template <typename F>
void Fields(const MapRecord &m, F &f) {
  f(m.scrollx); f(m.scrollcount); f(m.bgscrollx); f(m.bgscrollcount); f(m.scrolldelay);
  f(m.speed); f(m.maxspeed); f(m.minspeed);
}

template <typename F>
void Fields(const MapAnim &a, F &f) {
  f(a.animtype); f(a.delay); f(a.counter); f(a.userbyte); f(a.curframe); f(a.startframe);
  f(a.endframe);
}

template <typename F>
void Fields(const LevelState &l, F &f) {
  for (const MapAnim &a : l.anims) Fields(a, f);
  f(l.edits);
}

template <typename F>
void Fields(const World &w, F &f) {
  Fields(w.Ship, f);
  for (const BonusRecord &b : w.Bonus) Fields(b, f);
  for (const PlatformRecord &p : w.Platform) Fields(p, f);
  for (const AnimEnemyRecord &e : w.AnimEnemy) Fields(e, f);
  f(w.Pod.x); f(w.Pod.y);
  Fields(w.Map, f);
  f(w.difficulty[DIFF_GRAVITY]); f(w.difficulty[DIFF_LEVEL]);
  f(w.vicioushand); f(w.vicioushandx); f(w.vicioushandy); f(w.vicioushandrotx);
  f(w.vicioushandroty); f(w.vicioushandrot); f(w.vicioushanddir); f(w.vicioushandendrot);
  f(w.vicioushandcounter);
  f(w.bombwave); f(w.bombwavecounter); f(w.bombwavestart); f(w.gameticks);
  f(w.worldrandom.state); f(w.animtick); f(w.pressed); f(w.demo);
  Fields(w.level, f);
}

std::vector<uint8_t> WorldBytes(const World &w) {
  Bytes bytes;
  bytes.out.reserve(1024);
  Fields(w, bytes);
  return bytes.out;
}

}  // namespace

uint64_t WorldHash(const World &w) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : WorldBytes(w)) h = (h ^ b) * 1099511628211ull;
  return h;
}

bool SameWorld(const World &a, const World &b) {
  return WorldBytes(a) == WorldBytes(b) && a.level.cells == b.level.cells;
}
