// What the player sees of a board: the screens before a game in the
// board's cave (waiting for the day's cave, the name to register, an
// attempt's seed), the line of the result screen that says what became of
// the run, the options' hint, the note that the board cannot be reached,
// and the world table of the high-score demonstration with its runs.
//
// Every screen here draws its frames while it waits: the answers come from
// PollBoard (board_client.h), and Back leaves.
//
// Callers: the main loop (BoardGameGate), the result screen
// (DrawBoardResult), the main menu (DrawBoardNote), the options' cave item
// (BoardCaveHint), the high-score demonstration (the world table).
#ifndef VORTANA_BOARD_SCREENS_H
#define VORTANA_BOARD_SCREENS_H

#include <string>

// Before a game: when the board's cave is chosen, makes the day's cave, the
// player's registration and an attempt's seed ready, each waited for on a
// screen. 0 to play the game (ranked when an attempt is ready, unranked
// when the board could not give one); -1 to go back to the menu (the
// player left, or the day's cave cannot be had or flown: a notice said
// why).
int BoardGameGate(void);

// The result screen's lines from y down about the run of a game in the
// board's cave: on its way, its world rank, refused, or kept to send later;
// at most `lines` of them (and the note that the board cannot be reached
// only when there is room for more than one).
void DrawBoardResult(int y, int lines);
// The main menu's line that the board cannot be reached, for a few seconds
// once; the chosen cave follows the day's cave from here.
void DrawBoardNote(void);
// The options' hint under the cave item while it is on the board's cave.
std::string BoardCaveHint(void);

// The high-score demonstration shows the world table instead of the
// player's own: the board's cave is chosen and flown.
bool WorldTableShown(void);
// The table at second t of the demonstration.
void DrawWorldTable(int t);
// Bit r is set for each row r of the table shown that has a run.
unsigned WorldTableRuns(void);
// The file of the run of row r, fetched from the board while a screen
// waits for it; "" when the player left or it could not be had (a notice
// said why). FetchedRunFile (board_client.h) gives it again.
std::string FetchWorldRun(int row);

#endif
