// Game set-up, the level (loading, mini-map, random bonuses, scrolling), the
// world tick with its hazards, and whole games replayed from a seed.
#include <functional>
#include <map>
#include <string>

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
  time_lapsed = 12;
  CreateBonus(16, 3);
  CreatePlatform(16, 2);
  CreateAnimEnemy(16);
  CreateFountain(100, 100, 3, 3);
  CreateExplosion(100, 100, 5);
  Ship.sprite = DataBitmap(OBJ_BONUS_SHIELD);  // 16 x 16
  ASSERT_EQ(InitGame(), 0);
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
  EXPECT_EQ(time_lapsed, 0);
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
  ASSERT_EQ(InitGame(), 0);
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
    int status = InitGame();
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
  ASSERT_EQ(InitGame(), 0);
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

// The random bonuses by the rules: candidate columns every 12 x level + 20,
// a draw 0..39 above 10 x level + 10, up to 20 row draws 1..12 of which
// only the first 19 count, then the kind 834, 836, 847, 838, 839.
struct Prediction {
  std::map<int, std::pair<int, int>> bonuses;  // column -> (row, block)
  int lostontwentieth = 0;
};

Prediction PredictBonuses(unsigned seed, int level, const std::function<bool(int)> &open) {
  const int blocks[] = {834, 836, 847, 838, 839};
  Prediction p;
  std::srand(seed);
  for (int column = 0; column <= 4999; column += 12 * level + 20) {
    if (std::rand() % 40 <= 10 * level + 10) continue;
    int row = 0;
    int draw = 0;
    for (draw = 1; draw <= 20; draw++) {
      row = std::rand() % 12 + 1;
      if (open(row)) break;
    }
    if (draw == 20) p.lostontwentieth++;
    if (draw >= 20) continue;
    p.bonuses[column] = {row, blocks[std::rand() % 5]};
  }
  return p;
}

TEST_F(WorldSetupTest, RandomBonusesOnAnOpenLevel) {
  for (int lv = 0; lv < 4; lv++) {
    difficulty[DIFF_LEVEL] = lv;
    gSeed = 31 + lv;
    StartGame(true);
    Prediction p = PredictBonuses(gSeed, lv, [](int) { return true; });
    EXPECT_EQ(PlacedBonuses(level), p.bonuses) << "level " << lv;
    if (lv < 3) {
      EXPECT_GT(p.bonuses.size(), 20u);
    } else {
      EXPECT_TRUE(p.bonuses.empty());
    }
  }
}

// With only row 5 open the row search often needs many draws; a cell found
// on the 20th draw is not used and no kind is drawn for it.
TEST_F(WorldSetupTest, RandomBonusTwentiethDrawRule) {
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    for (int row = 0; row < LEVEL_ROWS; row++)
      if (row != 5) SetCell(level, column, row, TEST_SOLID);
  }
  difficulty[DIFF_LEVEL] = 0;
  auto open = [](int row) { return row == 5; };
  unsigned seed = 1;
  while (PredictBonuses(seed, 0, open).lostontwentieth == 0 && seed < 1000) seed++;
  Prediction p = PredictBonuses(seed, 0, open);
  ASSERT_GT(p.lostontwentieth, 0);
  gSeed = seed;
  StartGame(true);
  EXPECT_EQ(PlacedBonuses(level), p.bonuses);
  for (const auto &placed : p.bonuses) EXPECT_EQ(placed.second.first, 5);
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
  std::vector<int> bombticks;
  for (int tick = 1; tick <= 400; tick++) {
    time_lapsed = 10 + tick / 60;
    if (CountDraws([] { ProcessGame(); }) > 0) bombticks.push_back(tick);
  }
  ASSERT_EQ(bombticks.size(), 72u);
  EXPECT_EQ(bombticks.front(), 5);
  EXPECT_EQ(bombticks.back(), 360);
  for (size_t i = 1; i < bombticks.size(); i++) EXPECT_EQ(bombticks[i] - bombticks[i - 1], 5);
  EXPECT_EQ(bombwave, 0);
  EXPECT_EQ(rendershake, 1);
}

struct BombSoundCase {
  int sound, demo, extra;
};

// A bomb draws its size and place (3), 17 per explosion pass, and one more to
// choose its sample, only with sound on outside demonstrations.
TEST_F(HazardTest, BombsAreSilentInDemonstrations) {
  const BombSoundCase cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  StartGame();
  int count = Draws(4242, 1)[0] % 40 + 10;
  for (const BombSoundCase &c : cases) {
    Settings.sound = c.sound;
    gDemoMode = c.demo;
    bombwave = 1;
    bombwavecounter = 4;
    bombwavestart = time_lapsed;
    EXPECT_EQ(CountDraws([] { ProcessGame(); }), 3 + 17 * count + c.extra)
        << "sound " << c.sound << " demo " << c.demo;
    EXPECT_EQ(Ship.alive, 1);
  }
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
    ProcessPlayer();
    ProcessGame();
  }
  EXPECT_EQ(Ship.alive, 1);
  for (int column = 0; column < 40; column++) EXPECT_EQ(Cell(column, 0), TEST_SOLID);
}

// The hand turns -4 every second tick from 45 and is off after 44 steps.
TEST_F(HazardTest, HandSweep) {
  StartGame();
  std::srand(3);
  int side = std::rand() % 2;
  std::srand(3);
  vicioushandcounter = 0;
  CreateHand();
  EXPECT_EQ(vicioushand, 1);
  EXPECT_EQ(vicioushandy, side == 0 ? -40 : RESY);
  EXPECT_EQ(vicioushandx, RESX + 80);  // the hand image is 160 x 120
  EXPECT_EQ(vicioushandrotx, 160);
  EXPECT_EQ(vicioushandroty, 120);
  EXPECT_EQ(vicioushandrot, 45);
  int steps = 0;
  int rot = vicioushandrot;
  for (int tick = 1; tick <= 87; tick++) {
    ProcessGame();
    if (vicioushandrot != rot) steps++;
    rot = vicioushandrot;
  }
  EXPECT_EQ(steps, 43);
  EXPECT_EQ(vicioushand, 1);
  ProcessGame();
  EXPECT_EQ(vicioushand, 0);
  EXPECT_EQ(vicioushandrot, 45 - 44 * 4);
  ProcessGame();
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

int completions = 0;
void CountCompletion(void) { completions++; }

struct CompletionCase {
  const char *what;
  int scrollx;
  bool platform;
  int expected;
};

// The level completes when scrollx passes 72799 with the ship intact; the
// test comes after the objects, so a ship lost in that tick does not complete.
TEST_F(HazardTest, CompletionIsTestedAfterTheObjects) {
  const CompletionCase cases[] = {{"passes", 72798, false, 1},
                                  {"reaches only 72799", 72797, false, 0},
                                  {"lost in that tick", 72798, true, 0}};
  for (const CompletionCase &c : cases) {
    StartGame();
    completions = 0;
    gLevelCompleted = CountCompletion;
    Map.scrollx = c.scrollx;
    if (c.platform) {
      CreatePlatform(90, 2);
      Platform[0].x = 30;
    }
    ProcessGame();
    EXPECT_EQ(completions, c.expected) << c.what;
  }
  gLevelCompleted = nullptr;
  StartGame();
  Map.scrollx = 72900;
  ProcessGame();  // without a handler nothing is called
  EXPECT_EQ(Ship.alive, 1);
}

// A level with objects of every kind, a floor and a ceiling.
void FurnishLevel(fmp::Map &level) {
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    SetCell(level, column, 0, TEST_SOLID);
    SetCell(level, column, 13, TEST_SOLID);
  }
  for (int column = 30; column < 1200; column += 23) {
    int code = SPAWN_PLATFORM_DOWN + (column / 23) % 5;
    SetCell(level, column, 2 + column % 10, SpawnBlock(code));
    SetCell(level, column + 11, 4 + column % 7, BonusBlock(1 + column % 5));
  }
}

// Flies a scripted game: thrust below y 100, the speed keys in turns.
std::vector<long> PlayScript(int ticks) {
  std::vector<long> trace;
  for (int tick = 0; tick < ticks; tick++) {
    time_lapsed = tick / 60;
    key[KEY_SPACE] = Ship.y > 100;
    key[KEY_RIGHT] = (tick / 200) % 2;
    key[KEY_LEFT] = (tick / 330) % 2;
    int done = ProcessPlayer();
    ProcessGame();
    trace.insert(trace.end(),
                 {Map.scrollx, static_cast<long>(Ship.y * 1000), Ship.alive, Ship.bonus, Ship.score,
                  ParticleCount(), CircleCount(), Pod.x, Pod.y, bombwave});
    if (done) break;
  }
  // The game loop's ending.
  ClearKeys();
  bombwave = 0;
  rendershake = 0;
  trace.push_back(std::rand());
  return trace;
}

TEST_F(WorldSetupTest, GameIsReproducibleFromItsSeedAndKeys) {
  FurnishLevel(level);
  gSeed = 77;
  StartGame(true);
  std::vector<long> once = PlayScript(4000);
  std::map<int, std::pair<int, int>> bonuses = PlacedBonuses(level);
  StartGame(true);
  std::vector<long> again = PlayScript(4000);
  EXPECT_EQ(once, again);
  EXPECT_GT(once.size(), 1000u);
  gSeed = 78;
  StartGame(true);
  std::vector<long> other = PlayScript(4000);
  EXPECT_NE(once, other);
  EXPECT_NE(bonuses, PlacedBonuses(level));
}

}  // namespace
