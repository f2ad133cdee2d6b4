// XM serialisation, field by field in the order FastTracker 2 reads them.
#include "xmwriter.h"

#include <algorithm>

namespace xm {

namespace {

// Turns a Module into the bytes of an XM file by appending fields to one string, low byte first.
// Nothing is patched afterwards, so each size is a constant or is worked out before the data it
// describes. Validate walks the module and returns the first problem as text; Serialize writes the
// header, then the patterns, then the instruments, and makes no checks of its own. The writers
// lean on the limits Validate enforces, since Put8 and Put16 silently drop bits that do not fit.
void Put8(std::string &out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }

void Put16(std::string &out, uint32_t v) {
  Put8(out, v);
  Put8(out, v >> 8);
}

void Put32(std::string &out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}

// A text field of fixed width, padded with zeros and cut if too long.
void PutText(std::string &out, const std::string &text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  out += field;
}

std::string ValidateCells(const Module &m, const Pattern &p) {
  for (const Cell &c : p.cells) {
    // The limit of 97 also keeps bit 7 of a note clear. PutCell relies on that: a plain cell
    // starts with its note, and a set bit 7 marks a mask byte instead.
    if (c.note > kNoteOff) return "a note beyond B-7";
    // Instrument numbers are 1-based, so a number equal to the count is the last valid one; 0
    // passes as none.
    if (c.instrument > m.instruments.size()) return "a cell names an instrument that does not exist";
    if (c.volume != 0 && c.volume < 0x10) return "a volume column byte below 0x10";
  }
  return "";
}

std::string ValidateEnvelope(const Envelope &e) {
  int n = static_cast<int>(e.points.size());
  if (n > kMaxEnvelopePoints) return "an envelope with more than 12 points";
  for (int i = 0; i < n; i++) {
    if (e.points[i].second > 64) return "an envelope value above 64";
    if (i > 0 && e.points[i].first <= e.points[i - 1].first) return "envelope ticks not rising";
  }
  // An index of -1 means unused and passes. Without points n is 0, so an index of 0 or more is
  // refused.
  for (int index : {e.sustain, e.loop_start, e.loop_end})
    if (index >= n) return "an envelope point index beyond its points";
  return "";
}

std::string ValidateInstrument(const Instrument &ins) {
  const Sample &s = ins.sample;
  if (s.data.empty()) return "an instrument without sample data";
  if (s.loop_length && s.loop_start + s.loop_length > s.data.size()) return "a loop beyond its sample";
  if (s.volume > 64) return "a sample volume above 64";
  std::string e = ValidateEnvelope(ins.volume);
  return e.empty() ? ValidateEnvelope(ins.panning) : e;
}

void PutHeader(std::string &out, const Module &m) {
  out += "Extended Module: ";
  PutText(out, m.name, 20);
  Put8(out, 0x1A);
  PutText(out, "vortana musicgen", 20);
  Put16(out, 0x0104);
  // This field, eight 16-bit fields and the order table: 4 + 16 + 256 = 276.
  Put32(out, 276);  // header size, counted from this field
  Put16(out, static_cast<uint32_t>(m.order.size()));
  Put16(out, static_cast<uint32_t>(m.restart));
  Put16(out, static_cast<uint32_t>(m.channels));
  Put16(out, static_cast<uint32_t>(m.patterns.size()));
  Put16(out, static_cast<uint32_t>(m.instruments.size()));
  Put16(out, 1);  // linear frequency table
  Put16(out, static_cast<uint32_t>(m.speed));
  Put16(out, static_cast<uint32_t>(m.bpm));
  // The table has a fixed length whatever the order count, so the rest is filled with zeros.
  for (size_t i = 0; i < 256; i++) Put8(out, i < m.order.size() ? m.order[i] : 0);
}

// A cell in the packed form: a mask byte naming the fields that follow,
// unless all five are present, which are then written plain.
void PutCell(std::string &out, const Cell &c) {
  uint8_t mask = 0x80;
  if (c.note) mask |= 1;
  if (c.instrument) mask |= 2;
  if (c.volume) mask |= 4;
  if (c.effect) mask |= 8;
  if (c.param) mask |= 16;
  // All five bits give 0x9F, and leaving the mask out then holds the cell to five bytes. Note 49
  // with instrument 1 alone becomes 0x83, 49, 1; an empty cell is the single byte 0x80.
  if (mask != 0x9F) Put8(out, mask);
  if (mask & 1) Put8(out, c.note);
  if (mask & 2) Put8(out, c.instrument);
  if (mask & 4) Put8(out, c.volume);
  if (mask & 8) Put8(out, c.effect);
  if (mask & 16) Put8(out, c.param);
}

void PutPattern(std::string &out, const Pattern &p) {
  // Packed apart first, because the byte count goes out ahead of the cells. At the validated
  // limits that is at most 256 x 32 x 5 = 40960 bytes, which fits the 16-bit field.
  std::string packed;
  for (const Cell &c : p.cells) PutCell(packed, c);
  Put32(out, 9);  // pattern header size
  Put8(out, 0);   // packing type
  Put16(out, static_cast<uint32_t>(p.rows));
  Put16(out, static_cast<uint32_t>(packed.size()));
  out += packed;
}

// Writes all 12 point slots, 48 bytes, however few are used, so the fields after them stay at
// fixed offsets.
void PutEnvelopePoints(std::string &out, const Envelope &e) {
  for (int i = 0; i < kMaxEnvelopePoints; i++) {
    bool used = i < static_cast<int>(e.points.size());
    Put16(out, used ? e.points[i].first : 0);
    Put16(out, used ? e.points[i].second : 0);
  }
}

uint8_t EnvelopeType(const Envelope &e) {
  if (e.points.empty()) return 0;
  // Bit 0 switches the envelope on. A sustain point alone gives 3, sustain and loop together 7; a
  // loop with only one end set is not flagged.
  return static_cast<uint8_t>(1 | (e.sustain >= 0 ? 2 : 0) | (e.loop_start >= 0 && e.loop_end >= 0 ? 4 : 0));
}

void PutSampleHeader(std::string &out, const Instrument &ins) {
  const Sample &s = ins.sample;
  Put32(out, static_cast<uint32_t>(s.data.size() * 2));
  // Lengths are in bytes here and samples take two each: a loop at 100 of length 50 is written as
  // 200 and 100.
  Put32(out, s.loop_length ? s.loop_start * 2 : 0);
  Put32(out, s.loop_length * 2);
  Put8(out, s.volume);
  // The cast keeps the two's complement bits, so -16 is stored as 0xF0.
  Put8(out, static_cast<uint8_t>(s.finetune));
  Put8(out, 0x10 | (s.loop_length ? 1 : 0));  // 16-bit, forward loop
  Put8(out, s.panning);
  Put8(out, static_cast<uint8_t>(s.relative_note));
  Put8(out, 0);
  PutText(out, ins.name, 22);
}

void PutInstrument(std::string &out, const Instrument &ins) {
  Put32(out, 263);  // instrument header size
  PutText(out, ins.name, 22);
  Put8(out, 0);
  Put16(out, 1);    // one sample
  Put32(out, 40);   // sample header size
  for (int i = 0; i < 96; i++) Put8(out, 0);  // every note plays sample 0
  PutEnvelopePoints(out, ins.volume);
  PutEnvelopePoints(out, ins.panning);
  Put8(out, static_cast<uint32_t>(ins.volume.points.size()));
  Put8(out, static_cast<uint32_t>(ins.panning.points.size()));
  for (const Envelope *e : {&ins.volume, &ins.panning}) {
    // An unused index of -1 is written as 0 rather than 255; the type bytes below tell whether it
    // counts.
    Put8(out, static_cast<uint32_t>(std::max(e->sustain, 0)));
    Put8(out, static_cast<uint32_t>(std::max(e->loop_start, 0)));
    Put8(out, static_cast<uint32_t>(std::max(e->loop_end, 0)));
  }
  Put8(out, EnvelopeType(ins.volume));
  Put8(out, EnvelopeType(ins.panning));
  Put8(out, ins.vibrato_type);
  Put8(out, ins.vibrato_sweep);
  Put8(out, ins.vibrato_depth);
  Put8(out, ins.vibrato_rate);
  Put16(out, ins.fadeout);
  // The fields so far take 241 bytes, the size field included, and 241 + 22 = 263. A field added
  // above must come out of this padding.
  for (int i = 0; i < 22; i++) Put8(out, 0);  // reserved, up to the header size
  PutSampleHeader(out, ins);
  // Each value is stored as its difference from the one before, wrapped to 16 bits. From -30000 to
  // 30000 the step of 60000 is stored as -5536, and a reader adding in 16 bits wraps back to
  // 30000.
  int16_t previous = 0;
  for (int16_t v : ins.sample.data) {
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v - previous)));
    previous = v;
  }
}

}  // namespace

std::string Validate(const Module &m) {
  if (m.channels < 1 || m.channels > kMaxChannels) return "channel count out of 1..32";
  if (m.order.empty() || m.order.size() > 256) return "order table length out of 1..256";
  if (m.restart < 0 || m.restart >= static_cast<int>(m.order.size())) return "restart beyond the order table";
  if (m.patterns.empty() || m.patterns.size() > 256) return "pattern count out of 1..256";
  if (m.instruments.size() > 128) return "more than 128 instruments";
  if (m.speed < 1 || m.speed > 31 || m.bpm < 32 || m.bpm > 255) return "speed or tempo out of range";
  for (uint8_t o : m.order)
    if (o >= m.patterns.size()) return "an order entry names a pattern that does not exist";
  for (const Pattern &p : m.patterns) {
    if (p.rows < 1 || p.rows > 256) return "pattern rows out of 1..256";
    // PutPattern writes the row count from rows but the data from cells, so the two have to agree.
    if (p.cells.size() != static_cast<size_t>(p.rows * m.channels)) return "pattern cells do not match rows x channels";
    std::string e = ValidateCells(m, p);
    if (!e.empty()) return e;
  }
  for (const Instrument &ins : m.instruments) {
    std::string e = ValidateInstrument(ins);
    if (!e.empty()) return ins.name + ": " + e;
  }
  return "";
}

std::string Serialize(const Module &m) {
  std::string out;
  PutHeader(out, m);
  for (const Pattern &p : m.patterns) PutPattern(out, p);
  for (const Instrument &ins : m.instruments) PutInstrument(out, ins);
  return out;
}

}  // namespace xm
