// Composition helpers: from names and text to cells of XM patterns.
#include "compose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace compose {

namespace {

void Fail(Song &song, const std::string &what) {
  if (song.error.empty()) song.error = what;
}

// Bounds check shared by the functions that write or read cells; nullptr means the mistake is
// already recorded, so callers just return.
xm::Cell *CellAt(Song &song, int pattern, int row, int channel) {
  if (pattern < 0 || pattern >= static_cast<int>(song.module.patterns.size())) {
    Fail(song, "no pattern " + std::to_string(pattern));
    return nullptr;
  }
  xm::Pattern &p = song.module.patterns[pattern];
  if (row < 0 || row >= p.rows || channel < 0 || channel >= song.module.channels) {
    Fail(song, "row " + std::to_string(row) + " channel " + std::to_string(channel) + " outside pattern " +
                   std::to_string(pattern));
    return nullptr;
  }
  // Cells lie row by row: with 8 channels, row 2 channel 3 is cell 19.
  return &p.cells[row * song.module.channels + channel];
}

int PitchClass(char letter) {
  // The cast is needed because toupper is undefined for negative char values. Lower-case letters
  // pass too.
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

// Reads a root letter and an optional sharp or flat at text[*at].
int ReadRoot(const std::string &text, size_t *at) {
  if (*at >= text.size()) return -1;
  int pc = PitchClass(text[(*at)++]);
  if (pc < 0) return -1;
  if (*at < text.size() && text[*at] == '#') {
    pc++;
    (*at)++;
  } else if (*at < text.size() && text[*at] == 'b') {
    pc--;
    (*at)++;
  }
  // Wraps both ways: Cb gives -1 and becomes 11, B# gives 12 and becomes 0. Midi relies on this to
  // spot the octave crossing.
  return (pc + 12) % 12;
}

std::vector<std::string> Tokens(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string token; in >> token;) out.push_back(token);
  return out;
}

// Cost of a voicing: movement from the previous chord, or for a first chord
// its distance from the middle of the range; spread is always discouraged.
double VoicingCost(const std::vector<int> &v, const std::vector<int> &previous, int low, int high) {
  // v must be sorted and not empty, so that back minus front is its spread. Example: from {60, 64,
  // 67} to {60, 65, 69} costs 0.3 * 9 for spread plus 0 + 1 + 2 for movement, 5.7 in all.
  double cost = 0.3 * (v.back() - v.front());
  // A previous chord with another number of tones cannot be compared tone by tone, so it counts as
  // no previous chord.
  if (previous.size() == v.size()) {
    for (size_t i = 0; i < v.size(); i++) cost += std::abs(v[i] - previous[i]);
  } else {
    double mean = 0.0;
    for (int p : v) mean += p;
    cost += std::fabs(mean / v.size() - (low + high) / 2.0);
  }
  return cost;
}

// Tries each pitch in low..high for tone k, then recurses for the next tone, so the work
// multiplies with every tone and octave. Entries of pcs must be 0..11 and low not negative, or the
// remainder test cannot match.
void SearchVoicings(const std::vector<int> &pcs, size_t k, std::vector<int> &chosen, const std::vector<int> &previous,
                    int low, int high, std::vector<int> *best, double *best_cost) {
  if (k == pcs.size()) {
    // Sorts a copy, since chosen must keep its order for the pop_back calls of the outer levels.
    std::vector<int> v = chosen;
    std::sort(v.begin(), v.end());
    // Two tones on one pitch are rejected, so a doubled tone has to land in another octave.
    if (std::adjacent_find(v.begin(), v.end()) != v.end()) return;
    double cost = VoicingCost(v, previous, low, high);
    // Strictly less, so among equal costs the first voicing found wins.
    if (cost < *best_cost) {
      *best_cost = cost;
      *best = v;
    }
    return;
  }
  for (int p = low; p <= high; p++) {
    if ((p % 12) != pcs[k]) continue;
    chosen.push_back(p);
    SearchVoicings(pcs, k + 1, chosen, previous, low, high, best, best_cost);
    chosen.pop_back();
  }
}

}  // namespace

// Must come before AddPattern, which sizes its cells by the channel count. Note indexes pan by
// channel, so pan needs an entry for each one; 128 is the centre.
void StartSong(Song &song, const char *name, int channels, int speed, int bpm) {
  song.module = xm::Module();
  song.module.name = name;
  song.module.channels = channels;
  song.module.speed = speed;
  song.module.bpm = bpm;
  song.pan.assign(channels, 128);
  song.error.clear();
}

int AddInstrument(Song &song, xm::Instrument instrument) {
  song.module.instruments.push_back(std::move(instrument));
  // The size after the push is the 1-based number, as instrument 0 in an XM cell means none.
  return static_cast<int>(song.module.instruments.size());
}

int AddPattern(Song &song, int rows) {
  xm::Pattern p;
  p.rows = rows;
  p.cells.assign(rows * song.module.channels, xm::Cell());
  song.module.patterns.push_back(p);
  return static_cast<int>(song.module.patterns.size()) - 1;
}

int Midi(const std::string &name) {
  size_t at = 0;
  int pc = ReadRoot(name, &at);
  // Exactly one digit must follow the root, so "C10", "C-1" and "C" are all malformed.
  if (pc < 0 || at + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[at]))) return -1;
  int octave = name[at] - '0';
  // B# and Cb cross the octave boundary.
  if (name[0] == 'B' && pc == 0) octave++;
  if (name[0] == 'C' && pc == 11) octave--;
  // Octave 4 starts at 60. Bb3 is 12 * 4 + 10 = 58; Cb4 has pitch class 11 with the octave lowered
  // to 3, giving 59, the same as B3.
  return 12 * (octave + 1) + pc;
}

void Note(Song &song, int pattern, int row, int channel, int midi, int instrument, int volume) {
  xm::Cell *cell = CellAt(song, pattern, row, channel);
  if (!cell) return;
  int note = midi - 11;  // A4 (MIDI 69) is the XM note A-4 (58)
  // Accepts MIDI 12 to 107. The cell is cleared only after this check, so a rejected pitch leaves
  // it as it was.
  if (note < 1 || note > 96) {
    Fail(song, "pitch " + std::to_string(midi) + " outside C-0..B-7");
    return;
  }
  *cell = xm::Cell();
  cell->note = static_cast<uint8_t>(note);
  cell->instrument = static_cast<uint8_t>(instrument);
  // XM volume column: 0x10 to 0x50 stand for volumes 0 to 64. Echo undoes this offset.
  if (volume >= 0) cell->volume = static_cast<uint8_t>(0x10 + std::min(volume, 64));
  cell->effect = 0x08;  // set panning: a new note otherwise takes the sample's
  cell->param = static_cast<uint8_t>(song.pan[channel]);
}

void Off(Song &song, int pattern, int row, int channel) {
  xm::Cell *cell = CellAt(song, pattern, row, channel);
  if (!cell) return;
  *cell = xm::Cell();
  cell->note = xm::kNoteOff;
}

int Phrase(Song &song, const Place &at, int step, const std::string &text) {
  std::vector<std::string> tokens = Tokens(text);
  for (size_t k = 0; k < tokens.size(); k++) {
    // The row comes from the token's index, so holds and malformed tokens still take up their step
    // and the rest stays in time.
    int row = at.row + static_cast<int>(k) * step;
    if (tokens[k] == ".") continue;
    if (tokens[k] == "-") {
      Off(song, at.pattern, row, at.channel);
      continue;
    }
    int midi = Midi(tokens[k]);
    if (midi < 0) {
      Fail(song, "not a note: \"" + tokens[k] + "\"");
      continue;
    }
    Note(song, at.pattern, row, at.channel, midi + at.transpose, at.instrument, at.volume);
  }
  // Counts every token, so a caller can add it to the row to continue: 8 tokens at step 2 give 16.
  return static_cast<int>(tokens.size()) * step;
}

void Hits(Song &song, const Place &at, int midi, const std::string &hits) {
  int row = at.row;
  for (char c : hits) {
    if (c == ' ') continue;
    // With at.volume 48, 'X' gives 48, 'x' 36 and 'o' 16. Both '.' and unknown characters give -1;
    // only the latter is an error, and both advance the row.
    int volume = c == 'X' ? at.volume : c == 'x' ? at.volume * 3 / 4 : c == 'o' ? at.volume / 3 : -1;
    if (volume >= 0) Note(song, at.pattern, row, at.channel, midi + at.transpose, at.instrument, volume);
    if (volume < 0 && c != '.') Fail(song, std::string("not a drum hit: '") + c + "'");
    row++;
  }
}

bool ParseChord(const std::string &name, Chord *chord) {
  static const std::pair<const char *, std::vector<int>> kQualities[] = {
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"sus4", {0, 5, 7}},     {"sus2", {0, 2, 7}},  {"dim", {0, 3, 6}},
      {"add9", {0, 4, 7, 14}},
  };
  size_t at = 0;
  int root = ReadRoot(name, &at);
  if (root < 0) return false;
  for (const auto &q : kQualities) {
    // Compares the whole rest of the name, so "m" cannot match "maj7" and the table's order does
    // not matter. On failure chord is left untouched.
    if (name.compare(at, std::string::npos, q.first) == 0) {
      chord->root = root;
      chord->intervals = q.second;
      return true;
    }
  }
  return false;
}

// A count above the number of intervals starts over from the root: four tones of a C major triad
// are pitch classes 0, 4, 7, 0. The result is empty when no voicing fits between low and high.
std::vector<int> Voice(const Chord &chord, const std::vector<int> &previous, int low, int high, int count) {
  std::vector<int> pcs;
  for (int i = 0; i < count && !chord.intervals.empty(); i++)
    pcs.push_back((chord.root + chord.intervals[i % chord.intervals.size()]) % 12);
  std::vector<int> chosen, best;
  double best_cost = 1e9;
  SearchVoicings(pcs, 0, chosen, previous, low, high, &best, &best_cost);
  return best;
}

void BassLine(Song &song, const Place &at, const Chord &chord, int low, const std::string &rhythm) {
  // The extra + 12 and % 12 are there because the C++ remainder keeps the sign. For root 9 and low
  // 28, -19 % 12 is -7, which becomes 5, so the root is 33.
  int root = low + ((chord.root - low) % 12 + 12) % 12 + at.transpose;
  int row = at.row;
  for (char c : rhythm) {
    if (c == ' ') continue;
    int offset = c == 'R' ? 0 : c == 'O' ? 12 : c == 'F' ? 7 : c == 'S' ? 10 : -1;
    if (offset >= 0) Note(song, at.pattern, row, at.channel, root + offset, at.instrument, at.volume);
    if (c == '-') Off(song, at.pattern, row, at.channel);
    if (offset < 0 && c != '-' && c != '.') Fail(song, std::string("not a bass step: '") + c + "'");
    row++;
  }
}

void Arpeggio(Song &song, const Place &at, const std::vector<int> &voicing, const std::string &order) {
  int row = at.row;
  for (char c : order) {
    if (c == ' ') continue;
    if (std::isdigit(static_cast<unsigned char>(c)) && !voicing.empty()) {
      int d = c - '0';
      int n = static_cast<int>(voicing.size());
      // With voicing {60, 64, 67}, digit 4 picks tone 1 one octave up: 64 + 12 = 76.
      Note(song, at.pattern, row, at.channel, voicing[d % n] + 12 * (d / n) + at.transpose, at.instrument, at.volume);
    } else if (c != '.') {
      Fail(song, std::string("not an arpeggio step: '") + c + "'");
    }
    row++;
  }
}

std::string ThirdBelow(Song &song, const std::string &phrase, int tonic) {
  static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
  static const char *const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  std::string out;
  for (const std::string &token : Tokens(phrase)) {
    // -2 marks holds and key-offs, which are copied through silently, apart from the -1 that Midi
    // returns for a malformed name.
    int midi = token == "." || token == "-" ? -2 : Midi(token);
    if (midi == -1) Fail(song, "not a note: \"" + token + "\"");
    if (midi < 0) {
      out += token + " ";
      continue;
    }
    int degree = (midi - tonic + 120) % 12;
    int index = static_cast<int>(std::find(kMajor, kMajor + 7, degree) - kMajor);
    // Five scale steps up and an octave down make two steps down. In C major, E5 (76) has index 2
    // and gives 72; C5 (72) has index 0, picks degree 9 and needs the octave taken off, giving 69.
    int lower = index < 7 ? midi - degree + kMajor[(index + 5) % 7] - (index < 2 ? 12 : 0) : midi - 4;
    out += std::string(kNames[lower % 12]) + std::to_string(lower / 12 - 1) + " ";
  }
  return out;
}

void Echo(Song &song, int pattern, int from, int to, int delay, int volume) {
  // Checks the pattern and both channels once, because the loop reads the source cells directly.
  if (!CellAt(song, pattern, 0, from) || !CellAt(song, pattern, 0, to)) return;
  xm::Pattern &p = song.module.patterns[pattern];
  int channels = song.module.channels;
  // Runs from the bottom up, so with from equal to to and a positive delay a fresh echo is never
  // read back as a source note. Rows whose echo would fall past the end are skipped.
  for (int row = p.rows - 1 - delay; row >= 0; row--) {
    const xm::Cell src = p.cells[row * channels + from];
    if (src.note == xm::kNoteOff) {
      Off(song, pattern, row + delay, to);
    } else if (src.note) {
      int level = src.volume ? src.volume - 0x10 : 64;
      // Adding 11 undoes the shift in Note. A source at level 48 echoed at volume 32 comes out at
      // 24; one without a volume counts as 64.
      Note(song, pattern, row + delay, to, src.note + 11, src.instrument, level * volume / 64);
    }
  }
}

}  // namespace compose
