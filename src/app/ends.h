// Where the games on a cave ended, and the cave's bests: a small file beside
// each high-score table, TABLE.ends ("scores.dat.ends",
// "scores-cave31337v2.dat.ends"), with the last ENDS_KEPT ends (where the
// ship was, how the game ended, how it started and its settings), the best
// distance of the games flown from the start, the furthest column any game
// reached and the best time of each section.
//
// Every save reads the file as it stands on the disk, adds what this copy
// of the game has not yet written and replaces it in one step (ReplaceFile),
// so that a second copy's ends are kept and a failed save leaves the old
// file whole. What could not be written stays in memory and goes with the
// next save (the next game's, or the one at the program's end): a full disk
// loses only what never could be written, and stderr says so. A file that
// is no record of this program's is set aside as NAME.bad, with one line on
// stderr, and the record starts afresh.
//
// Callers: the game loop (RecordEnd after every game played), the race (the
// bests at a game's start), the main menu's practice item (the sections
// reached), the ends screen, shutdown (SaveEndsLeft).
#ifndef VORTANA_APP_ENDS_H
#define VORTANA_APP_ENDS_H

#include <string>
#include <vector>

enum { ENDS_KEPT = 1000, ENDS_SECTIONS_MAX = 16 };
// No record is larger: ENDS_KEPT short lines and the bests.
enum { ENDS_MAX_FILE_SIZE = 128 * 1024 };

struct GameEnd {
  int distance = 0;  // Map.scrollx when the game ended
  int y = 0;         // the ship's top edge then
  int end = 0;       // RUN_CRASHED, RUN_COMPLETED or RUN_LEFT
  int start = 0;     // the practice game's start column, 0 for a game from the start
  int level = 0, gravity = 0, ship = 0;
  bool operator==(const GameEnd &o) const;
};

struct CaveEnds {
  std::vector<GameEnd> ends;  // the oldest first, at most ENDS_KEPT
  int bestdistance = -1;      // of the games from the cave's start, -1 before one
  int reached = 0;            // the furthest column a game's ship was over
  std::vector<int> bestsections;  // ticks, one a section; 0 before its first time
};

// The record as the file text holds it, and the text of a record. False
// with a one-line reason for a text that is no record of this program's
// (another header, a line out of its form or its ranges, too many
// sections).
bool ParseEnds(const std::string &text, CaveEnds *ends, std::string *why);
std::string EndsText(const CaveEnds &ends);

// The record of the cave with that table id: the file's, with the ends of
// this copy of the game that are not written yet. Read once and kept until
// the next RecordEnd.
const CaveEnds &EndsOf(const char *tableid);
// A game's end on the cave and the times of the sections it flew whole
// (ticks, -1 for one it did not): kept in memory at once and saved. 0, or
// the errno value of the failed save, told on stderr; the end then goes
// with the next save.
int RecordEnd(const char *tableid, const GameEnd &end, const std::vector<int> &sectiontimes);
// Saves what earlier saves could not write; 0, or the errno value of the
// last failure.
int SaveEndsLeft(void);
// Forgets every record in memory, written or not (the tests).
void ForgetEnds(void);

#endif
