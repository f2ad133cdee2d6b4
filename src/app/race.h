// The race of the game or the run on screen: the sections of its cave, the
// splits of the world on screen, a ghost (a kept run or a run file flown
// ahead of time, core/world/track.h) and how the splits compare with the
// ghost's and with the cave's best section times.
//
// Nothing here is input to the world, and nothing here changes it: the race
// only reads the world after each tick. A run flown beside a ghost is the
// same run as without one.
//
// Which ghost races: the options' ghost item (off; best: the best kept run
// on this cave with the settings chosen; top: the first entry of the cave's
// table that has a run; last: the last game on this cave), or a run file
// from the command line (--ghost), which takes the item's place on its own
// cave. A ghost of another cave is never raced; one of other settings is,
// under a label that says so ("ghost: hard").
//
// Ghost and player are compared from the section start where both flew:
// the later of their two starts (a practice game starts at a section). The
// ghost shows once the player is there, as far into its run as the player
// is into theirs since.
//
// Callers: the game and watching loops, the result screen (RaceResult),
// the options menu (Settings.ghost), the command line (gGhostFile), the
// verification (CaveSectionsOf).
#ifndef VORTANA_APP_RACE_H
#define VORTANA_APP_RACE_H

#include <string>
#include <vector>

#include "core/run/run.h"
#include "core/world/game.h"
#include "core/world/track.h"
#include "presentation/race.h"

// The options' ghost item, Settings.ghost (saved in vortana.cfg as
// [GHOST]).
enum { GHOST_OFF, GHOST_BEST, GHOST_TOP, GHOST_LAST, GHOST_CHOICES };
// "off", "best", "top", "last".
const char *GhostChoiceName(int choice);
// The run file given with --ghost, "" for none.
extern std::string gGhostFile;

// How long a split stays on the HUD.
enum { SPLIT_SHOWN_TICKS = 2 * 60 };

// The first column of each section of the chosen cave, and of a run's cave
// (the classic cave's ten, or a seeded cave's own); worked out once a cave.
const std::vector<int> &CaveSections(void);
std::vector<int> CaveSectionsOf(const RunRecord &run);

// One section's split as the HUD and the result screen show it.
struct SplitMark {
  bool flown = false;  // the section was flown whole
  int ticks = 0;       // the difference (or the section's time, unsigned)
  int kind = SPLIT_BEST;
  bool sign = true;
};

struct Race {
  int start = 0;             // the column the world started over: 0, or a practice game's
  std::vector<int> columns;  // the sections' first columns
  std::vector<int> splits;   // the tick each section was entered, -1 for not (yet)
  int completed = -1;        // the tick the cave was completed, -1 for not
  size_t next = 0;           // the next section to enter
  std::vector<int> bests;    // the cave's best section times when the race began, 0 for none
  int bestdistance = -1;
  // The ghost.
  bool ghost = false;
  Track track;
  std::vector<int> ghostsplits;
  int ghostcompleted = -1;
  std::string label;
  int meet = 0;        // the column both are compared from
  int ghostmeet = -1;  // the ghost's tick there
  int playermeet = -1; // the player's, -1 until the player is there
};

// A race of the world just set up for a game (or a run watched) from the
// start column (0, or a practice game's), with a ghost when one is given
// (its track flown on the loaded level) and its label. Reads the cave's
// bests.
void StartRace(Race *race, const World &w, int start, const RunRecord *ghost,
               const std::string &label);
// After each tick of the world on screen: the sections it entered and, with
// result TICK_WON, the cave completed.
void RaceTick(Race *race, const World &w, int result);
// A watched run's splits from its own track, which is flown ahead.
void TakeSplits(Race *race, const Track &watched);

// The ghost where it is at the world's tick; alpha 0 when it does not show.
GhostSight GhostAt(const Race &race, const World &w);
// The HUD's race at the world's tick.
RaceHud HudOf(const Race &race, const World &w);
// The split at the end of section i (from 0).
SplitMark MarkOf(const Race &race, size_t i);
// The section times flown whole, ticks, -1 for the others.
std::vector<int> RaceSectionTimes(const Race &race);

// The ghost for a game about to start on the chosen cave (the level loaded):
// the --ghost file on its cave, else the options' choice. False when none
// races; *why then says why a ghost that was asked for cannot ("" when
// none was). *label is empty for a ghost of the player's own settings.
bool ChooseGhost(RunRecord *ghost, std::string *label, std::string *why);
// Why a run cannot be the ghost of a game on the loaded level, or "".
std::string GhostFault(const RunRecord &ghost);
// "ghost: hard, strong gravity" for a ghost whose settings are not the
// player's; "" when they are.
std::string GhostLabel(const RunRecord &ghost, const WorldSettings &player);

// What the result screen shows of the race that just ended.
struct RaceResult {
  int practice = 0;      // the section (from 1) a practice game started in, 0 for a game
  int startdistance = 0; // the distance the game started at: a practice game's start
  bool ghost = false;
  std::vector<SplitMark> marks;  // one a section
  int bestsum = -1;      // the sum of the cave's best section times, -1 while one is missing
  int bestknown = 0;     // the sections that have a best time
  bool beaten = false;   // the ghost was beaten: the offer to race this game
};
RaceResult ResultOf(const Race &race, const World &w);
// The race's lines on the result screen from y top: "practice from
// section 5" or the splits against the ghost (or the bests), a section each
// in its colour, the sum of the best sections and, when the ghost was
// beaten and the screen offers to race this game (offer), "new best: race
// it". Compact: one line only, the last split and the sum, for the screen
// that asks for a name.
void DrawRaceResult(const RaceResult &race, int top, bool compact, bool offer);

#endif
