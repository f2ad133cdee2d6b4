// What the game keeps of a board in the player's folder: the player's
// token and what the board said last (its cave of the day, an attempt not
// flown yet), and the outbox of runs not sent yet.
//
// Each board has a file of its own in "boards/", named by a hash of its
// address (no part of the address becomes a name), readable by the player
// alone (mode 0600, in a folder of mode 0700): it holds the token. The runs
// wait in "runs/outbox/" as BOARD-RUN.vrun, the hashes of the board's
// address and of the run's bytes, so that the same run is kept once and
// each board is sent only its own. Both folders are the game's own: a link
// in their place is never followed.
//
// Callers: the board client (board_client.cpp), the tests.
#ifndef VORTANA_BOARD_FILES_H
#define VORTANA_BOARD_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "app/board_answers.h"

struct BoardRecord {
  std::string url;       // the board's address, as CheckBoardUrl gives it
  BoardPlayer player;    // id 0 before the player is registered
  BoardDaily daily;      // day empty while none is known
  BoardAttempt attempt;  // id 0 while none waits to be flown
};

// The folders ("boards" and "runs/outbox"; the tests choose others).
extern const char *gBoardFolder;
extern const char *gOutboxFolder;

// The 16 hexadecimal digits that name a board's files.
std::string BoardKey(const std::string &url);

// The record as its file holds it, and read back: a file of another board
// (or no record) gives false; each part that does not hold together (a
// token that is no token, a day that is no day) is dropped alone.
std::string BoardRecordText(const BoardRecord &record);
bool ReadBoardRecordText(const std::string &text, const std::string &url, BoardRecord *record);
// The board's file: false when there is none or it cannot be read (*why
// then says why, empty for none). A file others could read is made the
// player's alone.
bool LoadBoardRecord(const std::string &url, BoardRecord *record, std::string *why);
bool SaveBoardRecord(const BoardRecord &record, std::string *why);

// Keeps a run's bytes in the outbox for the board; its name in *name.
bool PutInOutbox(const std::string &url, const std::vector<uint8_t> &bytes, std::string *name, std::string *why);
// The names of the runs waiting for the board, in the order of their names.
std::vector<std::string> OutboxRuns(const std::string &url);
// A waiting run's bytes: a regular file of at most a run file's size.
bool ReadOutboxRun(const std::string &name, std::string *bytes, std::string *why);
// Takes a run out of the outbox once the board has settled it.
void RemoveFromOutbox(const std::string &name);

#endif
