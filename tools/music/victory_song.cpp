// "stal-rem.xm": the music of the victory scene. A brass fanfare over
// timpani while the picture assembles, a march theme in C major with a
// second brass voice a third below, a bridge that turns to A major, and the
// fanfare and theme again a tone higher, in D, with a glockenspiel on top.
#include <array>
#include <string>

#include "instruments.h"
#include "songs.h"

namespace {

enum Channel { TIMP, SNARE, KICK, HATS, BASS, STR1, STR2, STR3, BRASS, BRASS2, GLOCK, CYMBAL, CHANNELS };
const int kPan[CHANNELS] = {112, 144, 128, 184, 128, 64, 128, 192, 104, 152, 200, 96};
constexpr int kHalf = 8;        // rows per half bar: chords change every two beats
constexpr int kDrumNote = 60;   // drums play at their recorded speed on C-4
constexpr int kTonic = 0;       // C

struct Kit {
  int timpani, snare, kick, hat, crash, bass, strings, brass, glock;
};

struct Victory {
  compose::Song song;
  Kit kit{};
  std::vector<int> voicing;
};

using Progression = std::array<const char *, 8>;  // one chord per half bar

const Progression kFanfare = {"C", "C", "F", "F", "C", "C", "G", "G"};
const Progression kThemeA = {"C", "C", "Am", "Am", "F", "F", "G", "G"};
const Progression kThemeEnd = {"C", "C", "Am", "Am", "F", "G", "C", "C"};
const Progression kBridge = {"F", "F", "G", "G", "Em", "Em", "Am", "Am"};
const Progression kBridgeTurn = {"Dm", "Dm", "G", "G", "C", "C", "A7", "A7"};

const char kFanfareTune[] =
    "G4 . . G4 G4 . C5 . . . . . E5 . G5 .  A5 . . . . . . . G5 . F5 . A5 . . . "
    "G5 . . G5 G5 . E5 . C5 . . . E5 . G5 .  D6 . . . . . . . B5 . . . G5 . . . ";
const char kThemeTune[] =
    "C5 . . . E5 . G5 . C6 . . . B5 . A5 .  A5 . . . G5 . E5 . C5 . . . E5 . . . "
    "F5 . . . A5 . C6 . A5 . . . F5 . A5 .  G5 . . . . . . . D5 . . . G5 . . . ";
const char kThemeEndTune[] =
    "C5 . . . E5 . G5 . C6 . . . D6 . E6 .  C6 . . . A5 . E5 . A5 . . . G5 . F5 . "
    "F5 . . . A5 . . . G5 . . . B5 . . .  C6 . . . . . . . . . . . - . . . ";
const char kBridgeTune[] =
    "A5 . . . . . G5 . F5 . . . A5 . . .  G5 . . . . . F5 . E5 . . . D5 . . . "
    "E5 . . . . . D5 . E5 . . . G5 . . .  A5 . . . . . . . C6 . . . B5 . A5 . ";
const char kBridgeTurnTune[] =
    "F5 . . . . . E5 . D5 . . . F5 . A5 .  G5 . . . . . . . B5 . . . D6 . . . "
    "C6 . . . B5 . C6 . D6 . . . E6 . . .  C#6 . . . . . . . A5 . . . E5 . G5 . ";

compose::Chord ChordOf(Victory &v, const char *name) {
  compose::Chord chord;
  if (!compose::ParseChord(name, &chord) && v.song.error.empty()) v.song.error = std::string("not a chord: ") + name;
  return chord;
}

// Strings hold each chord; the bass and the timpani follow its root.
void Harmony(Victory &v, int p, const Progression &prog, int transpose, const char *bass, const char *timpani) {
  for (int h = 0; h < 8; h++) {
    compose::Chord chord = ChordOf(v, prog[h]);
    chord.root = (chord.root + transpose) % 12;
    if (h == 0 || std::string(prog[h]) != prog[h - 1]) {
      v.voicing = compose::Voice(chord, v.voicing, 55, 76, 3);
      for (size_t k = 0; k < v.voicing.size(); k++)
        compose::Note(v.song, p, h * kHalf, STR1 + static_cast<int>(k), v.voicing[k], v.kit.strings, 34);
    }
    compose::BassLine(v.song, {p, BASS, h * kHalf, v.kit.bass, 40}, chord, 36, bass);
    int drum = 41 + ((chord.root - 41) % 12 + 12) % 12;  // timpani tuned between F2 and E3
    compose::Hits(v.song, {p, TIMP, h * kHalf, v.kit.timpani, 52}, drum, timpani);
  }
}

// The brass tune with its second voice a third below, and optionally the
// glockenspiel an octave above.
void Tune(Victory &v, int p, const char *tune, int transpose, bool glock) {
  compose::Phrase(v.song, {p, BRASS, 0, v.kit.brass, 46, transpose}, 1, tune);
  compose::Phrase(v.song, {p, BRASS2, 0, v.kit.brass, 32, transpose}, 1, compose::ThirdBelow(v.song, tune, kTonic));
  if (glock) compose::Phrase(v.song, {p, GLOCK, 0, v.kit.glock, 26, transpose + 12}, 1, tune);
}

void MarchDrums(Victory &v, int p) {
  for (int bar = 0; bar < 4; bar++) {
    compose::Hits(v.song, {p, SNARE, bar * 16, v.kit.snare, 40}, kDrumNote, "X.ooX...X.ooX.oo");
    compose::Hits(v.song, {p, KICK, bar * 16, v.kit.kick, 56}, kDrumNote, "X.......X.......");
    compose::Hits(v.song, {p, HATS, bar * 16, v.kit.hat, 28}, kDrumNote, "..x...x...x...x.");
  }
}

void Crash(Victory &v, int p, int row) { compose::Note(v.song, p, row, CYMBAL, kDrumNote, v.kit.crash, 44); }

void Fanfare(Victory &v, int transpose) {
  int p = compose::AddPattern(v.song, 64);
  Harmony(v, p, kFanfare, transpose, "R.......", "X..xX.o.");
  Tune(v, p, kFanfareTune, transpose, transpose != 0);
  compose::Hits(v.song, {p, SNARE, 48, v.kit.snare, 44}, kDrumNote, "oooooxxxxxxxXXXX");
  Crash(v, p, 0);
}

void Theme(Victory &v, const Progression &prog, const char *tune, int transpose, bool glock, bool crash) {
  int p = compose::AddPattern(v.song, 64);
  Harmony(v, p, prog, transpose, "R.-.F.-.", "X.......");
  Tune(v, p, tune, transpose, glock);
  MarchDrums(v, p);
  if (crash) Crash(v, p, 0);
}

// The last bar: a held chord, a timpani roll swelling into a crash.
void Ending(Victory &v, int p) {
  for (int r = 48; r < 64; r++) compose::Note(v.song, p, r, TIMP, 50, v.kit.timpani, 20 + (r - 48) * 2);
  Crash(v, p, 48);
}

}  // namespace

compose::Song VictorySong(void) {
  Victory v;
  compose::StartSong(v.song, "stal-rem", CHANNELS, 6, 120);
  v.song.pan.assign(kPan, kPan + CHANNELS);
  v.kit = {compose::AddInstrument(v.song, instruments::Timpani()), compose::AddInstrument(v.song, instruments::Snare()),
           compose::AddInstrument(v.song, instruments::Kick()),    compose::AddInstrument(v.song, instruments::ClosedHat()),
           compose::AddInstrument(v.song, instruments::Crash()),   compose::AddInstrument(v.song, instruments::Bass()),
           compose::AddInstrument(v.song, instruments::Strings()), compose::AddInstrument(v.song, instruments::Brass()),
           compose::AddInstrument(v.song, instruments::Glock())};
  Fanfare(v, 0);                                          // 0
  Theme(v, kThemeA, kThemeTune, 0, false, true);          // 1
  Theme(v, kThemeEnd, kThemeEndTune, 0, true, false);     // 2
  Theme(v, kBridge, kBridgeTune, 0, false, true);         // 3
  Theme(v, kBridgeTurn, kBridgeTurnTune, 0, true, false); // 4
  Fanfare(v, 2);                                          // 5
  Theme(v, kThemeA, kThemeTune, 2, true, true);           // 6
  Theme(v, kThemeEnd, kThemeEndTune, 2, true, false);     // 7
  Ending(v, 7);
  v.song.module.order = {0, 1, 2, 3, 4, 5, 6, 7};
  v.song.module.restart = 0;
  return v.song;
}
