// The race beside the world: a ghost changes nothing of the world it races,
// it shows where its run put it at the player's tick (from the section
// where both flew), stops and fades where its run ended; the splits compare
// with the ghost and the cave's bests; the ghost is chosen from the kept
// runs as the options say, and the options' choice is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cave.h"
#include "app/ends.h"
#include "app/gameloop.h"
#include "app/hiscore.h"
#include "app/level.h"
#include "app/main.h"
#include "app/race.h"
#include "app/runs.h"
#include "core/world/gamerun.h"
#include "core/world/track.h"
#include "platform/settings.h"
#include "support/headless.h"
#include "world_fixture.h"

namespace {

// A pattern of inputs: faster for the first `faster` ticks, thrust a tick
// in `every` so that the ship rides up and down the open level.
std::vector<uint8_t> Inputs(int ticks, int faster, int every) {
  std::vector<uint8_t> inputs;
  for (int t = 0; t < ticks; t++)
    inputs.push_back(static_cast<uint8_t>((t < faster ? INPUT_FASTER : 0) |
                                          (t % every == 0 ? INPUT_THRUST : 0)));
  return inputs;
}

class RaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> bytes = fmp::WriteMap(worldtest::MakeLevel());
    MapError error;
    ASSERT_EQ(MapDecode(bytes.data(), bytes.size(), MAPLOAD_CELLS, &gLevel, &error), 0);
    gLevelHash = HashBytes(bytes.data(), bytes.size());
    ChooseClassicCave();
    SelectScoreTable(CaveTableId());
    ForgetEnds();
    gPlayer = WorldSettings{};
    gGhostFile.clear();
    Settings.ghost = GHOST_OFF;
  }
  void TearDown() override {
    gLevel = MapStore{};
    gGhostFile.clear();
    Settings.ghost = GHOST_OFF;
    ForgetEnds();
    FillHiScores();
  }

  // A game flown with the inputs as the game records it.
  static RunRecord Fly(const std::vector<uint8_t> &inputs, int start = 0,
                       WorldSettings settings = WorldSettings{}) {
    World w;
    std::string why;
    EXPECT_EQ(InitWorld(&w, gLevel, settings, 77, CarriedState{}, &why), 0) << why;
    if (start) StartPractice(w, start);
    RunRecord run;
    BeginGameRun(&run, w, 77, start);
    int result = TICK_GOING;
    for (size_t t = 0; t < inputs.size() && result == TICK_GOING; t++) {
      run.inputs.push_back(inputs[t]);
      result = PlayTick(w, inputs[t], nullptr);
      RecordCheckpoint(&run, w);
    }
    EndRun(&run, w, result);
    return run;
  }
  static void StartWorld(World *w, int start = 0) {
    std::string why;
    ASSERT_EQ(InitWorld(w, gLevel, WorldSettings{}, 78, CarriedState{}, &why), 0) << why;
    if (start) StartPractice(*w, start);
  }
  static Track TrackOf(const RunRecord &run) {
    Track track;
    std::string why;
    EXPECT_EQ(FlyTrack(run, gLevel, &track, &why), 0) << why;
    return track;
  }

  TempDirGuard dir;
};

// The world flown with a race looking on after every tick (the ghost, the
// HUD, the splits) is the world flown without one, hash for hash.
TEST_F(RaceTest, RacingBesideAGhostChangesNothing) {
  RunRecord ghost = Fly(Inputs(3000, 600, 9));
  std::vector<uint8_t> inputs = Inputs(3000, 300, 7);
  World raced, plain;
  StartWorld(&raced);
  StartWorld(&plain);
  Race race;
  StartRace(&race, raced, 0, &ghost, "");
  ASSERT_TRUE(race.ghost);
  int shown = 0;
  for (size_t t = 0; t < inputs.size(); t++) {
    Events events;
    int result = PlayTick(raced, inputs[t], &events);
    RaceTick(&race, raced, result);
    shown += GhostAt(race, raced).alpha > 0;
    HudOf(race, raced);
    for (size_t i = 0; i < race.columns.size(); i++) MarkOf(race, i);
    PlayTick(plain, inputs[t], nullptr);
    ASSERT_EQ(WorldHash(raced), WorldHash(plain)) << "tick " << t + 1;
  }
  EXPECT_GT(shown, 2000) << "the ghost raced";
  EXPECT_GE(race.splits[1], 0) << "the player entered the second section";
}

// The ghost is where its run put it at the same tick, shifted by how much
// further it had flown; once its run ends it stays where it ended and fades
// out over a second.
TEST_F(RaceTest, TheGhostIsWhereItsRunPutItAndFadesAtItsEnd) {
  RunRecord ghost = Fly(Inputs(900, 900, 5));
  ASSERT_EQ(ghost.end, RUN_LEFT);
  Track track = TrackOf(ghost);
  std::vector<uint8_t> inputs = Inputs(1000, 0, 11);
  World w;
  StartWorld(&w);
  Race race;
  StartRace(&race, w, 0, &ghost, "");
  bool offscreen = false;
  for (size_t t = 0; t < inputs.size(); t++) {
    int tick = w.gameticks;
    GhostSight sight = GhostAt(race, w);
    int at = std::min(tick, track.flight - 1);
    const TrackPoint &p = track.points[at];
    ASSERT_EQ(sight.ahead, p.distance - w.Map.scrollx) << "tick " << tick;
    ASSERT_EQ(sight.x, 20 + sight.ahead) << "tick " << tick;
    ASSERT_EQ(sight.y, p.y);
    ASSERT_EQ(sight.tilt, p.tilt);
    int fade = tick - track.flight;
    int alpha = fade < 0 ? 140 : std::max(0, 140 * (60 - fade) / 60);
    ASSERT_EQ(sight.alpha, alpha) << "tick " << tick;
    offscreen = offscreen || sight.x >= 320;
    RaceTick(&race, w, PlayTick(w, inputs[t], nullptr));
  }
  EXPECT_TRUE(offscreen) << "the faster ghost went off the frame ahead";
  EXPECT_EQ(GhostAt(race, w).alpha, 0) << "gone a second after its end";
}

// A practice game from a section meets a ghost of a whole game where the
// ghost entered that section; a practice ghost meets a whole game where the
// player enters its section, and not before.
TEST_F(RaceTest, GhostAndPlayerMeetWhereBothFlew) {
  const int third = CaveSections()[2];
  RunRecord whole = Fly(Inputs(3000, 3000, 6));
  Track track = TrackOf(whole);
  int there = TickAtColumn(track, third);
  ASSERT_GT(there, 0);
  World practice;
  StartWorld(&practice, third);
  Race race;
  StartRace(&race, practice, third, &whole, "");
  GhostSight sight = GhostAt(race, practice);
  EXPECT_EQ(sight.ahead, track.points[there].distance - practice.Map.scrollx);
  EXPECT_GT(sight.alpha, 0);
  EXPECT_EQ(race.splits[2], 0);
  EXPECT_EQ(race.splits[1], -1) << "the sections before a practice are not flown";

  RunRecord ghost = Fly(Inputs(600, 600, 6), third);
  World w;
  StartWorld(&w);
  StartRace(&race, w, 0, &ghost, "");
  std::vector<uint8_t> inputs = Inputs(4000, 4000, 8);
  int met = -1;
  for (size_t t = 0; t < inputs.size() && met < 0; t++) {
    if (GhostAt(race, w).alpha > 0) met = w.gameticks;
    RaceTick(&race, w, PlayTick(w, inputs[t], nullptr));
  }
  ASSERT_GT(met, 0) << "the ghost showed once the player was in its section";
  EXPECT_EQ(met, race.splits[2]);
}

// The split at a section's end: against the ghost (ahead, behind), gold for
// a time as good as the cave's best; without a ghost against the best, or
// the time alone before there is one. The HUD shows it for two seconds.
TEST_F(RaceTest, SplitsCompareWithTheGhostAndTheBests) {
  RunRecord slow = Fly(Inputs(3000, 25, 6)), fast = Fly(Inputs(3000, 3000, 6));
  std::vector<int> columns = CaveSections();
  std::vector<int> fasttimes = SectionTimes(SplitTicks(TrackOf(fast), columns), -1);
  std::vector<int> slowtimes = SectionTimes(SplitTicks(TrackOf(slow), columns), -1);
  ASSERT_GT(fasttimes[0], 0);
  ASSERT_GT(slowtimes[0], fasttimes[0]);
  struct Case {
    const char *name;
    const RunRecord *player, *ghost;
    int best;  // the cave's best of section 1, 0 for none
    int kind, ticks;
    bool sign;
  } cases[] = {
      {"ahead of the ghost", &fast, &slow, 1, SPLIT_AHEAD, fasttimes[0] - slowtimes[0], true},
      {"behind the ghost", &slow, &fast, 1, SPLIT_BEHIND, slowtimes[0] - fasttimes[0], true},
      {"behind the ghost, a best", &slow, &fast, slowtimes[0] + 1, SPLIT_BEST,
       slowtimes[0] - fasttimes[0], true},
      {"against the best", &slow, nullptr, fasttimes[0], SPLIT_BEHIND, slowtimes[0] - fasttimes[0], true},
      {"a new best", &fast, nullptr, slowtimes[0], SPLIT_BEST, fasttimes[0] - slowtimes[0], true},
      {"the first time", &slow, nullptr, 0, SPLIT_BEST, slowtimes[0], false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ForgetEnds();
    std::remove("scores.dat.ends");
    if (c.best) {
      ASSERT_EQ(RecordEnd("classic", GameEnd{}, {c.best}), 0);
    }
    World w;
    StartWorld(&w);
    Race race;
    StartRace(&race, w, 0, c.ghost, "");
    std::string why;
    ASSERT_EQ(StartRun(&w, *c.player, gLevel, &why), 0);
    int flashes = 0;
    for (size_t t = 0; t < c.player->inputs.size(); t++) {
      RaceTick(&race, w, PlayTick(w, c.player->inputs[t], nullptr));
      RaceHud hud = HudOf(race, w);
      if (hud.flashsection == 1) {
        flashes++;
        EXPECT_EQ(hud.flashkind, c.kind);
        EXPECT_EQ(hud.flashticks, c.ticks);
      }
    }
    SplitMark mark = MarkOf(race, 0);
    ASSERT_TRUE(mark.flown);
    EXPECT_EQ(mark.kind, c.kind);
    EXPECT_EQ(mark.ticks, c.ticks);
    EXPECT_EQ(mark.sign, c.sign);
    EXPECT_EQ(flashes, SPLIT_SHOWN_TICKS);
  }
}

// The ghost is beaten by completing the cave sooner after the two met, or
// at all when it did not, or by ending further on; the result then offers
// to race this game.
TEST_F(RaceTest, TheGhostIsBeatenByCompletingSoonerOrFlyingFurther) {
  RunRecord fastwhole = Fly(Inputs(20000, 20000, 6)), slowwhole = Fly(Inputs(20000, 25, 6));
  RunRecord shortgame = Fly(Inputs(900, 900, 6)), shorter = Fly(Inputs(600, 900, 6));
  ASSERT_EQ(fastwhole.end, RUN_COMPLETED);
  ASSERT_EQ(slowwhole.end, RUN_COMPLETED);
  struct Case {
    const char *name;
    const RunRecord *player, *ghost;
    bool beaten;
  } cases[] = {
      {"completed sooner", &fastwhole, &slowwhole, true},
      {"completed later", &slowwhole, &fastwhole, false},
      {"completed, the ghost did not", &slowwhole, &shortgame, true},
      {"further on", &shortgame, &shorter, true},
      {"not as far", &shorter, &shortgame, false},
      {"not completed, the ghost did", &shortgame, &slowwhole, false},
  };
  for (const Case &c : cases) {
    World w;
    StartWorld(&w);
    Race race;
    StartRace(&race, w, 0, c.ghost, "");
    std::string why;
    ASSERT_EQ(StartRun(&w, *c.player, gLevel, &why), 0);
    for (uint8_t input : c.player->inputs) RaceTick(&race, w, PlayTick(w, input, nullptr));
    RaceResult result = ResultOf(race, w);
    EXPECT_EQ(result.beaten, c.beaten) << c.name;
    EXPECT_TRUE(result.ghost);
    EXPECT_EQ(result.practice, 0);
    EXPECT_EQ(result.marks.size(), CaveSections().size());
  }
}

// The ghost the options choose among the kept runs of the cave: the best of
// the player's settings, the table's first with a run (labelled when its
// settings differ), the cave's last game; a run file given on the command
// line before them, on its own cave only.
TEST_F(RaceTest, TheGhostIsChosenAsTheOptionsSay) {
  WorldSettings hard;
  hard.level = 3;
  RunRecord top = Fly(Inputs(300, 0, 5), 0, hard), second = Fly(Inputs(310, 0, 5)),
            third = Fly(Inputs(320, 0, 5)), last = Fly(Inputs(330, 0, 5));
  top.score = 900, second.score = 800, third.score = 700, last.score = 850;
  const RunRecord *entries[] = {&top, &second, &third};
  for (int place = 0; place < 3; place++) {
    iHiScores[place] = entries[place]->score;
    std::string why;
    ASSERT_TRUE(SaveEntryRun(CaveTableId(), place, *entries[place], &why)) << why;
  }
  struct Case {
    int choice;
    const RunRecord *ghost;
    const char *label;
  } cases[] = {
      {GHOST_OFF, nullptr, ""},
      {GHOST_BEST, &second, ""},
      {GHOST_TOP, &top, "ghost: hard"},
      {GHOST_LAST, nullptr, ""},
  };
  auto check = [](const Case &c) {
    Settings.ghost = c.choice;
    RunRecord ghost;
    std::string label, why;
    bool found = ChooseGhost(&ghost, &label, &why);
    EXPECT_EQ(found, c.ghost != nullptr) << GhostChoiceName(c.choice);
    if (found && c.ghost) {
      EXPECT_TRUE(ghost == *c.ghost) << GhostChoiceName(c.choice);
    }
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(why, "");
  };
  for (const Case &c : cases) check(c);
  std::string why;
  ASSERT_TRUE(KeepCaveLastRun(CaveTableId(), last, &why)) << why;
  check({GHOST_BEST, &last, ""});
  check({GHOST_LAST, &last, ""});

  ASSERT_TRUE(SaveRun("friend.vrun", top, &why)) << why;
  gGhostFile = "friend.vrun";
  check({GHOST_OFF, &top, "ghost: hard"});
  RunRecord other = top;
  other.cave = RUN_CAVE_SEEDED, other.caveseed = 31337, other.generator = 2;
  ASSERT_TRUE(SaveRun("friend.vrun", other, &why)) << why;
  check({GHOST_LAST, &last, ""});
  ASSERT_TRUE(WriteFileBytes("friend.vrun", "VRUN"));
  Settings.ghost = GHOST_LAST;
  RunRecord ghost;
  std::string label;
  EXPECT_FALSE(ChooseGhost(&ghost, &label, &why));
  EXPECT_NE(why, "") << "a ghost file that is no run says why";
}

TEST_F(RaceTest, TheGhostLabelNamesWhatDiffers) {
  WorldSettings player;
  RunRecord run;
  run.level = player.level, run.gravity = player.gravity, run.ship = player.ship;
  EXPECT_EQ(GhostLabel(run, player), "");
  run.level = 3;
  EXPECT_EQ(GhostLabel(run, player), "ghost: hard");
  run.gravity = 2;
  run.ship = SHIP_STEADY;
  EXPECT_EQ(GhostLabel(run, player), "ghost: hard, strong gravity, steady ship");
}

// The options' ghost item is kept in vortana.cfg.
TEST_F(RaceTest, TheGhostChoiceIsSaved) {
  for (int choice = 0; choice < GHOST_CHOICES; choice++) {
    Settings.ghost = choice;
    ASSERT_EQ(WriteCFG(), 0);
    std::string text = ReadFileBytes("vortana.cfg");
    std::string word = GhostChoiceName(choice);
    for (char &c : word) c = static_cast<char>(std::toupper(c));
    EXPECT_NE(text.find("\n[GHOST] = " + word + "\n"), std::string::npos) << text;
    Settings.ghost = -1;
    ReadCFG();
    EXPECT_EQ(Settings.ghost, choice);
  }
  ASSERT_TRUE(WriteFileBytes("vortana.cfg", "[GHOST] = FRIEND\n"));
  Settings.ghost = GHOST_TOP;
  testing::internal::CaptureStderr();
  ReadCFG();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vortana: vortana.cfg: unknown value \"FRIEND\" for [GHOST], using TOP\n");
}

}  // namespace
