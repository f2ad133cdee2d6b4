// Golden runs: checkpoints, scenarios and check files (see golden.h).
#include "golden.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/world/gamerun.h"

namespace golden {

namespace {

// Follows a game tick by tick, notes the scenarios it shows and hashes the world at intervals,
// then writes, reads and compares those notes as text. A flight takes StartWatch, one WatchTick
// after each PlayTick, then EndWatch. The Watch keeps the state from before the tick, so events
// are told from what changed across it. WatchRunAgain drives this sequence from a run's recorded
// inputs. The names here are indexed by Scenario, so their order must follow the enum.
const std::array<const char *, SCENARIOS> kNames = {
    "completed",          "crash-rock",         "crash-platform",
    "bonus-invincibility", "bonus-shield",      "bonus-transparency",
    "bonus-nogravity",    "bonus-revgravity",   "fly-nogravity",
    "fly-revgravity",     "hand",               "bombwave",
};

// A check file is a few hundred lines; anything much larger is not one.
const std::streamsize kMaxCheckFile = 1 << 20;

// The bonus kind whose effect the ship has.
int KindOfEffect(int effect) {
  switch (effect) {
    case EFFECT_INVINCIBLE: return KIND_INVINCIBILITY;
    case EFFECT_SHIELD: return KIND_SHIELD;
    case EFFECT_TRANSPARENT: return KIND_TRANSPARENCY;
    case EFFECT_NOGRAVITY: return KIND_NOGRAVITY;
    case EFFECT_REVGRAVITY: return KIND_REVGRAVITY;
    // Seen takes 0 as no bonus effect and sets no bit for it.
    default: return 0;
  }
}

unsigned Bit(int scenario) { return 1u << scenario; }

// The state the next tick's scenarios are told from.
struct Before {
  int alive, bonus, bombwave;
  std::array<int, MAX_PLATFORMS> platforms;
};

Before Now(const World &w) {
  Before b{w.Ship.alive, w.Ship.bonus, w.bombwave, {}};
  for (int i = 0; i < MAX_PLATFORMS; i++) b.platforms[i] = w.Platform[i].state;
  return b;
}

// A platform hit in the tick starts flying off from where it was in play.
bool PlatformHit(const World &w, const std::array<int, MAX_PLATFORMS> &before) {
  for (int i = 0; i < MAX_PLATFORMS; i++)
    if (before[i] == STATE_ACTIVE && w.Platform[i].state == STATE_FLYING) return true;
  return false;
}

unsigned Seen(const World &w, const Before &b, int input, int result) {
  unsigned seen = 0;
  if (result == TICK_WON) seen |= Bit(SCENARIO_COMPLETED);
  // A ship no longer alive on the winning tick is not a crash. Otherwise a platform knocked out of
  // play in the same tick decides the case, and rock is what remains.
  if (b.alive && !w.Ship.alive && result != TICK_WON)
    seen |= Bit(PlatformHit(w, b.platforms) ? SCENARIO_CRASH_PLATFORM : SCENARIO_CRASH_ROCK);
  int kind = KindOfEffect(w.Ship.bonus);
  // Relies on the bonus scenarios and the KIND_* codes running in the same order: the kind one
  // above KIND_INVINCIBILITY sets the scenario one above SCENARIO_INVINCIBILITY. The effect is
  // read after the tick, so the tick that brings it already counts.
  if (kind) seen |= Bit(SCENARIO_INVINCIBILITY + kind - KIND_INVINCIBILITY);
  // Tested against the effect held before the tick, so thrust in the tick that brings the effect
  // does not count yet.
  if (b.alive && b.bonus == EFFECT_REVGRAVITY && (input & INPUT_THRUST))
    seen |= Bit(SCENARIO_FLY_REVGRAVITY);
  if ((input & INPUT_HAND) && w.vicioushand == 1) seen |= Bit(SCENARIO_HAND);
  // The flag from before the tick is used, so a wave that starts in this tick is not counted in
  // it.
  if (b.bombwave && w.bombwavecounter == 0) seen |= Bit(SCENARIO_BOMBWAVE);
  return seen;
}

// Up and down both count only once each was seen.
unsigned NoGravitySteering(const Before &b, int input) {
  // WatchTick gathers these bits over the whole flight: thrust on tick 10 gives 1, down on tick 50
  // gives 2, and together 3 sets the scenario.
  if (!b.alive || b.bonus != EFFECT_NOGRAVITY) return 0;
  return ((input & INPUT_THRUST) ? 1u : 0u) | ((input & INPUT_DOWN) ? 2u : 0u);
}

void TakeCheckpoint(Watch &watch, const World &w) {
  watch.checkpoints.push_back({watch.ticks, WorldHash(w)});
}

void Remember(Watch &watch, const World &w) {
  Before b = Now(w);
  watch.alive = b.alive;
  watch.bonus = b.bonus;
  watch.bombwave = b.bombwave;
  watch.platforms = b.platforms;
}

std::string Hex(uint64_t v) {
  char text[24];
  // Padded to 16 digits because ReadHash takes no other length.
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

bool ReadHash(const std::string &text, uint64_t *out) {
  // Sixteen digits of four bits each fill the 64-bit value exactly, so the shifts below lose
  // nothing.
  if (text.size() != 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    v = v << 4 | static_cast<uint64_t>(digit);
  }
  *out = v;
  return true;
}

bool ReadTick(const std::string &text, int *out) {
  // At most six digits keeps the value within 999999, so the sum cannot overflow an int before the
  // range check. Leading zeros count towards the six.
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > RUN_MAX_TICKS) return false;
  *out = v;
  return true;
}

// One line of a check file into *check; "" or what is wrong with it.
std::string ReadLine(const std::string &line, bool *coversread, CheckFile *check) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  if (word == "covers") {
    if (*coversread) return "a second covers line";
    *coversread = true;
    std::string names, why;
    std::getline(words, names);
    // An empty list of names is accepted and leaves no scenario bits.
    return ReadScenarios(names, &check->covers, &why) ? "" : why;
  }
  if (word != "checkpoint") return "neither a covers line nor a checkpoint";
  std::string tick, hash, extra;
  words >> tick >> hash >> extra;
  Checkpoint c{0, 0};
  // A word missing from the line leaves its string empty, which ReadTick and ReadHash refuse.
  if (!ReadTick(tick, &c.tick)) return "the tick is not a number from 0 to " + std::to_string(RUN_MAX_TICKS);
  if (!ReadHash(hash, &c.hash)) return "the hash is not 16 lower-case hexadecimal digits";
  if (!extra.empty()) return "more than a tick and a hash";
  // Strictly rising ticks are what lets CompareCheckpoints walk both lists once, forwards.
  if (!check->checkpoints.empty() && c.tick <= check->checkpoints.back().tick)
    return "the ticks do not increase";
  check->checkpoints.push_back(c);
  return "";
}

}  // namespace

const char *ScenarioName(int scenario) {
  return scenario >= 0 && scenario < SCENARIOS ? kNames[scenario] : "?";
}

bool ReadScenarios(const std::string &text, unsigned *bits, std::string *reason) {
  // With commas turned into spaces, word reading skips empty items: "hand,,bombwave" gives bits 10
  // and 11, which is 3072. The caller's bits are set only when every name is known.
  std::string spaced = text;
  for (char &c : spaced)
    if (c == ',') c = ' ';
  std::istringstream words(spaced);
  std::string word;
  unsigned result = 0;
  while (words >> word) {
    int found = -1;
    for (int s = 0; s < SCENARIOS; s++)
      if (word == kNames[s]) found = s;
    if (found < 0) {
      *reason = "no scenario is called \"" + word + "\"";
      return false;
    }
    result |= Bit(found);
  }
  *bits = result;
  return true;
}

std::string ScenarioList(unsigned bits) {
  std::string text;
  for (int s = 0; s < SCENARIOS; s++)
    if (bits & Bit(s)) text += (text.empty() ? "" : " ") + std::string(kNames[s]);
  return text;
}

void StartWatch(Watch &watch, const World &w) {
  watch = Watch{};
  // Gives the first WatchTick a state to compare with.
  Remember(watch, w);
  TakeCheckpoint(watch, w);
}

void WatchTick(Watch &watch, const World &w, int input, int result) {
  Before b{watch.alive, watch.bonus, watch.bombwave, watch.platforms};
  // Counted before the hash is taken, so a checkpoint's tick is the number of ticks already run.
  watch.ticks += 1;
  watch.seen |= Seen(w, b, input, result);
  watch.nogravity |= NoGravitySteering(b, input);
  if (watch.nogravity == 3u) watch.seen |= Bit(SCENARIO_FLY_NOGRAVITY);
  if (watch.ticks % kCheckEvery == 0) TakeCheckpoint(watch, w);
  // Must stay last: the checks above need the state from before this tick, which this call
  // overwrites.
  Remember(watch, w);
}

void EndWatch(Watch &watch, const World &w) {
  // A run whose length is a multiple of kCheckEvery already has its last checkpoint. A second one
  // for that tick would make a check file that ReadLine refuses.
  if (watch.checkpoints.empty() || watch.checkpoints.back().tick != watch.ticks)
    TakeCheckpoint(watch, w);
}

int WatchRunAgain(const RunRecord &run, const MapStore &level, RunRecord *outcome, Watch *watch,
                  std::string *why) {
  World w;
  if (StartRun(&w, run, level, why) != 0) return 1;
  *outcome = run;
  outcome->checkpoints.clear();
  StartWatch(*watch, w);
  int result = TICK_GOING;
  size_t ticks = 0;
  // Stops at the end of the inputs or as soon as a tick ends the game, whichever comes first.
  while (ticks < run.inputs.size() && result == TICK_GOING) {
    int input = run.inputs[ticks++];
    result = PlayTick(w, input, nullptr);
    if (run.format == RUN_FORMAT) RecordCheckpoint(outcome, w);
    WatchTick(*watch, w, input, result);
  }
  EndWatch(*watch, w);
  // Drops inputs after the tick that ended the game: 500 recorded inputs with an end on tick 480
  // leave 480.
  outcome->inputs.resize(ticks);
  EndRun(outcome, w, result);
  return 0;
}

bool WriteCheckFile(const std::string &path, const std::string &description, const Watch &watch,
                    std::string *reason) {
  std::ostringstream text;
  // The description must be a single line, since only its first line gets the # that makes
  // ReadCheckFile skip it.
  text << "# " << description << "\n"
       << "# The world's hash (WorldHash) after the ticks of each checkpoint.\n"
       << "covers " << ScenarioList(watch.seen) << "\n";
  for (const Checkpoint &c : watch.checkpoints) text << "checkpoint " << c.tick << " " << Hex(c.hash) << "\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text.str();
  // Closing flushes the buffered text, so a write that fails only then still shows in the test
  // below.
  out.close();
  if (!out) {
    *reason = "cannot write " + path;
    return false;
  }
  return true;
}

bool ReadCheckFile(const std::string &path, CheckFile *check, std::string *reason) {
  *check = CheckFile{};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *reason = "cannot read " + path;
    return false;
  }
  std::string bytes(static_cast<size_t>(kMaxCheckFile) + 1, '\0');
  in.read(&bytes[0], kMaxCheckFile + 1);
  // One byte more than the limit was asked for, so a file of exactly 1048576 bytes passes and a
  // longer one is noticed without reading it all.
  if (in.gcount() > kMaxCheckFile) {
    *reason = path + " is larger than a check file can be";
    return false;
  }
  bytes.resize(static_cast<size_t>(in.gcount()));
  std::istringstream lines(bytes);
  std::string line;
  bool coversread = false;
  // Skipped comments and blank lines are counted too, so the number reported is the line's place
  // in the file.
  for (int number = 1; std::getline(lines, line); number++) {
    if (line.empty() || line[0] == '#') continue;
    std::string why = ReadLine(line, &coversread, check);
    if (!why.empty()) {
      *reason = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  if (!coversread || check->checkpoints.empty()) {
    *reason = path + " lacks its covers line or its checkpoints";
    return false;
  }
  return true;
}

std::string CompareCheckpoints(const std::vector<Checkpoint> &recorded,
                               const std::vector<Checkpoint> &flown) {
  size_t f = 0;
  for (const Checkpoint &r : recorded) {
    while (f < flown.size() && flown[f].tick < r.tick) f++;
    // Checkpoints found only in the flown run are passed over. A recorded tick without a match
    // ends the comparison.
    if (f == flown.size() || flown[f].tick != r.tick) {
      int last = flown.empty() ? 0 : flown.back().tick;
      return "the checkpoint after tick " + std::to_string(r.tick) + " was not reached: the run " +
             "flown again ended after " + std::to_string(last) + " ticks";
    }
    if (flown[f].hash != r.hash)
      return "first difference at the checkpoint after tick " + std::to_string(r.tick) +
             ": world hash " + Hex(flown[f].hash) + ", recorded " + Hex(r.hash);
  }
  return "";
}

}  // namespace golden
