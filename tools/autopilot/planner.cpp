// The autopilot's search for a course of keys (see planner.h).
#include "planner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "core/world/map.h"

namespace pilot {

namespace {

// Nodes a search may predict: a small budget when the last course is tried
// first, a larger one for a search from scratch.
const long kWarmBudget = 3000;
const long kColdBudget = 40000;
// Ticks the autopilot keeps to another speed after its cruise failed.
const int kHoldTicks = 240;
// Ticks the platforms are followed beyond the horizon: a platform the
// ship meets near the horizon stays beside it for up to 64 ticks.
const int kSpanTicks = 64;
// Ticks ahead of meeting a platform that the ship takes its side.
const int kPlatformLead = 60;
// Ticks between searches from scratch while no course is found.
const int kRetryTicks = 10;

const int kPlatformW = 32, kPlatformH = 16;

// The column entering at the right edge whose spawn codes were read last:
// until the first scroll step none was.
int EnteredColumn(const World &w) {
  return w.Map.scrollx == 0 ? kFrameWidth / 16 - 1 : w.Map.scrollx / 16 + kFrameWidth / 16;
}

int ShipWidth(const World &w) { return kShipKinds[w.Ship.kind].w; }
int ShipHeight(const World &w) { return kShipKinds[w.Ship.kind].h; }

// Whether rock lies in a block that the 2-pixel grid over the ship's
// rectangle at map pixel (sx, sy) reaches: the grid is finer than a
// block, so it meets every block its first and last samples span. Outside
// the level's rows counts as rock.
bool RockInGrid(const LevelState &level, int sx, int sy, int width, int height) {
  int lastx = sx + (width - 1) / 2 * 2, lasty = sy + (height - 1) / 2 * 2;
  int r0 = sy >> 4, r1 = lasty >> 4;
  if (r0 < 0 || r1 >= LEVEL_ROWS) return true;
  unsigned rows = ((2u << r1) - 1) & ~((1u << r0) - 1);
  for (int c = sx >> 4; c <= lastx >> 4; c++)
    if (RockRows(level, c) & rows) return true;
  return false;
}

using Run = std::pair<int, int>;  // first and last open row

std::vector<Run> OpenRuns(const LevelState &level, int column) {
  unsigned rock = RockRows(level, column);
  std::vector<Run> runs;
  for (int row = 0; row < LEVEL_ROWS; row++) {
    if (rock & (1u << row)) continue;
    if (!runs.empty() && runs.back().second == row - 1)
      runs.back().second = row;
    else
      runs.push_back({row, row});
  }
  return runs;
}

int Overlap(const Run &a, const Run &b) {
  return std::min(a.second, b.second) - std::max(a.first, b.first) + 1;
}

int Height(const Run &r) { return r.second - r.first + 1; }

// Two runs join when the ship can pass from one to the other.
bool Joined(const Run &a, const Run &b) {
  return Overlap(a, b) >= std::min(2, std::min(Height(a), Height(b)));
}

// Per column, the runs from which the end of the level can still be reached.
std::vector<std::vector<Run>> ViableRuns(const LevelState &level) {
  std::vector<std::vector<Run>> viable(LEVEL_COLUMNS);
  viable[LEVEL_COLUMNS - 1] = OpenRuns(level, LEVEL_COLUMNS - 1);
  for (int c = LEVEL_COLUMNS - 2; c >= 0; c--) {
    for (const Run &run : OpenRuns(level, c)) {
      for (const Run &next : viable[c + 1]) {
        if (!Joined(run, next)) continue;
        viable[c].push_back(run);
        break;
      }
    }
  }
  return viable;
}

double Centre(const Run &r) { return (r.first + r.second) / 2.0; }

// The run of `candidates` nearest to `from`; the viable runs of a column are
// tried before all of its runs.
bool NearestRun(const std::vector<Run> &candidates, double from, Run *out) {
  bool found = false;
  for (const Run &r : candidates) {
    if (!found || std::fabs(Centre(r) - from) < std::fabs(Centre(*out) - from)) *out = r;
    found = true;
  }
  return found;
}

// The run that continues `current` into the next column: the viable run it
// overlaps most.
bool NextRun(const std::vector<Run> &viable, const Run &current, Run *out) {
  bool found = false;
  for (const Run &r : viable) {
    if (!Joined(current, r)) continue;
    if (!found || Overlap(current, r) > Overlap(current, *out) ||
        (Overlap(current, r) == Overlap(current, *out) && Height(r) > Height(*out))) {
      *out = r;
      found = true;
    }
  }
  return found;
}

// Follows the passage from the ship's starting height to the end of the level.
void TracePassage(Planner &p, const LevelState &level, double startrow) {
  std::vector<std::vector<Run>> viable = ViableRuns(level);
  p.top.assign(LEVEL_COLUMNS, -1);
  p.bottom.assign(LEVEL_COLUMNS, -1);
  Run current{-1, -1};
  bool have = false;
  for (int c = 0; c < LEVEL_COLUMNS; c++) {
    Run next;
    double from = have ? Centre(current) : startrow;
    bool found = have && NextRun(viable[c], current, &next);
    if (!found)
      found = NearestRun(viable[c], from, &next) || NearestRun(OpenRuns(level, c), from, &next);
    if (!found) continue;
    current = next;
    have = true;
    p.top[c] = static_cast<int8_t>(current.first);
    p.bottom[c] = static_cast<int8_t>(current.second);
  }
}

enum Choice { COAST, THRUST, DOWN };

// The heights a platform takes while it is beside the ship, from some tick of
// the search on.
struct Span {
  int top = 0, bottom = 0;  // the highest and lowest top edge
  bool beside = false;      // it will be beside the ship at all
};

using Spans = std::array<Span, MAX_PLATFORMS>;

struct Search {
  Planner *planner = nullptr;
  int target = 0;                           // the speed the course keeps to
  const std::vector<Keys> *warm = nullptr;  // the last course, tried first where it reaches
  long budget = 0;
  long nodes = 0;
  const std::vector<Spans> *spans = nullptr;  // per depth; the platforms move whatever the ship does
  std::unordered_set<uint64_t> failed;
  std::vector<Keys> path, deepest;
};

bool Beside(const World &w, const PlatformRecord &b) {
  int shipx = static_cast<int>(w.Ship.x);
  return b.x < shipx + ShipWidth(w) && b.x + kPlatformW > shipx;
}

// The keys of the speed policy alone: towards the target speed whenever the
// speed controls' repeat delay allows.
Keys SpeedPolicy(const World &w, int target) {
  Keys k;
  if (w.pressed == 0) {
    k.faster = w.Map.speed < target;
    k.slower = w.Map.speed > target;
  }
  return k;
}

// Runs the world on at the target speed with a ship that meets nothing (a
// transparent one that stays so) and notes, per depth and platform, the
// heights the platform will take beside the ship until it leaves. The
// world is given back as it was.
std::vector<Spans> PlatformSpans(World &w, int target, int ticks) {
  std::vector<std::array<PlatformRecord, MAX_PLATFORMS>> bodies(static_cast<size_t>(ticks));
  WorldRecords saved = w;
  size_t mark = LevelMark(w.level);
  w.Ship.bonus = EFFECT_TRANSPARENT;
  w.Ship.bonustime = 1 << 20;
  for (int t = 0; t < ticks; t++) {
    bodies[t] = w.Platform;
    PlayTick(w, KeysInput(SpeedPolicy(w, target)), nullptr);
  }
  LevelRollBack(w.level, mark);
  static_cast<WorldRecords &>(w) = saved;
  std::vector<Spans> spans(static_cast<size_t>(ticks));
  for (int t = ticks - 1; t >= 0; t--) {
    for (int i = 0; i < MAX_PLATFORMS; i++) {
      const PlatformRecord &b = bodies[t][i];
      if (b.state == STATE_FREE) continue;
      Span span = t + 1 < ticks && bodies[t + 1][i].state != STATE_FREE ? spans[t + 1][i] : Span{};
      if (Beside(w, b)) {
        span.top = span.beside ? std::min(span.top, b.y) : b.y;
        span.bottom = span.beside ? std::max(span.bottom, b.y) : b.y;
        span.beside = true;
      }
      spans[t][i] = span;
    }
  }
  return spans;
}

// Whether a platform is in play or will enter within the search's reach.
bool PlatformsNear(const Planner &p, const World &now) {
  for (const PlatformRecord &b : now.Platform)
    if (b.state != STATE_FREE) return true;
  int reach = (now.Map.scrollx + p.maxspeed * (kPlanTicks + kSpanTicks)) / 16 + kFrameWidth / 16;
  int last = std::min(reach, LEVEL_COLUMNS - 1);
  for (int c = std::max(EnteredColumn(now) + 1, 0); c <= last; c++)
    if (p.platformcolumn[c]) return true;
  return false;
}

Keys KeysFor(const Search &search, const World &w, Choice choice) {
  Keys k = SpeedPolicy(w, search.target);
  k.thrust = choice == THRUST;
  k.down = choice == DOWN;
  return k;
}

// The platform the ship is steered into, when asked: the nearest in play
// that has not yet passed the ship, or nullptr.
const PlatformRecord *Chased(const Planner &p, const World &w) {
  if (!p.intoplatform) return nullptr;
  const PlatformRecord *next = nullptr;
  for (const PlatformRecord &b : w.Platform) {
    if (b.state != STATE_ACTIVE || b.x + kPlatformW <= static_cast<int>(w.Ship.x)) continue;
    if (!next || b.x < next->x) next = &b;
  }
  return next;
}

// The height the search steers the ship's top edge towards: the platform it
// is asked to crash into, or the middle of the passage a little ahead, or of
// the wider gap that a platform coming by leaves at its worst.
double TargetHeight(const Search &search, const World &w, int depth) {
  const Planner &p = *search.planner;
  if (const PlatformRecord *chased = Chased(p, w)) return chased->y + 8.0 - ShipHeight(w) / 2.0;
  int shipx = static_cast<int>(w.Ship.x);
  int ahead = w.Map.speed * 24 + ShipWidth(w);
  int left = std::clamp((w.Map.scrollx + shipx) / 16, 0, LEVEL_COLUMNS - 1);
  int right = std::clamp((w.Map.scrollx + shipx + ahead) / 16, 0, LEVEL_COLUMNS - 1);
  int top = 0, bottom = LEVEL_ROWS - 1;
  for (int c = left; c <= right; c++) {
    if (p.top[c] < 0) continue;
    top = std::max(top, static_cast<int>(p.top[c]));
    bottom = std::min(bottom, static_cast<int>(p.bottom[c]));
  }
  if (top > bottom && p.top[right] >= 0) {
    top = p.top[right];
    bottom = p.bottom[right];
  }
  double lo = top * 16.0, hi = (bottom + 1) * 16.0;
  for (int i = 0; i < MAX_PLATFORMS; i++) {
    const PlatformRecord &b = w.Platform[i];
    if (b.state == STATE_FREE || b.x >= shipx + ShipWidth(w) + kPlatformLead * w.Map.speed ||
        search.spans->empty())
      continue;
    const Span &span = (*search.spans)[depth][i];
    if (!span.beside) continue;
    if (span.top - lo > hi - (span.bottom + 16))
      hi = std::min(hi, static_cast<double>(span.top));
    else
      lo = std::max(lo, span.bottom + 16.0);
  }
  return (lo + hi) / 2.0 - ShipHeight(w) / 2.0;
}

// The choices in the order the search tries them: the last course's choice,
// then the one that steers towards the passage's middle, then the others.
int Order(const Search &search, const World &w, int depth, Choice out[3]) {
  const ShipRecord &ship = w.Ship;
  double err = ship.y - TargetHeight(search, w, depth);
  int n = 0;
  if (ship.bonus == EFFECT_NOGRAVITY) {
    Choice first = err > 1.0 ? THRUST : err < -1.0 ? DOWN : COAST;
    out[n++] = first;
    for (Choice c : {COAST, THRUST, DOWN})
      if (c != first) out[n++] = c;
  } else {
    double want = std::min(2.0, std::sqrt(0.14 * std::fabs(err)));
    want = err > 0 ? -want : want;
    bool lower = ship.vy > want;
    bool thrustlowers = ship.bonus != EFFECT_REVGRAVITY;
    out[n++] = lower == thrustlowers ? THRUST : COAST;
    out[n++] = out[0] == THRUST ? COAST : THRUST;
  }
  if (search.warm && depth < static_cast<int>(search.warm->size())) {
    const Keys &k = (*search.warm)[depth];
    Choice c = k.thrust ? (k.down ? COAST : THRUST) : k.down ? DOWN : COAST;
    if (ship.bonus != EFFECT_NOGRAVITY && c == DOWN) c = COAST;
    std::rotate(out, std::find(out, out + n, c), std::find(out, out + n, c) + 1);
  }
  return n;
}

uint64_t NodeKey(const World &w, int depth) {
  const ShipRecord &ship = w.Ship;
  uint64_t y = static_cast<uint64_t>(std::llround(ship.y * 10.0)) & 0xfff;
  uint64_t vy = static_cast<uint64_t>(std::llround(ship.vy * 10.0) + 2048) & 0xfff;
  uint64_t key = static_cast<uint64_t>(depth) | y << 8 | vy << 20;
  key |= static_cast<uint64_t>(ship.bonus & 7) << 32 |
         static_cast<uint64_t>(ship.bonustime & 0xff) << 35;
  return key | static_cast<uint64_t>(ship.bonustick & 0x1f) << 43;
}

// Depth-first search for a course that stays clear to the horizon, from the
// planner's probe as it stands; false when none was found within the
// budget. The probe is left where the course found ends, or as it was.
// Each node takes back what its ticks did: the records by a copy, the
// level by its journal.
bool Dfs(Search &search, int depth, bool won) {
  if (depth == kPlanTicks || won) return true;
  if (search.nodes >= search.budget) return false;
  World &probe = search.planner->probe;
  uint64_t key = NodeKey(probe, depth);
  if (search.failed.count(key)) return false;
  Choice order[3];
  int n = Order(search, probe, depth, order);
  WorldRecords saved = probe;
  size_t mark = LevelMark(probe.level);
  for (int i = 0; i < n; i++) {
    Keys k = KeysFor(search, probe, order[i]);
    Prediction next = PredictTick(probe, k);
    search.nodes += 1;
    if (search.planner->intoplatform && next.crashed && next.platform) {
      search.path.push_back(k);
      return true;
    }
    bool clear = !next.touched && (probe.Ship.alive || next.result == TICK_WON);
    if (clear) {
      search.path.push_back(k);
      if (search.path.size() > search.deepest.size()) search.deepest = search.path;
      if (Dfs(search, depth + 1, next.result == TICK_WON)) return true;
      search.path.pop_back();
    }
    LevelRollBack(probe.level, mark);
    static_cast<WorldRecords &>(probe) = saved;
  }
  search.failed.insert(key);
  return false;
}

// One search from the world flown, which the probe holds; on success the
// course is left in search.path. The probe is given back as it was.
bool Find(Planner &p, Search &search) {
  WorldRecords root = p.probe;
  size_t mark = LevelMark(p.probe.level);
  bool ok = Dfs(search, 0, false);
  LevelRollBack(p.probe.level, mark);
  static_cast<WorldRecords &>(p.probe) = root;
  p.nodes += search.nodes;
  return ok;
}

// The probe made the world flown again after a tick of it: the records
// copied, and the level only when the tick wrote a cell (its digest of the
// cells written tells), else its animations alone.
void SyncProbe(World &probe, const World &now) {
  static_cast<WorldRecords &>(probe) = now;
  if (probe.level.map == now.level.map && probe.level.edits == now.level.edits)
    probe.level.anims = now.level.anims;
  else
    probe.level = now.level;
}

// The speeds to try: the one held since the cruise failed, or the cruise;
// then the cruise, the slowest and the fastest.
std::vector<int> Targets(const Planner &p) {
  std::vector<int> targets;
  for (int t : {p.tick < p.holduntil ? p.holdtarget : p.cruise, p.cruise, p.minspeed, p.maxspeed}) {
    if (std::find(targets.begin(), targets.end(), t) == targets.end()) targets.push_back(t);
  }
  return targets;
}

// Tries the speeds in turn, each first along the last course, then afresh.
// While no course is found the search from scratch runs only now and then: a
// ship that cannot be saved would otherwise spend the whole budget each tick.
// While a platform is chased the last course, made before it came into
// sight, is not tried.
bool Replan(Planner &p, const World &now, std::vector<Keys> *best) {
  std::vector<int> targets = Targets(p);
  bool afresh = p.failing % kRetryTicks == 0 || Chased(p, now);
  bool warm = !p.plan.empty() && !Chased(p, now);
  bool platforms = PlatformsNear(p, now);
  for (int target : targets) {
    std::vector<Spans> spans;
    for (int attempt = 0; attempt < 2; attempt++) {
      if (attempt == 0 && !warm) continue;
      if (attempt == 1 && !afresh) continue;
      Search search;
      search.path.reserve(kPlanTicks);
      search.deepest.reserve(kPlanTicks);
      search.planner = &p;
      search.target = target;
      search.warm = attempt == 0 ? &p.plan : nullptr;
      search.budget = attempt == 0 ? kWarmBudget : kColdBudget;
      if (spans.empty() && platforms) spans = PlatformSpans(p.probe, target, kPlanTicks + kSpanTicks);
      search.spans = &spans;
      if (Find(p, search)) {
        if (target != p.cruise && (p.tick >= p.holduntil || target != p.holdtarget)) {
          p.holdtarget = target;
          p.holduntil = p.tick + kHoldTicks;
        }
        p.plan = std::move(search.path);
        return true;
      }
      if (search.deepest.size() > best->size()) *best = std::move(search.deepest);
    }
  }
  return false;
}

}  // namespace

int KeysInput(const Keys &keys) {
  return (keys.thrust ? INPUT_THRUST : 0) | (keys.down ? INPUT_DOWN : 0) |
         (keys.slower ? INPUT_SLOWER : 0) | (keys.faster ? INPUT_FASTER : 0);
}

uint16_t RockRows(const LevelState &level, int column) {
  if (column < 0 || column >= LEVEL_COLUMNS) return 0;
  uint16_t rows = level.solid[static_cast<size_t>(column)];
  uint16_t animated = level.animated[static_cast<size_t>(column)];
  for (int row = 0; animated; row++, animated = static_cast<uint16_t>(animated >> 1))
    if ((animated & 1) && LevelSolid(level, column, row)) rows = static_cast<uint16_t>(rows | 1u << row);
  return rows;
}

const PlatformRecord *PlatformOnShip(const World &w) {
  for (const PlatformRecord &p : w.Platform) {
    if (p.state == STATE_FREE) continue;
    if (detect_collision(p.x, p.y, kPlatformW, kPlatformH, static_cast<int>(w.Ship.x),
                         static_cast<int>(w.Ship.y), ShipWidth(w), ShipHeight(w)))
      return &p;
  }
  return nullptr;
}

// The crash test of the tick sees the ship where the tick's flight left it
// and the level before the tick scrolls it; a block it knocked out in the
// tick counts as met.
Prediction PredictTick(World &w, const Keys &keys) {
  Prediction p;
  bool alive = w.Ship.alive == 1;
  int scrollx = w.Map.scrollx;
  Events events;
  p.result = PlayTick(w, KeysInput(keys), &events);
  if (!alive) return p;
  bool rock = false;
  for (int i = 0; i < events.count && !rock; i++) rock = events.list[i].kind == EVENT_CRASH;
  int sx = static_cast<int>(scrollx + w.Ship.x);
  rock = rock || RockInGrid(w.level, sx, static_cast<int>(w.Ship.y), ShipWidth(w), ShipHeight(w));
  p.platform = !rock && PlatformOnShip(w) != nullptr;
  p.touched = rock || p.platform;
  p.crashed = !w.Ship.alive && p.result != TICK_WON;
  return p;
}

void StartPlanner(Planner &planner, const World &w, int cruise) {
  planner.probe = w;
  planner.minspeed = w.Map.minspeed;
  planner.maxspeed = w.Map.maxspeed;
  planner.cruise = std::clamp(cruise, planner.minspeed, planner.maxspeed);
  planner.plan.clear();
  planner.holduntil = 0;
  planner.holdtarget = planner.cruise;
  planner.tick = 0;
  planner.nodes = 0;
  planner.lostcourse = 0;
  planner.failing = 0;
  TracePassage(planner, w.level, (w.Ship.y + ShipHeight(w) / 2.0) / 16.0);
  planner.platformcolumn.assign(LEVEL_COLUMNS, 0);
  for (int c = 0; c < LEVEL_COLUMNS; c++) {
    for (int r = 0; r < LEVEL_ROWS; r++) {
      int code = LevelBlock(w.level, c, r).uservalue1;
      if (code == SPAWN_PLATFORM_DOWN || code == SPAWN_PLATFORM_UP) planner.platformcolumn[c] = 1;
    }
  }
}

Keys NextKeys(Planner &planner, const World &now) {
  SyncProbe(planner.probe, now);
  std::vector<Keys> best;
  if (Replan(planner, now, &best)) {
    planner.failing = 0;
  } else {
    planner.failing += 1;
    planner.lostcourse += 1;
    if (best.size() > planner.plan.size()) planner.plan = std::move(best);
  }
  Keys keys;
  if (!planner.plan.empty()) {
    keys = planner.plan.front();
    planner.plan.erase(planner.plan.begin());
  }
  planner.tick += 1;
  return keys;
}

}  // namespace pilot
