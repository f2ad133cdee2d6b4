// The passage check: proves that a ship can fly a level from its first
// column to the winning column, so that the level tool never writes a cave
// that cannot be flown. Header-only, so that the tests run the very same
// check on the Map.FMP the game loads.
//
// The rules, worked out from the flight model:
// - rows 0 and 13 are solid at every column, so no probe leaves the map;
// - every column has an open run of at least 3 rows (4 in the first half of
//   the level), and one such run overlaps a run of the next column by at least
//   2 rows: the ship is 16 pixels high and rarely aligned to a row;
// - every moving platform turns between solid blocks: the three columns it
//   covers (32 pixels plus up to 8 of spawn offset) share one shaft of at least
//   6 open rows, so at any moment the platform leaves a gap of 40 pixels or
//   more on one side. The ship crosses the platform's 64-pixel footprint in 16
//   ticks at 4 pixels per tick, while the platform moves 11 pixels at most, so
//   the ship passes above or below it with timing. The flight below therefore
//   treats shaft cells as open;
// - a flight exists: the ship, starting at the game's start height with no
//   vertical speed and scrolling at 4 pixels per tick (the slowest speed of the
//   hardest level), changes its vertical speed by at most 0.1 pixel per tick
//   every tick. That is the net thrust at every gravity setting, and the
//   strongest fall at the light one, so a course that passes here can be
//   followed at every setting. The ship is taken as its full 32 x 16
//   rectangle plus a 1-pixel margin above and below. The set of reachable
//   (height, speed) states is tracked exactly on a grid of tenths of a pixel.
#ifndef VORTANA_LEVEL_PASSAGE_H
#define VORTANA_LEVEL_PASSAGE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace level {

constexpr int kPassageBlock = 16;
constexpr int kShipLeft = 20;        // the ship's screen x
constexpr int kShipWidth = 32;
constexpr int kShipHeight = 16;
constexpr int kShipStartY = 88;      // where every game starts the ship
constexpr int kCheckSpeed = 4;       // pixels per tick
constexpr int kWinScroll = 72800;    // the level is won past 72799 pixels
constexpr int kMaxSpeed10 = 40;      // fastest vertical speed tried, tenths
constexpr int kShaftRows = 6;        // open rows a platform shaft needs

// What the check reads: open cells of the main layer and the platforms.
struct PassageGrid {
  int columns = 0;
  int rows = 0;
  std::vector<uint8_t> open;                   // open[column * rows + row]: 1 open
  std::vector<std::pair<int, int>> platforms;  // (column, row) of platform codes
};

struct PassageVerdict {
  bool ok = true;
  int column = -1;  // the column at fault
  std::string why;
};

inline bool GridOpen(const PassageGrid &g, int c, int r) {
  if (c < 0 || c >= g.columns || r < 0 || r >= g.rows) return false;
  return g.open[static_cast<size_t>(c) * g.rows + r] != 0;
}

inline PassageVerdict PassageFault(int column, const std::string &why) {
  return PassageVerdict{false, column, "column " + std::to_string(column) + ": " + why};
}

// The open runs of a column between its border rows, as (first, last) rows.
inline std::vector<std::pair<int, int>> OpenRuns(const PassageGrid &g, int c) {
  std::vector<std::pair<int, int>> runs;
  for (int r = 0; r < g.rows; r++) {
    if (!GridOpen(g, c, r)) continue;
    if (!runs.empty() && runs.back().second == r - 1) {
      runs.back().second = r;
    } else {
      runs.push_back({r, r});
    }
  }
  return runs;
}

// The widest open run a column must have at this point of the level.
inline int RequiredSpan(const PassageGrid &g, int c) { return c < g.columns / 2 ? 4 : 3; }

// True when some wide enough run of column c overlaps one of column c + 1 by
// two rows or more.
inline bool RunsConnect(const PassageGrid &g, int c, int span) {
  for (auto a : OpenRuns(g, c)) {
    if (a.second - a.first + 1 < span) continue;
    for (auto b : OpenRuns(g, c + 1)) {
      if (b.second - b.first + 1 < 3) continue;
      int overlap = std::min(a.second, b.second) - std::max(a.first, b.first) + 1;
      if (overlap >= 2) return true;
    }
  }
  return false;
}

// Border rows, the open span of every column and its link to the next.
inline PassageVerdict CheckColumns(const PassageGrid &g) {
  for (int c = 0; c < g.columns; c++) {
    if (GridOpen(g, c, 0) || GridOpen(g, c, g.rows - 1)) return PassageFault(c, "the top and bottom rows must be solid");
    int widest = 0;
    for (auto run : OpenRuns(g, c)) widest = std::max(widest, run.second - run.first + 1);
    int span = RequiredSpan(g, c);
    if (widest < span) {
      return PassageFault(c, "open span of " + std::to_string(widest) + " rows, at least " + std::to_string(span) + " needed");
    }
    if (c + 1 < g.columns && !RunsConnect(g, c, span)) return PassageFault(c, "the open span does not overlap the next column's by 2 rows");
  }
  return PassageVerdict{};
}

// One platform's shaft: solid caps and the same open rows in its 3 columns.
inline PassageVerdict CheckShaft(const PassageGrid &g, int c, int r) {
  std::string where = "platform at row " + std::to_string(r) + ": ";
  if (!GridOpen(g, c, r)) return PassageFault(c, where + "its cell is not open");
  int top = r, bottom = r;
  while (GridOpen(g, c, top - 1)) top--;
  while (GridOpen(g, c, bottom + 1)) bottom++;
  if (top - 1 < 0 || bottom + 1 >= g.rows) return PassageFault(c, where + "no solid block above and below");
  if (bottom - top + 1 < kShaftRows) return PassageFault(c, where + "its shaft is lower than " + std::to_string(kShaftRows) + " rows");
  for (int k = 1; k <= 2; k++) {
    bool same = !GridOpen(g, c + k, top - 1) && !GridOpen(g, c + k, bottom + 1);
    for (int row = top; row <= bottom; row++) same = same && GridOpen(g, c + k, row);
    if (!same) return PassageFault(c + k, where + "the shaft is not the same in the platform's three columns");
  }
  return PassageVerdict{};
}

// Sets bit i of a bit row.
inline void SetBit(uint64_t *bits, int i) { bits[i >> 6] |= uint64_t{1} << (i & 63); }

// dst |= src moved by s bits (toward greater heights when s > 0); n words.
inline void ShiftOr(const uint64_t *src, uint64_t *dst, int n, int s) {
  int ws = (s >= 0 ? s : -s) >> 6, bs = (s >= 0 ? s : -s) & 63;
  for (int i = 0; i < n; i++) {
    int from = s >= 0 ? i - ws : i + ws;
    int next = s >= 0 ? from - 1 : from + 1;
    uint64_t a = (from >= 0 && from < n) ? src[from] : 0;
    uint64_t b = (bs && next >= 0 && next < n) ? src[next] : 0;
    dst[i] |= s >= 0 ? (a << bs) | (bs ? b >> (64 - bs) : 0) : (a >> bs) | (bs ? b << (64 - bs) : 0);
  }
}

// The ship heights (in tenths of a pixel) at which it touches no solid cell,
// with its left edge at map pixel sx.
inline void SafeHeights(const PassageGrid &g, int sx, std::vector<uint64_t> &safe) {
  std::fill(safe.begin(), safe.end(), 0);
  int lowest = g.rows * kPassageBlock - kShipHeight;
  int c0 = sx / kPassageBlock, c1 = (sx + kShipWidth - 1) / kPassageBlock;
  for (int sy = 1; sy < lowest; sy++) {
    int r0 = (sy - 1) / kPassageBlock, r1 = (sy + kShipHeight) / kPassageBlock;
    bool clear = true;
    for (int c = c0; c <= c1 && clear; c++) {
      for (int r = r0; r <= r1 && clear; r++) clear = GridOpen(g, c, r);
    }
    for (int t = 0; clear && t < 10; t++) SetBit(safe.data(), sy * 10 + t);
  }
}

// One tick of every reachable state: speed changes by -1, 0 or +1 tenth,
// then the height by the new speed; what touches rock is dropped. False when
// nothing is left.
inline bool StepFlight(const std::vector<uint64_t> &now, std::vector<uint64_t> &next, const std::vector<uint64_t> &safe,
                       int words) {
  int speeds = 2 * kMaxSpeed10 + 1;
  std::vector<uint64_t> from(words);
  std::fill(next.begin(), next.end(), 0);
  bool alive = false;
  for (int v = 0; v < speeds; v++) {
    std::fill(from.begin(), from.end(), 0);
    for (int u = std::max(0, v - 1); u <= std::min(speeds - 1, v + 1); u++) {
      for (int i = 0; i < words; i++) from[i] |= now[static_cast<size_t>(u) * words + i];
    }
    uint64_t *out = next.data() + static_cast<size_t>(v) * words;
    ShiftOr(from.data(), out, words, v - kMaxSpeed10);
    for (int i = 0; i < words; i++) alive |= (out[i] &= safe[i]) != 0;
  }
  return alive;
}

// Flies the level at the check speed; fails at the first column where no
// reachable state is left.
inline PassageVerdict CheckFlight(const PassageGrid &g) {
  int heights = (g.rows * kPassageBlock - kShipHeight) * 10 + 1;
  int words = (heights + 63) / 64;
  size_t states = static_cast<size_t>(2 * kMaxSpeed10 + 1) * words;
  std::vector<uint64_t> now(states, 0), next(states, 0), safe(words, 0);
  SetBit(now.data() + static_cast<size_t>(kMaxSpeed10) * words, kShipStartY * 10);
  for (int t = 0; kCheckSpeed * t < kWinScroll; t++) {
    int sx = kCheckSpeed * t + kShipLeft;
    if (sx + kShipWidth > g.columns * kPassageBlock) break;
    SafeHeights(g, sx, safe);
    if (!StepFlight(now, next, safe, words)) {
      return PassageFault((sx + kShipWidth - 1) / kPassageBlock, "no flyable course reaches this column at 4 pixels per tick");
    }
    now.swap(next);
  }
  return PassageVerdict{};
}

// The whole check: columns, platform shafts, then the flight.
inline PassageVerdict CheckPassage(const PassageGrid &g) {
  PassageVerdict verdict = CheckColumns(g);
  for (size_t i = 0; verdict.ok && i < g.platforms.size(); i++) {
    verdict = CheckShaft(g, g.platforms[i].first, g.platforms[i].second);
  }
  return verdict.ok ? CheckFlight(g) : verdict;
}

}  // namespace level

#endif
