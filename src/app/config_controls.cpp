// The player's controls in the configuration file, by the names of their
// keys and buttons.
#include "app/config_controls.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

const char kKeyPrefix[] = "[KEY_";
const char kPadPrefix[] = "[PAD_";
const char kNoButton[] = "NONE";

// The control a key word of the file stands for, with *pad telling its
// button's line from its keys'; -1 for any other word.
int ControlOfWord(const char *word, bool *pad) {
  for (int control = 0; control < CONTROL_COUNT; control++) {
    for (bool p : {false, true}) {
      std::string expected = std::string(p ? kPadPrefix : kKeyPrefix) + ControlWord(control) + "]";
      if (expected == word) {
        *pad = p;
        return control;
      }
    }
  }
  return -1;
}

std::string LineWord(int control, bool pad) {
  return std::string(pad ? kPadPrefix : kKeyPrefix) + ControlWord(control) + "]";
}

// The keys as the file lists them: "SPACE UP".
std::string KeyWords(const Binding &b) { return KeysText(b, " "); }

std::string ButtonWord(const Binding &b) {
  const char *name = ButtonName(b.button);
  return name ? name : kNoButton;
}

std::string Used(const Binding &b, bool pad) { return pad ? ButtonWord(b) : KeyWords(b); }

void TakeName(const char *word, bool toolong, ControlsReading *r) {
  if (r->pad) {
    int button = toolong ? NO_BUTTON : ButtonByName(word);
    if (button != NO_BUTTON)
      r->codes.push_back(button);
    else if (!toolong && std::strcmp(word, kNoButton) == 0)
      r->none = true;
    else
      r->unknown.push_back(word);
    return;
  }
  int scancode = toolong ? NO_KEY : KeyByName(word);
  if (scancode != NO_KEY)
    r->codes.push_back(scancode);
  else
    r->unknown.push_back(word);
}

// What the line gives the control, when it gives it anything: its last
// button, or its first two keys.
bool LineBinding(const ControlsReading &r, Binding *b) {
  if (r.pad) {
    if (!r.codes.empty())
      b->button = r.codes.back();
    else if (r.none)
      b->button = NO_BUTTON;
    return !r.codes.empty() || r.none;
  }
  if (r.codes.empty()) return false;
  b->keys = {r.codes[0], r.codes.size() > 1 ? r.codes[1] : NO_KEY};
  return true;
}

void Note(ControlsReading *r, const std::string &text) { r->notes.push_back(text); }

// A line that gives nothing the game can take, or words it cannot, puts
// the control's default for that line in force.
void ApplyLine(ControlsReading *r) {
  Binding &b = r->map[r->control];
  const Binding &fallback = DefaultControls()[r->control];
  std::string line = LineWord(r->control, r->pad);
  bool taken = r->unknown.empty() && LineBinding(*r, &b);
  if (!taken) {
    if (r->pad)
      b.button = fallback.button;
    else
      b.keys = fallback.keys;
  }
  for (const std::string &word : r->unknown)
    Note(r, "unknown " + std::string(r->pad ? "button" : "key") + " \"" + ShownWord(word) +
                "\" for " + line + ", using " + Used(b, r->pad));
  if (r->unknown.empty() && !taken)
    Note(r, std::string("no ") + (r->pad ? "button" : "key") + " named for " + line + ", using " +
                Used(b, r->pad));
  if (!r->pad && r->codes.size() > CONTROL_KEYS)
    Note(r, "more than two keys for " + line + ", using " + Used(b, false));
  r->changed[r->control] = true;
}

// The last changed control that clashes, or -1.
int ClashToUndo(const ControlsReading &r) {
  for (int control = CONTROL_COUNT - 1; control >= 0; control--)
    if (r.changed[control] && ControlClashes(r.map, control)) return control;
  return -1;
}

// Controls the file gave what another uses take their defaults back, the
// last named first, until none clashes; should the defaults clash with
// what remains, every control takes its default.
void ResolveClashes(ControlsReading *r) {
  for (int control = ClashToUndo(*r); control >= 0; control = ClashToUndo(*r)) {
    r->map[control] = DefaultControls()[control];
    r->changed[control] = false;
    Note(r, std::string("the keys or button of ") + ControlName(control) +
                " are another control's or the game's own, using " + KeyWords(r->map[control]) +
                " and " + ButtonWord(r->map[control]));
  }
  for (int control = 0; control < CONTROL_COUNT; control++) {
    if (!ControlClashes(r->map, control)) continue;
    r->map = DefaultControls();
    Note(r, "the controls clash, using the defaults");
    return;
  }
}

}  // namespace

bool TakeControlWord(const char *word, bool toolong, ControlsReading *r) {
  bool pad = false;
  int control = toolong ? -1 : ControlOfWord(word, &pad);
  if (control >= 0) {
    EndControlLine(r);
    r->control = control;
    r->pad = pad;
    return true;
  }
  if (r->control < 0) return false;
  TakeName(word, toolong, r);
  return true;
}

void EndControlLine(ControlsReading *r) {
  if (r->control >= 0) ApplyLine(r);
  r->control = -1;
  r->codes.clear();
  r->unknown.clear();
  r->none = false;
}

void FinishControls(ControlsReading *r, const char *file) {
  EndControlLine(r);
  ResolveClashes(r);
  gControls = r->map;
  for (const std::string &note : r->notes)
    std::fprintf(stderr, "vortana: %s: %s\n", file, note.c_str());
}

std::string ShownWord(const std::string &word) {
  const size_t shown = 40;
  std::string out;
  for (size_t i = 0; i < word.size() && i < shown; i++)
    out += std::isprint(static_cast<unsigned char>(word[i])) ? word[i] : '?';
  if (word.size() > shown) out += "...";
  return out;
}

std::string ControlsConfigText(void) {
  std::string text;
  for (int control = 0; control < CONTROL_COUNT; control++) {
    text += LineWord(control, false) + " = " + KeyWords(gControls[control]) + "\n";
    text += LineWord(control, true) + " = " + ButtonWord(gControls[control]) + "\n";
  }
  return text;
}
