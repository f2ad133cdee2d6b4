// Turns a cave layout into the map the game loads: block graphics, block
// records with their flags and spawn codes, animations and both layers.
#ifndef VORTANA_LEVEL_ASSEMBLE_H
#define VORTANA_LEVEL_ASSEMBLE_H

#include <cstdint>

#include "core/level/fmpwriter.h"
#include "core/cave/layout.h"
#include "core/cave/passage.h"

namespace level {

// Block records of the bonuses, fixed by the game, and the bonus kind each
// carries.
constexpr int kBonusBlocks[5] = {834, 836, 838, 839, 847};
constexpr int kBonusKinds[5] = {SPAWN_INVINCIBILITY, SPAWN_SHIELD, SPAWN_TRANSPARENCY, SPAWN_NOGRAVITY, SPAWN_REVGRAVITY};
constexpr int kMinBlockRecords = 848;
constexpr uint8_t kFlagMasked = 0x10, kFlagOpen = 0x20;

fmp::Map AssembleMap(const Layout &layout, uint64_t seed);

// What the passage check reads from a map: open cells of layer 1 (an animated
// cell is open only when every frame is) and the platform codes.
PassageGrid GridOfMap(const fmp::Map &map);

}  // namespace level

#endif
