// Composition helpers over an XM module: notes by name, phrases written as
// text one step per token, drum lines one row per character, chords by name
// with smooth voicings, arpeggios, bass lines and echoes. Mistakes in the
// written music are collected in Song::error instead of being written.
#ifndef VORTANA_TOOLS_COMPOSE_H
#define VORTANA_TOOLS_COMPOSE_H

#include <string>
#include <vector>

#include "xmwriter.h"

namespace compose {

struct Song {
  xm::Module module;
  std::vector<int> pan;  // per channel, 0..255, given with every note
  std::string error;     // the first mistake found, empty when none
};

// Where a line of music goes: pattern, channel, first row, instrument and
// volume (0..64), and a transposition in semitones.
struct Place {
  int pattern;
  int channel;
  int row;
  int instrument;
  int volume;
  int transpose = 0;
};

void StartSong(Song &song, const char *name, int channels, int speed, int bpm);
// Adds an instrument; returns its 1-based number.
int AddInstrument(Song &song, xm::Instrument instrument);
// Adds an empty pattern; returns its number.
int AddPattern(Song &song, int rows);

// MIDI pitch of a note name such as "A4", "C#5" or "Bb3"; -1 when malformed.
int Midi(const std::string &name);
// Writes a note (MIDI pitch) with the channel's panning; volume -1 leaves
// the sample's own.
void Note(Song &song, int pattern, int row, int channel, int midi, int instrument, int volume);
void Off(Song &song, int pattern, int row, int channel);

// A melody, one token per step rows: a note name, "." (hold) or "-" (key
// off). Returns the number of rows written.
int Phrase(Song &song, const Place &at, int step, const std::string &text);
// Drum hits, one character per row: 'X' at the volume, 'x' at 3/4 of it,
// 'o' at 1/3, '.' nothing, spaces ignored.
void Hits(Song &song, const Place &at, int midi, const std::string &hits);

// A chord: root pitch class (0 = C) and the intervals above the root.
struct Chord {
  int root = 0;
  std::vector<int> intervals;
};
// Chord names: root letter, optional # or b, then "", "m", "7", "m7",
// "maj7", "sus4", "sus2", "dim" or "add9". False when malformed.
bool ParseChord(const std::string &name, Chord *chord);
// The chord's first `count` tones placed between low and high so that they
// move as little as possible from previous (sorted MIDI pitches; empty for a
// first chord).
std::vector<int> Voice(const Chord &chord, const std::vector<int> &previous, int low, int high, int count);

// A bass line, one character per row: 'R' root, 'O' octave above, 'F'
// fifth, 'S' flat seventh below the octave, '.' hold, '-' key off. The root
// is the lowest pitch of the chord's root pitch class at or above low.
void BassLine(Song &song, const Place &at, const Chord &chord, int low, const std::string &rhythm);
// An arpeggio, one character per row: a digit picks a tone of voicing
// (digits past its size repeat it an octave up), '.' nothing.
void Arpeggio(Song &song, const Place &at, const std::vector<int> &voicing, const std::string &order);
// The phrase a third (two scale steps) below, in the major key of tonic
// (pitch class, 0 = C): the second voice of a fanfare. Notes outside the
// key move down a major third.
std::string ThirdBelow(Song &song, const std::string &phrase, int tonic);
// Copies the notes and key-offs of one channel to another, delay rows later
// and at the given volume, within the pattern: a tape echo.
void Echo(Song &song, int pattern, int from, int to, int delay, int volume);

}  // namespace compose

#endif
