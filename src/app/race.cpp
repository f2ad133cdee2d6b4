// The race of the game or the run on screen (see race.h).
#include "app/race.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/cave.h"
#include "app/ends.h"
#include "app/gameloop.h"
#include "app/hiscore.h"
#include "app/level.h"
#include "app/menu.h"
#include "app/runs.h"
#include "core/cave/carve.h"
#include "core/world/gamerun.h"
#include "platform/settings.h"

// While not empty, ChooseGhost tries this run file before the choice in the settings.
std::string gGhostFile;

const char *GhostChoiceName(int choice) {
  static const char *const kNames[GHOST_CHOICES] = {"off", "best", "top", "last"};
  return choice >= 0 && choice < GHOST_CHOICES ? kNames[choice] : "?";
}

namespace {

// The sections of the caves worked out so far, by seed and version (seed 0
// of version 0 for the classic cave).
std::map<std::pair<uint32_t, int>, std::vector<int>> sections;

// An unknown version gets the shipped cave's columns, as the classic one does. The returned
// reference stays good while more caves are added, since a std::map does not move its elements and
// nothing is erased here.
const std::vector<int> &SectionsOf(uint32_t seed, int version) {
  auto key = std::make_pair(seed, version);
  auto found = sections.find(key);
  if (found != sections.end()) return found->second;
  std::vector<int> columns = level::KnownVersion(version) && version != level::kClassicVersion
                                 ? level::SectionColumns(seed, version)
                                 : level::SectionColumns(level::kShippedSeed, level::kClassicVersion);
  return sections[key] = columns;
}

}  // namespace

const std::vector<int> &CaveSections(void) {
  return CaveIsSeeded() ? SectionsOf(CaveSeed(), CaveGenerator()) : SectionsOf(0, 0);
}

std::vector<int> CaveSectionsOf(const RunRecord &run) {
  if (run.cave != RUN_CAVE_SEEDED) return SectionsOf(0, 0);
  return SectionsOf(run.caveseed, static_cast<int>(run.generator));
}

namespace {

// The sections the world has entered by now; at the start those before
// it are never flown.
void NoteSections(Race *race, const World &w) {
  // One call may note several sections, since a tick can pass more than one column. A lost ship
  // enters none, so its later splits stay -1.
  while (race->next < race->columns.size() && w.Ship.alive &&
         PassedColumn(w.Map.scrollx, race->columns[race->next])) {
    race->splits[race->next] = w.gameticks;
    race->next++;
  }
  if (race->playermeet < 0 && w.Ship.alive && PassedColumn(w.Map.scrollx, race->meet))
    race->playermeet = w.gameticks;
}

void TakeBests(Race *race) {
  const CaveEnds &ends = EndsOf(CaveTableId());
  // This is a copy from the start of the race, which MarkOf compares with. The resize gives each
  // section a value, 0 meaning that no best is known.
  race->bests = ends.bestsections;
  race->bests.resize(race->columns.size(), 0);
  race->bestdistance = ends.bestdistance;
}

// The ghost's track and splits, and where the two are compared from.
void TakeGhost(Race *race, const RunRecord &ghost, const std::string &label, int start) {
  std::string why;
  // A run that cannot be flown leaves race->ghost false, and StartRace then puts the meeting point
  // at the player's own start.
  if (FlyTrack(ghost, gLevel, &race->track, &why) != 0) return;
  race->ghostsplits = SplitTicks(race->track, race->columns);
  race->ghostcompleted = race->track.completed ? race->track.flight : -1;
  // The two are compared from the later of their starts: a player from column 0 and a ghost from
  // column 50 meet at 50. A ghost whose track has no tick for that column does not race.
  race->meet = std::max(start, race->track.start);
  race->ghostmeet = TickAtColumn(race->track, race->meet);
  race->ghost = race->ghostmeet >= 0;
  race->label = label;
}

}  // namespace

void StartRace(Race *race, const World &w, int start, const RunRecord *ghost,
               const std::string &label) {
  *race = Race{};
  race->columns = CaveSections();
  race->splits.assign(race->columns.size(), -1);
  race->start = start;
  // Sections before the start are skipped and keep their -1. With columns 0, 50 and 90 and a start
  // at 50, next becomes 1.
  while (race->next < race->columns.size() && race->columns[race->next] < race->start)
    race->next++;
  TakeBests(race);
  if (ghost) TakeGhost(race, *ghost, label, race->start);
  if (!race->ghost) race->meet = race->start;
  // This comes last because it needs the columns, next and the meeting column, which TakeGhost may
  // have moved.
  NoteSections(race, w);
}

void RaceTick(Race *race, const World &w, int result) {
  NoteSections(race, w);
  if (result == TICK_WON && race->completed < 0) race->completed = w.gameticks;
}

// For a watched run all splits are known beforehand, so next goes to the end and NoteSections adds
// none. StartRace must have run first, since the columns and the meeting column are read here.
void TakeSplits(Race *race, const Track &watched) {
  race->splits = SplitTicks(watched, race->columns);
  race->completed = watched.completed ? watched.flight : -1;
  race->next = race->columns.size();
  race->playermeet = TickAtColumn(watched, race->meet);
}

namespace {

// The ghost's tick at the world's, or -1 before the two meet.
int GhostTick(const Race &race, const World &w) {
  if (!race.ghost || race.playermeet < 0) return -1;
  // Both clocks are lined up at the meeting column. If the player passed it at tick 120 and the
  // ghost at 300, world tick 150 is the ghost's 330. In a watched run playermeet is known early,
  // so the result can be negative.
  int tick = w.gameticks - race.playermeet + race.ghostmeet;
  return tick >= 0 ? tick : -1;
}

const int kGhostAlpha = 140;
const int kFadeTicks = 60;

}  // namespace

GhostSight GhostAt(const Race &race, const World &w) {
  GhostSight sight;
  int tick = GhostTick(race, w);
  if (tick < 0 || race.track.points.empty()) return sight;
  int flight = race.track.flight;
  // Once its flight is over the ghost stays at its last point while it fades.
  int at = std::min(tick, std::max(0, flight - 1));
  const TrackPoint &p = race.track.points[at];
  // The fade is linear: 30 ticks after the end, alpha is 140 * 30 / 60 = 70. From 60 ticks on it
  // is zero or less, hence the clamp below.
  sight.alpha = tick < flight ? kGhostAlpha : kGhostAlpha * (kFadeTicks - (tick - flight)) / kFadeTicks;
  if (sight.alpha <= 0) sight.alpha = 0;
  sight.ahead = p.distance - w.Map.scrollx;
  sight.x = kShipLeft + sight.ahead;
  sight.y = p.y;
  sight.tilt = p.tilt;
  sight.ship = race.track.ship;
  sight.label = race.label;
  sight.playery = static_cast<int>(w.Ship.y) + kShipKinds[w.Ship.kind].h / 2;
  return sight;
}

namespace {

// The tick a section was left: the next one entered, or the cave completed.
int SectionEnd(const std::vector<int> &splits, int completed, size_t i) {
  // A -1 from either source means that the section was not left.
  return i + 1 < splits.size() ? splits[i + 1] : completed;
}

}  // namespace

std::vector<int> RaceSectionTimes(const Race &race) { return SectionTimes(race.splits, race.completed); }

SplitMark MarkOf(const Race &race, size_t i) {
  SplitMark mark;
  int start = race.splits[i], end = SectionEnd(race.splits, race.completed, i);
  if (start < 0 || end < 0) return mark;
  mark.flown = true;
  int time = end - start;
  int best = i < race.bests.size() ? race.bests[i] : 0;
  // Equalling the best counts as a record too.
  bool record = best == 0 || time <= best;
  int ghostend = race.ghost ? SectionEnd(race.ghostsplits, race.ghostcompleted, i) : -1;
  // The ghost is compared only if both left this section at or after the meeting point; otherwise
  // the player's best time serves.
  if (ghostend >= race.ghostmeet && ghostend >= 0 && race.playermeet >= 0 && end >= race.playermeet) {
    // This is the gap since the meeting, not for this section alone. Met at 100 and out at 700 is
    // 600 ticks; a ghost that met at 50 and left at 620 took 570, so the mark is +30. The kind can
    // still be SPLIT_BEST, as the record is judged by the section's own time.
    mark.ticks = (end - race.playermeet) - (ghostend - race.ghostmeet);
    mark.kind = record ? SPLIT_BEST : mark.ticks <= 0 ? SPLIT_AHEAD : SPLIT_BEHIND;
  } else if (best > 0) {
    mark.ticks = time - best;
    mark.kind = record ? SPLIT_BEST : SPLIT_BEHIND;
  } else {
    // With neither ghost nor best to compare, the mark is the plain time, without a sign.
    mark.ticks = time;
    mark.sign = false;
  }
  return mark;
}

RaceHud HudOf(const Race &race, const World &w) {
  RaceHud hud;
  hud.distance = w.Map.scrollx;
  hud.bestdistance = race.bestdistance;
  int tick = GhostTick(race, w);
  if (tick >= 0) hud.ghostdistance = race.track.points[std::min(tick, race.track.flight)].distance;
  for (size_t i = 0; i < race.columns.size(); i++) {
    int end = SectionEnd(race.splits, race.completed, i);
    // Splits later than the world's tick occur in a watched run, and must not show before they are
    // flown. If two marks are due, the later section overwrites the earlier.
    if (end < 0 || end > w.gameticks || w.gameticks >= end + SPLIT_SHOWN_TICKS) continue;
    SplitMark mark = MarkOf(race, i);
    if (!mark.flown) continue;
    hud.flashsection = static_cast<int>(i) + 1;
    hud.flashticks = mark.ticks;
    hud.flashkind = mark.kind;
    hud.flashsigned = mark.sign;
  }
  return hud;
}

std::string GhostLabel(const RunRecord &ghost, const WorldSettings &player) {
  std::string differs;
  // Only the settings that differ are named, joined by commas; when none differs the label is
  // empty.
  auto add = [&differs](const std::string &what) { differs += (differs.empty() ? "" : ", ") + what; };
  if (ghost.level != player.level) add(LevelName(ghost.level));
  if (ghost.gravity != player.gravity) add(std::string(GravityName(ghost.gravity)) + " gravity");
  if (ghost.ship != player.ship) add(ghost.ship == SHIP_TILTING ? "tilting ship" : "steady ship");
  return differs.empty() ? "" : "ghost: " + differs;
}

namespace {

// ChooseGhost compares a fault with this text to tell another cave from other faults, so both must
// use this constant.
const char kOtherCave[] = "it was flown in another cave";

}  // namespace

std::string GhostFault(const RunRecord &ghost) {
  std::string fault = RunHeaderFault(ghost);
  if (fault.empty()) fault = RunCaveFault(ghost);
  if (!fault.empty()) return fault;
  // The cave is checked before the level hash, so that a run from another cave gets kOtherCave,
  // which ChooseGhost treats as no error.
  bool samecave = ghost.cave == RUN_CAVE_SEEDED
                      ? SeededCaveChosen(ghost.caveseed, static_cast<int>(ghost.generator))
                      : !CaveIsSeeded();
  if (!samecave) return kOtherCave;
  if (ghost.levelhash != gLevelHash) return "it was flown on another level file of its cave";
  return "";
}

namespace {

// A kept run that can race here: it reads, and it flew this cave.
bool KeptGhost(const std::string &path, RunRecord *run) {
  std::string why;
  return !path.empty() && LoadRun(path.c_str(), run, &why) && GhostFault(*run).empty();
}

bool SameSettings(const RunRecord &run, const WorldSettings &player) {
  return run.level == player.level && run.gravity == player.gravity && run.ship == player.ship;
}

// The best kept run of the player's settings: the table's entries and the
// cave's last game, the highest score first, the table's order between
// equals.
bool BestGhost(RunRecord *ghost) {
  bool found = false;
  RunRecord run;
  for (int place = 0; place <= HISCORE_PLACES; place++) {
    // The place after the table's last one stands for the cave's last game.
    std::string path = place < HISCORE_PLACES ? EntryRunPath(CaveTableId(), place)
                                              : CaveLastRunPath(CaveTableId());
    // Runs that did not begin at the cave's start are left out.
    if (!KeptGhost(path, &run) || !SameSettings(run, gPlayer) || run.start != 0) continue;
    // The strict comparison keeps the earlier of equal scores: of 300, 500 and 500 the second
    // wins. found is tested first because ghost holds no score of a chosen run until then.
    if (!found || run.score > ghost->score) *ghost = run;
    found = true;
  }
  return found;
}

bool TopGhost(RunRecord *ghost) {
  // The first entry that can race is taken whatever its settings; GhostLabel tells how they
  // differ.
  for (int place = 0; place < HISCORE_PLACES; place++)
    if (KeptGhost(EntryRunPath(CaveTableId(), place), ghost)) return true;
  return false;
}

}  // namespace

bool ChooseGhost(RunRecord *ghost, std::string *label, std::string *why) {
  why->clear();
  bool found = false;
  if (!gGhostFile.empty()) {
    // A named file that cannot be read ends the choice with its reason; the settings are not tried
    // instead.
    if (!LoadRun(gGhostFile.c_str(), ghost, why)) return false;
    *why = GhostFault(*ghost);
    found = why->empty();
    // Only a run of another cave falls through to the settings, with its reason cleared. Other
    // faults are returned to the caller.
    if (found || *why != kOtherCave) {
      *label = found ? GhostLabel(*ghost, gPlayer) : "";
      return found;
    }
    why->clear();
  }
  switch (Settings.ghost) {
    case GHOST_BEST: found = BestGhost(ghost); break;
    case GHOST_TOP: found = TopGhost(ghost); break;
    case GHOST_LAST: found = KeptGhost(CaveLastRunPath(CaveTableId()), ghost); break;
    default: break;
  }
  *label = found ? GhostLabel(*ghost, gPlayer) : "";
  // False with an empty reason means that there is simply no ghost to race.
  return found;
}

namespace {

// Whether the player came out ahead: completed the cave sooner after the
// two met, or completed it while the ghost did not, or ended further on.
bool Beaten(const Race &race, const World &w) {
  if (!race.ghost || race.playermeet < 0) return false;
  // Times count from the meeting: 3000 - 100 = 2900 beats 3050 - 50 = 3000. A tie is not a win.
  if (race.completed >= 0)
    return race.ghostcompleted < 0 ||
           race.completed - race.playermeet < race.ghostcompleted - race.ghostmeet;
  if (race.ghostcompleted >= 0) return false;
  // A lost ship is measured where it was lost, not by the map's scroll.
  int distance = w.Ship.alive ? w.Map.scrollx : w.Ship.deathdistance;
  const TrackPoint &end = race.track.points[std::max(0, race.track.flight - 1)];
  return distance > end.distance;
}

}  // namespace

RaceResult ResultOf(const Race &race, const World &w) {
  RaceResult result;
  for (size_t i = 0; i < race.columns.size(); i++) {
    result.marks.push_back(MarkOf(race, i));
    // The last section starting at or before the start column wins: of columns 0, 50 and 90, a
    // start at 50 gives section 2.
    if (race.start > 0 && race.columns[i] <= race.start) result.practice = static_cast<int>(i) + 1;
  }
  // The bests are read afresh here, while MarkOf uses the copy made by StartRace.
  const CaveEnds &ends = EndsOf(CaveTableId());
  int sum = 0;
  for (size_t i = 0; i < race.columns.size(); i++) {
    int best = i < ends.bestsections.size() ? ends.bestsections[i] : 0;
    if (best > 0) result.bestknown++;
    sum += best;
  }
  // The sum is given only when each section has a best, since a missing one would make it too
  // short.
  if (result.bestknown == static_cast<int>(race.columns.size())) result.bestsum = sum;
  result.ghost = race.ghost;
  result.beaten = Beaten(race, w);
  if (race.start > 0) result.startdistance = race.start * LEVEL_BLOCK - kShipLeft;
  return result;
}
