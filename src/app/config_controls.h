// The player's controls in "vortana.cfg": a line of keys and a line of the
// pad button for each control, by name (controls.h), read by ReadCFG and
// written by WriteCFG with the other settings:
//
//   [KEY_THRUST] = SPACE UP
//   [PAD_THRUST] = A
//   [PAD_SLOWER] = NONE
//
// A line lists one or two keys, or one button or NONE; a control's line
// read again starts afresh. A line that names nothing the game knows, or
// that gives a control a key or button another control uses, falls back to
// the default and says so on stderr; a control the file does not mention
// keeps what it had.
#ifndef VORTANA_CONFIG_CONTROLS_H
#define VORTANA_CONFIG_CONTROLS_H

#include <string>
#include <vector>

#include "platform/controls.h"

struct ControlsReading {
  ControlMap map = gControls;                 // as read so far
  std::array<bool, CONTROL_COUNT> changed{};  // named by the file
  int control = -1;                           // the control whose line is being read, or -1
  bool pad = false;                           // that line is its button's
  std::vector<int> codes;                     // the line's known names: scancodes or buttons
  std::vector<std::string> unknown;           // and the words it could not take
  bool none = false;                          // the pad line said NONE
  std::vector<std::string> notes;             // for stderr, once the whole file is read
};

// Takes one word of the file when it belongs to the controls: a control's
// key word ("[KEY_THRUST]", "[PAD_THRUST]") begins its line, and every word
// after it is the line's, until EndControlLine. False for any other word.
bool TakeControlWord(const char *word, bool toolong, ControlsReading *r);
// Another key of the file begins (or the file ends): the line being read is
// applied.
void EndControlLine(ControlsReading *r);
// After the whole file: puts the map in force, clashes resolved, and writes
// the notes on stderr, each prefixed with "vortana: <file>: ".
void FinishControls(ControlsReading *r, const char *file);
// The lines WriteCFG writes for the map in force.
std::string ControlsConfigText(void);
// A word of the file as it may be shown on a terminal: printable
// characters only, and not the whole of a long one.
std::string ShownWord(const std::string &word);

#endif
