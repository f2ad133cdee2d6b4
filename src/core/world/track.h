// A run's flight as a race sees it: where its ship was after every tick
// (what a ghost of it draws), and when it passed the first column of each
// section of its cave (its splits).
//
// A track is flown ahead of time from the run's start with its inputs; it is
// never world input and no world steps beside the player's: the track is a
// plain list, read at the player's tick.
//
// Callers: the application's race (a ghost, the splits of a game and of a
// run watched), vortana --verify --splits, the benchmarks, the tests.
#ifndef VORTANA_CORE_WORLD_TRACK_H
#define VORTANA_CORE_WORLD_TRACK_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/level/tilemap.h"
#include "core/run/run.h"
#include "core/world/game.h"
#include "core/world/map.h"


// Whether a ship at this distance (Map.scrollx) has passed the column: its
// left edge is over the column or beyond.
inline bool PassedColumn(int distance, int column) {
  return distance + kShipLeft >= LEVEL_BLOCK * column;
}

// The ship after one tick.
struct TrackPoint {
  int32_t distance;  // Map.scrollx
  int16_t y;         // Ship.y, in whole pixels
  uint8_t tilt;      // Ship.tilt
  uint8_t alive;     // 1 while the ship flies
};

struct Track {
  int ship = SHIP_TILTING;  // the kind of ship that flew
  int start = 0;            // the run's start column: 0, or a practice game's
  // points[t] is the ship after t ticks; points[0] where it started.
  std::vector<TrackPoint> points;
  // The ticks the ship flew: to the tick it was lost, the tick that
  // completed the cave, or the run's last input when it was left flying.
  int flight = 0;
  bool completed = false;
};

// Flies the run from its start (StartRun) with its inputs, keeping the ship
// after every tick until the game ends or the inputs do: 0, or 1 with *why
// saying why it cannot start on the level.
int FlyTrack(const RunRecord &run, const MapStore &level, Track *track, std::string *why);

// The first tick at which the track's ship, still flying, had passed the
// column; -1 when it never did. A column before the track's start was never
// flown over: -1.
int TickAtColumn(const Track &track, int column);

// The splits of a flight over sections that start at these columns (in
// order): the tick at which each section was entered, -1 for one not
// entered while flying or lying before the flight's start.
std::vector<int> SplitTicks(const Track &track, const std::vector<int> &columns);

// The time of each section in ticks from the splits and the tick at which
// the cave was completed (-1 when it was not): the next split, or the
// completion for the last section, less the section's own; -1 for a section
// not flown whole.
std::vector<int> SectionTimes(const std::vector<int> &splits, int completed);

// One line per section for a terminal, seconds to two decimals: "section
// 3: 17.25 s", the section the flight ended in with how ("section 4: 12.50
// s, crashed", ", left"), those never flown "not flown", then "flight:
// 173.58 s". Each time is the difference of the rounded clock at its two
// ends, so that the times of a flight from a section's start add up to the
// flight's to the hundredth.
std::string SplitsText(const Track &track, const std::vector<int> &columns);

#endif
