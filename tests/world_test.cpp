// Game set-up, the level (its shape, random bonuses, scrolling, the
// animations), the world tick with its hazards, whole games replayed from a
// seed, the world as a value (copied, compared, hashed), the journal that
// takes back a level's changes, and the state carried from game to game.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/world/gamerun.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

using WorldSetupTest = WorldTest;

// A world set up afresh forgets everything of the one before but what it
// is given: the settings, the seed and the carried state.
TEST_F(WorldSetupTest, InitWorldStartsAFreshGame) {
  StartGame();
  w.Ship.y = 3;
  w.Ship.vy = 7;
  w.Ship.tilt = 9;
  w.Ship.alive = 0;
  w.Ship.score = w.Ship.deathtime = w.Ship.deathdistance = 99;
  w.Ship.bonus = EFFECT_SHIELD;
  w.Ship.bonustime = 17;
  w.Ship.bonustick = 4;
  w.Ship.bonusangle = 44;
  w.Map.scrollx = 5000;
  w.Pod.x = w.Pod.y = 50;
  w.gameticks = 12 * 60;
  w.bombwave = 1;
  CreateBonus(w, 16, 3);
  CreatePlatform(w, 16, 2);
  CreateAnimEnemy(w, 16);
  settings.level = 2;
  settings.gravity = 1;
  settings.ship = SHIP_STEADY;
  carry = {1, 640, 240, 640, 164, 41, -4, -128, 1, 7, 3};
  seed = 99;
  StartGame();
  EXPECT_EQ(w.Ship.y, 88);
  EXPECT_EQ(w.Ship.x, 20);
  EXPECT_EQ(w.Ship.vy, 0);
  EXPECT_EQ(w.Ship.tilt, 0);
  EXPECT_EQ(w.Ship.alive, 1);
  EXPECT_EQ(w.Ship.score, 0);
  EXPECT_EQ(w.Ship.deathtime, 0);
  EXPECT_EQ(w.Ship.deathdistance, 0);
  EXPECT_EQ(w.Ship.bonus, EFFECT_NONE);
  EXPECT_EQ(w.Ship.bonustime, 0);
  EXPECT_EQ(w.Ship.kind, SHIP_STEADY);
  EXPECT_EQ(w.Ship.tilts, 0);
  EXPECT_EQ(w.Map.scrollx, 0);
  EXPECT_EQ(w.Map.bgscrollx, 0);
  EXPECT_EQ(w.Map.scrolldelay, 0);
  EXPECT_EQ(w.Map.speed, 3);
  EXPECT_EQ(w.Map.minspeed, 3);
  EXPECT_EQ(w.Map.maxspeed, 8);
  EXPECT_EQ(w.difficulty[DIFF_LEVEL], 2);
  EXPECT_EQ(w.difficulty[DIFF_GRAVITY], 1);
  EXPECT_EQ(w.gameticks, 0);
  EXPECT_EQ(w.bombwave, 0);
  EXPECT_EQ(w.Pod.x, 0);
  EXPECT_EQ(w.Pod.y, 0);
  EXPECT_EQ(w.demo, 0);
  for (const BonusRecord &bonus : w.Bonus) EXPECT_EQ(bonus.state, STATE_FREE);
  for (const PlatformRecord &platform : w.Platform) EXPECT_EQ(platform.state, STATE_FREE);
  for (const AnimEnemyRecord &enemy : w.AnimEnemy) EXPECT_EQ(enemy.state, STATE_FREE);
  EXPECT_EQ(CarryOut(w), carry) << "the carried state is the one given";
}

// Every game starts from the level file: blocks knocked out in one are back
// in the next, and the level file itself is never changed.
TEST_F(WorldSetupTest, EveryGameStartsFromTheLevelFile) {
  SetCell(level, 30, 4, TEST_SOLID);
  StartGame();
  SetLevelCell(w.level, 30, 4, 0);
  EXPECT_EQ(Cell(30, 4), 0);
  EXPECT_FALSE(LevelSolid(w.level, 30, 4));
  EXPECT_EQ(store.layers[1][4 * LEVEL_COLUMNS + 30], TEST_SOLID);
  std::string why;
  ASSERT_EQ(InitWorld(&w, store, settings, seed, carry, &why), 0) << why;
  EXPECT_EQ(Cell(30, 4), TEST_SOLID);
  EXPECT_TRUE(LevelSolid(w.level, 30, 4));
}

struct BadLevelCase {
  const char *name;
  std::function<void(fmp::Map &)> spoil;
  const char *reason;
};

// A level of another shape than the game's is refused with the reason.
TEST_F(WorldSetupTest, ALevelOfAnotherShapeIsRefused) {
  const BadLevelCase cases[] = {
      {"narrow",
       [](fmp::Map &m) {
         m.width = 100;
         for (auto &layer : m.layers) layer.resize(100 * LEVEL_ROWS);
       },
       "100 x 14 blocks of 16 x 16"},
      {"tall",
       [](fmp::Map &m) {
         m.height = 15;
         for (auto &layer : m.layers) layer.resize(LEVEL_COLUMNS * 15);
       },
       "5000 x 15 blocks"},
      {"coarse",
       [](fmp::Map &m) {
         m.blockw = 32;
         m.graphics.assign(3, fmp::Graphic{std::vector<uint8_t>(32 * 16 * 3, 0)});
       },
       "of 32 x 16 pixels"},
      {"spaced",
       [](fmp::Map &m) {
         m.mphdsize = 36;
         m.gapx = 32;
         m.gapy = 16;
       },
       "spaced 32 x 16"},
      {"staggered",
       [](fmp::Map &m) {
         m.mphdsize = 36;
         m.gapx = m.gapy = 16;
         m.staggerx = 8;
       },
       "staggered 8 x 0"},
      {"flat", [](fmp::Map &m) { m.layers.resize(1); }, "main layer"},
  };
  for (const BadLevelCase &c : cases) {
    SCOPED_TRACE(c.name);
    fmp::Map bad = MakeLevel();
    c.spoil(bad);
    std::vector<uint8_t> bytes = fmp::WriteMap(bad);
    ASSERT_FALSE(bytes.empty());
    MapStore spoilt;
    MapError error;
    ASSERT_EQ(MapDecode(bytes.data(), bytes.size(), MAPLOAD_CELLS, &spoilt, &error), 0)
        << MapErrorText(error);
    std::string why;
    EXPECT_EQ(InitWorld(&w, spoilt, settings, seed, carry, &why), 1);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

// The world indexes its tables by its settings: one out of its range is
// refused before anything is set up.
TEST_F(WorldSetupTest, SettingsOutOfTheirRangesAreRefused) {
  StartGame();
  const struct {
    WorldSettings settings;
    const char *reason;
  } cases[] = {
      {{4, 0, SHIP_TILTING, 0}, "level of difficulty"}, {{-1, 0, SHIP_TILTING, 0}, "level of difficulty"},
      {{1, 3, SHIP_TILTING, 0}, "gravity"},             {{1, -1, SHIP_TILTING, 0}, "gravity"},
      {{1, 0, SHIP_KINDS, 0}, "ship"},                  {{1, 0, -1, 0}, "ship"},
      {{1, 0, SHIP_TILTING, 2}, "demonstration"},
  };
  for (const auto &c : cases) {
    std::string why;
    EXPECT_EQ(InitWorld(&w, store, c.settings, 1, CarriedState{}, &why), 1) << c.reason;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

// At speed 4 the main layer moves 4 pixels every tick, the background one
// pixel every third tick.
TEST_F(WorldSetupTest, ScrollNumbers) {
  StartGame();
  w.Map.speed = 4;
  for (int tick = 0; tick < 10; tick++) EXPECT_EQ(ScrollMap(w), 4);
  EXPECT_EQ(w.Map.scrollx, 40);
  EXPECT_EQ(w.Map.bgscrollx, 3);
  w.Map.scrolldelay = 1;  // a main-layer step every second tick
  EXPECT_EQ(ScrollMap(w), 0);
  EXPECT_EQ(ScrollMap(w), 4);
  EXPECT_EQ(w.Map.scrollx, 44);
}

// Block animations step on every tenth call, from the tick counter the game
// was given.
TEST_F(WorldSetupTest, AnimationsStepEveryTenthTick) {
  SetCell(level, 10, 10, -1);
  for (int start : {0, 6}) {
    SCOPED_TRACE(start);
    carry[9] = start;
    StartGame();
    std::vector<int> changes;
    const MapBlock *shown = &LevelBlock(w.level, 10, 10);
    for (int tick = 0; tick < 40; tick++) {
      UpdateMapAnims(w);
      if (&LevelBlock(w.level, 10, 10) != shown) changes.push_back(tick);
      shown = &LevelBlock(w.level, 10, 10);
    }
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[0], 9 - start);
    EXPECT_EQ(changes[1] - changes[0], 10);
    EXPECT_EQ(changes[2] - changes[1], 10);
  }
}

// The cells the random bonuses changed: column -> (row, block).
std::map<int, std::pair<int, int>> PlacedBonuses(const World &w, const fmp::Map &level) {
  std::map<int, std::pair<int, int>> placed;
  for (int row = 0; row < LEVEL_ROWS; row++) {
    for (int column = 0; column < LEVEL_COLUMNS; column++) {
      size_t at = static_cast<size_t>(row) * LEVEL_COLUMNS + column;
      if (w.level.cells[at] != level.layers[1][at]) placed[column] = {row, w.level.cells[at]};
    }
  }
  return placed;
}

struct BonusShareCase {
  int level;
  int least, most;  // of the candidate columns that get a bonus, in percent
};

// The random bonuses fall on candidate columns only (one every 12 x level +
// 20), in rows 1..12, as the five bonus blocks; a candidate gets one with a
// chance of 29, 19, 9 and 0 in 40 by level. The same seed places them again,
// another seed elsewhere.
TEST_F(WorldSetupTest, RandomBonusesOnAnOpenLevel) {
  const BonusShareCase cases[] = {{0, 62, 82}, {1, 36, 60}, {2, 12, 34}, {3, 0, 0}};
  const std::set<int> blocks = {834, 836, 838, 839, 847};
  for (const BonusShareCase &c : cases) {
    SCOPED_TRACE(c.level);
    settings.level = c.level;
    seed = 31 + c.level;
    StartGame(true);
    std::map<int, std::pair<int, int>> placed = PlacedBonuses(w, level);
    int spacing = 12 * c.level + 20;
    for (const auto &bonus : placed) {
      EXPECT_EQ(bonus.first % spacing, 0) << "column " << bonus.first;
      EXPECT_GE(bonus.second.first, 1);
      EXPECT_LE(bonus.second.first, 12);
      EXPECT_EQ(blocks.count(bonus.second.second), 1u);
    }
    int candidates = (LEVEL_COLUMNS - 1) / spacing + 1;
    int share = static_cast<int>(100 * placed.size() / candidates);
    EXPECT_GE(share, c.least);
    EXPECT_LE(share, c.most);
    StartGame(true);
    EXPECT_EQ(PlacedBonuses(w, level), placed);
    seed = 1031 + c.level;
    StartGame(true);
    if (c.level < 3) {
      EXPECT_NE(PlacedBonuses(w, level), placed);
    }
  }
}

// With only row 5 open, every random bonus lands in row 5.
TEST_F(WorldSetupTest, RandomBonusesOnlyInOpenCells) {
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    for (int row = 0; row < LEVEL_ROWS; row++)
      if (row != 5) SetCell(level, column, row, TEST_SOLID);
  }
  settings.level = 0;
  StartGame(true);
  std::map<int, std::pair<int, int>> placed = PlacedBonuses(w, level);
  EXPECT_GT(placed.size(), 50u);
  for (const auto &bonus : placed) EXPECT_EQ(bonus.second.first, 5);
}

TEST_F(WorldSetupTest, NoRandomBonusWithoutAnOpenRow) {
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    for (int row = 1; row <= 12; row++) SetCell(level, column, row, TEST_SOLID);
  }
  settings.level = 0;
  StartGame(true);
  EXPECT_TRUE(PlacedBonuses(w, level).empty());
}

using HazardTest = WorldTest;

// Bombs every fifth tick, each at a place of the frame with a size of 10 to
// 49; a wave begun at second 10 drops its last bomb on the first bomb tick
// in second 16 (tick 360).
TEST_F(HazardTest, BombWaveTiming) {
  StartGame();
  w.bombwave = 1;
  w.bombwavecounter = 0;
  w.bombwavestart = 10;
  w.gameticks = 10 * 60 + 1;  // tick t below runs at 10 + t / 60 seconds
  std::vector<int> bombticks;
  for (int tick = 1; tick <= 400; tick++) {
    bool wave = w.bombwave == 1;
    ProcessGame(w, 0, Fresh());
    bool bomb = wave && w.bombwavecounter == 0;
    ASSERT_EQ(Count(EVENT_BOMB), bomb ? 1 : 0) << "tick " << tick;
    if (!bomb) continue;
    bombticks.push_back(tick);
    const WorldEvent *e = FindEvent(events, EVENT_BOMB);
    EXPECT_GE(e->a, 10);
    EXPECT_LE(e->a, 49);
    EXPECT_GE(e->x, 0);
    EXPECT_LT(e->x, kFrameWidth);
    EXPECT_GE(e->y, 0);
    EXPECT_LT(e->y, kFrameHeight);
  }
  ASSERT_EQ(bombticks.size(), 72u);
  EXPECT_EQ(bombticks.front(), 5);
  EXPECT_EQ(bombticks.back(), 360);
  for (size_t i = 1; i < bombticks.size(); i++) EXPECT_EQ(bombticks[i] - bombticks[i - 1], 5);
  EXPECT_EQ(w.bombwave, 0);
}

// Whether anyone looks at the events changes nothing in the world: the
// same bomb leaves the same world behind, and so does a demonstration's.
TEST_F(HazardTest, ABombLeavesTheSameWorldLookedAtOrNot) {
  for (int demo : {0, 1}) {
    SCOPED_TRACE(demo);
    settings.demo = demo;
    StartGame();
    w.bombwave = 1;
    w.bombwavecounter = 4;
    w.bombwavestart = 0;
    World unseen = w;
    ProcessGame(w, 0, Fresh());
    ProcessGame(unseen, 0, nullptr);
    EXPECT_EQ(Count(EVENT_BOMB), 1);
    EXPECT_TRUE(SameWorld(w, unseen));
    EXPECT_EQ(WorldHash(w), WorldHash(unseen));
  }
}

// The bombs neither hurt the ship nor knock out blocks.
TEST_F(HazardTest, BombsAreHarmless) {
  for (int column = 0; column < 40; column++) SetCell(level, column, 0, TEST_SOLID);
  StartGame();
  w.Map.speed = 0;
  w.bombwave = 1;
  w.bombwavestart = 0;
  int bombs = 0;
  for (int tick = 0; tick < 300; tick++) {
    w.Ship.y = 88;
    PlayTick(w, 0, &events);
    bombs += Count(EVENT_BOMB);
  }
  EXPECT_EQ(bombs, 60);
  EXPECT_EQ(w.Ship.alive, 1);
  for (int column = 0; column < 40; column++) EXPECT_EQ(Cell(column, 0), TEST_SOLID);
}

// The hand turns -4 every second tick from 45 and is off after 44 steps;
// it turns about the corner of its 640 x 164 picture.
TEST_F(HazardTest, HandSweep) {
  StartGame();
  CreateHand(w);
  EXPECT_EQ(w.vicioushand, 1);
  EXPECT_TRUE(w.vicioushandy == -40 || w.vicioushandy == kFrameHeight) << w.vicioushandy;
  EXPECT_EQ(w.vicioushandx, 320 + 320);
  EXPECT_EQ(w.vicioushandrotx, 640);
  EXPECT_EQ(w.vicioushandroty, 164);
  EXPECT_EQ(w.vicioushandrot, 45);
  int steps = 0;
  int rot = w.vicioushandrot;
  for (int tick = 1; tick <= 87; tick++) {
    ProcessGame(w, 0, Fresh());
    if (w.vicioushandrot != rot) steps++;
    rot = w.vicioushandrot;
  }
  EXPECT_EQ(steps, 43);
  EXPECT_EQ(w.vicioushand, 1);
  ProcessGame(w, 0, Fresh());
  EXPECT_EQ(w.vicioushand, 0);
  EXPECT_EQ(w.vicioushandrot, 45 - 44 * 4);
  ProcessGame(w, 0, Fresh());
  EXPECT_EQ(w.vicioushandrot, -131);
}

TEST_F(HazardTest, HandEndsAtItsEndAngleEitherWay) {
  StartGame();
  w.vicioushand = 1;
  w.vicioushandcounter = 1;
  w.vicioushandrot = 10;
  w.vicioushanddir = 4;
  w.vicioushandendrot = 12;
  ProcessHand(w);
  EXPECT_EQ(w.vicioushandrot, 14);
  EXPECT_EQ(w.vicioushand, 0);
  w.vicioushand = 1;
  w.vicioushandcounter = 1;
  w.vicioushandrot = 10;
  w.vicioushanddir = 4;
  w.vicioushandendrot = 14;
  ProcessHand(w);
  EXPECT_EQ(w.vicioushand, 1);
}

// The hand set off by a tick's input starts at the end of that tick, on a
// side the world draws; while the input is held it stays at its start, and
// it turns once it is let go.
TEST_F(HazardTest, TheHandInputSetsOffTheHand) {
  StartGame();
  std::set<int> sides;
  for (int tick = 0; tick < 20; tick++) {
    ProcessGame(w, INPUT_HAND, Fresh());
    EXPECT_EQ(w.vicioushand, 1);
    EXPECT_EQ(w.vicioushandrot, 45);
    sides.insert(w.vicioushandy);
  }
  EXPECT_EQ(sides, (std::set<int>{-40, kFrameHeight}));
  ProcessGame(w, 0, Fresh());
  ProcessGame(w, 0, Fresh());
  EXPECT_EQ(w.vicioushandrot, 41);
}

// A demonstration's tick reads the hand from its input and nothing else.
TEST_F(HazardTest, ADemonstrationTakesOnlyTheHandFromItsInput) {
  settings.demo = 1;
  StartGame();
  StartDemo(w);
  EXPECT_EQ(w.Map.speed, 4);
  EXPECT_LT(w.Map.scrollx, 4000);
  World other = w;
  DemoTick(w, INPUT_ALL, Fresh());
  DemoTick(other, INPUT_HAND, nullptr);
  EXPECT_TRUE(SameWorld(w, other));
  EXPECT_EQ(w.vicioushand, 1);
  EXPECT_EQ(Count(EVENT_THRUST), 0);
  EXPECT_EQ(w.Map.speed, 4);
}

struct CompletionCase {
  const char *what;
  int scrollx;
  bool platform;
  int expected;
};

// The level completes when scrollx passes 72799 with the ship intact; the
// test comes after the objects, so a ship lost in that tick does not
// complete. A completed level ends the flight with its score: distance plus
// average speed plus 500 a level.
TEST_F(HazardTest, CompletionIsTestedAfterTheObjects) {
  const CompletionCase cases[] = {{"passes", 72798, false, TICK_WON},
                                  {"reaches only 72799", 72797, false, TICK_GOING},
                                  {"lost in that tick", 72798, true, TICK_GOING}};
  for (const CompletionCase &c : cases) {
    StartGame();
    w.Map.scrollx = c.scrollx;
    w.gameticks = 100 * 60;
    if (c.platform) {
      CreatePlatform(w, 90, 2);
      w.Platform[0].x = 30;
    }
    EXPECT_EQ(ProcessGame(w, 0, Fresh()), c.expected) << c.what;
    if (c.expected != TICK_WON) continue;
    EXPECT_EQ(w.Ship.alive, 0);
    EXPECT_EQ(w.Ship.deathdistance, 72800);
    EXPECT_EQ(w.Ship.deathtime, 100);
    EXPECT_EQ(w.Ship.score, 72800 + 728 + 500);
  }
}

// Score = distance + distance / seconds + 500 per level; a level won
// within its first second scores the 500s only.
TEST_F(HazardTest, CompletingTheLevelScoresDistanceSpeedAndLevel) {
  const struct {
    int scrollx, seconds, level, score;
  } cases[] = {{72800, 100, 1, 72800 + 728 + 500},
               {72805, 61, 3, 72805 + 1193 + 1500},
               {72800, 100, 0, 72800 + 728},
               {72800, 0, 2, 1000}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    settings.level = c.level;
    StartGame();
    w.Map.scrollx = c.scrollx;
    w.gameticks = c.seconds * 60 + 30;
    w.bombwave = 1;
    CompleteLevel(w);
    EXPECT_EQ(w.Ship.score, c.score);
    EXPECT_EQ(w.Ship.deathdistance, c.scrollx);
    EXPECT_EQ(w.Ship.deathtime, c.seconds);
    EXPECT_EQ(w.Ship.alive, 0);
    EXPECT_EQ(w.bombwave, 0);
  }
}

struct TickEndCase {
  const char *what;
  int scrollx;
  bool crash;
  int ticks;     // ticks run
  int expected;  // what the last one ended in
};

// A played tick ends the game when the level is won, and three to four
// seconds after the ship is lost.
TEST_F(HazardTest, PlayTickSaysHowTheGameEnds) {
  const TickEndCase cases[] = {{"won", 72798, false, 1, TICK_WON},
                               {"flying", 100, false, 600, TICK_GOING},
                               {"lost", 100, true, 4 * 60 + 1, TICK_OVER}};
  for (const TickEndCase &c : cases) {
    StartGame();
    w.Map.scrollx = c.scrollx;
    if (c.crash) KillShip(w, Fresh());
    int result = TICK_GOING;
    int ticks = 0;
    while (result == TICK_GOING && ticks < c.ticks) {
      w.Ship.y = 88;
      result = PlayTick(w, 0, &events);
      ticks++;
    }
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_EQ(ticks, c.ticks) << c.what;
  }
}

// A tick that posts more events than the list holds keeps the first and
// counts the others; the world is the same as without the list.
TEST_F(HazardTest, EventsBeyondTheRoomAreCountedNotKept) {
  StartGame();
  Events full;
  for (int i = 0; i < 70; i++) PostEvent(&full, EVENT_BOMB, i, 0);
  EXPECT_EQ(full.count, 64);
  EXPECT_EQ(full.dropped, 6);
  EXPECT_EQ(full.list[63].x, 63);
  PostEvent(nullptr, EVENT_BOMB, 0, 0);  // nobody looks: nothing happens
  PlayTick(w, 0, &full);
  EXPECT_EQ(full.dropped, 0) << "a tick empties the list first";
  EXPECT_GT(full.count, 0);
}

// The scripted player: thrust below y 100, the speed controls in turns, the
// hand now and then.
int ScriptInput(const World &w, int tick) {
  return (w.Ship.y > 100 ? INPUT_THRUST : 0) | ((tick / 200) % 2 ? INPUT_FASTER : 0) |
         ((tick / 330) % 2 ? INPUT_SLOWER : 0) | (tick % 1500 == 700 ? INPUT_HAND : 0);
}

// Flies a scripted game and notes what it went through; the events are
// collected when a list is given.
std::vector<long> PlayScript(World &w, int ticks, Events *events = nullptr) {
  std::vector<long> trace;
  for (int tick = 0; tick < ticks; tick++) {
    int done = PlayTick(w, ScriptInput(w, tick), events);
    trace.insert(trace.end(), {w.Map.scrollx, static_cast<long>(w.Ship.y * 1000), w.Ship.alive,
                               w.Ship.bonus, w.Ship.score, w.Pod.x, w.Pod.y, w.bombwave,
                               static_cast<long>(WorldHash(w))});
    if (done) break;
  }
  trace.push_back(NextRandom(&w.worldrandom));
  return trace;
}

TEST_F(WorldSetupTest, GameIsReproducibleFromItsSeedAndInputs) {
  FurnishLevel(level);
  seed = 77;
  StartGame(true);
  std::vector<long> once = PlayScript(w, 4000);
  std::map<int, std::pair<int, int>> bonuses = PlacedBonuses(w, level);
  StartGame(true);
  std::vector<long> again = PlayScript(w, 4000);
  EXPECT_EQ(once, again);
  EXPECT_GT(once.size(), 1000u);
  seed = 78;
  StartGame(true);
  std::vector<long> other = PlayScript(w, 4000);
  EXPECT_NE(once, other);
  EXPECT_NE(bonuses, PlacedBonuses(w, level));
}

// What is seen and heard moves nothing in the world: the same game with its
// events collected after every tick goes through the same worlds as one
// whose events nobody asks for.
TEST_F(WorldSetupTest, EventsLeaveTheWorldAlone) {
  FurnishLevel(level);
  seed = 77;
  StartGame(true);
  std::vector<long> plain = PlayScript(w, 3000);
  StartGame(true);
  std::vector<long> seen = PlayScript(w, 3000, &events);
  EXPECT_EQ(plain, seen);
}

using WorldValueTest = WorldTest;

// A copy of the world flies on exactly as the world it was copied from, and
// owns its level: a change to the copy leaves the original as it was.
TEST_F(WorldValueTest, ACopyFliesOnAsTheOriginal) {
  FurnishLevel(level);
  seed = 77;
  StartGame(true);
  for (int tick = 0; tick < 1500; tick++) PlayTick(w, ScriptInput(w, tick), nullptr);
  World copy = w;
  ASSERT_TRUE(SameWorld(copy, w));
  ASSERT_EQ(WorldHash(copy), WorldHash(w));
  for (int tick = 1500; tick < 4000; tick++) {
    int input = ScriptInput(w, tick);
    int a = PlayTick(w, input, nullptr);
    int b = PlayTick(copy, input, nullptr);
    ASSERT_EQ(a, b) << "tick " << tick;
    ASSERT_TRUE(SameWorld(copy, w)) << "tick " << tick;
    ASSERT_EQ(WorldHash(copy), WorldHash(w)) << "tick " << tick;
    if (a != TICK_GOING) break;
  }
  int before = Cell(500, 5);
  SetLevelCell(copy.level, 500, 5, TEST_SOLID);
  EXPECT_EQ(Cell(500, 5), before);
  EXPECT_FALSE(SameWorld(copy, w));
  EXPECT_NE(WorldHash(copy), WorldHash(w));
}

struct FieldCase {
  const char *field;
  std::function<void(World &)> change;
};

// Every field of the world counts in its hash and its comparison: a change
// of any one of them is seen.
TEST_F(WorldValueTest, EveryFieldCounts) {
  const FieldCase cases[] = {
      {"Ship.x", [](World &w) { w.Ship.x += 0.5; }},
      {"Ship.y", [](World &w) { w.Ship.y += 1e-9; }},
      {"Ship.vy", [](World &w) { w.Ship.vy = -w.Ship.vy - 0.1; }},
      {"Ship.kind", [](World &w) { w.Ship.kind = SHIP_STEADY; }},
      {"Ship.tilt", [](World &w) { w.Ship.tilt += 1; }},
      {"Ship.alive", [](World &w) { w.Ship.alive = 0; }},
      {"Ship.score", [](World &w) { w.Ship.score += 1; }},
      {"Ship.deathtime", [](World &w) { w.Ship.deathtime += 1; }},
      {"Ship.deathdistance", [](World &w) { w.Ship.deathdistance += 1; }},
      {"Ship.tilts", [](World &w) { w.Ship.tilts ^= 1; }},
      {"Ship.bonus", [](World &w) { w.Ship.bonus = EFFECT_SHIELD; }},
      {"Ship.bonustick", [](World &w) { w.Ship.bonustick += 1; }},
      {"Ship.bonusangle", [](World &w) { w.Ship.bonusangle += 4; }},
      {"Ship.bonustime", [](World &w) { w.Ship.bonustime += 1; }},
      {"Bonus[0].x", [](World &w) { w.Bonus[0].x += 1; }},
      {"Bonus[4].kind", [](World &w) { w.Bonus[4].kind += 1; }},
      {"Bonus[2].vx", [](World &w) { w.Bonus[2].vx += 1; }},
      {"Bonus[3].flystep", [](World &w) { w.Bonus[3].flystep += 1; }},
      {"Platform[0].vy", [](World &w) { w.Platform[0].vy += 2; }},
      {"Platform[4].tick", [](World &w) { w.Platform[4].tick += 1; }},
      {"Platform[1].frame", [](World &w) { w.Platform[1].frame += 1; }},
      {"AnimEnemy[0].delay", [](World &w) { w.AnimEnemy[0].delay += 1; }},
      {"AnimEnemy[4].nframes", [](World &w) { w.AnimEnemy[4].nframes += 1; }},
      {"Pod.x", [](World &w) { w.Pod.x += 1; }},
      {"Pod.y", [](World &w) { w.Pod.y += 1; }},
      {"Map.scrollx", [](World &w) { w.Map.scrollx += 1; }},
      {"Map.scrollcount", [](World &w) { w.Map.scrollcount += 1; }},
      {"Map.bgscrollx", [](World &w) { w.Map.bgscrollx += 1; }},
      {"Map.bgscrollcount", [](World &w) { w.Map.bgscrollcount += 1; }},
      {"Map.scrolldelay", [](World &w) { w.Map.scrolldelay += 1; }},
      {"Map.speed", [](World &w) { w.Map.speed += 1; }},
      {"Map.maxspeed", [](World &w) { w.Map.maxspeed += 1; }},
      {"Map.minspeed", [](World &w) { w.Map.minspeed += 1; }},
      {"gravity", [](World &w) { w.difficulty[DIFF_GRAVITY] += 1; }},
      {"level", [](World &w) { w.difficulty[DIFF_LEVEL] += 1; }},
      {"vicioushand", [](World &w) { w.vicioushand ^= 1; }},
      {"vicioushandx", [](World &w) { w.vicioushandx += 1; }},
      {"vicioushandy", [](World &w) { w.vicioushandy += 1; }},
      {"vicioushandrotx", [](World &w) { w.vicioushandrotx += 1; }},
      {"vicioushandroty", [](World &w) { w.vicioushandroty += 1; }},
      {"vicioushandrot", [](World &w) { w.vicioushandrot += 1; }},
      {"vicioushanddir", [](World &w) { w.vicioushanddir += 1; }},
      {"vicioushandendrot", [](World &w) { w.vicioushandendrot += 1; }},
      {"vicioushandcounter", [](World &w) { w.vicioushandcounter += 1; }},
      {"bombwave", [](World &w) { w.bombwave ^= 1; }},
      {"bombwavecounter", [](World &w) { w.bombwavecounter += 1; }},
      {"bombwavestart", [](World &w) { w.bombwavestart += 1; }},
      {"gameticks", [](World &w) { w.gameticks += 1; }},
      {"worldrandom", [](World &w) { NextRandom(&w.worldrandom); }},
      {"animtick", [](World &w) { w.animtick += 1; }},
      {"pressed", [](World &w) { w.pressed += 1; }},
      {"demo", [](World &w) { w.demo ^= 1; }},
      {"an animation's frame", [](World &w) { StepLevelAnims(w.level); }},
      {"an animation's counter", [](World &w) { w.level.anims.back().counter += 1; }},
      {"a cell the game wrote", [](World &w) { SetLevelCell(w.level, 4000, 3, TEST_SOLID); }},
  };
  SetCell(level, 100, 5, -1);
  StartGame();
  for (int tick = 0; tick < 200; tick++) PlayTick(w, tick % 3 ? 0 : INPUT_THRUST, nullptr);
  const uint64_t hash = WorldHash(w);
  for (const FieldCase &c : cases) {
    SCOPED_TRACE(c.field);
    World changed = w;
    c.change(changed);
    EXPECT_NE(WorldHash(changed), hash);
    EXPECT_FALSE(SameWorld(changed, w));
  }
  // The hash counts the cells by the digest of what the game wrote; the
  // comparison reads the cells themselves.
  World behind = w;
  behind.level.cells[7 * LEVEL_COLUMNS + 4000] = TEST_SOLID;
  EXPECT_FALSE(SameWorld(behind, w));
}

// What a roll-back must give back of a level.
struct LevelSnapshot {
  std::vector<int16_t> cells;
  std::vector<MapAnim> anims;
  std::vector<uint16_t> solid, animated, spawns;
  uint64_t edits;
};

LevelSnapshot Snapshot(const LevelState &level) {
  return {level.cells, level.anims, level.solid, level.animated, level.spawns, level.edits};
}

void ExpectSameLevel(const LevelSnapshot &a, const LevelSnapshot &b) {
  EXPECT_TRUE(a.cells == b.cells) << "the cells";
  ASSERT_EQ(a.anims.size(), b.anims.size());
  for (size_t i = 0; i < a.anims.size(); i++) {
    EXPECT_EQ(a.anims[i].curframe, b.anims[i].curframe) << "animation " << i;
    EXPECT_EQ(a.anims[i].counter, b.anims[i].counter) << "animation " << i;
  }
  EXPECT_TRUE(a.solid == b.solid) << "the solid mask";
  EXPECT_TRUE(a.animated == b.animated) << "the animated mask";
  EXPECT_TRUE(a.spawns == b.spawns) << "the spawn mask";
  EXPECT_EQ(a.edits, b.edits);
}

// Marks taken inside each other and rolled back give back the level as it
// was at each mark, whatever the ticks did to it in between: spawns taken,
// blocks bored through by the invincible ship and knocked out by the orb,
// animations stepped.
TEST_F(WorldValueTest, RollBackGivesBackTheLevelOfTheMark) {
  FurnishLevel(level);
  for (int column = 40; column < 400; column += 3) SetCell(level, column, 5 + column % 5, TEST_SOLID);
  for (int column = 40; column < 400; column += 7) SetCell(level, column, 8, -1);
  seed = 5;
  StartGame(true);
  w.Ship.bonus = EFFECT_INVINCIBLE;
  w.Ship.bonustime = 1 << 20;
  WorldRecords records = w;
  LevelSnapshot start = Snapshot(w.level);
  size_t outer = LevelMark(w.level);
  for (int tick = 0; tick < 300; tick++) PlayTick(w, ScriptInput(w, tick), nullptr);
  LevelSnapshot middle = Snapshot(w.level);
  WorldRecords middlerecords = w;
  World middleworld = w;
  size_t inner = LevelMark(w.level);
  EXPECT_GT(inner, outer);
  w.Ship.bonus = EFFECT_SHIELD;
  for (int tick = 300; tick < 900; tick++) PlayTick(w, ScriptInput(w, tick), nullptr);
  EXPECT_NE(Snapshot(w.level).edits, middle.edits) << "the ticks changed the level";
  LevelRollBack(w.level, inner);
  static_cast<WorldRecords &>(w) = middlerecords;
  ExpectSameLevel(Snapshot(w.level), middle);
  EXPECT_TRUE(SameWorld(w, middleworld));
  for (int tick = 300; tick < 600; tick++) PlayTick(w, ScriptInput(w, tick), nullptr);
  LevelRollBack(w.level, outer);
  static_cast<WorldRecords &>(w) = records;
  ExpectSameLevel(Snapshot(w.level), start);
}

// A world rolled back to a mark flies on as the world did from there.
TEST_F(WorldValueTest, ARolledBackWorldFliesOnAsBefore) {
  FurnishLevel(level);
  seed = 9;
  StartGame(true);
  for (int tick = 0; tick < 400; tick++) PlayTick(w, ScriptInput(w, tick), nullptr);
  World reference = w;
  WorldRecords saved = w;
  size_t mark = LevelMark(w.level);
  for (int tick = 400; tick < 1400; tick++) PlayTick(w, tick % 2 ? INPUT_THRUST : 0, nullptr);
  LevelRollBack(w.level, mark);
  static_cast<WorldRecords &>(w) = saved;
  for (int tick = 400; tick < 2400; tick++) {
    int input = ScriptInput(reference, tick);
    PlayTick(reference, input, nullptr);
    PlayTick(w, input, nullptr);
    ASSERT_TRUE(SameWorld(w, reference)) << "tick " << tick;
  }
}

// What a verification says of a flight of a run with checkpoints: the ten
// seconds of the first checkpoint that differs, or of the ten seconds after
// the last one met when the game ended sooner than recorded; nothing of the
// world when a result only of the record differs, or the record has no
// checkpoints.
TEST(RunDifferences, SayInWhichTenSecondsTheWorldParted) {
  RunRecord recorded;
  recorded.format = RUN_FORMAT;
  recorded.inputs.assign(2000, 0);
  recorded.checkpoints = {11, 12, 13};
  recorded.end = RUN_COMPLETED;
  recorded.score = 500;
  const struct {
    const char *what;
    std::function<void(RunRecord &recorded, RunRecord &flown)> change;
    const char *said;
  } cases[] = {
      {"the same", [](RunRecord &, RunRecord &) {}, ""},
      {"the second checkpoint differs", [](RunRecord &, RunRecord &f) { f.checkpoints = {11, 9, 8}; },
       "the world first differs between second 10 and second 20"},
      {"ended sooner, the checkpoints met agree",
       [](RunRecord &, RunRecord &f) {
         f.inputs.resize(1021);
         f.checkpoints = {11};
         f.end = RUN_CRASHED;
       },
       "the world first differs between second 10 and second 20; the game ended after 1021 of its "
       "2000 ticks; it ended in a crash, recorded the cave completed"},
      {"ended before the first checkpoint",
       [](RunRecord &, RunRecord &f) {
         f.inputs.resize(300);
         f.checkpoints.clear();
       },
       "the world first differs between second 0 and second 10; the game ended after 300 of its "
       "2000 ticks"},
      {"a result changed in the record", [](RunRecord &r, RunRecord &) { r.score = 501; },
       "score 500, recorded 501"},
      {"the first format, ended sooner",
       [](RunRecord &r, RunRecord &f) {
         r.format = f.format = RUN_FORMAT_FIRST;
         r.checkpoints.clear();
         f.checkpoints.clear();
         f.inputs.resize(1021);
       },
       "the game ended after 1021 of its 2000 ticks"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunRecord r = recorded, flown = recorded;
    c.change(r, flown);
    EXPECT_EQ(RunDifferences(r, flown), c.said);
  }
}

using CarryTest = WorldTest;

// Values no game leaves behind are refused with a reason: they would let a
// run file steer the world's numbers outside what its rules keep.
TEST_F(CarryTest, StatesNoGameLeavesAreRefused) {
  const CarriedState rest{};
  const CarriedState sweep{1, 640, -40, 640, 164, 45, -4, -128, 0, 0, 0};
  const CarriedState ended{0, 640, 240, 640, 164, -131, -4, -128, 0, 9, 9};
  const struct {
    const char *what;
    CarriedState carry;
    const char *reason;  // part of it
  } cases[] = {
      {"a hand at rest at an angle near INT_MAX", {0, 0, 0, 0, 0, INT32_MAX, 0, 0, 0, 0, 0},
       "turned as it never turns"},
      {"the hand's flag near INT_MAX", {INT32_MAX, 640, -40, 640, 164, 45, -4, -128, 0, 0, 0},
       "neither still nor turning"},
      {"a hand turned near INT_MIN", {1, 640, -40, 640, 164, INT32_MIN + 3, -4, -128, 0, 0, 0},
       "turned as it never turns"},
      {"a hand far to the right", {1, INT32_MAX, -40, 640, 164, 45, -4, -128, 0, 0, 0},
       "at a place it never takes"},
      {"a hand far below", {1, 640, INT32_MAX - 1, 640, 164, 45, -4, -128, 0, 0, 0},
       "at a place it never takes"},
      {"a pivot off the picture", {1, 640, -40, 641, 164, 45, -4, -128, 0, 0, 0},
       "at a place it never takes"},
      {"a step near INT_MAX", {1, 640, -40, 640, 164, 45, INT32_MAX, -128, 0, 0, 0},
       "turned as it never turns"},
      {"turning the other way", {1, 640, -40, 640, 164, 45, 4, -128, 0, 0, 0},
       "turned as it never turns"},
      {"an end near INT_MIN", {1, 640, -40, 640, 164, 45, -4, INT32_MIN, 0, 0, 0},
       "turned as it never turns"},
      {"a counter past its two", {1, 640, -40, 640, 164, 45, -4, -128, 2, 0, 0},
       "turned as it never turns"},
      {"an angle above the start", {1, 640, -40, 640, 164, 49, -4, -128, 0, 0, 0},
       "turned as it never turns"},
      {"an angle between the steps", {1, 640, -40, 640, 164, 43, -4, -128, 0, 0, 0},
       "turning without a sweep"},
      {"turning past the end", {1, 640, -40, 640, 164, -131, -4, -128, 0, 0, 0},
       "turning without a sweep"},
      {"turning without a place", {1, 0, 0, 640, 164, 45, -4, -128, 0, 0, 0},
       "turning without a sweep"},
      {"a hand at rest half way", {0, 640, -40, 640, 164, 13, -4, -128, 0, 0, 0},
       "at rest where no sweep ends"},
      {"a hand at rest counting", {0, 640, -40, 640, 164, -131, -4, -128, 1, 0, 0},
       "at rest where no sweep ends"},
      {"a hand at rest that never moved but for its angle", {0, 0, 0, 0, 0, 13, 0, 0, 0, 0, 0},
       "at rest where no sweep ends"},
      {"an animation tick near INT_MAX", {0, 0, 0, 0, 0, 0, 0, 0, 0, INT32_MAX, 0},
       "block animation tick"},
      {"an animation tick below 0", {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}, "block animation tick"},
      {"an animation tick of 10", {0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0}, "block animation tick"},
      {"a speed delay near INT_MAX", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, INT32_MAX - 1},
       "speed control delay"},
      {"a speed delay near INT_MIN", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, INT32_MIN}, "speed control delay"},
      {"a speed delay of 10", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10}, "speed control delay"},
  };
  EXPECT_EQ(CarriedStateFault(rest), nullptr);
  EXPECT_EQ(CarriedStateFault(sweep), nullptr);
  EXPECT_EQ(CarriedStateFault(ended), nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const char *fault = CarriedStateFault(c.carry);
    ASSERT_NE(fault, nullptr);
    EXPECT_NE(std::string(fault).find(c.reason), std::string::npos) << fault;
  }
}

// Games and demonstrations one after the other, each started from what the
// one before left, ended at all sorts of moments, the hand set off now and
// then: every state they carry on is one the check takes.
TEST_F(CarryTest, EveryStateAPlayedSequenceLeavesIsTaken) {
  FurnishLevel(level);
  std::set<std::vector<int32_t>> states;
  for (int game = 0; game < 60; game++) {
    SCOPED_TRACE(game);
    settings.demo = game % 5 == 4;
    seed = 1000 + static_cast<uint64_t>(game);
    StartGame(true);
    if (settings.demo) StartDemo(w);
    int ticks = 37 + game * 53 % 700;
    for (int tick = 0; tick < ticks; tick++) {
      int input = ScriptInput(w, tick) | ((tick + game * 7) % 97 == 0 ? INPUT_HAND : 0);
      if (settings.demo) {
        DemoTick(w, input, nullptr);
      } else if (PlayTick(w, input, nullptr) != TICK_GOING) {
        break;
      }
    }
    carry = CarryOut(w);
    const char *fault = CarriedStateFault(carry);
    EXPECT_EQ(fault, nullptr) << fault;
    states.insert(std::vector<int32_t>(carry.begin(), carry.end()));
  }
  EXPECT_GT(states.size(), 20u) << "the sequence left few kinds of state";
}

// A run that starts from a state no game leaves is refused before its first
// tick, with the reason.
TEST_F(CarryTest, StartRunRefusesARunThatCarriesSuch) {
  StartGame();
  RunRecord run;
  run.level = 1;
  run.carry = {1, 640, -40, 640, 164, 45, -4, INT32_MIN, 0, 0, 0};
  std::string why;
  World started;
  EXPECT_EQ(StartRun(&started, run, store, &why), 1);
  EXPECT_EQ(why, "it starts from the giant hand turned as it never turns");
  RunRecord flown;
  why.clear();
  EXPECT_EQ(SimulateRun(run, store, &flown, &why), 1);
  EXPECT_EQ(why, "it starts from the giant hand turned as it never turns");
  run.carry = {1, 640, -40, 640, 164, 45, -4, -128, 0, 3, 9};
  EXPECT_EQ(StartRun(&started, run, store, &why), 0) << why;
  EXPECT_EQ(CarryOut(started), run.carry);
}

}  // namespace
