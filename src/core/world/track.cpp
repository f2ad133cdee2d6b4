// A run's flight as a race sees it (see track.h).
#include "core/world/track.h"

#include <cstdio>

#include "core/world/gamerun.h"

namespace {

// The position is narrowed to 16 bits and the tilt to 8, so both must fit the smaller fields of
// TrackPoint.
TrackPoint PointOf(const World &w) {
  return {w.Map.scrollx, static_cast<int16_t>(w.Ship.y), static_cast<uint8_t>(w.Ship.tilt),
          static_cast<uint8_t>(w.Ship.alive)};
}

}  // namespace

// The run is played in a world of its own. *track is emptied before StartRun, so a refused run
// leaves an empty track with flight 0.
int FlyTrack(const RunRecord &run, const MapStore &level, Track *track, std::string *why) {
  World w;
  *track = Track{};
  if (StartRun(&w, run, level, why) != 0) return 1;
  track->ship = w.Ship.kind;
  track->start = run.start;
  track->points.reserve(run.inputs.size() + 1);
  // The start goes in before any input, so an index into points is also a count of ticks.
  track->points.push_back(PointOf(w));
  int result = TICK_GOING;
  for (size_t t = 0; t < run.inputs.size() && result == TICK_GOING; t++) {
    bool flying = w.Ship.alive;
    result = PlayTick(w, run.inputs[t], nullptr);
    track->points.push_back(PointOf(w));
    // Set only on the tick that turns alive off; points added after the loss do not move it. The
    // input at index t makes point t + 1.
    if (flying && !w.Ship.alive) track->flight = static_cast<int>(t) + 1;
  }
  track->completed = result == TICK_WON;
  if (w.Ship.alive) track->flight = static_cast<int>(track->points.size()) - 1;
  return 0;
}

int TickAtColumn(const Track &track, int column) {
  // Without this, a ship starting beyond the column would count as entering it at tick 0.
  if (column < track.start) return -1;
  for (int t = 0; t <= track.flight && t < static_cast<int>(track.points.size()); t++) {
    const TrackPoint &p = track.points[t];
    // points[flight] of a lost ship is already dead, so a column first reached on the crash tick
    // is not entered.
    if (!p.alive) return -1;
    if (PassedColumn(p.distance, column)) return t;
  }
  return -1;
}

std::vector<int> SplitTicks(const Track &track, const std::vector<int> &columns) {
  std::vector<int> splits;
  splits.reserve(columns.size());
  for (int column : columns) splits.push_back(TickAtColumn(track, column));
  return splits;
}

std::vector<int> SectionTimes(const std::vector<int> &splits, int completed) {
  std::vector<int> times(splits.size(), -1);
  for (size_t i = 0; i < splits.size(); i++) {
    // Splits 0, 600, -1 with completed -1 give 600, -1, -1: the second section was entered but has
    // no end.
    int end = i + 1 < splits.size() ? splits[i + 1] : completed;
    if (splits[i] >= 0 && end >= 0) times[i] = end - splits[i];
  }
  return times;
}

namespace {

// The hundredths of a second of a tick count, rounded.
int Hundredths(int ticks) { return (ticks * 100 + 30) / 60; }

// Expects a count of zero or more: 167 becomes "1.67 s", 5 becomes "0.05 s".
std::string Seconds(int hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d s", hundredths / 100, hundredths % 100);
  return text;
}

// The time between two ticks of the flight, as the difference of their
// rounded clocks: the times printed add up to the flight's, to the
// hundredth.
std::string Between(int from, int to) { return Seconds(Hundredths(to) - Hundredths(from)); }

}  // namespace

std::string SplitsText(const Track &track, const std::vector<int> &columns) {
  std::vector<int> splits = SplitTicks(track, columns);
  std::vector<int> times = SectionTimes(splits, track.completed ? track.flight : -1);
  // The check for points comes first because an empty track has no points[0] to read.
  bool lost = !track.completed && !track.points.empty() && !track.points[track.flight].alive;
  std::string text;
  for (size_t i = 0; i < splits.size(); i++) {
    char head[32];
    std::snprintf(head, sizeof head, "section %2zu: ", i + 1);
    bool last = i + 1 == splits.size() || splits[i + 1] < 0;
    if (times[i] >= 0)
      text += head + Between(splits[i], splits[i] + times[i]) + "\n";
    else if (splits[i] >= 0 && last)
      text += head + Between(splits[i], track.flight) + (lost ? ", crashed\n" : ", left\n");
    else
      text += head + std::string("not flown\n");
  }
  return text + "flight: " + Seconds(Hundredths(track.flight)) + "\n";
}
