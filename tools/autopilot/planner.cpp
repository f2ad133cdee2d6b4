// The autopilot's search for a course of keys (see planner.h).
#include "planner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "platform/display.h"
#include "core/world/game.h"
#include "core/world/map.h"
#include "core/level/tilemap.h"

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

using Run = std::pair<int, int>;  // first and last open row

std::vector<Run> OpenRuns(int column) {
  unsigned rock = RockMask(column);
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
std::vector<std::vector<Run>> ViableRuns(void) {
  std::vector<std::vector<Run>> viable(LEVEL_COLUMNS);
  viable[LEVEL_COLUMNS - 1] = OpenRuns(LEVEL_COLUMNS - 1);
  for (int c = LEVEL_COLUMNS - 2; c >= 0; c--) {
    for (const Run &run : OpenRuns(c)) {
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
void TracePassage(Planner &p, double startrow) {
  std::vector<std::vector<Run>> viable = ViableRuns();
  p.top.assign(LEVEL_COLUMNS, -1);
  p.bottom.assign(LEVEL_COLUMNS, -1);
  Run current{-1, -1};
  bool have = false;
  for (int c = 0; c < LEVEL_COLUMNS; c++) {
    Run next;
    double from = have ? Centre(current) : startrow;
    bool found = have && NextRun(viable[c], current, &next);
    if (!found) found = NearestRun(viable[c], from, &next) || NearestRun(OpenRuns(c), from, &next);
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
  const Planner *planner = nullptr;
  int target = 0;                           // the speed the course keeps to
  const std::vector<Keys> *warm = nullptr;  // the last course, tried first where it reaches
  long budget = 0;
  long nodes = 0;
  const std::vector<Spans> *spans = nullptr;  // per depth; the platforms move whatever the ship does
  std::unordered_set<uint64_t> failed;
  std::vector<Keys> path, deepest;
};

bool Beside(const Setting &s, const Body &b) {
  int shipx = static_cast<int>(s.shipx);
  return b.x < shipx + s.shipw && b.x + 32 > shipx;
}

// The keys of the speed policy alone: towards the target speed whenever the
// speed keys' repeat delay allows.
Keys SpeedPolicy(const Flight &f, int target) {
  Keys k;
  if (f.pressed == 0) {
    k.faster = f.speed < target;
    k.slower = f.speed > target;
  }
  return k;
}

// Runs the world on at the target speed with a ship that meets nothing (a
// transparent one that stays so) and notes, per depth and platform, the
// heights the platform will take beside the ship until it leaves.
std::vector<Spans> PlatformSpans(const Setting &s, const Flight &now, int target, int ticks) {
  std::vector<std::array<Body, MAX_PLATFORMS>> bodies(ticks);
  Flight ghost = now;
  ghost.bonus = EFFECT_TRANSPARENT;
  ghost.bonustime = 1 << 20;
  for (int t = 0; t < ticks; t++) {
    bodies[t] = ghost.platforms;
    PredictTick(ghost, s, SpeedPolicy(ghost, target));
  }
  std::vector<Spans> spans(ticks);
  for (int t = ticks - 1; t >= 0; t--) {
    for (int i = 0; i < MAX_PLATFORMS; i++) {
      const Body &b = bodies[t][i];
      if (b.state == STATE_FREE) continue;
      Span span = t + 1 < ticks && bodies[t + 1][i].state != STATE_FREE ? spans[t + 1][i] : Span{};
      if (Beside(s, b)) {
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
bool PlatformsNear(const Planner &p, const Flight &now) {
  for (const Body &b : now.platforms)
    if (b.state != STATE_FREE) return true;
  int reach = (now.scrollx + p.setting.maxspeed * (kPlanTicks + kSpanTicks)) / 16 + RESX / 16;
  int last = std::min(reach, LEVEL_COLUMNS - 1);
  for (int c = std::max(now.spawncolumn + 1, 0); c <= last; c++)
    if (p.platformcolumn[c]) return true;
  return false;
}

Keys KeysFor(const Search &search, const Flight &f, Choice choice) {
  Keys k = SpeedPolicy(f, search.target);
  k.thrust = choice == THRUST;
  k.down = choice == DOWN;
  return k;
}

// The platform the ship is steered into, when asked: the nearest in play
// that has not yet passed the ship, or nullptr.
const Body *Chased(const Planner &p, const Flight &f) {
  if (!p.intoplatform) return nullptr;
  const Body *next = nullptr;
  for (const Body &b : f.platforms) {
    if (b.state != STATE_ACTIVE || b.x + 32 <= static_cast<int>(p.setting.shipx)) continue;
    if (!next || b.x < next->x) next = &b;
  }
  return next;
}

// The height the search steers the ship's top edge towards: the platform it
// is asked to crash into, or the middle of the passage a little ahead, or of
// the wider gap that a platform coming by leaves at its worst.
double TargetHeight(const Search &search, const Flight &f, int depth) {
  const Planner &p = *search.planner;
  const Setting &s = p.setting;
  if (const Body *chased = Chased(p, f)) return chased->y + 8.0 - s.shiph / 2.0;
  int shipx = static_cast<int>(s.shipx);
  int ahead = f.speed * 24 + s.shipw;
  int left = std::clamp((f.scrollx + shipx) / 16, 0, LEVEL_COLUMNS - 1);
  int right = std::clamp((f.scrollx + shipx + ahead) / 16, 0, LEVEL_COLUMNS - 1);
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
    const Body &b = f.platforms[i];
    if (b.state == STATE_FREE || b.x >= shipx + s.shipw + kPlatformLead * f.speed ||
        search.spans->empty())
      continue;
    const Span &span = (*search.spans)[depth][i];
    if (!span.beside) continue;
    if (span.top - lo > hi - (span.bottom + 16))
      hi = std::min(hi, static_cast<double>(span.top));
    else
      lo = std::max(lo, span.bottom + 16.0);
  }
  return (lo + hi) / 2.0 - s.shiph / 2.0;
}

// The choices in the order the search tries them: the last course's choice,
// then the one that steers towards the passage's middle, then the others.
int Order(const Search &search, const Flight &f, int depth, Choice out[3]) {
  double err = f.y - TargetHeight(search, f, depth);
  int n = 0;
  if (f.bonus == EFFECT_NOGRAVITY) {
    Choice first = err > 1.0 ? THRUST : err < -1.0 ? DOWN : COAST;
    out[n++] = first;
    for (Choice c : {COAST, THRUST, DOWN})
      if (c != first) out[n++] = c;
  } else {
    double want = std::min(2.0, std::sqrt(0.14 * std::fabs(err)));
    want = err > 0 ? -want : want;
    bool lower = f.vy > want;
    bool thrustlowers = f.bonus != EFFECT_REVGRAVITY;
    out[n++] = lower == thrustlowers ? THRUST : COAST;
    out[n++] = out[0] == THRUST ? COAST : THRUST;
  }
  if (search.warm && depth < static_cast<int>(search.warm->size())) {
    const Keys &k = (*search.warm)[depth];
    Choice w = k.thrust ? (k.down ? COAST : THRUST) : k.down ? DOWN : COAST;
    if (f.bonus != EFFECT_NOGRAVITY && w == DOWN) w = COAST;
    std::rotate(out, std::find(out, out + n, w), std::find(out, out + n, w) + 1);
  }
  return n;
}

uint64_t NodeKey(const Flight &f, int depth) {
  uint64_t y = static_cast<uint64_t>(std::llround(f.y * 10.0)) & 0xfff;
  uint64_t vy = static_cast<uint64_t>(std::llround(f.vy * 10.0) + 2048) & 0xfff;
  uint64_t key = static_cast<uint64_t>(depth) | y << 8 | vy << 20;
  key |= static_cast<uint64_t>(f.bonus & 7) << 32 | static_cast<uint64_t>(f.bonustime & 0xff) << 35;
  return key | static_cast<uint64_t>(f.bonustick & 0x1f) << 43;
}

// Depth-first search for a course that stays clear to the horizon; false when
// none was found within the budget.
bool Dfs(Search &search, const Flight &f, int depth) {
  if (depth == kPlanTicks || f.won) return true;
  if (search.nodes >= search.budget) return false;
  uint64_t key = NodeKey(f, depth);
  if (search.failed.count(key)) return false;
  Choice order[3];
  int n = Order(search, f, depth, order);
  for (int i = 0; i < n; i++) {
    Keys k = KeysFor(search, f, order[i]);
    Flight next = f;
    PredictTick(next, search.planner->setting, k);
    search.nodes += 1;
    if (search.planner->intoplatform && next.crashed && next.platform) {
      search.path.push_back(k);
      return true;
    }
    if (next.touched || (!next.alive && !next.won)) continue;
    search.path.push_back(k);
    if (search.path.size() > search.deepest.size()) search.deepest = search.path;
    if (Dfs(search, next, depth + 1)) return true;
    search.path.pop_back();
  }
  search.failed.insert(key);
  return false;
}

// One search; on success the course is left in search.path.
bool Find(Planner &p, Search &search, const Flight &now) {
  bool ok = Dfs(search, now, 0);
  p.nodes += search.nodes;
  return ok;
}

// The speeds to try: the one held since the cruise failed, or the cruise;
// then the cruise, the slowest and the fastest.
std::vector<int> Targets(const Planner &p) {
  std::vector<int> targets;
  for (int t : {p.tick < p.holduntil ? p.holdtarget : p.cruise, p.cruise, p.setting.minspeed,
                p.setting.maxspeed}) {
    if (std::find(targets.begin(), targets.end(), t) == targets.end()) targets.push_back(t);
  }
  return targets;
}

// Tries the speeds in turn, each first along the last course, then afresh.
// While no course is found the search from scratch runs only now and then: a
// ship that cannot be saved would otherwise spend the whole budget each tick.
// While a platform is chased the last course, made before it came into
// sight, is not tried.
bool Replan(Planner &p, const Flight &now, std::vector<Keys> *best) {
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
      search.planner = &p;
      search.target = target;
      search.warm = attempt == 0 ? &p.plan : nullptr;
      search.budget = attempt == 0 ? kWarmBudget : kColdBudget;
      if (spans.empty() && platforms)
        spans = PlatformSpans(p.setting, now, target, kPlanTicks + kSpanTicks);
      search.spans = &spans;
      if (Find(p, search, now)) {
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

void StartPlanner(Planner &planner, int cruise) {
  ForgetRock();
  planner.setting = CaptureSetting();
  planner.cruise = std::clamp(cruise, planner.setting.minspeed, planner.setting.maxspeed);
  planner.plan.clear();
  planner.holduntil = 0;
  planner.holdtarget = planner.cruise;
  planner.tick = 0;
  planner.nodes = 0;
  planner.lostcourse = 0;
  planner.failing = 0;
  TracePassage(planner, (Ship.y + planner.setting.shiph / 2.0) / 16.0);
  planner.platformcolumn.assign(LEVEL_COLUMNS, 0);
  for (int c = 0; c < LEVEL_COLUMNS; c++) {
    for (int r = 0; r < LEVEL_ROWS; r++) {
      int code = MapGetBlock(c, r)->uservalue1;
      if (code == SPAWN_PLATFORM_DOWN || code == SPAWN_PLATFORM_UP) planner.platformcolumn[c] = 1;
    }
  }
}

Keys NextKeys(Planner &planner, const Flight &now) {
  ForgetRock();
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
