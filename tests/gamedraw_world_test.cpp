// Drawing the world only reads it: golden runs drawn at every tick fly as
// they fly undrawn, and a copy of a world draws the frame its original
// draws, whatever the original does next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run/run.h"
#include "core/world/game.h"
#include "core/world/gamerun.h"
#include "core/world/map.h"
#include "gamedraw_testutil.h"
#include "presentation/datafile.h"
#include "presentation/explosion.h"
#include "presentation/frame.h"
#include "presentation/gamedraw.h"
#include "support/headless.h"

namespace {

// Every flag of the frame in turn, 500 ticks each: none, the
// demonstration's, the replay's, the frame rate, the speed readout.
void TurnFlags(int tick) {
  int turn = (tick / 500) % 5;
  gDemoMode = turn == 1;
  gReplayMode = turn == 2;
  fpson = turn == 3 ? -1 : 0;
  speedreadout = turn == 4;
}

// The world's hash after every tick of a run flown from its start, drawn
// (its events presented and a frame drawn after every tick, the hash taken
// before the frame and compared after it) or not.
std::vector<uint64_t> Hashes(const MapStore &level, const RunRecord &run, bool drawn) {
  std::vector<uint64_t> hashes;
  World w{};
  std::string why;
  EXPECT_EQ(StartRun(&w, run, level, &why), 0) << why;
  int result = TICK_GOING;
  for (size_t tick = 0; tick < run.inputs.size() && result == TICK_GOING; tick++) {
    Events events;
    result = PlayTick(w, run.inputs[tick], drawn ? &events : nullptr);
    hashes.push_back(WorldHash(w));
    if (!drawn) continue;
    SoundCues cues;
    PresentEvents(events, w, &cues);
    TurnFlags(static_cast<int>(tick));
    DrawGame(w);
    if (WorldHash(w) != hashes.back()) {
      ADD_FAILURE() << "the frame of tick " << tick << " changed the world";
      break;
    }
  }
  return hashes;
}

// The frame DrawGame composes for w, as a copy.
BITMAP *Frame(const World &w) {
  DrawGame(w);
  BITMAP *frame = create_bitmap(RESX, RESY);
  blit(buffer, frame, 0, 0, 0, 0, RESX, RESY);
  return frame;
}

// The shipped level with its pictures, the stand-in data file and the
// particle dots; the presentation's flags at rest afterwards.
class DrawnWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shipped = playtest::ShippedLevel(MAPLOAD_GRAPHICS); }
  static void TearDownTestSuite() { shipped = MapStore{}; }
  void SetUp() override {
    MapError error;
    ASSERT_EQ(PrepareLevelPictures(shipped, &error), 0) << MapErrorText(error);
    if (!partlist[0]) {
      MakeParticleDots();
      madedots = true;
    }
    ResetEffects();
  }
  void TearDown() override {
    ReleaseLevelPictures();
    ResetEffects();
    if (madedots) FreeParticleDots();
    TurnFlags(0);
  }
  static MapStore shipped;
  FakeDataGuard fake;
  bool madedots = false;
};

MapStore DrawnWorld::shipped;

// A frame drawn or not, the world after every tick is the same: a golden run
// drawn at every tick, in every mode of the frame, has at each tick the hash
// it has flown without a picture.
TEST_F(DrawnWorld, AGoldenRunDrawnAtEveryTickFliesAsUndrawn) {
  for (const char *name : {"hard-complete", "platform-crash"}) {
    SCOPED_TRACE(name);
    RunRecord run = playtest::GoldenRun(name);
    std::vector<uint64_t> undrawn = Hashes(shipped, run, false);
    std::vector<uint64_t> drawn = Hashes(shipped, run, true);
    ASSERT_EQ(drawn.size(), undrawn.size());
    for (size_t tick = 0; tick < drawn.size(); tick++)
      ASSERT_EQ(drawn[tick], undrawn[tick]) << "tick " << tick;
    RunRecord outcome;
    std::string why;
    ASSERT_EQ(SimulateRun(run, shipped, &outcome, &why), 0) << why;
    EXPECT_EQ(RunDifferences(run, outcome), "");
  }
}

// A world copied in the middle of a flight draws the frame the original
// draws; then it keeps it, while the original flies on and has its level
// changed under the frame: a copy holds its level's cells of its own.
TEST_F(DrawnWorld, ACopyOfAWorldDrawsTheFrameOfTheOriginal) {
  RunRecord run = playtest::GoldenRun("hard-complete");
  World w{};
  std::string why;
  ASSERT_EQ(StartRun(&w, run, shipped, &why), 0) << why;
  for (int tick = 0; tick < 3000; tick++) {
    Events events;
    PlayTick(w, run.inputs[tick], &events);
    SoundCues cues;
    PresentEvents(events, w, &cues);
  }
  World copy = w;
  EXPECT_TRUE(SameWorld(copy, w));
  BITMAP *original = Frame(w);
  BITMAP *copied = Frame(copy);
  EXPECT_TRUE(playtest::SameBitmap(original, copied));
  // The original flies on unseen (the effects stay as they are), and a cell
  // in the middle of the frame it showed is changed.
  for (int tick = 3000; tick < 3600; tick++) PlayTick(w, run.inputs[tick], nullptr);
  int column = (copy.Map.scrollx + RESX / 2) / LEVEL_BLOCK;
  int changed = copy.level.cells[LEVEL_COLUMNS * 6 + column] == 0 ? 1 : 0;
  SetLevelCell(w.level, column, 6, changed);
  BITMAP *later = Frame(copy);
  EXPECT_TRUE(playtest::SameBitmap(original, later));
  BITMAP *moved = Frame(w);
  EXPECT_FALSE(playtest::SameBitmap(original, moved)) << "the original's frame moved on";
  World poked = copy;
  SetLevelCell(poked.level, column, 6, changed);
  BITMAP *shown = Frame(poked);
  EXPECT_FALSE(playtest::SameBitmap(original, shown)) << "the changed cell shows in the frame";
  for (BITMAP *bmp : {original, copied, later, moved, shown}) destroy_bitmap(bmp);
}

// The mini-map is drawn from the level's main layer: a store of another
// shape (one row short here) is refused with the reason, not read past.
TEST_F(DrawnWorld, PicturesOfALevelOfAnotherShapeAreRefused) {
  MapStore cut = shipped;
  cut.layers[1].resize(cut.layers[1].size() - LEVEL_COLUMNS);
  MapError error;
  EXPECT_EQ(PrepareLevelPictures(cut, &error), -1);
  EXPECT_NE(std::string(MapErrorText(error)), "");
}

}  // namespace
