// The caves a board ranks and their levels: the classic cave, the shipped
// Map.FMP of the game folder, and the caves carved from seeds 0 to
// CAVE_SEED_MAX. A cave's id is "classic" or "cave" and its seed in
// decimal without leading zeros ("cave12345678"), as the game names its
// tables.
#ifndef VORTANA_BOARD_CAVES_H
#define VORTANA_BOARD_CAVES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace board {

struct Cave {
  bool seeded = false;
  uint32_t seed = 0;  // 0 for the classic cave
};

// A cave's id read back; false for anything that is not one, exactly.
bool ParseCave(const std::string &id, Cave *cave);
std::string CaveId(const Cave &cave);
inline bool operator==(const Cave &a, const Cave &b) { return a.seeded == b.seeded && a.seed == b.seed; }

// The cave generator's version that carves the seeded caves here.
int CaveGenerator(void);

struct Level {
  std::vector<uint8_t> bytes;  // the FMP file
  uint64_t hash = 0;           // HashBytes of the bytes, as runs record it
};

// Reads the classic cave from the game folder. False with a reason.
bool OpenLevels(const std::string &gamedir, std::string *reason);

// The level of a cave; seeded ones are carved, and the last few kept in
// memory. Null with a reason when it cannot be had. Any thread may call it.
std::shared_ptr<const Level> CaveLevel(const Cave &cave, std::string *reason);

}  // namespace board

#endif
