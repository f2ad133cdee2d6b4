// The game's nine sound effects, synthesised from fixed seeds.
#ifndef VORTANA_TOOLS_EFFECTS_H
#define VORTANA_TOOLS_EFFECTS_H

#include <array>

#include "synth.h"

constexpr int kEffectRate = 22050;  // samples per second of every effect
constexpr int kEffectCount = 9;

// One effect: the data-file object it becomes, its name and its maker.
struct EffectInfo {
  int object;
  const char *name;
  synth::Buffer (*make)(void);
};

// The effects for data-file objects 1 to 9, in order.
const std::array<EffectInfo, kEffectCount> &EffectTable(void);

#endif
