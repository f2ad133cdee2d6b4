// "tz_ctech.xm": the music of the menus and the demonstrations. A minor at
// 138 beats per minute, twelve sections of four bars: a two-part intro, a
// verse, a chorus, a breakdown that builds back up, the verse again with a
// bell doubling the lead, and the chorus once more, its answer in two
// voices, before the song loops.
#include <array>
#include <cstring>
#include <string>

#include "instruments.h"
#include "songs.h"

using compose::Place;

namespace {

// Builds the menu song as a list of 64-row patterns inside one Menu state that the helpers share.
// A section function appends a pattern, voices its four chords, and hands the result to the pad
// and arpeggio writers, while the bass works from the chord names and tunes and drums come from
// strings. The kit and the panning have to be filled in before the first section runs. The last
// voicing passes from section to section, so the order of calls shapes the chords as well as the
// pattern numbers, which the bell doubling, the harmony and the final play order use as plain
// constants.
enum Channel { KICK, SNARE, HATS, BASS, PAD1, PAD2, PAD3, LEAD, ARP, BELL, PERC, ECHO, CYMBAL, HARMONY, CHANNELS };
// One panning value per Channel, in the same order; a new channel needs an entry at the same
// position. The three pad voices sit evenly around the centre at 72, 128 and 184.
const int kPan[CHANNELS] = {128, 136, 176, 128, 72, 128, 184, 112, 200, 56, 96, 160, 88, 144};
constexpr int kBar = 16;  // rows per bar: sixteenth notes

// Instrument numbers as AddInstrument returns them. MenuSong fills the struct by position, so the
// order of the fields must match the order of the calls there.
struct Kit {
  int kick, snare, clap, chat, ohat, crash, tom, bass, pad, lead, pluck, bell;
};

struct Menu {
  compose::Song song;
  Kit kit{};
  std::vector<int> voicing;  // the pad's last chord, for smooth voice leading
};

using Progression = std::array<const char *, 4>;  // one chord per bar
using Voicings = std::array<std::vector<int>, 4>;

const Progression kVerse = {"Am", "F", "C", "G"};
const Progression kVerseTurn = {"Am", "F", "C", "E7"};
const Progression kChorus = {"F", "G", "Am", "Am"};
const Progression kChorusTurn = {"F", "G", "E", "E"};
const Progression kBreak = {"Dm", "Am", "Bb", "E"};
const Progression kBreakTurn = {"Dm", "Am", "F", "E"};

// Tunes are read one token per row: a note name starts a note, a dot leaves the row empty and a
// dash ends the note. Four bars make 64 tokens; a longer tune would run past its pattern and be
// reported as an error.
const char kVerseTune[] =
    "E5 . . E5 . . D5 . E5 . . G5 . . E5 .  C5 . . C5 . . A4 . C5 . . D5 . . C5 . "
    "G4 . . G4 . . C5 . E5 . . G5 . . E5 .  D5 . . . . . B4 . D5 . . . G4 . - . ";
const char kVerseAnswer[] =
    "E5 . . E5 . . D5 . E5 . . A5 . . G5 .  F5 . . E5 . . C5 . A4 . . C5 . . F5 . "
    "E5 . . D5 . . C5 . G4 . . C5 . . E5 .  D5 . . . B4 . . . G#4 . . . B4 . - . ";
const char kChorusTune[] =
    "A5 . . . . . G5 . F5 . . . E5 . F5 .  G5 . . . . . D5 . . . . . B4 . D5 . "
    "E5 . . . . . . . C5 . . . D5 . E5 .  A4 . . . . . . . C5 . D5 . E5 . G5 . ";
const char kChorusAnswer[] =
    "A5 . . . . . G5 . F5 . . . E5 . F5 .  G5 . . . . . A5 . B5 . . . C6 . D6 . "
    "B5 . . . . . . . G#5 . . . E5 . . .  B5 . . . A5 . . . G#5 . . . - . . . ";
const char kIntroBell[] =
    "E5 . . . . . . . . . . . . . . .  C5 . . . . . . . . . . . A4 . . . "
    "G5 . . . . . . . E5 . . . . . . .  D5 . . . . . . . B4 . . . . . . . ";
const char kBreakBell[] =
    "F5 . . . . . . . A5 . . . . . D5 .  E5 . . . . . . . C5 . . . . . A4 . "
    "D5 . . . . . . . F5 . . . . . Bb5 .  G#5 . . . . . . . . . . . B5 . . . ";
const char kBreakBellAnswer[] =
    "A5 . . . . . . . F5 . . . D5 . . .  E5 . . . . . . . A5 . . . C6 . . . "
    "C6 . . . . . . . A5 . . . F5 . . .  G#5 . . . . . . . B5 . . . E6 . . . ";

// A name that does not parse is noted in the song's error and composing goes on. Only the first
// mistake is kept, and WriteSong later refuses to write a song that has one.
compose::Chord ChordOf(Menu &m, const char *name) {
  compose::Chord chord;
  if (!compose::ParseChord(name, &chord) && m.song.error.empty()) m.song.error = std::string("not a chord: ") + name;
  return chord;
}

// Each chord is voiced from the one before it, in three notes between 55 and 74; from C major at
// 60, 64, 67, for instance, F becomes 60, 65, 69. The result stays in m.voicing, so the next
// pattern continues from this one's last chord.
Voicings VoiceProgression(Menu &m, const Progression &prog) {
  Voicings out;
  for (int bar = 0; bar < 4; bar++) {
    m.voicing = compose::Voice(ChordOf(m, prog[bar]), m.voicing, 55, 74, 3);
    out[bar] = m.voicing;
  }
  return out;
}

// The pad holds each chord until the next different one.
void Pad(Menu &m, int pattern, const Progression &prog, const Voicings &voicings, int volume) {
  for (int bar = 0; bar < 4; bar++) {
    // Names are compared by content within the pattern, so bar 0 is always struck. In kChorus the
    // chords start on rows 0, 16 and 32, and the second Am adds nothing on row 48.
    if (bar > 0 && std::strcmp(prog[bar], prog[bar - 1]) == 0) continue;
    // The voice index is added to PAD1, which works because the three pad channels are neighbours
    // in the enum and a voicing has three notes. A fourth note would land on LEAD.
    for (size_t v = 0; v < voicings[bar].size(); v++)
      compose::Note(m.song, pattern, bar * kBar, PAD1 + static_cast<int>(v), voicings[bar][v], m.kit.pad, volume);
  }
}

void Arp(Menu &m, int pattern, const Voicings &voicings, const char *order, int octave, int volume) {
  for (int bar = 0; bar < 4; bar++)
    compose::Arpeggio(m.song, {pattern, ARP, bar * kBar, m.kit.pluck, volume, 12 * octave}, voicings[bar], order);
}

// The bass takes its chords from the names, not from the voicings, so the pad's inversions do not
// change its line.
void Bass(Menu &m, int pattern, const Progression &prog, const std::array<const char *, 4> &rhythm, int volume) {
  for (int bar = 0; bar < 4; bar++)
    compose::BassLine(m.song, {pattern, BASS, bar * kBar, m.kit.bass, volume}, ChordOf(m, prog[bar]), 33, rhythm[bar]);
}

void Lead(Menu &m, int pattern, const char *tune) {
  compose::Phrase(m.song, {pattern, LEAD, 0, m.kit.lead, 56}, 1, tune);
  // The echo is given the lead's channel rather than the tune, so the phrase has to be in the
  // pattern first.
  compose::Echo(m.song, pattern, LEAD, ECHO, 3, 20);
}

void Bell(Menu &m, int pattern, const char *tune, int volume, int transpose) {
  compose::Phrase(m.song, {pattern, BELL, 0, m.kit.bell, volume, transpose}, 1, tune);
}

// The same one-bar drum line in each of the four bars.
void EveryBar(Menu &m, int pattern, int channel, int instrument, int midi, int volume, const char *bar) {
  for (int b = 0; b < 4; b++) compose::Hits(m.song, {pattern, channel, b * kBar, instrument, volume}, midi, bar);
}

constexpr int kDrumNote = 60;  // drums play at their recorded speed on C-4

void Crash(Menu &m, int pattern) { compose::Note(m.song, pattern, 0, CYMBAL, kDrumNote, m.kit.crash, 40); }

// The groove of verses: four to the floor, backbeat, sixteenth hats.
void VerseDrums(Menu &m, int pattern) {
  EveryBar(m, pattern, KICK, m.kit.kick, kDrumNote, 60, "X...X...X...X...");
  EveryBar(m, pattern, SNARE, m.kit.snare, kDrumNote, 46, "....X.......X...");
  EveryBar(m, pattern, HATS, m.kit.chat, kDrumNote, 38, "oxXxoxXxoxXxoxXo");
  // This is row 62, where the closed hat has a hit too. Both share one channel and a cell holds
  // one note, so the open hat is written last.
  compose::Hits(m.song, {pattern, HATS, 3 * kBar, m.kit.ohat, 26}, kDrumNote, "..............X.");
}

// The chorus adds claps, open hats on the off-beats and a pickup kick.
void ChorusDrums(Menu &m, int pattern) {
  EveryBar(m, pattern, KICK, m.kit.kick, kDrumNote, 62, "X...X...X...X..x");
  EveryBar(m, pattern, SNARE, m.kit.snare, kDrumNote, 46, "....X......oX...");
  EveryBar(m, pattern, PERC, m.kit.clap, kDrumNote, 34, "....X.......X...");
  EveryBar(m, pattern, HATS, m.kit.chat, kDrumNote, 36, "xoX.xoX.xoX.xoX.");
  // The closed hats rest on rows 3, 7, 11 and 15 of the bar, exactly where these hits fall, so the
  // two lines share the channel without colliding. The next closed hat also cuts the open one
  // short.
  EveryBar(m, pattern, HATS, m.kit.ohat, kDrumNote, 30, "...X...X...X...X");
}

// Toms tumbling down over the last half bar, into the next section.
void TomFill(Menu &m, int pattern) {
  const int toms[4] = {57, 52, 48, 45};
  // Rows 56, 58, 60 and 62. Notes below 60 play the sample slower and deeper, which makes the
  // fall. Row 60 already holds a clap in the chorus and a snare in both grooves, so the fill goes
  // in after the drums.
  for (int k = 0; k < 4; k++) compose::Note(m.song, pattern, 56 + 2 * k, PERC, toms[k], m.kit.tom, 48);
  compose::Hits(m.song, {pattern, SNARE, 56, m.kit.snare, 40}, kDrumNote, "....oxxX");
}

// A snare roll over the four bars, growing denser and louder, the kick
// coming back in the last two bars.
void BuildDrums(Menu &m, int pattern) {
  const char *const bars[4] = {"X.......X.......", "X...X...X...X...", "X.X.X.X.X.X.X.X.", "XXXXXXXXXXXXXXXX"};
  for (int b = 0; b < 4; b++) {
    for (int r = 0; r < kBar; r++) {
      if (bars[b][r] != 'X') continue;
      int row = b * kBar + r;
      // The volume climbs from 12 on row 0 through 36 on row 32 to 59 on row 63, within the
      // format's limit of 64. The multiplication comes first, since row / 64 alone would be 0 in
      // integers.
      compose::Note(m.song, pattern, row, SNARE, kDrumNote, m.kit.snare, 12 + row * 48 / 64);
    }
  }
  // One string of 32 steps covers the last two bars, rows 32 to 63, instead of repeating a single
  // bar.
  compose::Hits(m.song, {pattern, KICK, 2 * kBar, m.kit.kick, 56}, kDrumNote, "X...X...X...X...X...X...X.X.XXXX");
}

void Intro(Menu &m) {
  int p = compose::AddPattern(m.song, 64);
  Voicings v = VoiceProgression(m, kVerse);
  Pad(m, p, kVerse, v, 24);
  Arp(m, p, v, "0.1.2.1.0.1.2.1.", 0, 30);
  Bell(m, p, kIntroBell, 26, 0);
  compose::Hits(m.song, {p, HATS, 2 * kBar, m.kit.chat, 18}, kDrumNote, "x.o.x.o.x.o.x.o.x.o.x.o.x.oox.xX");

  p = compose::AddPattern(m.song, 64);
  // Voiced after the first intro pattern, so this Am is reached from that pattern's closing G.
  v = VoiceProgression(m, kVerseTurn);
  Pad(m, p, kVerseTurn, v, 24);
  Arp(m, p, v, "0121012101210121", 0, 28);
  Bass(m, p, kVerseTurn, {"R.....R.....R.O.", "R.....R.....R.O.", "R.....R.....R.O.", "R.....R...R.R.O."}, 42);
  EveryBar(m, p, KICK, m.kit.kick, kDrumNote, 56, "X...X...X...X...");
  EveryBar(m, p, HATS, m.kit.chat, kDrumNote, 26, "..x...x...x...x.");
  compose::Hits(m.song, {p, SNARE, 3 * kBar, m.kit.snare, 40}, kDrumNote, "........o.o.xxXX");
}

// One pattern of the verse: the octave-pumping bass and a syncopated arp.
void Verse(Menu &m, const Progression &prog, const char *tune, bool crash, bool fill) {
  int p = compose::AddPattern(m.song, 64);
  Voicings v = VoiceProgression(m, prog);
  Pad(m, p, prog, v, 22);
  Arp(m, p, v, "0..1..2.3..2..1.", 0, 28);
  const char *pump = "R-O-R-O-R-O-R-O-";
  Bass(m, p, prog, {pump, pump, pump, pump}, 42);
  VerseDrums(m, p);
  Lead(m, p, tune);
  if (crash) Crash(m, p);
  if (fill) TomFill(m, p);
}

// One pattern of the chorus: galloping bass, a bright arp an octave up.
void Chorus(Menu &m, const Progression &prog, const char *tune, bool fill) {
  int p = compose::AddPattern(m.song, 64);
  Voicings v = VoiceProgression(m, prog);
  Pad(m, p, prog, v, 24);
  Arp(m, p, v, "3210321032103210", 1, 22);
  const char *gallop = "R-ROR-ROR-ROR-RO";
  Bass(m, p, prog, {gallop, gallop, gallop, gallop}, 42);
  ChorusDrums(m, p);
  Lead(m, p, tune);
  Crash(m, p);
  if (fill) TomFill(m, p);
}

void Breakdown(Menu &m) {
  int p = compose::AddPattern(m.song, 64);
  Voicings v = VoiceProgression(m, kBreak);
  Pad(m, p, kBreak, v, 28);
  Arp(m, p, v, "0...1...2...3...", 0, 24);
  const char *hold = "R...............";
  Bass(m, p, kBreak, {hold, hold, hold, hold}, 44);
  Bell(m, p, kBreakBell, 34, 0);
  EveryBar(m, p, HATS, m.kit.chat, kDrumNote, 16, "..o...o...o...o.");
  Crash(m, p);

  p = compose::AddPattern(m.song, 64);
  v = VoiceProgression(m, kBreakTurn);
  Pad(m, p, kBreakTurn, v, 28);
  Arp(m, p, v, "0.1.2.3.0.1.2.3.", 0, 24);
  // The bass holds for two bars, then moves to repeated notes as the kick returns in BuildDrums,
  // and doubles its pace in the second half of the last bar.
  Bass(m, p, kBreakTurn, {hold, hold, "R-R-R-R-R-R-R-R-", "R-R-R-R-RRRRRRRR"}, 46);
  Bell(m, p, kBreakBellAnswer, 34, 0);
  BuildDrums(m, p);
}

}  // namespace

compose::Song MenuSong(void) {
  Menu m;
  // Six ticks per row at 138 make a row about 0.109 seconds and four rows one beat. A pattern
  // lasts about 7 seconds, the twelve in the play order about 83.
  compose::StartSong(m.song, "tz_ctech", CHANNELS, 6, 138);
  // Set before any note is written, because a channel's panning is stored with its notes.
  m.song.pan.assign(kPan, kPan + CHANNELS);
  // Braced initialisers run from left to right, so the instruments are added in the order of Kit's
  // fields.
  m.kit = {compose::AddInstrument(m.song, instruments::Kick()),      compose::AddInstrument(m.song, instruments::Snare()),
           compose::AddInstrument(m.song, instruments::Clap()),      compose::AddInstrument(m.song, instruments::ClosedHat()),
           compose::AddInstrument(m.song, instruments::OpenHat()),   compose::AddInstrument(m.song, instruments::Crash()),
           compose::AddInstrument(m.song, instruments::Tom()),       compose::AddInstrument(m.song, instruments::Bass()),
           compose::AddInstrument(m.song, instruments::Pad()),       compose::AddInstrument(m.song, instruments::Lead()),
           compose::AddInstrument(m.song, instruments::Pluck()),     compose::AddInstrument(m.song, instruments::Bell())};
  Intro(m);                                        // patterns 0, 1
  Verse(m, kVerse, kVerseTune, true, false);       // 2
  Verse(m, kVerseTurn, kVerseAnswer, false, true); // 3
  Chorus(m, kChorus, kChorusTune, false);          // 4
  Chorus(m, kChorusTurn, kChorusAnswer, true);     // 5
  Breakdown(m);                                    // 6, 7
  Verse(m, kVerse, kVerseTune, true, false);       // 8
  // Verse leaves the BELL channel empty, so the tune can be added afterwards, an octave up. The 8
  // must stay the number of the verse just appended; a section inserted earlier shifts it.
  Bell(m, 8, kVerseTune, 20, 12);
  Verse(m, kVerseTurn, kVerseAnswer, false, true); // 9
  Bell(m, 9, kVerseAnswer, 20, 12);
  Chorus(m, kChorusTurn, kChorusAnswer, false);    // 10: the last chorus ends without a fill
  // The second voice follows the tune a third lower in the scale of C, whose notes A minor shares:
  // E5 gets C5 below it. It goes into pattern 10 alone, so the same answer in pattern 5 keeps a
  // single voice.
  compose::Phrase(m.song, {10, HARMONY, 0, m.kit.lead, 34}, 1, compose::ThirdBelow(m.song, kChorusAnswer, 0));
  // Pattern 4 is played twice, at positions 4 and 10, so both choruses open alike and only their
  // answers, 5 and 10, differ.
  m.song.module.order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 10};
  // An index into the play order, not a pattern number; 0 returns to the intro.
  m.song.module.restart = 0;
  return m.song;
}
