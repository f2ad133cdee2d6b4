// What the game reads from a board (docs/board-api.md) and what it checks
// before it asks: the board's address, the day's cave, a player registered,
// an attempt's seed, what became of a run sent, a world table. Every answer
// is read with the bounded JSON reader and every field is held to its
// range, so that an answer from a broken or hostile board is refused with a
// reason rather than believed; texts that reach the screen are cut to
// printable characters.
//
// Callers: the board client (board_client.cpp), the player's board files
// (board_files.cpp), the tests.
#ifndef VORTANA_BOARD_ANSWERS_H
#define VORTANA_BOARD_ANSWERS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The longest board address taken.
enum { BOARD_URL_MAX = 200 };

// A board's address as the player gives it: http:// or https://, a host (a
// name, an IPv4 address or an IPv6 one in brackets), an optional port and
// an optional path of letters, digits and "/._~-"; no user or password, no
// query, no fragment. *base is the address without a "/" at its end, with
// the scheme in lower case. False with the reason.
bool CheckBoardUrl(const std::string &text, std::string *base, std::string *why);

// A cave as the board names it: "classic", or "cave" and a seed of at most
// eight digits without leading zeros. The seed in *seed (0 for classic).
bool ParseBoardCave(const std::string &id, bool *seeded, uint32_t *seed);
// A day written YYYY-MM-DD, a real date.
bool ValidBoardDay(const std::string &day);
// A token as the board gives it: 32 to 128 hexadecimal digits.
bool ValidBoardToken(const std::string &token);
// A player's name as the board keeps it: 1 to 9 characters of the name
// entry (space to "z"), with no space at either end.
bool ValidBoardName(const std::string &name);
// A text from the board as the screen may show it: printable ASCII only
// (any other byte shown as "?"), at most max characters.
std::string ShownBoardText(const std::string &text, size_t max);

struct BoardDaily {
  std::string day;         // YYYY-MM-DD
  std::string cave;        // "cave12345678"
  uint32_t seed = 0;
  int generator = 0;       // the cave generator's version that carves it
  bool ranked = false;     // its runs enter the day's tables
  int64_t ends = 0;        // when the day ends, in seconds since 1970 (UTC)
};

struct BoardPlayer {
  int64_t id = 0;
  std::string name;
  std::string token;
};

struct BoardAttempt {
  int64_t id = 0;
  uint64_t seed = 0;  // the world seed the game must fly with
  std::string cave;
  std::string day;    // empty when the attempt is of no day
  bool first = false;
};

// What became of a run sent.
enum BoardRunOutcome {
  RUN_RANKED,   // accepted, with its place
  RUN_REFUSED,  // refused for good, with the board's reason
  RUN_UNSENT,   // no answer that settles it: to be sent again later
};

struct BoardRunAnswer {
  BoardRunOutcome outcome = RUN_UNSENT;
  int64_t run = 0;
  int64_t rank = 0, of = 0, percentile = 0;  // in the table the board names first
  std::string board;                         // that table: "best", "first" or "all"
  bool again = false;                        // the board had it already
  std::string reason;                        // why it was refused, or why it is unsent
};

struct BoardEntry {
  int64_t rank = 0, player = 0;
  std::string name;
  int64_t score = 0, distance = 0, ticks = 0;
  std::string day;
  int64_t run = 0;
};

struct BoardTable {
  std::string cave, board, day;
  int64_t count = 0;
  std::vector<BoardEntry> entries;
  int64_t playerrank = 0, playerpercentile = 0;  // with around=PLAYER; 0 when not in it
};

// The answers' readers: true with the record filled, false with the
// reason. Each takes the body of an answer of status 200 or 201.
bool ParseDaily(const std::string &body, BoardDaily *daily, std::string *why);
bool ParsePlayer(const std::string &body, BoardPlayer *player, std::string *why);
bool ParseAttempt(const std::string &body, BoardAttempt *attempt, std::string *why);
bool ParseTable(const std::string &body, BoardTable *table, std::string *why);
// The answer to a run sent, of any status (0: no answer came; failure says
// why). Only the board's own verdict settles a run: its acceptance, or a
// refusal of status 400 to 499 (but 408 and 429) that gives a reason. Any
// other answer, a busy board, a proxy's page, a broken body, leaves the run
// to be sent again.
BoardRunAnswer ParseRunAnswer(int status, const std::string &body, const std::string &failure);
// The reason an answer of another status than expected gives: the board's
// "error" (cut to what the screen shows), or "the board answered STATUS".
std::string BoardErrorText(int status, const std::string &body);

#endif
