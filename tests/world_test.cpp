// Game set-up, the level (loading, mini-map, random bonuses, scrolling), the
// world tick with its hazards, and whole games replayed from a seed.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "presentation/gamedraw.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

using WorldSetupTest = WorldTest;

TEST_F(WorldSetupTest, InitGameResetsTheGame) {
  StartGame();
  Ship.y = 3;
  Ship.vy = 7;
  Ship.tilt = 9;
  Ship.alive = 0;
  Ship.score = Ship.deathtime = Ship.deathdistance = 99;
  Ship.bonus = EFFECT_SHIELD;
  Ship.bonustime = 17;
  Ship.bonustick = 4;
  Ship.bonusangle = 44;
  Map.scrollx = 5000;
  Pod.x = Pod.y = 50;
  gameticks = 12 * 60;
  CreateBonus(16, 3);
  CreatePlatform(16, 2);
  CreateAnimEnemy(16);
  CreateFountain(100, 100, 3, 3);
  CreateExplosion(100, 100, 5);
  Ship.sprite = DataBitmap(OBJ_BONUS_SHIELD);  // 16 x 16
  ASSERT_EQ(InitGame(seed), 0);
  EXPECT_EQ(Ship.y, 88);
  EXPECT_EQ(Ship.x, 20);
  EXPECT_EQ(Ship.vy, 0);
  EXPECT_EQ(Ship.tilt, 0);
  EXPECT_EQ(Ship.alive, 1);
  EXPECT_EQ(Ship.score, 0);
  EXPECT_EQ(Ship.deathtime, 0);
  EXPECT_EQ(Ship.deathdistance, 0);
  EXPECT_EQ(Ship.bonus, EFFECT_NONE);
  EXPECT_EQ(Ship.bonustime, 17);  // meaningless without a bonus, kept
  EXPECT_EQ(Ship.bonustick, 4);
  EXPECT_EQ(Ship.bonusangle, 44);
  ASSERT_NE(Ship.scratch, nullptr);
  EXPECT_EQ(Ship.scratch->w, 16);
  EXPECT_EQ(Ship.scratch->h, 16);
  EXPECT_EQ(Map.scrollx, 0);
  EXPECT_EQ(Map.bgscrollx, 0);
  EXPECT_EQ(Map.scrolldelay, 0);
  EXPECT_EQ(Map.speed, 2);
  EXPECT_EQ(gameticks, 0);
  EXPECT_EQ(Pod.x, 0);
  EXPECT_EQ(Pod.y, 0);
  EXPECT_EQ(Pod.sprite, DataBitmap(OBJ_BONUS_SHIELD));
  for (const BonusRecord &bonus : Bonus) {
    EXPECT_EQ(bonus.state, STATE_FREE);
    EXPECT_EQ(bonus.sprite, DataBitmap(OBJ_BONUS_INVINCIBILITY));
  }
  for (const PlatformRecord &platform : Platform) {
    EXPECT_EQ(platform.state, STATE_FREE);
    EXPECT_EQ(platform.sprite, DataBitmap(OBJ_PLATFORM));
  }
  for (const AnimEnemyRecord &enemy : AnimEnemy) EXPECT_EQ(enemy.state, STATE_FREE);
  for (const ParticleGenerator &gen : generators) EXPECT_EQ(gen.active, 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(firstcircle, nullptr);
}

// Every game reloads the level: blocks knocked out in one are back in the next.
TEST_F(WorldSetupTest, EveryGameReloadsTheLevel) {
  SetCell(level, 30, 4, TEST_SOLID);
  StartGame();
  MapSetBlock(30, 4, 0);
  ASSERT_EQ(InitGame(seed), 0);
  EXPECT_EQ(Cell(30, 4), TEST_SOLID);
}

struct BadLevelCase {
  const char *name;
  std::function<void(fmp::Map &)> spoil;
  const char *reason;
};

// A level that cannot be used stops the game with a message; no map is left
// in the store to run on.
TEST_F(WorldSetupTest, UnusableLevelIsReported) {
  const BadLevelCase cases[] = {
      {"missing", nullptr, "No such file or directory"},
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
      {"flat", [](fmp::Map &m) { m.layers.resize(1); }, "main layer"},
  };
  for (const BadLevelCase &c : cases) {
    SCOPED_TRACE(c.name);
    StartGame();
    std::string file = std::string(c.name) + ".FMP";
    if (c.spoil) {
      fmp::Map bad = MakeLevel();
      c.spoil(bad);
      ASSERT_TRUE(fmp::SaveMap(bad, file));
    }
    gLevelFile = file.c_str();
    testing::internal::CaptureStderr();
    int status = InitGame(seed);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("vortana: cannot load the level " + file + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(mapmappt[0], nullptr);
    EXPECT_EQ(mapmappt[1], nullptr);
    EXPECT_EQ(CheckLevel(), 1) << "the start-up check finds it too";
    EXPECT_NE(std::string(LevelError()).find(c.reason), std::string::npos) << LevelError();
    gLevelFile = "Map.FMP";
  }
}

// The check at start-up loads the level as a game would and lets it go
// again: nothing stays in the store until a game loads it.
TEST_F(WorldSetupTest, TheStartUpCheckLeavesNoLevelLoaded) {
  ASSERT_TRUE(fmp::SaveMap(level, "Map.FMP"));
  EXPECT_EQ(CheckLevel(), 0);
  EXPECT_STREQ(LevelError(), "");
  EXPECT_EQ(mapmappt[0], nullptr);
  EXPECT_EQ(mapmappt[1], nullptr);
  EXPECT_EQ(mapblockstrpt, nullptr);
}

TEST_F(WorldSetupTest, ChosenLevelFileIsLoaded) {
  SetCell(level, 40, 2, TEST_SOLID);
  ASSERT_TRUE(fmp::SaveMap(level, "Other.FMP"));
  gLevelFile = "Other.FMP";
  ASSERT_EQ(InitGame(seed), 0);
  EXPECT_EQ(Cell(40, 2), TEST_SOLID);
}

// At speed 4 the main layer moves 4 pixels every tick, the background one
// pixel every third tick.
TEST_F(WorldSetupTest, ScrollNumbers) {
  StartGame();
  Map.speed = 4;
  for (int tick = 0; tick < 10; tick++) EXPECT_EQ(ScrollMap(), 4);
  EXPECT_EQ(Map.scrollx, 40);
  EXPECT_EQ(Map.bgscrollx, 3);
  Map.scrolldelay = 1;  // a main-layer step every second tick
  EXPECT_EQ(ScrollMap(), 0);
  EXPECT_EQ(ScrollMap(), 4);
  EXPECT_EQ(Map.scrollx, 44);
}

// Block animations step on every tenth call.
TEST_F(WorldSetupTest, AnimationsStepEveryTenthTick) {
  SetCell(level, 10, 10, -1);
  StartGame();
  std::vector<int> changes;
  MapBlock *shown = MapGetBlock(10, 10);
  for (int tick = 0; tick < 40; tick++) {
    UpdateMapAnims();
    if (MapGetBlock(10, 10) != shown) changes.push_back(tick);
    shown = MapGetBlock(10, 10);
  }
  ASSERT_GE(changes.size(), 3u);
  EXPECT_LT(changes[0], 10);
  EXPECT_EQ(changes[1] - changes[0], 10);
  EXPECT_EQ(changes[2] - changes[1], 10);
}

// The cells the random bonuses changed: column -> (row, block).
std::map<int, std::pair<int, int>> PlacedBonuses(const fmp::Map &level) {
  std::map<int, std::pair<int, int>> placed;
  for (int row = 0; row < LEVEL_ROWS; row++) {
    for (int column = 0; column < LEVEL_COLUMNS; column++) {
      if (Cell(column, row) != level.layers[1][row * LEVEL_COLUMNS + column])
        placed[column] = {row, Cell(column, row)};
    }
  }
  return placed;
}

TEST_F(WorldSetupTest, MiniMapShowsTheMainLayer) {
  SetCell(level, 300, 4, TEST_SOLID);
  SetCell(level, 250, 7, TEST_SOLID);
  SetCell(level, 301, 4, -1);  // animated
  SetCell(level, 302, 13, BonusBlock(1));
  difficulty[DIFF_LEVEL] = 0;
  StartGame(true);
  ASSERT_NE(mappanel, nullptr);
  EXPECT_EQ(mappanel->w, 5000);
  EXPECT_EQ(mappanel->h, 14);
  const int grey = makecol(192, 192, 192);
  const int mark = makecol(32, 32, 32);
  EXPECT_EQ(getpixel(mappanel, 300, 4), grey);
  EXPECT_EQ(getpixel(mappanel, 301, 4), grey);
  EXPECT_EQ(getpixel(mappanel, 302, 13), grey);
  EXPECT_EQ(getpixel(mappanel, 250, 7), grey);
  EXPECT_EQ(getpixel(mappanel, 250, 6), mark);
  EXPECT_EQ(getpixel(mappanel, 4750, 13), mark);
  EXPECT_EQ(getpixel(mappanel, 251, 6), 0);
  // The random bonuses placed after the mini-map do not show on it.
  std::map<int, std::pair<int, int>> placed = PlacedBonuses(level);
  EXPECT_GT(placed.size(), 0u);
  for (const auto &bonus : placed) {
    if (bonus.first % 250 != 0) {
      EXPECT_EQ(getpixel(mappanel, bonus.first, bonus.second.first), 0);
    }
  }
}

// scrollx 1600 shows mini-map columns 100..173 at (x + 1, y + 1).
TEST_F(WorldSetupTest, MiniMapWindowFollowsTheScroll) {
  SetCell(level, 99, 1, TEST_SOLID);
  SetCell(level, 100, 2, TEST_SOLID);
  SetCell(level, 173, 3, TEST_SOLID);
  SetCell(level, 174, 4, TEST_SOLID);
  StartGame();
  Map.scrollx = 1600;
  const int sentinel = makecol(0, 0, 255);
  clear_to_color(buffer, sentinel);
  DrawMiniMap(RESX - 92, RESY - 16, 74);
  const int grey = makecol(192, 192, 192);
  const int left = RESX - 91, top = RESY - 15;
  EXPECT_EQ(getpixel(buffer, left, top + 2), grey);       // column 100
  EXPECT_EQ(getpixel(buffer, left + 73, top + 3), grey);  // column 173
  EXPECT_EQ(getpixel(buffer, left, top + 1), 0);          // column 100 row 1 is empty
  EXPECT_EQ(getpixel(buffer, left + 73, top + 4), 0);
  EXPECT_EQ(getpixel(buffer, left - 1, top + 1), sentinel);
  EXPECT_EQ(getpixel(buffer, left + 74, top + 4), sentinel);
  EXPECT_EQ(getpixel(buffer, left, top + 14), sentinel);
  EXPECT_EQ(getpixel(buffer, left, top - 1), sentinel);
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
    difficulty[DIFF_LEVEL] = c.level;
    seed = 31 + c.level;
    StartGame(true);
    std::map<int, std::pair<int, int>> placed = PlacedBonuses(level);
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
    EXPECT_EQ(PlacedBonuses(level), placed);
    seed = 1031 + c.level;
    StartGame(true);
    if (c.level < 3) {
      EXPECT_NE(PlacedBonuses(level), placed);
    }
  }
}

// With only row 5 open, every random bonus lands in row 5.
TEST_F(WorldSetupTest, RandomBonusesOnlyInOpenCells) {
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    for (int row = 0; row < LEVEL_ROWS; row++)
      if (row != 5) SetCell(level, column, row, TEST_SOLID);
  }
  difficulty[DIFF_LEVEL] = 0;
  StartGame(true);
  std::map<int, std::pair<int, int>> placed = PlacedBonuses(level);
  EXPECT_GT(placed.size(), 50u);
  for (const auto &bonus : placed) EXPECT_EQ(bonus.second.first, 5);
}

TEST_F(WorldSetupTest, NoRandomBonusWithoutAnOpenRow) {
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    for (int row = 1; row <= 12; row++) SetCell(level, column, row, TEST_SOLID);
  }
  difficulty[DIFF_LEVEL] = 0;
  StartGame(true);
  EXPECT_TRUE(PlacedBonuses(level).empty());
}

using HazardTest = WorldTest;

// Bombs every fifth tick; a wave begun at second 10 drops its last bomb on
// the first bomb tick in second 16 (tick 360).
TEST_F(HazardTest, BombWaveTiming) {
  StartGame();
  bombwave = 1;
  bombwavecounter = 0;
  bombwavestart = 10;
  gameticks = 10 * 60 + 1;  // tick t below runs at 10 + t / 60 seconds
  std::vector<int> bombticks;
  for (int tick = 1; tick <= 400; tick++) {
    bool wave = bombwave == 1;
    int circles = CircleCount();
    ProcessGame(0);
    if (wave && bombwavecounter == 0) {
      bombticks.push_back(tick);
      EXPECT_GE(CircleCount() - circles, 10 - circles) << "tick " << tick;
    }
  }
  ASSERT_EQ(bombticks.size(), 72u);
  EXPECT_EQ(bombticks.front(), 5);
  EXPECT_EQ(bombticks.back(), 360);
  for (size_t i = 1; i < bombticks.size(); i++) EXPECT_EQ(bombticks[i] - bombticks[i - 1], 5);
  EXPECT_EQ(bombwave, 0);
  EXPECT_EQ(rendershake, 1);
}

struct BombSoundCase {
  int sound, demo;
};

// Whether a bomb is heard (sound on, outside demonstrations) changes nothing
// in the world: the same bomb leaves the same world behind.
TEST_F(HazardTest, ABombLeavesTheSameWorldHeardOrNot) {
  const BombSoundCase cases[] = {{1, 0}, {1, 1}, {0, 0}};
  std::vector<uint64_t> worlds;
  for (const BombSoundCase &c : cases) {
    StartGame();
    Settings.sound = c.sound;
    gDemoMode = c.demo;
    bombwave = 1;
    bombwavecounter = 4;
    bombwavestart = 0;
    ProcessGame(0);
    EXPECT_GE(CircleCount(), 10);
    gDemoMode = 0;
    worlds.push_back(WorldHash());
  }
  EXPECT_EQ(worlds[1], worlds[0]);
  EXPECT_EQ(worlds[2], worlds[0]);
}

// The bombs neither hurt the ship nor knock out blocks.
TEST_F(HazardTest, BombsAreHarmless) {
  for (int column = 0; column < 40; column++) SetCell(level, column, 0, TEST_SOLID);
  StartGame();
  Map.speed = 0;
  bombwave = 1;
  bombwavestart = 0;
  for (int tick = 0; tick < 300; tick++) {
    Ship.y = 88;
    PlayTick(0);
  }
  EXPECT_EQ(Ship.alive, 1);
  for (int column = 0; column < 40; column++) EXPECT_EQ(Cell(column, 0), TEST_SOLID);
}

// The hand turns -4 every second tick from 45 and is off after 44 steps.
TEST_F(HazardTest, HandSweep) {
  StartGame();
  vicioushandcounter = 0;
  CreateHand();
  EXPECT_EQ(vicioushand, 1);
  EXPECT_TRUE(vicioushandy == -40 || vicioushandy == RESY) << vicioushandy;
  EXPECT_EQ(vicioushandx, RESX + 80);  // the hand image is 160 x 120
  EXPECT_EQ(vicioushandrotx, 160);
  EXPECT_EQ(vicioushandroty, 120);
  EXPECT_EQ(vicioushandrot, 45);
  int steps = 0;
  int rot = vicioushandrot;
  for (int tick = 1; tick <= 87; tick++) {
    ProcessGame(0);
    if (vicioushandrot != rot) steps++;
    rot = vicioushandrot;
  }
  EXPECT_EQ(steps, 43);
  EXPECT_EQ(vicioushand, 1);
  ProcessGame(0);
  EXPECT_EQ(vicioushand, 0);
  EXPECT_EQ(vicioushandrot, 45 - 44 * 4);
  ProcessGame(0);
  EXPECT_EQ(vicioushandrot, -131);
}

TEST_F(HazardTest, HandEndsAtItsEndAngleEitherWay) {
  vicioushand = 1;
  vicioushandcounter = 1;
  vicioushandrot = 10;
  vicioushanddir = 4;
  vicioushandendrot = 12;
  ProcessHand();
  EXPECT_EQ(vicioushandrot, 14);
  EXPECT_EQ(vicioushand, 0);
  vicioushand = 1;
  vicioushandcounter = 1;
  vicioushandrot = 10;
  vicioushanddir = 4;
  vicioushandendrot = 14;
  ProcessHand();
  EXPECT_EQ(vicioushand, 1);
}

// The hand set off by a tick's input starts at the end of that tick, on a
// side the world draws; while the input is held it stays at its start, and
// it turns once it is let go.
TEST_F(HazardTest, TheHandInputSetsOffTheHand) {
  StartGame();
  std::set<int> sides;
  for (int tick = 0; tick < 20; tick++) {
    ProcessGame(INPUT_HAND);
    EXPECT_EQ(vicioushand, 1);
    EXPECT_EQ(vicioushandrot, 45);
    sides.insert(vicioushandy);
  }
  EXPECT_EQ(sides, (std::set<int>{-40, RESY}));
  ProcessGame(0);
  ProcessGame(0);
  EXPECT_EQ(vicioushandrot, 41);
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
    Map.scrollx = c.scrollx;
    gameticks = 100 * 60;
    if (c.platform) {
      CreatePlatform(90, 2);
      Platform[0].x = 30;
    }
    EXPECT_EQ(ProcessGame(0), c.expected) << c.what;
    if (c.expected != TICK_WON) continue;
    EXPECT_EQ(Ship.alive, 0);
    EXPECT_EQ(Ship.deathdistance, 72800);
    EXPECT_EQ(Ship.deathtime, 100);
    EXPECT_EQ(Ship.score, 72800 + 728 + 500);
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
    StartGame();
    Map.scrollx = c.scrollx;
    gameticks = c.seconds * 60 + 30;
    difficulty[DIFF_LEVEL] = c.level;
    bombwave = 1;
    CompleteLevel();
    EXPECT_EQ(Ship.score, c.score);
    EXPECT_EQ(Ship.deathdistance, c.scrollx);
    EXPECT_EQ(Ship.deathtime, c.seconds);
    EXPECT_EQ(Ship.alive, 0);
    EXPECT_EQ(bombwave, 0);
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
    Map.scrollx = c.scrollx;
    if (c.crash) KillShip();
    int result = TICK_GOING;
    int ticks = 0;
    while (result == TICK_GOING && ticks < c.ticks) {
      Ship.y = 88;
      result = PlayTick(0);
      ticks++;
    }
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_EQ(ticks, c.ticks) << c.what;
  }
}

// Flies a scripted game: thrust below y 100, the speed keys in turns; drawn
// and presented after every tick when asked.
std::vector<long> PlayScript(int ticks, bool drawn = false) {
  std::vector<long> trace;
  for (int tick = 0; tick < ticks; tick++) {
    int input = (Ship.y > 100 ? INPUT_THRUST : 0) | ((tick / 200) % 2 ? INPUT_FASTER : 0) |
                ((tick / 330) % 2 ? INPUT_SLOWER : 0);
    int done = PlayTick(input);
    trace.insert(trace.end(), {Map.scrollx, static_cast<long>(Ship.y * 1000), Ship.alive,
                               Ship.bonus, Ship.score, Pod.x, Pod.y, bombwave,
                               static_cast<long>(WorldHash())});
    if (drawn) {
      DrawGame();
      RenderScreen();
    }
    if (done) break;
  }
  // The game loop's ending.
  bombwave = 0;
  rendershake = 0;
  trace.push_back(WorldRandom());
  return trace;
}

TEST_F(WorldSetupTest, GameIsReproducibleFromItsSeedAndKeys) {
  FurnishLevel(level);
  seed = 77;
  StartGame(true);
  std::vector<long> once = PlayScript(4000);
  std::map<int, std::pair<int, int>> bonuses = PlacedBonuses(level);
  StartGame(true);
  std::vector<long> again = PlayScript(4000);
  EXPECT_EQ(once, again);
  EXPECT_GT(once.size(), 1000u);
  seed = 78;
  StartGame(true);
  std::vector<long> other = PlayScript(4000);
  EXPECT_NE(once, other);
  EXPECT_NE(bonuses, PlacedBonuses(level));
}

// What is drawn and heard moves nothing in the world: the same game drawn
// after every tick, with sound on and the effects' generator elsewhere, goes
// through the same worlds as one never drawn.
TEST_F(WorldSetupTest, DrawingAndSoundLeaveTheWorldAlone) {
  FurnishLevel(level);
  seed = 77;
  StartGame(true);
  std::vector<long> plain = PlayScript(3000);
  StartGame(true);
  Settings.sound = 1;
  SeedRandom(&effectrandom, 12345);
  rendershake = 1;
  filtering = 1;
  std::vector<long> drawn = PlayScript(3000, true);
  filtering = 0;
  EXPECT_EQ(plain, drawn);
}

}  // namespace
