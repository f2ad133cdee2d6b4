// The controls screen of the options menu: the player's keys and pad
// buttons for each control, changed one at a time.
//
// The screen itself is worked with the menus' fixed keys (Up, Down, Space,
// Right, Escape; the pad's directions, A and B), so that no map can lock
// the player out of it.
#include <allegro.h>

#include <string>

#include "app/main.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/text.h"
#include "app/menu_internal.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"
#include "platform/music.h"

namespace {

enum { ROW_DEFAULTS = CONTROL_COUNT, ROW_RETURN, ROWS };

const int kTop = 46;  // y of the first row's text
const int kSpacing = 15;
const int kNameX = 28;
const int kKeysX = 128;
const int kPadX = 240;
const int kMessageTicks = 2 * 60;

struct ControlsScreen {
  int selected = 0;
  int latch = 0;         // a menu control held from before, not a new press
  bool waiting = false;  // the selected control takes the next key or button
  PressWatch watch;
  std::string message;  // what the last change did, shown for kMessageTicks
  int messageticks = 0;
  int ticks = 0;  // since the screen opened: the blink of the waiting row
  bool done = false;
};

void Say(ControlsScreen *s, const std::string &text) {
  s->message = text;
  s->messageticks = kMessageTicks;
}

void DrawCentred(const std::string &text, int y, int colour) {
  OutlineCentred(text.c_str(), buffer, DataFont(), y, colour, makecol(0, 0, 0));
}

// The keys as they fit before the pad's column; two long names show the
// first and a "+".
std::string KeysShown(const Binding &b) {
  std::string text = KeysText(b);
  if (text_length(DataFont(), text.c_str()) <= kPadX - kKeysX - 6) return text;
  return std::string(KeyName(b.keys[0])) + " +";
}

void DrawRow(const ControlsScreen &s, int row) {
  FONT *f = DataFont();
  int y = kTop + kSpacing * row;
  int colour = row == s.selected ? makecol(255, 230, 90) : makecol(250, 240, 230);
  int outline = makecol(0, 0, 0);
  if (row >= ROW_DEFAULTS) {
    OutlineText(row == ROW_DEFAULTS ? "defaults" : "return", buffer, f, kNameX, y, colour, outline);
    return;
  }
  OutlineText(ControlName(row), buffer, f, kNameX, y, colour, outline);
  if (s.waiting && row == s.selected) {
    if (s.ticks % 40 < 30)
      OutlineText("press a key or button", buffer, f, kKeysX, y, colour, outline);
    return;
  }
  const Binding &b = gControls[row];
  const char *button = ButtonName(b.button);
  OutlineText(KeysShown(b).c_str(), buffer, f, kKeysX, y, colour, outline);
  OutlineText(button ? button : "-", buffer, f, kPadX, y, colour, outline);
}

// The bar under the selected row, blended with whichever blender the
// menus left in force.
void DrawBar(int row) {
  int y = kTop + kSpacing * row;
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  rectfill(buffer, 20, y - 3, 300, y + 10, makecol(128, 128, 128));
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
}

void DrawControlsScreen(const ControlsScreen &s) {
  FONT *f = DataFont();
  int heading = makecol(64, 192, 64);
  blit(DataBitmap(OBJ_MENU_BG), buffer, 0, 0, 0, 0, RESX, RESY);
  DrawText("CONTROLS", buffer, f, (RESX - 2 * text_length(f, "CONTROLS")) / 2, 8, 2, 0, nullptr,
           makecol(230, 190, 70));
  OutlineText("key", buffer, f, kKeysX, 32, heading, makecol(0, 0, 0));
  OutlineText("pad", buffer, f, kPadX, 32, heading, makecol(0, 0, 0));
  DrawBar(s.selected);
  for (int row = 0; row < ROWS; row++) DrawRow(s, row);
  std::string hint = s.waiting ? "Escape or B keeps it" : "Space or A: change, Escape: back";
  DrawCentred(s.messageticks > 0 ? s.message : hint, 200, makecol(250, 200, 60));
  DrawCentred("the stick and the d-pad always steer", 214, makecol(128, 224, 92));
}

// The key the player pressed for the selected control: taken, or refused
// when another control or the game has it; Escape keeps the old keys.
void TakeKey(ControlsScreen *s, int scancode) {
  int control = s->selected;
  const char *name = KeyName(scancode);
  if (scancode == KEY_ESC) {
    s->waiting = false;
    Say(s, std::string(ControlName(control)) + " keeps " + KeysText(gControls[control]));
  } else if (!name) {
    Say(s, "that key cannot be told apart: try another");
  } else if (const char *use = KeyTakenBy(gControls, control, scancode)) {
    Say(s, std::string(name) + " is already used for " + use);
  } else {
    gControls[control].keys = {scancode, NO_KEY};
    s->waiting = false;
    Say(s, std::string(ControlName(control)) + ": " + name);
  }
}

// The same for a pad button; B and Back keep the old one.
void TakeButton(ControlsScreen *s, int button) {
  int control = s->selected;
  const char *use = ButtonTakenBy(gControls, control, button);
  std::string name = ButtonName(button);
  if (IsBackButton(button)) {
    s->waiting = false;
    const char *old = ButtonName(gControls[control].button);
    Say(s, std::string(ControlName(control)) + " keeps " + (old ? old : "no button"));
  } else if (use) {
    Say(s, name + " is already used for " + use);
  } else {
    gControls[control].button = button;
    s->waiting = false;
    Say(s, std::string(ControlName(control)) + ": " + name + " on the pad");
  }
}

void WaitingKeys(ControlsScreen *s) {
  int scancode, button;
  if (!NextPress(&s->watch, &scancode, &button)) return;
  if (scancode != NO_KEY)
    TakeKey(s, scancode);
  else
    TakeButton(s, button);
  // The key just taken may be a menu control: it acts once let go.
  if (!s->waiting) s->latch = 1;
  clear_keybuf();
}

void ChooseRow(ControlsScreen *s) {
  if (s->selected == ROW_RETURN) {
    s->done = true;
  } else if (s->selected == ROW_DEFAULTS) {
    gControls = DefaultControls();
    Say(s, "the default keys and buttons are back");
  } else {
    s->waiting = true;
    StartPressWatch(&s->watch);
  }
}

void MenuKeys(ControlsScreen *s) {
  if (!s->latch) {
    if (SelectUpHeld() && s->selected > 0)
      s->selected -= 1;
    else if (SelectDownHeld() && s->selected < ROWS - 1)
      s->selected += 1;
    else if (BackHeld())
      s->done = true;
    else if (ChooseHeld())
      ChooseRow(s);
  }
  s->latch = MenuControlHeld() || BackHeld();
}

}  // namespace

void ControlsMenu(void) {
  ControlsScreen s;
  s.latch = 1;
  clear_keybuf();
  while (!s.done && !quitrequested && screen) {
    WaitForTick();
    int ticks = speed_counter.exchange(0);
    s.ticks += ticks;
    s.messageticks -= ticks;
    DrawControlsScreen(s);
    PollMusic();
    RenderScreen();
    PollControls();
    if (s.waiting)
      WaitingKeys(&s);
    else
      MenuKeys(&s);
  }
  clear_keybuf();
}
