// Writes FastTracker 2 extended modules (XM, version 0x0104): header, order
// table, packed patterns, instruments with volume and panning envelopes and
// auto-vibrato, and 16-bit delta-encoded samples.
#ifndef VORTANA_TOOLS_XMWRITER_H
#define VORTANA_TOOLS_XMWRITER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xm {

constexpr uint8_t kNoteOff = 97;     // the key-off "note"
constexpr int kMaxChannels = 32;
constexpr int kMaxEnvelopePoints = 12;

// One cell of a pattern; zero fields are left out of the packed data.
struct Cell {
  uint8_t note = 0;        // 1 = C-0 .. 96 = B-7, kNoteOff, 0 = none
  uint8_t instrument = 0;  // 1-based, 0 = none
  uint8_t volume = 0;      // volume column: 0x10 + 0..64 sets the volume
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct Pattern {
  int rows = 64;
  std::vector<Cell> cells;  // rows x channels, row-major
};

// Points are (tick, value 0..64); sustain and loop are point indices or -1.
struct Envelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;
  int sustain = -1;
  int loop_start = -1;
  int loop_end = -1;
};

struct Sample {
  std::vector<int16_t> data;
  uint32_t loop_start = 0;   // in samples
  uint32_t loop_length = 0;  // in samples; 0 = no loop
  uint8_t volume = 64;
  int8_t finetune = 0;       // 1/128 semitone
  uint8_t panning = 128;
  int8_t relative_note = 0;  // semitones
};

struct Instrument {
  std::string name;
  Sample sample;
  Envelope volume;
  Envelope panning;
  uint16_t fadeout = 0;
  uint8_t vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
};

struct Module {
  std::string name;
  int channels = 8;
  int speed = 6;  // ticks per row
  int bpm = 125;
  int restart = 0;
  std::vector<uint8_t> order;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

// Checks the limits of the format (channels, rows, orders, pattern numbers,
// envelope points, note and instrument numbers); an empty string when the
// module can be written, otherwise what is wrong.
std::string Validate(const Module &module);
// The module as the bytes of an XM file. The module must validate.
std::string Serialize(const Module &module);

}  // namespace xm

#endif
