// The main menu with its attract time-out, and the options menu.
#include "app/menu.h"

#include <algorithm>
#include <cstdio>

#include "app/board_client.h"
#include "app/board_screens.h"
#include "app/gamekeys.h"
#include "app/gameloop.h"
#include "app/main.h"
#include "app/menu_internal.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"
#include "platform/music.h"
#include "platform/sound.h"
#include "presentation/datafile.h"
#include "presentation/gamedraw.h"
#include "presentation/text.h"

namespace {

const char kVersion[] = "v" VORTANA_VERSION;
const char kCredit[] = "by the Vortana developers";
const char *const kMainItems[] = {"start game", "options", "practice", "exit to os"};
const char *const kLevelNames[] = {"yawn", "easy", "medium", "hard"};
const char *const kGravityNames[] = {"light", "medium", "strong"};
const char *const kFilterNames[] = {"?", "normal", "saix2", "eagle", "double", "doubleslow"};
// The window scales in the order the option steps through them.
const int kScales[] = {1, 2, 3, 4, 5, 6, 7, 8, WINDOWSCALE_AUTO};

enum { MAIN_ITEMS = 4, MAIN_PRACTICE = 2 };
// Where the main menu's items lie.
const int kMainTop = 120;
const int kMainSpacing = 25;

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
  DrawTransBar(selected, kMainSpacing, kMainTop - 5);
  for (int i = 0; i < MAIN_ITEMS; i++) {
    char line[32];
    std::snprintf(line, sizeof line, "%s", kMainItems[i]);
    if (i == MAIN_PRACTICE) PracticeText(line, sizeof line);
    DrawItem(line, kMainTop + kMainSpacing * i, dot, i == selected);
  }
  // The board's note, when it has one, takes the row of the practice hint.
  if (selected == MAIN_PRACTICE && !BoardNote()) DrawPracticeHint();
  DrawBoardNote();
}

int MainMenuKeys(int *selected, int *latch, int result) {
  static const int kChoices[MAIN_ITEMS] = {MENU_PLAY, MENU_OPTIONS, MENU_PRACTICE, MENU_QUIT};
  MoveSelection(selected, latch, MAIN_ITEMS - 1);
  if (BackHeld() && !*latch) result = MENU_QUIT;
  if (*selected == MAIN_PRACTICE) {
    if (PracticeKeys(latch)) result = MENU_PRACTICE;
  } else if (ChooseHeld() && !*latch) {
    result = kChoices[*selected];
  }
  ReleaseLatch(latch);
  return result;
}

// Where the options' items lie on the screen.
const int kOptionRows = 5;  // items shown at a time
const int kOptionTop = 95;  // y of the first row's text
const int kOptionSpacing = 25;

int (*reopendisplay)(void) = InitScreen;

// One step forward (+1) or back (-1) through count values, wrapping.
int Cycle(int index, int step, int count) { return ((index + step) % count + count) % count; }

// A name from a table, or "?" for a value the table does not hold.
template <size_t N>
const char *NameOf(const char *const (&names)[N], int index) {
  return index >= 0 && index < static_cast<int>(N) ? names[index] : "?";
}

// Applies a display setting at once by opening the display anew. When the
// new mode cannot be set the previous setting is set again; when not even
// that works there is no screen left and the caller leaves.
void ReopenWith(int *field, int value) {
  int previous = *field;
  *field = value;
  if (reopendisplay() == 0) return;
  std::fprintf(stderr, "vortana: cannot change the display (%s); keeping the one before\n",
               allegro_error[0] ? allegro_error : "no such mode");
  *field = previous;
  if (reopendisplay() == 0) return;
  std::fprintf(stderr, "vortana: cannot set a display mode any more: %s\n", allegro_error);
}

// The window scale matters only while the game shows in a window; a full
// screen stays as it is.
bool InAWindow(void) { return !Settings.fullscreen || (gfx_driver && is_windowed_mode()); }

// Effects have no place in the menus but this: the player hears the new
// loudness, or that effects are on again.
void PlayVolumeSample(void) {
  stop_sample(DataSample(OBJ_SND_TRANSPARENCY));
  PlayCue(SoundCue{CUE_PLAY, OBJ_SND_TRANSPARENCY, 64, 1000});
}

void FullscreenText(char *line, size_t size) {
  std::snprintf(line, size, "%s", Settings.fullscreen ? "fullscreen" : "windowed");
}
void ChangeFullscreen(int) { ReopenWith(&Settings.fullscreen, !Settings.fullscreen); }

void LevelText(char *line, size_t size) {
  std::snprintf(line, size, "level: %s", NameOf(kLevelNames, gPlayer.level));
}
void ChangeLevel(int step) { gPlayer.level = Cycle(gPlayer.level, step, 4); }

void GravityText(char *line, size_t size) {
  std::snprintf(line, size, "gravity: %s", NameOf(kGravityNames, gPlayer.gravity));
}
void ChangeGravity(int step) { gPlayer.gravity = Cycle(gPlayer.gravity, step, 3); }

// The ship's picture stands after "ship: ", in the room the blanks leave.
void ShipText(char *line, size_t size) { std::snprintf(line, size, "ship:   "); }
void DrawShipPicture(int y) {
  FONT *f = DataFont();
  int x = (RESX - 2 * text_length(f, "ship:   ")) / 2 + text_length(f, "ship: ") + 48;
  BITMAP *ship = DataBitmap(ShipPicture(gPlayer.ship));
  draw_sprite(buffer, ship, x, y + 10 - ship->h / 2);
}
void SwapShip(int) { gPlayer.ship = gPlayer.ship == SHIP_TILTING ? SHIP_STEADY : SHIP_TILTING; }

void FilterText(char *line, size_t size) {
  std::snprintf(line, size, "filter: %s", NameOf(kFilterNames, Settings.filter));
}
void ChangeFilter(int step) {
  ReopenWith(&Settings.filter, Cycle(Settings.filter - FILTER_NORMAL, step, 5) + FILTER_NORMAL);
}

void ScaleText(char *line, size_t size) {
  if (Settings.windowscale == WINDOWSCALE_AUTO)
    std::snprintf(line, size, "window: auto");
  else
    std::snprintf(line, size, "window: %dx", Settings.windowscale);
}
void ChangeScale(int step) {
  const int count = sizeof kScales / sizeof *kScales;
  int index = 0;
  while (index < count && kScales[index] != Settings.windowscale) index++;
  int next = kScales[Cycle(index == count ? 0 : index, step, count)];
  if (InAWindow())
    ReopenWith(&Settings.windowscale, next);
  else
    Settings.windowscale = next;
}

void SoundText(char *line, size_t size) {
  std::snprintf(line, size, "sound: %s", Settings.sound ? "on" : "off");
}
void ChangeSound(int) {
  Settings.sound = !Settings.sound;
  if (Settings.sound)
    PlayVolumeSample();
  else
    stop_sample(DataSample(OBJ_SND_TRANSPARENCY));
}

void MusicText(char *line, size_t size) {
  std::snprintf(line, size, "music: %s", Settings.music ? "on" : "off");
}
void ChangeMusic(int) {
  Settings.music = !Settings.music;
  SetMusic(Settings.music);
}

void VolumeText(char *line, size_t size) { std::snprintf(line, size, "volume: %d", Settings.volume); }
void ChangeVolume(int step) {
  Settings.volume = std::clamp(Settings.volume + step, 0, static_cast<int>(VOLUME_MAX));
  SetVolume(Settings.volume);
  PlayVolumeSample();
}

void ControlsText(char *line, size_t size) { std::snprintf(line, size, "controls"); }
void OpenControls(int step) {
  if (step > 0) ControlsMenu();
}

void ReturnText(char *line, size_t size) { std::snprintf(line, size, "return"); }

// An item of the options menu: its text for the setting as it stands, what
// Right (+1) and Left (-1) do to the setting, and a picture beside the text
// (the ship). The item without a change is "return", which leaves.
struct OptionItem {
  void (*text)(char *line, size_t size);
  void (*change)(int step);
  void (*picture)(int y);
};

const OptionItem kOptions[] = {
    {FullscreenText, ChangeFullscreen, nullptr},
    {LevelText, ChangeLevel, nullptr},
    {GravityText, ChangeGravity, nullptr},
    {ShipText, SwapShip, DrawShipPicture},
    {CaveText, ChangeCave, nullptr},
    {FilterText, ChangeFilter, nullptr},
    {ScaleText, ChangeScale, nullptr},
    {SoundText, ChangeSound, nullptr},
    {MusicText, ChangeMusic, nullptr},
    {VolumeText, ChangeVolume, nullptr},
    {ControlsText, OpenControls, nullptr},
    {GhostText, ChangeGhost, nullptr},
    {ReturnText, nullptr, nullptr},
};
const int kOptionCount = sizeof kOptions / sizeof *kOptions;

// The first item shown: the list scrolls so that the selection stays in the
// middle row wherever the list allows, with the items around it in view.
int FirstShown(int selected) {
  return std::clamp(selected - kOptionRows / 2, 0, std::max(0, kOptionCount - kOptionRows));
}

// Arrows at the right edge when there are items above or below the rows.
void DrawScrollArrows(int first, int colour) {
  int top = kOptionTop + 2;
  int bottom = kOptionTop + (kOptionRows - 1) * kOptionSpacing + 12;
  if (first > 0) triangle(buffer, 306, top + 8, 316, top + 8, 311, top, colour);
  if (first + kOptionRows < kOptionCount)
    triangle(buffer, 306, bottom, 316, bottom, 311, bottom + 8, colour);
}

bool OnCave(int selected) { return kOptions[selected].change == ChangeCave; }

void DrawOptionsMenu(int selected, BITMAP *dot) {
  DrawMenuBack();
  int first = FirstShown(selected);
  DrawTransBar(selected - first, kOptionSpacing, kOptionTop - 5);
  for (int item = first; item < first + kOptionRows && item < kOptionCount; item++) {
    char line[32];
    int y = kOptionTop + (item - first) * kOptionSpacing;
    kOptions[item].text(line, sizeof line);
    DrawItem(line, y, dot, item == selected);
    if (kOptions[item].picture) kOptions[item].picture(y);
  }
  DrawScrollArrows(first, getpixel(dot, 1, 1));
  if (OnCave(selected)) DrawCaveHint();
}

// Every key typed since the last frame, in order: the cave item takes them
// while it is selected; elsewhere they mean nothing.
void TakeTypedKeys(bool oncave) {
  while (keypressed()) {
    int typed = readkey();
    if (oncave) TypeOnCave(typed);
  }
}

// While a seed is typed Back drops it, rather than leaving the menu, and
// the choose control takes it as Enter does.
void TypingKeys(int *latch) {
  if (BackHeld() && !*latch) {
    EndCaveTyping(false);
    *latch = 1;
  }
  if (ChooseHeld() && !*latch) {
    EndCaveTyping(true);
    *latch = 1;
  }
}

// The options menu's keys; the result becomes -1 (Escape) or 1 ("return").
// A seed typed and not chosen is dropped when the selection moves on.
int OptionsMenuKeys(int *selected, int *latch) {
  int result = 0;
  int from = *selected;
  MoveSelection(selected, latch, kOptionCount - 1);
  if (*selected != from) EndCaveTyping(false);
  TakeTypedKeys(OnCave(*selected));
  if (CaveTyping()) {
    TypingKeys(latch);
    ReleaseLatch(latch);
    return 0;
  }
  const OptionItem &item = kOptions[*selected];
  if (BackHeld() && !*latch) result = -1;
  if (ChooseHeld() && !*latch) {
    if (!item.change) {
      result = 1;
    } else {
      item.change(1);
      *latch = 1;
    }
  }
  if (ChangeBackHeld() && !*latch && item.change) {
    item.change(-1);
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

// The settings of the display, the game, the cave and the sound, until
// Escape or "return".
void OptionsMenu(void) {
  BitmapPtr dot = MakeDot(makecol(32, 0, 0), makecol(160, 160, 32));
  EnterMenu();
  EndCaveTyping(false);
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

const char *LevelName(int level) { return NameOf(kLevelNames, level); }
const char *GravityName(int gravity) { return NameOf(kGravityNames, gravity); }

void SetDisplayReopen(int (*reopen)(void)) { reopendisplay = reopen ? reopen : InitScreen; }
