// The game's side of a board (docs/board-api.md): the board's address from
// vortana.cfg or the command line, the board's cave of the day, the
// player's registration, an attempt's seed ready before each game, the run
// of each game sent (or kept in the outbox to be sent later), and the world
// table of the day's cave with its runs.
//
// Nothing here waits on the network: requests go to the HTTP client's
// thread (platform/http_client.h) and their answers are taken by PollBoard,
// which the menus and screens call as they draw. The answers change only
// what the board said; the chosen cave follows the day's cave only where
// SyncBoardCave is called, between games. Without a board set nothing is
// ever asked of the network.
//
// Callers: the configuration and the command line (the address, --cave
// board), start-up and shutdown (OpenBoard, CloseBoard), the options' cave
// item, the main loop and the game loop (the seed and the run), the board's
// screens (board_screens.cpp).
#ifndef VORTANA_BOARD_CLIENT_H
#define VORTANA_BOARD_CLIENT_H

#include <cstdint>
#include <map>
#include <string>

#include "app/board_answers.h"
#include "app/board_files.h"
#include "core/run/run.h"

// A request of the client, from its asking to its answer.
struct BoardAsk {
  uint64_t ticket = 0;   // not 0 while it is on its way
  bool failed = false;   // the last one came to nothing
  std::string failure;   // why, for the player
  int status = 0;        // the last answer's status (0: none came)
  int64_t asked = 0;     // when it was last asked, in seconds of the monotonic clock
};

// What became of the game played last.
struct BoardGame {
  bool board = false;   // it was flown in the board's cave of the day
  bool ranked = false;  // with the seed of an attempt the board gave
  BoardAttempt attempt;
  bool left = false;     // left before its end: the board ranks no such game
  uint64_t ticket = 0;   // its run on its way
  bool answered = false;
  BoardRunAnswer answer;
  std::string notkept;  // why its run could not be kept in the outbox
};

struct BoardState {
  std::string url;         // the board in use; empty for none
  bool cavechosen = false;  // the options' cave is the board's cave of the day
  BoardRecord record;       // the player, the day's cave, the attempt waiting
  BoardAsk daily, registration, attempt, top, around, fetch;
  BoardTable toptable, neartable;
  int64_t fetchrun = 0;              // the run whose file is fetched or was fetched last
  std::map<uint64_t, std::string> sending;  // outbox runs on their way, by ticket
  BoardGame game;
  std::string unreachable;  // why the board could not be reached, once it could not
  int64_t noteshown = -1;   // when the screen began to say so (-1: not yet)
};

// The client as it stands.
const BoardState &Board(void);

// The configuration: "[BOARD] = URL". Words of the file go to
// TakeBoardWord, which takes the key and the word after it; another key
// ends the line (EndBoardLine); FinishBoard says on stderr what it could
// not take. BoardConfigText is the line WriteCFG writes, the word as it was
// read, so that a board the game cannot use now is not lost from the file.
struct BoardReading {
  bool expecting = false;
  bool given = false;
  bool toolong = false;
  std::string word;
};
bool TakeBoardWord(const char *word, bool toolong, BoardReading *r);
void EndBoardLine(BoardReading *r);
void FinishBoard(const BoardReading &r, const char *file);
std::string BoardConfigText(void);

// --board URL, for this run over what the file says: 0, or -1 with why.
int SetBoardOption(const char *url, std::string *why);
// The board's cave of the day as the cave to fly (--cave board, the
// options); off again when another cave is chosen.
void ChooseBoardCave(bool on);
// Why the choices cannot be played: the board's cave chosen and no board
// (or no way to one) there; null when they can.
const char *BoardChoiceFault(void);

// At start-up: reads the player's record of the board, asks for the day's
// cave and sends the outbox. At the end: cuts off what is on its way (a
// run is still in the outbox, to be sent next time).
void OpenBoard(void);
void CloseBoard(void);
bool BoardSet(void);

// Takes the answers that have come. Cheap: it never waits.
void PollBoard(void);

// The day's cave when one is known that has not ended; null otherwise.
const BoardDaily *BoardDailyKnown(void);
void AskBoardDaily(void);
// Why this game cannot fly the day's cave (its generator is one the game
// does not have), or "".
std::string BoardCaveFault(void);
// Makes the chosen cave the day's, when the board's cave is chosen and the
// day's is known: the cave and its table.
void SyncBoardCave(void);

void RegisterOnBoard(const std::string &name);
void AskBoardAttempt(void);
// An attempt waits for the day's cave.
bool BoardAttemptReady(void);

// The seed of a new game: an attempt's when the game is flown in the day's
// cave and one is ready (it is then taken, and the next one asked for),
// else the fresh seed given.
uint64_t BoardSeedFor(uint64_t fresh);
// A practice game starts: it is no game on the board, and the result screen
// says nothing of the board's last one.
void BoardPracticeGame(void);
// After the game: its run put in the outbox and sent, with the others
// waiting.
void BoardGameEnded(const RunRecord &run);

// The world table of the day's cave: its first entries and, for a
// registered player, the entries around them.
void AskWorldTable(void);
// Fetches the file of an entry's run; FetchedRunFile is where it is, once
// it has come and been read as a run, "" until then.
void FetchBoardRun(int64_t run);
const char *FetchedRunFile(void);

// What the screens say once, for a few seconds, when the board could not be
// reached: the reason, or null when there is nothing (or no more) to say.
const char *BoardNote(void);

#endif
