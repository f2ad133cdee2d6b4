// The main menu and the options menu.
//
// Callers: the main loop (Menu), the tests (MainMenu, OptionsMenu,
// DrawTransBar, SetDisplayReopen).
#ifndef VORTANA_MENU_H
#define VORTANA_MENU_H

// Runs the main menu once; returns a MENU_* code (main.h).
int MainMenu(void);
// The translucent selection bar at y = item * spacing + top, 30 pixels high.
void DrawTransBar(int item, int spacing, int top);
// The main menu, entering the options menu as often as it is chosen.
int Menu(void);
// Full screen, level, gravity, ship, cave, filter, window scale, sound,
// music and volume, each applied at once, and the controls screen; a list
// that scrolls. Leaves on
// Escape or "return". A new cave makes its table the one in use.
void OptionsMenu(void);
// The first column of the section the main menu's practice item chose
// (MENU_PRACTICE), 0 when it offers none.
int PracticeColumn(void);
// The names the options give a level (0 to 3) and a gravity (0 to 2).
const char *LevelName(int level);
const char *GravityName(int gravity);
// What opens the display anew when the options change it: InitScreen, or a
// test's stand-in (nullptr: InitScreen again).
void SetDisplayReopen(int (*reopen)(void));

#endif
