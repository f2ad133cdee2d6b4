// Particles, fountains, explosions and shock circles.
#include <gtest/gtest.h>

#include <vector>

#include "presentation/explosion.h"
#include "presentation/frame.h"

namespace {

// Tests for the global particle list, circle list, generator array and screen shake flag. Since
// all of these outlive a test, the fixture empties them before and after every one; InitParticles
// clears both lists, while the generators and rendershake are reset separately. A test fills them
// through the Add and Create calls, advances them by calling the tick functions itself, then walks
// the lists or reads pixels back from buffer. Particles, circles and generators each have their
// own tick function, so a test that calls one leaves the others standing still.
class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitParticles();
    InitParticleGenerators();
    rendershake = 0;
  }
  void TearDown() override {
    InitParticles();
    InitParticleGenerators();
    rendershake = 0;
  }
};

// Collects the list's own nodes in link order, not copies, so after a removal an older vector may
// still hold a pointer that is no longer in the list.
std::vector<Particle *> ParticleList(void) {
  std::vector<Particle *> out;
  for (Particle *p = first; p; p = p->next) out.push_back(p);
  return out;
}

std::vector<Circle *> CircleList(void) {
  std::vector<Circle *> out;
  for (Circle *c = firstcircle; c; c = c->next) out.push_back(c);
  return out;
}

// Drawing after the call replaces pixels instead of blending with them.
void ExpectSolidMode(void) {
  // White goes down first because a dark colour blended over it would come out lighter than (8,
  // 16, 24); only a plain overwrite gives exactly that colour.
  putpixel(buffer, 300, 200, makecol(255, 255, 255));
  putpixel(buffer, 300, 200, makecol(8, 16, 24));
  EXPECT_EQ(getpixel(buffer, 300, 200), makecol(8, 16, 24));
}

// A particle at rest, without acceleration or scrolling, so x keeps its value and can serve as a
// label when a test checks which particles are left.
int AddDot(double x, int life) {
  return AddParticle(x, 0, 0, 0, 0, 10, 10, 10, life, nullptr, 0, 0);
}

TEST_F(ParticlesTest, ParticleWithLifeZeroIsGoneAfterOneTick) {
  ASSERT_EQ(AddDot(1, 0), 0);
  ASSERT_NE(first, nullptr);
  MoveParticles();
  EXPECT_EQ(first, nullptr);
}

// Life 12, size 2, ay 1: moved 13 times, radius 1 from life 5, colours fade
// from life 9 on and stop at 0.
TEST_F(ParticlesTest, ParticleAgesShrinksAndFades) {
  AddParticle(0, 0, 1.5, 0, 1.0, 100, 0, 3, 12, nullptr, 2, 0);
  Particle *p = first;
  for (int tick = 1; tick <= 12; tick++) {
    MoveParticles();
    // Checked before any field is read, so that a particle removed too early ends the test instead
    // of being read through p.
    ASSERT_EQ(first, p) << "tick " << tick;
    int life = 12 - tick;
    EXPECT_EQ(p->life, life);
    EXPECT_DOUBLE_EQ(p->x, 1.5 * tick);
    // y is the sum of the speeds before each tick: 0 + 1 + .. + (tick - 1).
    EXPECT_DOUBLE_EQ(p->y, tick * (tick - 1) / 2.0);
    EXPECT_EQ(p->size, life <= 5 ? 1 : 2) << "life " << life;
    // Life 9 is tick 3 and has lost 1; life 0 is tick 12 and has lost 10, leaving red at 90. Blue
    // starts at 3, reaches 0 at life 7 and must stay there rather than go negative.
    int faded = life <= 9 ? 10 - life : 0;
    EXPECT_EQ(p->r, 100 - faded);
    EXPECT_EQ(p->g, 0);
    EXPECT_EQ(p->b, faded >= 3 ? 0 : 3 - faded);
  }
  MoveParticles();
  EXPECT_EQ(first, nullptr);
}

// Removal in the middle and at the end keeps creation order, and the next
// particle is appended after the last survivor.
TEST_F(ParticlesTest, RemovalKeepsOrderAndAppendsAtTheEnd) {
  AddDot(1, 5);
  AddDot(2, 0);
  AddDot(3, 3);
  // The last particle dies in the same tick as the second, so the end of the list has to move back
  // to particle 3; otherwise particle 5 would be linked behind a removed one.
  AddDot(4, 0);
  MoveParticles();
  AddDot(5, 5);
  std::vector<double> xs;
  for (Particle *p : ParticleList()) xs.push_back(p->x);
  EXPECT_EQ(xs, (std::vector<double>{1, 3, 5}));
}

TEST_F(ParticlesTest, EmptyingTheListsAllowsNewElements) {
  AddDot(1, 5);
  AddCircle(0, 0, 1, 0, 0, 0, 5, 1);
  InitParticles();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(firstcircle, nullptr);
  // Adding again shows that the end of each list was reset along with its head.
  AddDot(2, 5);
  AddCircle(7, 0, 1, 0, 0, 0, 5, 1);
  ASSERT_EQ(ParticleList().size(), 1u);
  EXPECT_EQ(first->x, 2);
  ASSERT_EQ(CircleList().size(), 1u);
  EXPECT_EQ(firstcircle->x, 7);
}

TEST_F(ParticlesTest, OnlyScrollingParticlesFollowTheLevel) {
  AddParticle(100, 50, 0, 0, 0, 0, 0, 0, 10, nullptr, 0, 1);
  AddParticle(100, 50, 0, 0, 0, 0, 0, 0, 10, nullptr, 0, 0);
  // The two amounts act in opposite directions: 4 is taken from x, 2 is added to y.
  ScrollParticles(4, 2);
  std::vector<Particle *> list = ParticleList();
  EXPECT_EQ(list[0]->x, 96);
  EXPECT_EQ(list[0]->y, 52);
  EXPECT_EQ(list[1]->x, 100);
  EXPECT_EQ(list[1]->y, 50);
}

TEST_F(ParticlesTest, ParticlesAreAddedToTheFrameAndSolidModeIsRestored) {
  clear_to_color(buffer, makecol(0, 0, 80));
  AddParticle(10, 20, 0, 0, 0, 200, 0, 0, 10, nullptr, 0, 0);
  // The fraction is dropped, not rounded: a centre at 41 would light column 44, which has to stay
  // dark.
  AddParticle(40.9, 40.9, 0, 0, 0, 0, 200, 0, 10, nullptr, 3, 0);
  DrawParticles();
  int single = getpixel(buffer, 10, 20);
  EXPECT_GT(getr(single), 40);
  EXPECT_EQ(getg(single), 0);
  // The blue underneath shows through.
  EXPECT_GE(getb(single), 70);
  EXPECT_GT(getg(getpixel(buffer, 43, 40)), 40);  // radius 3 about (40, 40)
  EXPECT_EQ(getg(getpixel(buffer, 44, 40)), 0);
  EXPECT_EQ(getr(getpixel(buffer, 11, 20)), 0);
  ExpectSolidMode();
}

TEST_F(ParticlesTest, AFountainCellHasOneGenerator) {
  // The same cell is requested while its x slides from 330 to 316. The repeats are recognised by
  // the last two arguments, not by x, and the generator keeps the x of the first call.
  for (int step = 0; step < 8; step++) CreateFountain(330 - step * 2, 50, 120, 3);
  int active = 0;
  for (const ParticleGenerator &gen : generators) active += gen.active;
  EXPECT_EQ(active, 1);
  EXPECT_EQ(generators[0].x, 330);
  CreateFountain(330, 50, 120, 4);
  CreateFountain(330, 50, 121, 3);
  active = 0;
  for (const ParticleGenerator &gen : generators) active += gen.active;
  EXPECT_EQ(active, 3);
}

TEST_F(ParticlesTest, NoEleventhGenerator) {
  // Each call has its own column, so none is taken for a repeat and every slot fills. The y of 10
  // then tells these from the refused request, which has 99.
  for (int i = 0; i < MAX_GENERATORS; i++) CreateFountain(300, 10, i, 0);
  ParticleGenerator before[MAX_GENERATORS];
  for (int i = 0; i < MAX_GENERATORS; i++) before[i] = generators[i];
  CreateFountain(300, 99, 50, 5);
  for (int i = 0; i < MAX_GENERATORS; i++) {
    EXPECT_EQ(generators[i].column, before[i].column);
    EXPECT_EQ(generators[i].y, 10);
  }
  // With one slot freed in the middle, the request that was just refused must land exactly there.
  generators[4].active = 0;
  CreateFountain(300, 99, 50, 5);
  EXPECT_EQ(generators[4].active, 1);
  EXPECT_EQ(generators[4].y, 99);
  EXPECT_EQ(generators[4].column, 50);
}

// Every 4 ticks 3 particles, drawn within the fountain's ranges.
TEST_F(ParticlesTest, FountainBurstsEveryFourTicks) {
  CreateFountain(200, 100, 30, 6);
  for (int tick = 0; tick < 3; tick++) ProcessParticleGenerators();
  EXPECT_EQ(first, nullptr);
  ProcessParticleGenerators();
  std::vector<Particle *> list = ParticleList();
  ASSERT_EQ(list.size(), 3u);
  for (const Particle *p : list) {
    EXPECT_EQ(p->x, 200);
    EXPECT_EQ(p->y, 100);
    EXPECT_GE(p->vx, -1.0);
    EXPECT_LE(p->vx, 0.9);
    // Negative vy is upward. With 0.2 added each tick, a start of -3.0 needs 15 ticks to come to
    // rest before the particle falls.
    EXPECT_GE(p->vy, -3.0);
    EXPECT_LE(p->vy, -2.1);
    EXPECT_EQ(p->r, 0);
    EXPECT_LT(p->g, 255);
    EXPECT_LT(p->b, 255);
    EXPECT_GE(p->size, 2);
    EXPECT_LE(p->size, 4);
    EXPECT_GE(p->life, 15);
    EXPECT_LE(p->life, 34);
    EXPECT_DOUBLE_EQ(p->ay, 0.2);
    EXPECT_EQ(p->scrolls, 1);
    EXPECT_EQ(p->sprite, nullptr);
  }
  // MoveParticles is not called here, so no particle ages or dies: after tick 7 there are still 3,
  // after tick 8 there are 3 + 3.
  for (int tick = 0; tick < 3; tick++) ProcessParticleGenerators();
  EXPECT_EQ(ParticleList().size(), 3u);
  ProcessParticleGenerators();
  EXPECT_EQ(ParticleList().size(), 6u);
}

TEST_F(ParticlesTest, GeneratorLeavingTheLeftEdgeStops) {
  CreateFountain(5, 100, 30, 6);
  // A copy in another slot, switched off, has a known x that scrolling must leave alone.
  generators[3] = generators[0];
  generators[3].active = 0;
  ScrollParticleGenerators(4, 1);
  EXPECT_EQ(generators[0].x, 1);
  EXPECT_EQ(generators[0].y, 101);
  EXPECT_EQ(generators[3].x, 5);  // inactive entries stay
  ProcessParticleGenerators();
  EXPECT_EQ(generators[0].active, 1);
  // x goes from 1 to -1. At 1 the generator survived its tick; past the edge it must not.
  ScrollParticleGenerators(2, 0);
  ProcessParticleGenerators();
  EXPECT_EQ(generators[0].active, 0);
}

// CreateExplosion(x, y, count) makes count debris particles and as many
// shock circles.
TEST_F(ParticlesTest, ExplosionMakesCountParticlesAndCircles) {
  const int counts[] = {5, 6, 10, 40, 49};
  for (int count : counts) {
    // Without this the counts would add up from one explosion to the next.
    InitParticles();
    CreateExplosion(150, 120, count);
    EXPECT_EQ(ParticleList().size(), static_cast<size_t>(count));
    EXPECT_EQ(CircleList().size(), static_cast<size_t>(count));
  }
}

// Debris a little up and left of the centre, flying mostly up; circles in
// warm colours, growing 1 to 3 pixels a tick up to 6 + count.
TEST_F(ParticlesTest, ExplosionValueRanges) {
  // Twenty explosions of 10 give 200 particles and 200 circles to hold against the bounds. The
  // checks show that no value fell outside, not that both ends occur.
  for (int i = 0; i < 20; i++) CreateExplosion(150, 120, 10);
  for (const Particle *p : ParticleList()) {
    EXPECT_GE(p->x, 150 - 17);
    EXPECT_LE(p->x, 150 - 6);
    EXPECT_GE(p->y, 120 - 17);
    EXPECT_LE(p->y, 120 - 6);
    EXPECT_GE(p->vx, -1.6);
    EXPECT_LE(p->vx, 2.1);
    // The 6.0 keeps the division in floating point: -26 / 6 in integers is -4 and would reject a
    // valid -4.33.
    EXPECT_GE(p->vy, -26 / 6.0);
    EXPECT_LE(p->vy, 1 / 6.0);
    EXPECT_GE(p->life, 25);
    EXPECT_LE(p->life, 44);
    EXPECT_LT(p->b, 20);
    EXPECT_LT(p->g, 150);
    EXPECT_GE(p->r, 180);
    EXPECT_LT(p->r, 250);
    EXPECT_EQ(p->size, 2);
    EXPECT_EQ(p->scrolls, 0);
    EXPECT_DOUBLE_EQ(p->ay, 0.2);
  }
  for (const Circle *c : CircleList()) {
    EXPECT_GE(c->x, 150 - 29 + 8);
    EXPECT_LE(c->x, 150 - 10 + 8);
    EXPECT_GE(c->y, 120 - 29 + 8);
    EXPECT_LE(c->y, 120 - 10 + 8);
    EXPECT_GE(c->maxradius, 6);
    EXPECT_LE(c->maxradius, 15);
    EXPECT_GE(c->radius, 2);
    EXPECT_LE(c->radius, 3);
    EXPECT_GE(c->r, 180);
    EXPECT_LT(c->r, 250);
    EXPECT_GE(c->g, 30);
    EXPECT_LT(c->g, 230);
    EXPECT_LT(c->b, 30);
    // A step of 0 would leave the radius unchanged, so the circle would never turn or vanish and
    // the shake would not end.
    EXPECT_GE(c->step, 1);
    EXPECT_LE(c->step, 3);
  }
}

TEST_F(ParticlesTest, SmallestExplosionRanges) {
  for (int i = 0; i < 40; i++) CreateExplosion(100, 80, 5);
  EXPECT_EQ(rendershake, 1);
  for (const Particle *p : ParticleList()) {
    EXPECT_GE(p->life, 25);
    // The longest life depends on the count, 41 here against 44 for a count of 10, while the
    // shortest life and the debris positions keep the same bounds.
    EXPECT_LE(p->life, 41);
    EXPECT_GE(p->x, 100 - 17);
    EXPECT_LE(p->x, 100 - 6);
  }
  for (const Circle *c : CircleList()) {
    EXPECT_EQ(c->radius, 2);
    EXPECT_GE(c->maxradius, 6);
    EXPECT_LE(c->maxradius, 10);
    // The same offsets as -29 + 8 and -10 + 8 for the larger explosion: the spread of the circles
    // does not grow with the count.
    EXPECT_GE(c->x, 100 - 21);
    EXPECT_LE(c->x, 100 - 2);
  }
}

TEST_F(ParticlesTest, CircleLargerThanItsMaximumStartsAtHalf) {
  // 10 is above the maximum of 6, so the circle starts at 6 / 2 = 3. The next one equals its
  // maximum and keeps its 6.
  AddCircle(0, 0, 10, 0, 0, 0, 6, 1);
  AddCircle(0, 0, 6, 0, 0, 0, 6, 1);
  std::vector<Circle *> list = CircleList();
  EXPECT_EQ(list[0]->radius, 3);
  EXPECT_EQ(list[1]->radius, 6);
}

// radius 5, maxradius 6, step 3: 8 (turns), 5, 2, -1 (removed); the shake
// stops with the last circle though debris still flies.
TEST_F(ParticlesTest, CircleGrowsTurnsAndVanishes) {
  rendershake = 1;
  AddCircle(50, 50, 5, 0, 0, 0, 6, 3);
  AddDot(0, 50);
  // The radius may overshoot: 5 + 3 = 8 is not cut to 6, and the step changes sign in that same
  // tick, so it reads -3 from the first check on.
  const int radii[] = {8, 5, 2};
  for (int radius : radii) {
    MoveCircles();
    ASSERT_NE(firstcircle, nullptr);
    EXPECT_EQ(firstcircle->radius, radius);
    EXPECT_EQ(firstcircle->step, -3);
    EXPECT_EQ(rendershake, 1);
  }
  MoveCircles();
  EXPECT_EQ(firstcircle, nullptr);
  EXPECT_EQ(rendershake, 0);
  EXPECT_NE(first, nullptr);
}

TEST_F(ParticlesTest, ShakeLastsWhileAnyCircleRemains) {
  AddCircle(0, 0, 1, 0, 0, 0, 1, 1);   // 2, 1, 0: three ticks
  AddCircle(1, 0, 1, 0, 0, 0, 10, 1);  // much longer
  rendershake = 1;
  // The first circle goes as soon as its radius is 0, not only when it is negative.
  for (int i = 0; i < 3; i++) MoveCircles();
  ASSERT_EQ(CircleList().size(), 1u);
  EXPECT_EQ(firstcircle->x, 1);
  EXPECT_EQ(rendershake, 1);
  AddCircle(2, 0, 1, 0, 0, 0, 10, 1);
  EXPECT_EQ(CircleList().back()->x, 2);
}

TEST_F(ParticlesTest, KillCircleUnlinksOnlyMembers) {
  AddCircle(1, 0, 1, 0, 0, 0, 9, 1);
  AddCircle(2, 0, 1, 0, 0, 0, 9, 1);
  AddCircle(3, 0, 1, 0, 0, 0, 9, 1);
  rendershake = 1;
  // Never linked into the list, so KillCircle must report 1 and leave the three members alone.
  Circle stranger{};
  EXPECT_EQ(KillCircle(&stranger), 1);
  std::vector<Circle *> list = CircleList();
  // Removing the last circle and then adding one tests the end of the list; removing list[0]
  // afterwards tests its head. That pointer is still good because only list[2] has gone.
  EXPECT_EQ(KillCircle(list[2]), 0);
  AddCircle(4, 0, 1, 0, 0, 0, 9, 1);
  EXPECT_EQ(KillCircle(list[0]), 0);
  std::vector<int> xs;
  for (Circle *c : CircleList()) xs.push_back(c->x);
  EXPECT_EQ(xs, (std::vector<int>{2, 4}));
  EXPECT_EQ(rendershake, 1);
  while (firstcircle) KillCircle(firstcircle);
  EXPECT_EQ(rendershake, 0);
}

TEST_F(ParticlesTest, CirclesAreTranslucentDiscs) {
  clear_to_color(buffer, makecol(0, 0, 0));
  AddCircle(100, 100, 5, 255, 255, 255, 9, 1);
  DrawCircles();
  // Four pixels below the centre is inside radius 5; the pixel six below, checked next, is
  // outside.
  int inside = getpixel(buffer, 100, 104);
  EXPECT_GT(getr(inside), 0);
  EXPECT_LT(getr(inside), 64);  // 15/255 of white over black
  EXPECT_EQ(getpixel(buffer, 100, 106), makecol(0, 0, 0));
  ExpectSolidMode();
}

}  // namespace
