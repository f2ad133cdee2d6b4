// The main menu with its attract time-out, and the options menu.
#include "menu.h"

#include <cstdio>

#include "controls.h"
#include "display.h"
#include "game.h"
#include "gamedraw.h"
#include "global.h"
#include "main.h"
#include "music.h"

namespace {

const char kVersion[] = "v" VORTANA_VERSION;
const char kCredit[] = "by the Vortana developers";
const char *const kMainItems[] = {"start game", "options", "exit to os"};
const char *const kLevelNames[] = {"yawn", "easy", "medium", "hard"};
const char *const kGravityNames[] = {"light", "medium", "strong"};

enum { MAIN_ITEMS = 3, OPTION_ITEMS = 5 };

// The big pixel the item texts are drawn with: an outlined 4 x 4 square.
BitmapPtr MakeDot(int outline, int inner) {
  BitmapPtr dot(create_bitmap(4, 4));
  if (!dot) return dot;
  clear_to_color(dot.get(), 0);
  rect(dot.get(), 0, 0, 3, 3, outline);
  rect(dot.get(), 1, 1, 2, 2, inner);
  return dot;
}

// A fresh menu: the counters from zero, the timer running, no keys waiting.
void EnterMenu(void) {
  clear_keybuf();
  speed_counter = 0;
  time_lapsed = 0;
  time_counter = 0;
  fps_actual = 0;
  fps_counter = 0;
  InstallGameTimer();
  clear_keybuf();
}

// A control still held from the previous screen does nothing until released.
int EntryLatch(void) { return MenuControlHeld() || BackHeld(); }

void ReleaseLatch(int *latch) {
  if (!MenuControlHeld() && !BackHeld()) *latch = 0;
}

// Up and Down move the selection by one item per press.
void MoveSelection(int *selected, int *latch, int last) {
  if (SelectUpHeld() && *selected > 0 && !*latch) {
    *selected -= 1;
    *latch = 1;
  }
  if (SelectDownHeld() && *selected < last && !*latch) {
    *selected += 1;
    *latch = 1;
  }
}

// Background, logo and version text shared by both menus.
void DrawMenuBack(void) {
  FONT *f = DataFont();
  blit(DataBitmap(OBJ_MENU_BG), buffer, 0, 0, 0, 0, 320, 240);
  draw_sprite(buffer, DataBitmap(OBJ_LOGO), (RESX - 310) / 2, 10);
  OutlineText(kVersion, buffer, f, RESX - text_length(f, kVersion), 0, makecol(64, 192, 64),
              makecol(0, 0, 0));
}

// An item in big dots, shimmering while selected.
void DrawItem(const char *text, int y, BITMAP *dot, bool selected) {
  FONT *f = DataFont();
  DrawText(text, buffer, f, (RESX - 2 * text_length(f, text)) / 2, y, 2, selected ? 2 : 0, dot,
           makecol(192, 64, 64));
}

// The logic steps the main menu owes: the ten-second time-out and the two
// demonstration keys.
int MainMenuTicks(int result) {
  while (speed_counter > 0) {
    if (time_lapsed > 9) result = MENU_BONUS_GUIDE;
    if (key[KEY_D]) result = MENU_BONUS_GUIDE;
    if (key[KEY_H]) result = MENU_HIGH_SCORES;
    speed_counter -= 1;
  }
  return result;
}

void DrawMainMenu(int selected, BITMAP *dot) {
  FONT *f = DataFont();
  const char *help = "H for high-scores, D for bonus guide";
  DrawMenuBack();
  OutlineText(kCredit, buffer, f, 0, 0, makecol(64, 192, 64), makecol(0, 0, 0));
  DrawText(help, buffer, f, (RESX - text_length(f, help)) / 2, RESY - text_height(f), 1, 2,
           nullptr, makecol(128, 224, 92));
  DrawTransBar(selected, 30, 115);
  for (int i = 0; i < MAIN_ITEMS; i++) DrawItem(kMainItems[i], 120 + 30 * i, dot, i == selected);
}

int MainMenuKeys(int *selected, int *latch, int result) {
  static const int kChoices[MAIN_ITEMS] = {MENU_PLAY, MENU_OPTIONS, MENU_QUIT};
  MoveSelection(selected, latch, MAIN_ITEMS - 1);
  if (BackHeld() && !*latch) result = MENU_QUIT;
  if (ChooseHeld() && !*latch) result = kChoices[*selected];
  ReleaseLatch(latch);
  return result;
}

// The width of the option items: the ship picture stands after "ship: ".
void DrawShipOption(int y, BITMAP *dot, bool selected) {
  FONT *f = DataFont();
  const char *text = "ship:   ";
  DrawItem(text, y, dot, selected);
  int x = (RESX - 2 * text_length(f, text)) / 2 + text_length(f, "ship: ") + 48;
  draw_sprite(buffer, Ship.sprite, x, 180 - Ship.sprite->h / 2);
}

void DrawOptionsMenu(int selected, BITMAP *dot) {
  char line[32];
  DrawMenuBack();
  DrawTransBar(selected, 25, 90);
  DrawItem(Settings.fullscreen ? "fullscreen" : "windowed", 95, dot, selected == 0);
  std::snprintf(line, sizeof line, "level: %s", kLevelNames[difficulty[DIFF_LEVEL]]);
  DrawItem(line, 120, dot, selected == 1);
  std::snprintf(line, sizeof line, "gravity: %s", kGravityNames[difficulty[DIFF_GRAVITY]]);
  DrawItem(line, 145, dot, selected == 2);
  DrawShipOption(170, dot, selected == 3);
  DrawItem("return", 195, dot, selected == 4);
}

// Applies a fullscreen change at once. When the new mode cannot be set the
// previous one is set again; when not even that works there is no screen
// left and the caller leaves.
void SwitchFullscreen(void) {
  int previous = Settings.fullscreen;
  Settings.fullscreen = (Settings.fullscreen + 1) % 2;
  if (InitScreen() == 0) return;
  Settings.fullscreen = previous;
  if (InitScreen() == 0) return;
  std::fprintf(stderr, "vortana: cannot set a display mode any more: %s\n", allegro_error);
}

void SwapShip(void) {
  if (Ship.sprite == DataBitmap(OBJ_SHIP_TILTING)) {
    Ship.sprite = DataBitmap(OBJ_SHIP_STEADY);
    Ship.tilts = 0;
  } else {
    Ship.sprite = DataBitmap(OBJ_SHIP_TILTING);
    Ship.tilts = 1;
  }
}

// Changes the setting of an item one step forward (+1) or back (-1); the
// display toggles and the ship swaps either way.
void ChangeOption(int item, int step) {
  if (item == 0) SwitchFullscreen();
  if (item == 1) difficulty[DIFF_LEVEL] = (difficulty[DIFF_LEVEL] + 4 + step) % 4;
  if (item == 2) difficulty[DIFF_GRAVITY] = (difficulty[DIFF_GRAVITY] + 3 + step) % 3;
  if (item == 3) SwapShip();
}

// The options menu's keys; the result becomes -1 (Escape) or 1 ("return").
int OptionsMenuKeys(int *selected, int *latch) {
  const int back = OPTION_ITEMS - 1;
  int result = 0;
  MoveSelection(selected, latch, back);
  if (BackHeld() && !*latch) result = -1;
  if (ChooseHeld() && !*latch) {
    if (*selected == back) {
      result = 1;
    } else {
      ChangeOption(*selected, 1);
      *latch = 1;
    }
  }
  if (ChangeBackHeld() && !*latch && *selected != back) {
    ChangeOption(*selected, -1);
    *latch = 1;
  }
  ReleaseLatch(latch);
  return result;
}

}  // namespace

// The main menu until a choice is made; the bonus guide after ten idle
// seconds.
int MainMenu(void) {
  BitmapPtr dot = MakeDot(makecol(0, 32, 0), makecol(192, 48, 24));
  EnterMenu();
  int latch = EntryLatch();
  int selected = 0;
  int result = 0;
  while (result == 0) {
    WaitForTick();
    result = MainMenuTicks(result);
    DrawMainMenu(selected, dot.get());
    result = MainMenuKeys(&selected, &latch, result);
    if (quitrequested) result = MENU_QUIT;
    PollMusic();
    RenderScreen();
    PollControls();
    ScreenShotKey();
  }
  dot.reset();
  StopGameTimer();
  return result;
}

// The selection bar, blended with whichever blender was selected last.
void DrawTransBar(int item, int spacing, int top) {
  int y = item * spacing + top;
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  rectfill(buffer, 20, y, 300, y + 30, makecol(128, 128, 128));
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
}

// The main menu, with the options menu in between as often as it is chosen.
// Without a display mode there is nothing more to show: the player quits.
int Menu(void) {
  for (;;) {
    int result = MainMenu();
    if (result != MENU_OPTIONS) return result;
    OptionsMenu();
    if (!screen) return MENU_QUIT;
  }
}

// Full screen, level, gravity and ship, until Escape or "return".
void OptionsMenu(void) {
  BitmapPtr dot = MakeDot(makecol(32, 0, 0), makecol(160, 160, 32));
  EnterMenu();
  int latch = EntryLatch();
  int selected = 0;
  int result = 0;
  while (result == 0) {
    WaitForTick();
    while (speed_counter > 0) speed_counter -= 1;
    DrawOptionsMenu(selected, dot.get());
    result = OptionsMenuKeys(&selected, &latch);
    if (quitrequested) result = -1;
    if (!screen) break;
    PollMusic();
    RenderScreen();
    PollControls();
  }
  dot.reset();
  StopGameTimer();
}
