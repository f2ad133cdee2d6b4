// The music generator's parts: XM packing read back by an independent
// unpacker, the format's limits, tuning heard through DUMB, seamless
// instrument loops, and the composition helpers.
#include <dumb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "compose.h"
#include "instruments.h"
#include "xmwriter.h"

namespace {

constexpr size_t kFirstPattern = 60 + 276;  // fixed header, then the song header

uint32_t Le(const std::string &b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
  return v;
}

// A looped sine sample of whole periods: period samples long per cycle.
xm::Instrument SineInstrument(int period, int cycles) {
  xm::Instrument ins;
  ins.name = "sine";
  for (int i = 0; i < period * cycles; i++)
    ins.sample.data.push_back(static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * i / period))));
  ins.sample.loop_length = static_cast<uint32_t>(ins.sample.data.size());
  return ins;
}

xm::Module OneNoteModule(xm::Instrument ins, uint8_t note) {
  xm::Module m;
  m.name = "test";
  m.channels = 2;
  m.order = {0};
  xm::Pattern p;
  p.rows = 64;
  p.cells.assign(64 * 2, xm::Cell());
  p.cells[0].note = note;
  p.cells[0].instrument = 1;
  m.patterns.push_back(p);
  m.instruments.push_back(std::move(ins));
  return m;
}

// Frequency of the left channel from its rising zero crossings, between 0.2
// and 1.2 seconds of a DUMB rendering at 44.1 kHz.
double RenderedFrequency(const xm::Module &m) {
  std::string bytes = xm::Serialize(m);
  DUMBFILE *f = dumbfile_open_memory(bytes.data(), static_cast<long>(bytes.size()));
  DUH *duh = f ? dumb_read_xm(f) : nullptr;
  if (f) dumbfile_close(f);
  if (!duh) return -1.0;
  DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 2, 0);
  std::vector<int16_t> s(2 * 44100 * 6 / 5);
  long n = duh_render(sr, 16, 0, 1.0f, 65536.0f / 44100, static_cast<long>(s.size() / 2), s.data());
  duh_end_sigrenderer(sr);
  unload_duh(duh);
  double first = -1, last = -1;
  int crossings = 0;
  for (long i = 44100 / 5; i + 1 < n; i++) {
    double a = s[2 * i], b = s[2 * i + 2];
    if (a < 0 && b >= 0) {
      double t = i + a / (a - b);
      if (first < 0) first = t;
      last = t;
      crossings++;
    }
  }
  return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0.0;
}

class MusicTools : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dumb_register_stdfiles(); }
};

// A sample whose pitch is known plays every written note at concert pitch
// (A-4 = 440 Hz), and a drum tuned to its rate plays C-4 at that rate.
TEST_F(MusicTools, TunedSamplesPlayAtConcertPitchInDumb) {
  struct Case {
    const char *note;
    uint8_t xm_note;
    double hz;
  };
  const Case cases[] = {{"A-4", 58, 440.0}, {"C-5", 61, 523.251}, {"A-2", 34, 110.0}, {"E-6", 77, 1318.51}};
  xm::Instrument sine = SineInstrument(168, 200);  // 262.5 Hz at 44.1 kHz
  instruments::TuneToPitch(sine.sample, 44100, 44100.0 / 168);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_NEAR(RenderedFrequency(OneNoteModule(sine, c.xm_note)), c.hz, c.hz * 0.001);
  }
  xm::Instrument drum = SineInstrument(22, 1000);  // 1002.3 Hz at 22.05 kHz
  instruments::TuneToRate(drum.sample, 22050);
  EXPECT_NEAR(RenderedFrequency(OneNoteModule(drum, 49)), 22050.0 / 22, 1.0);
  EXPECT_NEAR(RenderedFrequency(OneNoteModule(drum, 61)), 2 * 22050.0 / 22, 2.0);
}

// Unpacks pattern data as the format describes it, independently of the
// writer: a byte with the top bit set says which fields follow, any other
// byte starts a plain five-byte cell.
std::vector<xm::Cell> Unpack(const std::string &b, size_t at, size_t size) {
  std::vector<xm::Cell> cells;
  size_t end = at + size;
  while (at < end) {
    xm::Cell c;
    uint8_t mask = static_cast<uint8_t>(b.at(at));
    if (mask & 0x80) {
      at++;
    } else {
      mask = 0x1F;
    }
    uint8_t *fields[5] = {&c.note, &c.instrument, &c.volume, &c.effect, &c.param};
    for (int k = 0; k < 5; k++)
      if (mask & (1 << k)) *fields[k] = static_cast<uint8_t>(b.at(at++));
    cells.push_back(c);
  }
  return cells;
}

TEST_F(MusicTools, PackedCellsReadBackAsWritten) {
  const xm::Cell cases[] = {
      {0, 0, 0, 0, 0},        {49, 0, 0, 0, 0},    {0, 1, 0, 0, 0},     {0, 0, 0x30, 0, 0},
      {0, 0, 0, 0x0F, 0},     {0, 0, 0, 0, 0x7F},  {58, 1, 0x50, 8, 0}, {97, 0, 0, 0, 0},
      {96, 1, 0x10, 0x0C, 64}, {1, 1, 0x40, 0x08, 0xFF},
  };
  xm::Module m = OneNoteModule(SineInstrument(100, 2), 49);
  m.patterns[0].rows = 5;
  m.patterns[0].cells.assign(std::begin(cases), std::end(cases));
  ASSERT_EQ(xm::Validate(m), "");
  std::string b = xm::Serialize(m);
  ASSERT_EQ(Le(b, kFirstPattern, 4), 9u);
  EXPECT_EQ(Le(b, kFirstPattern + 5, 2), 5u);
  size_t packed = Le(b, kFirstPattern + 7, 2);
  std::vector<xm::Cell> back = Unpack(b, kFirstPattern + 9, packed);
  ASSERT_EQ(back.size(), std::size(cases));
  for (size_t i = 0; i < back.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].note, cases[i].note);
    EXPECT_EQ(back[i].instrument, cases[i].instrument);
    EXPECT_EQ(back[i].volume, cases[i].volume);
    EXPECT_EQ(back[i].effect, cases[i].effect);
    EXPECT_EQ(back[i].param, cases[i].param);
  }
  EXPECT_EQ(b.at(kFirstPattern + 9), '\x80') << "an empty cell is one mask byte";
}

// After the patterns: the instrument header of 263 bytes, one sample header
// with lengths in bytes, and the 16-bit data as differences, which add up
// to the original sample again; nothing follows.
TEST_F(MusicTools, SampleDataIsDeltaEncodedAfterItsHeaders) {
  xm::Instrument ins = SineInstrument(50, 3);
  ins.sample.data[7] = -32768;
  ins.sample.data[8] = 32767;  // the largest jump wraps around in 16 bits
  ins.sample.loop_start = 50;
  ins.sample.loop_length = 100;
  xm::Module m = OneNoteModule(ins, 49);
  std::string b = xm::Serialize(m);
  size_t at = kFirstPattern + 9 + Le(b, kFirstPattern + 7, 2);
  ASSERT_EQ(Le(b, at, 4), 263u);
  EXPECT_EQ(Le(b, at + 27, 2), 1u);  // samples in the instrument
  size_t sh = at + 263;
  EXPECT_EQ(Le(b, sh, 4), 300u);
  EXPECT_EQ(Le(b, sh + 4, 4), 100u);
  EXPECT_EQ(Le(b, sh + 8, 4), 200u);
  EXPECT_EQ(static_cast<uint8_t>(b.at(sh + 14)), 0x11) << "16-bit, forward loop";
  size_t data = sh + 40;
  ASSERT_EQ(b.size(), data + 300);
  int16_t value = 0;
  for (size_t i = 0; i < ins.sample.data.size(); i++) {
    value = static_cast<int16_t>(value + static_cast<int16_t>(Le(b, data + 2 * i, 2)));
    ASSERT_EQ(value, ins.sample.data[i]) << "sample " << i;
  }
}

TEST_F(MusicTools, ValidateRejectsWhatTheFormatCannotHold) {
  using Break = std::function<void(xm::Module &)>;
  const std::pair<const char *, Break> cases[] = {
      {"no channels", [](xm::Module &m) { m.channels = 0; }},
      {"33 channels", [](xm::Module &m) { m.channels = 33; }},
      {"no orders", [](xm::Module &m) { m.order.clear(); }},
      {"order of a missing pattern", [](xm::Module &m) { m.order = {0, 1}; }},
      {"restart past the orders", [](xm::Module &m) { m.restart = 1; }},
      {"zero rows", [](xm::Module &m) { m.patterns[0].rows = 0; }},
      {"cells not rows x channels", [](xm::Module &m) { m.patterns[0].cells.pop_back(); }},
      {"missing instrument", [](xm::Module &m) { m.patterns[0].cells[3].instrument = 2; }},
      {"note past B-7", [](xm::Module &m) { m.patterns[0].cells[3].note = 98; }},
      {"volume byte below 0x10", [](xm::Module &m) { m.patterns[0].cells[3].volume = 5; }},
      {"13 envelope points", [](xm::Module &m) { for (uint16_t i = 0; i < 13; i++) m.instruments[0].volume.points.push_back({i, 0}); }},
      {"envelope going back", [](xm::Module &m) { m.instruments[0].volume.points = {{4, 10}, {2, 20}}; }},
      {"envelope above 64", [](xm::Module &m) { m.instruments[0].volume.points = {{0, 65}}; }},
      {"sustain past the points", [](xm::Module &m) { m.instruments[0].volume = {{{0, 64}}, 1}; }},
      {"loop past the sample", [](xm::Module &m) { m.instruments[0].sample.loop_start = 1; }},
      {"empty sample", [](xm::Module &m) { m.instruments[0].sample.data.clear(); }},
      {"sample volume 65", [](xm::Module &m) { m.instruments[0].sample.volume = 65; }},
      {"speed 0", [](xm::Module &m) { m.speed = 0; }},
      {"tempo 31", [](xm::Module &m) { m.bpm = 31; }},
  };
  xm::Module good = OneNoteModule(SineInstrument(100, 2), 49);
  EXPECT_EQ(xm::Validate(good), "");
  for (const auto &c : cases) {
    xm::Module m = good;
    c.second(m);
    EXPECT_NE(xm::Validate(m), "") << c.first;
  }
}

// Every looped instrument runs from the end of its loop into the start
// without a jump beyond the loop's own largest step: no click per period.
TEST_F(MusicTools, InstrumentLoopsAreSeamless) {
  const std::pair<const char *, xm::Instrument (*)(void)> looped[] = {
      {"bass", instruments::Bass}, {"pad", instruments::Pad},         {"lead", instruments::Lead},
      {"brass", instruments::Brass}, {"strings", instruments::Strings},
  };
  for (const auto &c : looped) {
    SCOPED_TRACE(c.first);
    xm::Instrument ins = c.second();
    const std::vector<int16_t> &d = ins.sample.data;
    ASSERT_GT(ins.sample.loop_length, 100u);
    size_t start = ins.sample.loop_start, end = start + ins.sample.loop_length;
    ASSERT_EQ(end, d.size());
    int largest = 0;
    for (size_t i = start + 1; i < end; i++) largest = std::max(largest, std::abs(d[i] - d[i - 1]));
    EXPECT_LE(std::abs(d[start] - d[end - 1]), largest);
    // The slope carries on too: the step across the seam is close to the
    // step before it.
    int before = d[end - 1] - d[end - 2], across = d[start] - d[end - 1];
    EXPECT_LE(std::abs(across - before), largest / 4 + 64);
  }
}

TEST_F(MusicTools, NoteNamesChordsAndVoicings) {
  const std::pair<const char *, int> notes[] = {{"A4", 69}, {"C4", 60}, {"C#5", 73}, {"Bb3", 58},
                                                {"B#3", 60}, {"Cb4", 59}, {"G9", 127}, {"H4", -1},
                                                {"A", -1},   {"A45", -1}, {"", -1}};
  for (const auto &n : notes) EXPECT_EQ(compose::Midi(n.first), n.second) << n.first;

  compose::Chord chord;
  ASSERT_TRUE(compose::ParseChord("F#m7", &chord));
  EXPECT_EQ(chord.root, 6);
  EXPECT_EQ(chord.intervals, (std::vector<int>{0, 3, 7, 10}));
  ASSERT_TRUE(compose::ParseChord("Bb", &chord));
  EXPECT_EQ(chord.root, 10);
  EXPECT_FALSE(compose::ParseChord("Xm", &chord));
  EXPECT_FALSE(compose::ParseChord("Cmaj9", &chord));

  // From C major in root position, F major keeps C and moves the others up
  // by a step: C4 F4 A4.
  ASSERT_TRUE(compose::ParseChord("F", &chord));
  EXPECT_EQ(compose::Voice(chord, {60, 64, 67}, 55, 74, 3), (std::vector<int>{60, 65, 69}));
  std::vector<int> first = compose::Voice(chord, {}, 55, 74, 3);
  ASSERT_EQ(first.size(), 3u);
  for (int p : first) EXPECT_TRUE(p >= 55 && p <= 74);
}

TEST_F(MusicTools, PhrasesLandOnTheirRowsAndMistakesAreReported) {
  compose::Song song;
  compose::StartSong(song, "t", 4, 6, 125);
  song.pan = {10, 20, 30, 40};
  int p = compose::AddPattern(song, 16);
  EXPECT_EQ(compose::Phrase(song, {p, 2, 4, 1, 40, 12}, 2, "A4 . - C5"), 8);
  const xm::Cell *row = &song.module.patterns[p].cells[0];
  EXPECT_EQ(row[4 * 4 + 2].note, 58 + 12);
  EXPECT_EQ(row[4 * 4 + 2].volume, 0x10 + 40);
  EXPECT_EQ(row[4 * 4 + 2].param, 30) << "the channel's panning goes with every note";
  EXPECT_EQ(row[6 * 4 + 2].note, 0);
  EXPECT_EQ(row[8 * 4 + 2].note, xm::kNoteOff);
  EXPECT_EQ(row[10 * 4 + 2].note, 61 + 12);
  EXPECT_TRUE(song.error.empty());

  compose::Phrase(song, {p, 0, 14, 1, 40}, 1, "A4 A4 A4");
  EXPECT_NE(song.error, "") << "a phrase running past the pattern";
  song.error.clear();
  compose::Phrase(song, {p, 0, 0, 1, 40}, 1, "A4 Q4");
  EXPECT_NE(song.error, "") << "not a note";
  song.error.clear();
  compose::Hits(song, {p, 1, 0, 1, 40}, 60, "X.?.");
  EXPECT_NE(song.error, "") << "not a drum hit";
  song.error.clear();
  compose::Phrase(song, {p, 0, 0, 1, 40, 60}, 1, "A4");
  EXPECT_NE(song.error, "") << "a pitch past B-7";

  compose::Song harmony;
  EXPECT_EQ(compose::ThirdBelow(harmony, "C5 E5 . G5 - C#5 B4", 0), "A4 C5 . E5 - A4 G4 ");
  EXPECT_EQ(compose::ThirdBelow(harmony, "D5 F#5 A5", 2), "B4 D5 F#5 ");
  EXPECT_TRUE(harmony.error.empty());
}

}  // namespace
