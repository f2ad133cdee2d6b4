// Cave ids, the classic cave's file and a small keep of carved caves: a
// carving takes a good tenth of a second and a day's cave is flown by
// everyone, so the caves flown last stay in memory.
#include "caves.h"

#include <algorithm>
#include <mutex>

#include "core/cave/carve.h"
#include "core/level/tilemap.h"
#include "core/run/run.h"

namespace board {

namespace {

// Comfortably more than any level the game writes (about 1 MB).
const size_t kLevelMaxBytes = 16 * 1024 * 1024;
// Carved caves kept in memory, about 1 MB each.
const size_t kKeptCaves = 8;

std::shared_ptr<const Level> classic;
std::mutex keeping;
std::vector<std::pair<uint32_t, std::shared_ptr<const Level>>> kept;  // the latest first

// The level file as the game reads it, held to the board's own bound.
bool ReadLevelFile(const std::string &path, std::vector<uint8_t> *bytes, std::string *reason) {
  MapError error;
  if (MapReadFile(path.c_str(), bytes, &error) != 0) {
    *reason = path + ": " + MapErrorText(error);
    return false;
  }
  if (bytes->size() > kLevelMaxBytes) {
    *reason = path + " is larger than a level";
    return false;
  }
  return true;
}

std::shared_ptr<const Level> Carve(uint32_t seed, std::string *reason) {
  level::Carving carving = level::CarveCave(seed, level::kGeneratorVersion);
  if (carving.bytes.empty()) {
    *reason = "cave " + std::to_string(seed) + " cannot be carved";
    return nullptr;
  }
  auto made = std::make_shared<Level>();
  made->hash = HashBytes(carving.bytes.data(), carving.bytes.size());
  made->bytes = std::move(carving.bytes);
  return made;
}

}  // namespace

bool ParseCave(const std::string &id, Cave *cave) {
  if (id == "classic") {
    *cave = Cave{};
    return true;
  }
  if (id.size() < 5 || id.size() > 12 || id.compare(0, 4, "cave") != 0) return false;
  std::string digits = id.substr(4);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  uint64_t seed = std::stoull(digits);
  if (seed > level::kSeedMax) return false;
  cave->seeded = true;
  cave->seed = static_cast<uint32_t>(seed);
  return true;
}

std::string CaveId(const Cave &cave) {
  return cave.seeded ? "cave" + std::to_string(cave.seed) : "classic";
}

int CaveGenerator(void) { return level::kGeneratorVersion; }

bool OpenLevels(const std::string &gamedir, std::string *reason) {
  auto level = std::make_shared<Level>();
  if (!ReadLevelFile(gamedir + "/Map.FMP", &level->bytes, reason)) return false;
  level->hash = HashBytes(level->bytes.data(), level->bytes.size());
  classic = level;
  return true;
}

std::shared_ptr<const Level> CaveLevel(const Cave &cave, std::string *reason) {
  if (!cave.seeded) {
    if (!classic) *reason = "the classic cave is not loaded";
    return classic;
  }
  {
    std::lock_guard<std::mutex> hold(keeping);
    for (size_t i = 0; i < kept.size(); i++) {
      if (kept[i].first != cave.seed) continue;
      std::rotate(kept.begin(), kept.begin() + i, kept.begin() + i + 1);
      return kept.front().second;
    }
  }
  std::shared_ptr<const Level> carved = Carve(cave.seed, reason);
  if (!carved) return nullptr;
  std::lock_guard<std::mutex> hold(keeping);
  kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const auto &k) { return k.first == cave.seed; }),
             kept.end());
  kept.insert(kept.begin(), {cave.seed, carved});
  if (kept.size() > kKeptCaves) kept.pop_back();
  return carved;
}

}  // namespace board
