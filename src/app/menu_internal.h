// What the options menu (menu.cpp) takes from its cave item (menu_cave.cpp)
// and its controls screen (menu_controls.cpp).
#ifndef VORTANA_MENU_INTERNAL_H
#define VORTANA_MENU_INTERNAL_H

#include <cstddef>

// The item's text: "cave: classic", "cave: today", "cave: 31337", "cave:
// board daily", or the seed being typed with its cursor ("cave: 42_").
void CaveText(char *line, size_t size);
// Right (+1) and Left (-1) step through the classic cave, today's, a new
// seed and, with a board set, the board's cave of the day, around; the
// chosen cave's table becomes the one in use.
void ChangeCave(int step);
// The line under the items while the cave item is selected: what the
// choice is, how to share a seed, what the keys do while one is typed.
void DrawCaveHint(void);
// A key from the keyboard buffer (readkey's value) typed while the item is
// selected: a digit, Backspace, or Enter, which chooses the typed seed.
void TypeOnCave(int typed);
// Whether a seed is being typed.
bool CaveTyping(void);
// Ends the typing: the typed seed is chosen (true) or dropped (false).
void EndCaveTyping(bool choose);

// The options' ghost item: "ghost: off", "best", "top", "last", Right and
// Left stepping through them around.
void GhostText(char *line, size_t size);
void ChangeGhost(int step);

// The main menu's practice item: "practice: 5", the section of the chosen
// cave a practice game starts at, among those a game has reached (Left and
// Right, the pad's left and right, step through them); "practice" alone
// while no game has gone past the first section. PracticeKeys: 1 when Space
// (or the pad's first button) starts the practice, stepping the section
// (and setting the latch) on Left and Right. The line under the items
// while it is selected.
void PracticeText(char *line, size_t size);
int PracticeKeys(int *latch);
void DrawPracticeHint(void);

// The controls screen: each control's keys and pad button, the next key or
// button pressed on one taking its place (Escape or B keeps the old one, a
// key another control has is refused with a line saying so), "defaults"
// putting back the game's own; until Escape or "return". The options menu's
// timer runs on.
void ControlsMenu(void);

#endif
