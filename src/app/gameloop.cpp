// The played game and the attract demonstration as fixed-step loops, the
// pause screen and the silencing of the game's samples.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "app/gameloop.h"

#include "app/board_client.h"
#include "app/board_screens.h"
#include "app/cave.h"
#include "app/endscreens.h"
#include "app/ends.h"
#include "app/ends_screen.h"
#include "app/gamekeys.h"
#include "app/hiscore.h"
#include "app/level.h"
#include "app/overlays.h"
#include "app/race.h"
#include "app/runs.h"
#include "core/world/gamerun.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"
#include "app/notice.h"
#include "platform/settings.h"
#include "platform/music.h"
#include "platform/sound.h"
#include "presentation/datafile.h"
#include "presentation/explosion.h"
#include "presentation/gamedraw.h"
#include "presentation/text.h"

WorldSettings gPlayer;
CarriedState gCarried{};
World gWorld;

namespace {

// One tick of the world on screen, its events turned into effects and
// sounds.
int ShowTick(int input) {
  Events events;
  int result = PlayTick(gWorld, input, &events);
  SoundCues cues;
  PresentEvents(events, gWorld, &cues);
  PlayCues(cues);
  return result;
}

// Runs the owed ticks of a played game, each with the controls as they are
// when it runs; stops at the tick that ends the game and returns what it
// ended in (TICK_*). The race looks on after each tick.
int PlayTicks(RunRecord *run, Race *race) {
  while (speed_counter > 0) {
    speed_counter -= 1;
    int input = TickInput();
    run->inputs.push_back(static_cast<uint8_t>(input));
    int result = ShowTick(input);
    RecordCheckpoint(run, gWorld);
    RaceTick(race, gWorld, result);
    if (result != TICK_GOING) return result;
  }
  return TICK_GOING;
}

// Keeps the run of the game just ended as the last run; a run that cannot be
// saved costs the game nothing, standard error says why and the result
// screen that it was not saved. False then.
bool SaveLastRun(const RunRecord &run) {
  std::string why;
  if (KeepLastRun(run, &why)) return true;
  std::fprintf(stderr, "vortana: cannot save the run to %s: %s\n", RUN_LAST_PATH, why.c_str());
  return false;
}

// A game flown for a second or more shows that the player knows how to
// thrust: no later game tells it.
void NoteFlight(const RunRecord &run) {
  if (run.seconds >= 1) Settings.flighthint = 0;
}

// The owed ticks of a demonstration: only the hand can be set off.
void DemoTicks(void) {
  while (speed_counter > 0) {
    speed_counter -= 1;
    Events events;
    DemoTick(gWorld, TickInput(), &events);
    SoundCues cues;
    PresentEvents(events, gWorld, &cues);
    PlayCues(cues);
  }
}

// The level loaded and the world set up on it from the player's settings
// and what the last game left, its frame naming the chosen cave: 0, or 1
// with the reason on stderr.
int StartWorld(uint64_t seed, int demo) {
  if (LoadGameLevel() != 0) {
    std::fprintf(stderr, "vortana: cannot load the level %s: %s\n", gLevelFile, LevelError());
    return 1;
  }
  WorldSettings settings = gPlayer;
  settings.demo = demo;
  std::string why;
  if (InitWorld(&gWorld, gLevel, settings, seed, gCarried, &why) != 0) {
    std::fprintf(stderr, "vortana: cannot load the level %s: %s\n", gLevelFile, why.c_str());
    return 1;
  }
  ResetEffects();
  fpson = 0;
  gCaveLabel = CaveLabel();
  return 0;
}

// The pause label drawn over the frozen picture at n times its size, one
// step a tick: the zoom takes its time whether or not the display has a
// retrace to wait for. The picture is the presented one at its own size,
// enlarged to the screen as the frames are.
void ZoomFrame(BITMAP *saved, BITMAP *work, BITMAP *label, int n) {
  int w = n * label->w;
  int h = n * label->h;
  stretch_sprite(work, label, (work->w - w) / 2, (work->h - h) / 2, w, h);
  speed_counter = 0;
  WaitForTick();
  ShowPicture(work);
  blit(saved, work, 0, 0, 0, 0, work->w, work->h);
}

// Looks once a tick until the controls that resume are held (or let go),
// or a stop signal comes.
void WaitForResume(bool held) {
  PollControls();
  while (ResumeHeld() != held && !quitrequested) {
    speed_counter = 0;
    WaitForTick();
    PollControls();
  }
}

// The high-score demonstration's choice of an entry's run: Up and Down move
// over the entries that have one, a press each, and Enter or the choose
// control takes it.
struct EntryPicker {
  int latch;      // a control held from before, not a new press
  int chosen;     // the place whose run is to be watched, -1, or CHOSE_ENDS
  int backlatch;  // Back held from the run watched before: not a new press
  int endslatch;  // the ends screen's key held from before
};
// The player asked for the screen of where the games ended.
const int CHOSE_ENDS = -2;

// The table's entries whose runs are kept; the world table's whose runs the
// board has.
unsigned KeptRuns(void) {
  if (WorldTableShown()) return WorldTableRuns();
  unsigned runs = 0;
  for (int place = 0; place < HISCORE_PLACES; place++)
    if (access(EntryRunPath(CaveTableId(), place).c_str(), R_OK) == 0) runs |= 1u << place;
  return runs;
}

// The next place with a run from `from` in steps of `step`, or `from`.
int NextRun(int from, int step) {
  for (int place = from + step; place >= 0 && place < HISCORE_PLACES; place += step)
    if (gHiScoreRuns & (1u << place)) return place;
  return from;
}

// The table that comes back after a watched run has the bar on that run's
// entry, or on the first with a run when it is gone.
EntryPicker StartPicker(int pick) {
  if (WorldTableShown()) AskWorldTable();
  gHiScoreRuns = gHiScoreMode ? KeptRuns() : 0;
  gHiScorePick = -1;
  if (pick >= 0 && gHiScoreRuns)
    gHiScorePick = (gHiScoreRuns & (1u << pick)) ? pick : NextRun(-1, 1);
  return {MenuControlHeld() || key[KEY_ENTER], -1, pick >= 0 && BackHeld(), EndsKeyHeld()};
}

// The key of the ends screen, a press.
void PickEnds(EntryPicker *p) {
  if (EndsKeyHeld() && !p->endslatch) p->chosen = CHOSE_ENDS;
  p->endslatch = EndsKeyHeld();
}

// Back ends the demonstration, but not a Back still held from the run
// watched before it.
bool BackPressed(EntryPicker *p) {
  if (!BackHeld()) p->backlatch = 0;
  return BackHeld() && !p->backlatch;
}

void PickEntry(EntryPicker *p) {
  // The world table's rows come while it is shown.
  if (WorldTableShown()) gHiScoreRuns = WorldTableRuns();
  if (!gHiScoreRuns) return;
  bool up = SelectUpHeld(), down = SelectDownHeld();
  bool take = ChooseHeld() || key[KEY_ENTER];
  if (!p->latch && (up || down)) {
    int from = gHiScorePick >= 0 ? gHiScorePick : (up ? HISCORE_PLACES : -1);
    gHiScorePick = NextRun(from, up ? -1 : 1);
  } else if (!p->latch && take && gHiScorePick >= 0) {
    p->chosen = gHiScorePick;
  }
  p->latch = up || down || take;
}

// A run that cannot be watched says why, on stderr and on the screen.
void TellUnwatchable(int place, const std::string &why) {
  std::fprintf(stderr, "vortana: cannot watch the run of place %d: %s\n", place + 1, why.c_str());
  ShowNotice("This run cannot be watched", why);
}

// The run of the entry at place, watched without the menu's music.
void WatchEntry(int place) {
  RunRecord run;
  std::string why;
  std::string path = WorldTableShown() ? FetchWorldRun(place) : EntryRunPath(CaveTableId(), place);
  if (path.empty() && WorldTableShown()) return;
  if (!LoadRun(path.c_str(), &run, &why) ||
      !(why = PrepareRunCave(run)).empty()) {
    TellUnwatchable(place, why);
    return;
  }
  StopMusic();
  if (WatchRun(run) != 0)
    TellUnwatchable(place, std::string("the level cannot be loaded: ") + LevelError());
  StartMusic();
}

// The presentation effects end with every game and demonstration, so that
// none carries into the menu or the next game; the world leaves its carried
// state for the next.
void EndWorld(void) {
  rendershake = 0;
  gCarried = CarryOut(gWorld);
}

// A frame of the world on screen, ready to be presented; a game's or a
// watched run's race over it.
void ShowFrame(const Race *race = nullptr, const RaceHud *hud = nullptr) {
  framerate = fps_actual;
  GhostSight ghost;
  if (race) ghost = GhostAt(*race, gWorld);
  DrawGame(gWorld, ghost.alpha > 0 ? &ghost : nullptr);
  if (hud) DrawRaceHud(*hud);
  if (!gReplayMode) DrawFlightHint(gWorld);
}

// The race of a game just set up: against the run given (a game's "race
// it"), or the ghost the player chose. A ghost that cannot race is said on
// stderr and on the status line.
void StartGameRace(Race *race, int start, const RunRecord *raced) {
  RunRecord ghost;
  std::string label, why;
  bool racing = raced != nullptr;
  if (raced) {
    ghost = *raced;
    label = GhostLabel(ghost, gPlayer);
  } else {
    racing = ChooseGhost(&ghost, &label, &why);
  }
  if (!why.empty()) {
    std::fprintf(stderr, "vortana: no ghost races: %s\n", why.c_str());
    ShowStatus(("no ghost: " + why).c_str(), 0);
  }
  StartRace(race, gWorld, start, racing ? &ghost : nullptr, label);
}

// What a played game leaves: the cave's last run, and where it ended with
// the sections it flew for the cave's record.
void KeepGame(const RunRecord &run, const Race &race) {
  std::string why;
  if (!KeepCaveLastRun(CaveTableId(), run, &why))
    std::fprintf(stderr, "vortana: cannot keep the run as the cave's last: %s\n", why.c_str());
  GameEnd end;
  end.distance = run.distance;
  end.y = static_cast<int>(gWorld.Ship.y);
  end.end = run.end;
  end.start = run.start;
  end.level = run.level;
  end.gravity = run.gravity;
  end.ship = run.ship;
  RecordEnd(CaveTableId(), end, RaceSectionTimes(race));
}

}  // namespace

namespace {

// One played game from the start column (0, or a practice game's section)
// against the run raced (or the chosen ghost); 0 when it ran, 1 when the
// level could not be loaded. The loop ends at the tick that ends the game or
// at Back; a won level shows the victory scene, and a game that lasted a
// second or more the result screen, where *again says that the player asked
// to race this game at once. A practice game is no attempt on the board's
// cave: it takes a seed of its own and its run is not sent.
int PlayGame(int start, const RunRecord *raced, RunRecord *run, bool *again) {
  *again = false;
  if (start) BoardPracticeGame();
  uint64_t seed = start ? FreshSeed() : BoardSeedFor(FreshSeed());
  if (StartWorld(seed, 0) != 0) return 1;
  if (start) StartPractice(gWorld, start);
  BeginGameRun(run, gWorld, seed, start);
  gDemoMode = 0;
  gHiScoreMode = 0;
  Race race;
  StartGameRace(&race, start, raced);
  StartGameKeys();
  InstallGameTimer();
  PlayCue(EngineCue(gWorld));
  int result = TICK_GOING;
  while (result == TICK_GOING) {
    WaitForTick();
    result = PlayTicks(run, &race);
    RaceHud hud = HudOf(race, gWorld);
    ShowFrame(&race, &hud);
    RenderScreen();
    PollControls();
    if (result != TICK_GOING) break;
    GameKeys();
    if (BackHeld() || quitrequested) break;
  }
  EndWorld();
  StopGameTimer();
  StopSamples();
  EndRun(run, gWorld, result);
  bool saved = SaveLastRun(*run);
  KeepGame(*run, race);
  if (!start) BoardGameEnded(*run);
  NoteFlight(*run);
  if (result == TICK_WON) GameWon();
  RaceResult raceresult = ResultOf(race, gWorld);
  if (gWorld.Ship.deathtime > 0) *again = GameOver(gWorld, run, !saved, &raceresult);
  return 0;
}

}  // namespace

// A game raced again at once when the player asks for it on the result
// screen, against the game just flown.
int Game(int start) {
  RunRecord raced, run;
  bool again = false;
  do {
    if (PlayGame(start, again ? &raced : nullptr, &run, &again) != 0) return 1;
    raced = run;
  } while (again && !quitrequested);
  return 0;
}

namespace {

// One demonstration of at most 31 seconds, from somewhere in the first 4000
// pixels of the level, the high-score table's bar on `pick` (-1: none yet);
// *chosen is the place whose run the player chose to watch, or -1. 0 when
// it ran, 1 when the level could not be loaded.
int RunDemo(int pick, int *chosen) {
  if (StartWorld(FreshSeed(), 1) != 0) return 1;
  StartDemo(gWorld);
  EntryPicker picker = StartPicker(pick);
  InstallGameTimer();
  do {
    WaitForTick();
    DemoTicks();
    ShowFrame();
    DrawDemoOverlay(GameSeconds(gWorld));
    RenderScreen();
    PollControls();
    PollMusic();
    GameKeys();
    if (gHiScoreMode) PickEntry(&picker);
    if (gHiScoreMode) PickEnds(&picker);
  } while (!BackPressed(&picker) && !quitrequested && picker.chosen == -1 &&
           (GameSeconds(gWorld) <= 30 || gHiScorePick >= 0));
  EndWorld();
  StopGameTimer();
  gHiScorePick = -1;
  *chosen = picker.chosen;
  return 0;
}

}  // namespace

// A run watched from the high-score table, and the screen of where the
// games ended, return to the table (the bar on the run's entry) until the
// player leaves it.
int Demo(void) {
  int chosen = -1;
  for (;;) {
    if (RunDemo(chosen, &chosen) != 0) return 1;
    if (chosen == -1 || quitrequested) return 0;
    if (chosen == CHOSE_ENDS) {
      ShowEndsScreen();
      chosen = -1;
    } else {
      WatchEntry(chosen);
    }
    if (quitrequested) return 0;
    gDemoMode = 1;
    gHiScoreMode = 1;
  }
}

namespace {

// The owed ticks of a watched run, four a tick while the fast control is
// held; stops at the tick that ends the game or at the run's last input.
int WatchTicks(const RunRecord &run, size_t *next) {
  while (speed_counter > 0) {
    speed_counter -= 1;
    for (int n = FastHeld() ? 4 : 1; n > 0; n--) {
      if (*next >= run.inputs.size()) return TICK_OVER;
      int result = ShowTick(run.inputs[(*next)++]);
      if (result != TICK_GOING) return result;
    }
  }
  return *next < run.inputs.size() ? TICK_GOING : TICK_OVER;
}

}  // namespace

namespace {

const int kJumpTicks = 10 * 60;
// The keys of watching are told over its first seconds.
const int kWatchHintTicks = 4 * 60;

// Flies the watched run on to its tick target, without pictures or sounds:
// from its start again when the target lies behind. Stops at the tick that
// ends the game; returns what it ended in (TICK_*).
int FlyTo(const RunRecord &run, size_t target, size_t *next) {
  std::string why;
  if (target < *next) {
    StartRun(&gWorld, run, gLevel, &why);
    *next = 0;
  }
  int result = TICK_GOING;
  while (*next < target && result == TICK_GOING) result = PlayTick(gWorld, run.inputs[(*next)++], nullptr);
  return result;
}

// Left and Right jump 10 s back and on, a press each; the picture goes on
// from there with its effects and sounds started afresh.
int JumpKeys(const RunRecord &run, size_t *next, bool *latch) {
  bool back = ChangeBackHeld(), on = NextPlaceHeld();
  bool pressed = (back || on) && !*latch;
  *latch = back || on;
  if (!pressed) return TICK_GOING;
  size_t target = back ? (*next > kJumpTicks ? *next - kJumpTicks : 0)
                       : std::min(run.inputs.size(), *next + kJumpTicks);
  int result = FlyTo(run, target, next);
  StopSamples();
  ResetEffects();
  PlayCue(EngineCue(gWorld));
  return result;
}

// The watched run's race: its own splits, flown ahead, and the ghost.
void StartWatchRace(Race *race, const RunRecord &run, const RunRecord *ghost) {
  Track watched;
  std::string why;
  FlyTrack(run, gLevel, &watched, &why);
  WorldSettings flown{run.level, run.gravity, run.ship, 0};
  StartRace(race, gWorld, run.start, ghost, ghost ? GhostLabel(*ghost, flown) : "");
  TakeSplits(race, watched);
}

}  // namespace

// A watched run starts the world from the run's own start: the player's
// settings and carried state are not touched.
int WatchRun(const RunRecord &run, const RunRecord *ghost) {
  std::string why;
  if (LoadGameLevel() != 0) {
    std::fprintf(stderr, "vortana: cannot load the level %s: %s\n", gLevelFile, LevelError());
    return 1;
  }
  if (!(why = RunLevelFault(run)).empty() || StartRun(&gWorld, run, gLevel, &why) != 0) {
    std::fprintf(stderr, "vortana: cannot watch the run: %s\n", why.c_str());
    return 1;
  }
  ResetEffects();
  Race race;
  StartWatchRace(&race, run, ghost);
  gReplayMode = 1;
  gCaveLabel = CaveLabel();
  // Watched from the high-score demonstration, the run is still a game: its
  // ship is drawn and the pause works.
  int demomode = gDemoMode;
  gDemoMode = 0;
  StartGameKeys();
  InstallGameTimer();
  PlayCue(EngineCue(gWorld));
  size_t next = 0;
  bool latch = ChangeBackHeld() || NextPlaceHeld();
  int result = TICK_GOING;
  while (result == TICK_GOING) {
    WaitForTick();
    result = WatchTicks(run, &next);
    RaceHud hud = HudOf(race, gWorld);
    hud.watched = static_cast<int>(next);
    hud.watchlength = static_cast<int>(run.inputs.size());
    hud.watchhint = next < static_cast<size_t>(kWatchHintTicks);
    ShowFrame(&race, &hud);
    RenderScreen();
    PollControls();
    GameKeys();
    if (BackHeld() || quitrequested) break;
    if (result == TICK_GOING) result = JumpKeys(run, &next, &latch);
  }
  rendershake = 0;
  StopGameTimer();
  StopSamples();
  if (result == TICK_WON) GameWon();
  gReplayMode = 0;
  gDemoMode = demomode;
  return 0;
}

// The pause: the clock stands still, "PAUSE" zooms in over the frozen
// picture, waits for a new press of the pause control or thrust and zooms
// out again.
void PauseGame(void) {
  HoldGameClock();
  FONT *f = DataFont();
  int tw = 2 * text_length(f, "PAUSE");
  int th = 2 * text_height(f);
  BitmapPtr saved(create_bitmap(PictureWidth(), PictureHeight()));
  BitmapPtr work(create_bitmap(PictureWidth(), PictureHeight()));
  BitmapPtr label(create_bitmap(tw, th));
  bool zoom = saved && work && label;
  if (zoom) {
    clear_to_color(label.get(), makecol(255, 0, 255));
    GrabPicture(saved.get());
    blit(saved.get(), work.get(), 0, 0, 0, 0, work->w, work->h);
    DrawText("PAUSE", label.get(), f, 0, 0, 2, 0, nullptr, makecol(255, 128, 64));
  }
  clear_keybuf();
  for (int n = 22; zoom && n >= 2; n--) ZoomFrame(saved.get(), work.get(), label.get(), n);
  // The press that paused, however long, or a thrust held through it, is
  // let go before a press can resume.
  WaitForResume(false);
  WaitForResume(true);
  for (int n = 1; zoom && n <= 18; n++) ZoomFrame(saved.get(), work.get(), label.get(), n);
  clear_keybuf();
  ReleaseGameClock();
}
