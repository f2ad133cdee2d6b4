// The main menu and the options menu.
#ifndef VORTANA_MENU_H
#define VORTANA_MENU_H

// Runs the main menu once; returns a MENU_* code (main.h).
int MainMenu(void);
// The translucent selection bar at y = item * spacing + top, 30 pixels high.
void DrawTransBar(int item, int spacing, int top);
// The main menu, entering the options menu as often as it is chosen.
int Menu(void);
void OptionsMenu(void);

#endif
