// The board's screens and lines.
#include "app/board_screens.h"

#include <allegro.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "app/board_client.h"
#include "app/cave.h"
#include "app/hiscore.h"
#include "app/notice.h"
#include "app/overlays.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"
#include "platform/music.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/text.h"

namespace {

// Shows the player what the board client holds in Board() and keeps polling it while a screen
// waits. BoardGameGate takes the steps before a game in order: the day's cave, registration, then
// an attempt's seed. Each request is waited for in WaitForBoard, which draws frames until its
// ticket is cleared or the player leaves. The result line, menu note, hint and world table draw or
// answer once per call and leave the frame to their caller. WorldRows builds the table anew at
// each use, so drawing, run bits and fetching number the rows by the same rule.
enum { NAME_MOST = 9, WORLD_ROWS = 10 };

// Functions rather than constants, because makecol's value depends on the colour depth set when it
// is called.
int BoardBlue(void) { return makecol(120, 200, 255); }
int White(void) { return makecol(250, 240, 230); }
int Gold(void) { return makecol(250, 200, 60); }
int Dark(void) { return makecol(20, 20, 20); }

void Centred(const std::string &text, int y, int colour) {
  OutlineCentred(text.c_str(), buffer, DataFont(), y, colour, Dark());
}

// Lines of at most the screen's width, at most `most` of them.
int CentredWrapped(const std::string &text, int y, int colour, size_t most) {
  // Leaves 8 pixels free at each side.
  std::vector<std::string> lines = WrapText(DataFont(), text, RESX - 16);
  if (lines.size() > most) lines.resize(most);
  for (const std::string &line : lines) {
    Centred(line, y, colour);
    y += 10;
  }
  // The y below the last line drawn, so a caller can go on from there.
  return y;
}

void DrawBack(void) {
  blit(DataBitmap(OBJ_MENU_BG), buffer, 0, 0, 0, 0, RESX, RESY);
  draw_sprite(buffer, DataBitmap(OBJ_LOGO), (RESX - 310) / 2, 10);
}

// A press of Back begun on this screen: one held from before is let go
// first.
struct BackLatch {
  bool held = BackHeld();
  // Call it once a frame: each call remembers the state that the next one compares with.
  bool Pressed(void) {
    bool now = BackHeld();
    bool pressed = now && !held;
    held = now;
    // A request to quit counts as Back, so no waiting screen holds up the end of the program.
    return pressed || quitrequested;
  }
};

void DrawWaiting(const std::string &what) {
  DrawBack();
  DrawPanel(20, 110, RESX - 20, 170, makecol(40, 40, 120));
  // Two lines at most, at 124 and 134, which keeps clear of the one at 152.
  CentredWrapped(what + " ...", 124, White(), 2);
  Centred("escape: back", 152, BoardBlue());
}

// Frames until done() holds: true; false when the player leaves first.
bool WaitForBoard(const std::string &what, bool (*done)(void)) {
  BackLatch back;
  bool waited = true;
  InstallGameTimer();
  for (;;) {
    WaitForTick();
    speed_counter = 0;
    PollBoard();
    // Tested before drawing, so an answer already there shows no screen, and one arriving in the
    // same pass as Back wins.
    if (done()) break;
    DrawWaiting(what);
    RenderScreen();
    PollControls();
    PollMusic();
    // Leaving ends only the wait; the request itself is not cancelled here.
    if (back.Pressed()) {
      waited = false;
      break;
    }
  }
  StopGameTimer();
  return waited;
}

// Settled means that no request is under way, whether it succeeded, failed or was never made.
// Callers must look at the outcome themselves.
bool DailySettled(void) { return !Board().daily.ticket; }
bool RegistrationSettled(void) { return !Board().registration.ticket; }
bool AttemptSettled(void) { return !Board().attempt.ticket; }
bool FetchSettled(void) { return !Board().fetch.ticket; }

// The keys typed since the last frame: name characters (no blank first),
// Backspace, and Enter, which is true once there is a name.
bool TypeName(std::string *name) {
  while (keypressed()) {
    int typed = readkey();
    // Allegro's readkey gives the scancode in the high byte and the character in the low one.
    int scancode = typed >> 8, c = typed & 0xff;
    // Returns at once, leaving later keys in the buffer; AskBoardName clears them.
    if ((scancode == KEY_ENTER || scancode == KEY_ENTER_PAD) && !name->empty()) return true;
    if (scancode == KEY_BACKSPACE && !name->empty()) name->pop_back();
    // At nine characters further ones are dropped. A blank is taken only after another character,
    // so "a b" can be typed but " ab" becomes "ab".
    if (IsNameCharacter(c) && name->size() < NAME_MOST && !(c == ' ' && name->empty()))
      name->push_back(static_cast<char>(c));
  }
  return false;
}

void DrawNameScreen(const std::string &name, const std::string &problem) {
  FONT *f = DataFont();
  DrawBack();
  DrawPanel(20, 92, RESX - 20, 214, makecol(40, 40, 120));
  Centred("Your name on the world table", 100, Gold());
  Centred("the board keeps it for you alone", 112, White());
  if (!problem.empty()) CentredWrapped(problem, 128, makecol(255, 96, 80), 2);
  // The underscore serves as the cursor. The text is drawn at scale 2, so twice its length is used
  // to centre it.
  std::string shown = name + "_";
  DrawText(shown.c_str(), buffer, f, (RESX - 2 * text_length(f, shown.c_str())) / 2, 156, 2, 0, nullptr,
           makecol(255, 0, 0));
  Centred("enter: register   escape: back", 196, BoardBlue());
}

// The name the player types; false when they leave.
bool AskBoardName(std::string *name, const std::string &problem) {
  BackLatch back;
  bool entered = false;
  // Keys pressed before this screen must not end up in the name.
  clear_keybuf();
  InstallGameTimer();
  while (!entered) {
    WaitForTick();
    speed_counter = 0;
    PollBoard();
    entered = TypeName(name);
    DrawNameScreen(*name, problem);
    RenderScreen();
    PollControls();
    PollMusic();
    if (back.Pressed()) break;
  }
  StopGameTimer();
  clear_keybuf();
  return entered;
}

// Registers the player under a name they type, again while the name is
// refused. True to go on (registered, or the board out of reach: the game
// is then played unranked); false when the player leaves.
bool Register(void) {
  // Kept outside the loop, so a refused name comes back for editing along with the reason.
  std::string name, problem;
  for (;;) {
    if (!AskBoardName(&name, problem)) return false;
    RegisterOnBoard(name);
    if (!WaitForBoard("registering " + name + " on the board", RegistrationSettled)) return false;
    // The id in the record shows that registration worked. Status 0 means the board was not
    // reached, where another name would not help; any other status asks again.
    if (Board().record.player.id > 0 || Board().registration.status == 0) return true;
    problem = Board().registration.failure;
  }
}

// The day's cave, waited for when it is not known yet.
bool DailyReady(void) {
  if (!BoardDailyKnown()) {
    AskBoardDaily();
    if (!WaitForBoard("asking the board for its cave of the day", DailySettled)) return false;
  }
  // Checked again, because a settled request may have failed.
  if (!BoardDailyKnown()) {
    // How the network failed is on stderr; the player is told what it means.
    const BoardAsk &asked = Board().daily;
    // Status 0 comes first; after that the board's own words are used if it gave any.
    std::string why = asked.status == 0 ? "the board cannot be reached"
                      : asked.failure.empty() ? "it has not given its cave of the day"
                                              : asked.failure;
    ShowNotice("The board's cave is not known", why + ". Other caves can be flown meanwhile.");
    return false;
  }
  std::string fault = BoardCaveFault();
  if (fault.empty()) return true;
  ShowNotice("The board's cave cannot be flown", fault);
  return false;
}

std::string RankLine(const BoardRunAnswer &a) {
  char line[96];
  // Three numbers of at most 20 characters and 24 characters of words make 84, within the 96. Rank
  // 3 of 120 at percentile 3 reads "world rank 3 of 120 (top 3 %)".
  std::snprintf(line, sizeof line, "world rank %" PRId64 " of %" PRId64 " (top %" PRId64 " %%)", a.rank, a.of,
                a.percentile);
  return line;
}

// The line about the last game's run, in a colour of its own for each
// outcome: white on its way, blue ranked, red refused, gold not sent.
struct ResultLine {
  std::string text;
  int colour;
};

ResultLine GameLine(const BoardGame &g) {
  if (!g.ranked) {
    const BoardAsk &asked = Board().attempt;
    // From the most exact reason to the least: the board answered and refused, it was out of
    // reach, or no more is known.
    if (asked.failed && asked.status != 0) return {"not ranked: the board gave no seed: " + asked.failure, Gold()};
    if (!Board().unreachable.empty()) return {"not ranked: the board could not be reached before it", Gold()};
    return {"not ranked: the board gave no seed for this game", Gold()};
  }
  // The outcome means something only once answered is set. Past the ranked and refused cases
  // below, the run was not sent, and notkept tells whether it was also not kept.
  if (!g.answered) return {"sending the run to the board ...", White()};
  if (g.answer.outcome == RUN_RANKED) return {RankLine(g.answer), BoardBlue()};
  if (g.answer.outcome == RUN_REFUSED) return {"refused: " + g.answer.reason, makecol(255, 96, 80)};
  if (!g.notkept.empty()) return {"not sent, and it could not be kept to send later: " + g.notkept, Gold()};
  return {"not sent yet: kept to send later", Gold()};
}

// The world table's rows: the first entries and the player's neighbours,
// in the order of their ranks, each once.
std::vector<BoardEntry> WorldRows(void) {
  std::vector<BoardEntry> rows = Board().toptable.entries;
  for (const BoardEntry &e : Board().neartable.entries) {
    bool there = false;
    // An entry is known by its rank: top ranks 1 to 3 and neighbours 3 to 5 give 1, 2, 3, 4, 5.
    for (const BoardEntry &r : rows) there = there || r.rank == e.rank;
    if (!there) rows.push_back(e);
  }
  std::sort(rows.begin(), rows.end(), [](const BoardEntry &a, const BoardEntry &b) { return a.rank < b.rank; });
  // Cut only after sorting, so the rows that go are those of the worst ranks.
  if (rows.size() > WORLD_ROWS) rows.resize(WORLD_ROWS);
  return rows;
}

void DrawWorldRow(const BoardEntry &e, int row, int y, bool gap) {
  FONT *f = DataFont();
  bool own = e.player == Board().record.player.id;
  char left[32], right[16];
  std::snprintf(left, sizeof left, "%4" PRId64 " %s", e.rank, e.name.c_str());
  std::snprintf(right, sizeof right, "%" PRId64, e.score);
  // Drawn before the texts, which would otherwise be covered.
  if (row == gHiScorePick) DrawPanel(42, y - 3, RESX - 42, y + 9, Gold());
  if (gap) hline(buffer, 60, y - 3, RESX - 60, makecol(160, 160, 220));
  // Bit numbers are row numbers as WorldTableRuns sets them: row 3 is bit value 8.
  if (gHiScoreRuns & (1u << row)) triangle(buffer, 43, y, 43, y + 6, 46, y + 3, Gold());
  int colour = own ? Gold() : White();
  OutlineText(left, buffer, f, 49, y, colour, Dark());
  // Taking off the text's length lines the scores up at their right ends.
  OutlineText(right, buffer, f, RESX - text_length(f, right) - 51, y, colour, Dark());
}

std::string TableHeading(const BoardTable &t) {
  // Any other board name is shown as "best".
  std::string table = t.board == "first" ? "first games" : t.board == "all" ? "all time" : "best";
  std::string of = t.day.empty() ? "" : " of " + t.day;
  return table + of + ": " + std::to_string(t.count) + (t.count == 1 ? " player" : " players");
}

std::string PlayerLine(void) {
  const BoardTable &near = Board().neartable;
  const BoardPlayer &p = Board().record.player;
  if (p.id <= 0) return "";
  if (near.playerrank <= 0) return p.name + ": no run yet today";
  return p.name + ": rank " + std::to_string(near.playerrank) + " (top " + std::to_string(near.playerpercentile) + " %)";
}

// What stands in the panel instead of rows: asking, or why there are none.
std::string TableState(size_t rows) {
  const BoardState &b = Board();
  // Rows already there stay in view while a new request runs or after one fails.
  if (rows > 0) return "";
  if (b.top.ticket) return "asking the board ...";
  if (b.top.failed) return b.top.status == 0 ? "the board cannot be reached" : b.top.failure;
  return "no run yet: the first takes rank 1";
}

}  // namespace

int BoardGameGate(void) {
  if (!Board().cavechosen || !BoardSet()) return 0;
  if (!DailyReady()) return -1;
  // Comes after DailyReady, when the day's cave is known.
  SyncBoardCave();
  if (Board().record.player.id <= 0 && !Register()) return -1;
  // Register may return true without an id, when the board is out of reach; no attempt is asked
  // for then and the game goes on unranked. An attempt that is ready is used without asking again.
  if (Board().record.player.id > 0 && !BoardAttemptReady()) {
    AskBoardAttempt();
    // Only leaving gives -1. A request that failed falls through to 0, an unranked game.
    if (!WaitForBoard("asking the board for a seed", AttemptSettled)) return -1;
  }
  return 0;
}

void DrawBoardResult(int y, int lines) {
  PollBoard();
  const BoardGame &g = Board().game;
  // Nothing is drawn for a game outside the board's cave or one marked as left.
  if (!g.board || g.left) return;
  ResultLine line = GameLine(g);
  y = CentredWrapped(line.text, y, line.colour, static_cast<size_t>(lines));
  if (const char *note = BoardNote(); note && lines > 1) Centred(note, y + 2, makecol(255, 128, 96));
}

void DrawBoardNote(void) {
  PollBoard();
  // Done before the note is looked at, so the cave is brought up to date even when there is no
  // line to draw.
  SyncBoardCave();
  const char *note = BoardNote();
  if (!note) return;
  FONT *f = DataFont();
  Centred(note, RESY - 2 * text_height(f) - 6, makecol(255, 128, 96));
}

std::string BoardCaveHint(void) {
  PollBoard();
  SyncBoardCave();
  const BoardState &b = Board();
  if (const BoardDaily *d = BoardDailyKnown()) {
    std::string fault = BoardCaveFault();
    if (!fault.empty()) return "the board's cave needs a newer game";
    return "the world's cave of " + d->day + ": " + std::to_string(d->seed);
  }
  // Tested before the failure, so a new try reads as asking.
  if (b.daily.ticket) return "asking the board for its cave of the day";
  if (b.daily.status == 0 && b.daily.failed) return "the board cannot be reached";
  return b.daily.failed ? ShownBoardText(b.daily.failure, 40) : "the board's cave of the day";
}

bool WorldTableShown(void) {
  const BoardDaily *d = BoardDailyKnown();
  return gHiScoreMode && Board().cavechosen && d && SeededCaveChosen(d->seed, d->generator);
}

unsigned WorldTableRuns(void) {
  PollBoard();
  unsigned runs = 0;
  std::vector<BoardEntry> rows = WorldRows();
  // Runs in rows 0 and 2 give 1 + 4 = 5.
  for (size_t r = 0; r < rows.size(); r++)
    if (rows[r].run > 0) runs |= 1u << r;
  return runs;
}

void DrawWorldTable(int t) {
  bool picking = gHiScorePick >= 0;
  // The table appears in steps: the panel at 2, its contents from 3, the key hint from 14. While a
  // row is picked, all of it shows at once.
  if (t < 2 && !picking) return;
  FONT *f = DataFont();
  DrawPanel(40, 30, RESX - 40, RESY - 30, makecol(64, 64, 240));
  if (t < 3 && !picking) return;
  DrawText("WORLD TABLE", buffer, f, (RESX - 2 * text_length(f, "WORLD TABLE")) / 2, 36, 2, 0, nullptr,
           makecol(230, 190, 70));
  std::vector<BoardEntry> rows = WorldRows();
  // The neighbours' table gives the heading when the top one has no entries.
  Centred(TableHeading(Board().toptable.entries.empty() ? Board().neartable : Board().toptable), 54, BoardBlue());
  std::string state = TableState(rows.size());
  if (!state.empty()) CentredWrapped(state, 110, White(), 3);
  // Rows are 13 pixels apart, the tenth at 68 + 117 = 185, above the player's line at 199. A gap
  // is marked where ranks are skipped: after 3, rank 17 gets the line but 4 does not.
  for (size_t r = 0; r < rows.size(); r++)
    DrawWorldRow(rows[r], static_cast<int>(r), 68 + 13 * static_cast<int>(r), r > 0 && rows[r].rank > rows[r - 1].rank + 1);
  std::string player = PlayerLine();
  if (!player.empty()) Centred(player, 199, makecol(230, 190, 70));
  if ((t >= 14 || picking) && gHiScoreRuns) Centred("up, down, enter: watch a run", 213, Gold());
}

std::string FetchWorldRun(int row) {
  // A copy, so the row's run and name stay the same while the wait polls the board.
  std::vector<BoardEntry> rows = WorldRows();
  // The table may have become shorter since the row was picked.
  if (row < 0 || row >= static_cast<int>(rows.size())) return "";
  FetchBoardRun(rows[row].run);
  if (!WaitForBoard("fetching the run of " + rows[row].name, FetchSettled)) return "";
  if (Board().fetch.failed) {
    ShowNotice("This run cannot be watched", Board().fetch.failure);
    return "";
  }
  return FetchedRunFile();
}
