// Where you fall: the cave in ten strips of 500 columns, a pixel a block
// row (the level's cells, loaded for the demonstration the screen is
// reached from), each game's end a mark where its ship was, the stretches of 25
// columns where most ships were lost lit red, the sections' starts and the
// best distance marked.
#include "app/ends_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "app/cave.h"
#include "app/ends.h"
#include "app/gamekeys.h"
#include "app/level.h"
#include "app/race.h"
#include "core/run/run.h"
#include "core/world/map.h"
#include "core/world/track.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/gamedraw.h"
#include "presentation/text.h"

namespace {

const int kStrips = 10;
const int kStripColumns = LEVEL_COLUMNS / kStrips;
const int kLeft = 14, kWidth = 300, kTop = 26, kPitch = 18;
const int kBucketColumns = 25;
const int kBuckets = LEVEL_COLUMNS / kBucketColumns;

int StripX(int column) { return kLeft + column % kStripColumns * kWidth / kStripColumns; }
int StripY(int column) { return kTop + column / kStripColumns * kPitch; }
int ColumnOf(int distance) { return std::clamp((distance + kShipLeft) / LEVEL_BLOCK, 0, LEVEL_COLUMNS - 1); }

// The ships lost in each stretch of the cave.
typedef std::array<int, kBuckets> Falls;

Falls CountFalls(const CaveEnds &ends) {
  Falls falls{};
  for (const GameEnd &e : ends.ends)
    if (e.end == RUN_CRASHED) falls[ColumnOf(e.distance) / kBucketColumns]++;
  return falls;
}

// The stretches lit: those with at least half the most falls, and two.
int LitFloor(const Falls &falls) {
  int most = *std::max_element(falls.begin(), falls.end());
  return std::max(2, (most + 1) / 2);
}

// The cave's rock and passage, a pixel a block row, each pixel of a strip
// the column it falls on: the level file's main layer as the game starts it.
BitmapPtr MakeOverview(void) {
  BitmapPtr overview(create_bitmap(kWidth, kStrips * kPitch));
  if (!overview) return overview;
  clear_to_color(overview.get(), makecol(10, 12, 26));
  const std::vector<int16_t> &cells = gLevel.layers[1];
  if (cells.size() < static_cast<size_t>(LEVEL_COLUMNS) * LEVEL_ROWS) return overview;
  int rock = makecol(78, 84, 112), passage = makecol(18, 20, 38);
  for (int s = 0; s < kStrips; s++) {
    for (int x = 0; x < kWidth; x++) {
      int column = s * kStripColumns + x * kStripColumns / kWidth;
      for (int row = 0; row < LEVEL_ROWS; row++)
        putpixel(overview.get(), x, s * kPitch + row,
                 cells[row * LEVEL_COLUMNS + column] != 0 ? rock : passage);
    }
  }
  return overview;
}

void DrawStrips(BITMAP *overview) {
  for (int s = 0; s < kStrips; s++) {
    int y = kTop + s * kPitch;
    rect(buffer, kLeft - 1, y - 1, kLeft + kWidth, y + LEVEL_ROWS, makecol(60, 60, 90));
    if (overview) blit(overview, buffer, 0, s * kPitch, kLeft, y, kWidth, LEVEL_ROWS);
  }
}

void DrawLit(const Falls &falls) {
  int floor = LitFloor(falls);
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  set_trans_blender(0, 0, 0, 110);
  for (int b = 0; b < kBuckets; b++) {
    if (falls[b] < floor) continue;
    int first = b * kBucketColumns, last = first + kBucketColumns - 1;
    rectfill(buffer, StripX(first), StripY(first) - 1, StripX(last) + 1, StripY(first) + LEVEL_ROWS,
             makecol(255, 40, 20));
  }
  solid_mode();
}

void DrawSections(void) {
  const std::vector<int> &columns = CaveSections();
  FONT *f = DataFont();
  for (size_t i = 1; i < columns.size(); i++) {
    int x = StripX(columns[i]), y = StripY(columns[i]);
    vline(buffer, x, y - 1, y + LEVEL_ROWS, makecol(120, 120, 200));
    OutlineText(std::to_string(i + 1).c_str(), buffer, f, x + 2, y + 3, makecol(190, 190, 240),
                makecol(0, 0, 0));
  }
}

void DrawMarks(const CaveEnds &ends) {
  for (const GameEnd &e : ends.ends) {
    if (e.end == RUN_COMPLETED) continue;
    int column = ColumnOf(e.distance);
    int x = StripX(column);
    int y = StripY(column) + std::clamp((e.y + 8) / LEVEL_BLOCK, 0, LEVEL_ROWS - 2);
    int colour = e.end == RUN_CRASHED ? makecol(255, 90, 40) : makecol(150, 150, 170);
    rectfill(buffer, x, y, x + 1, y + 1, colour);
  }
}

void DrawBest(const CaveEnds &ends) {
  if (ends.bestdistance < 0) return;
  int column = ColumnOf(ends.bestdistance);
  int x = StripX(column), y = StripY(column);
  int gold = makecol(255, 220, 90);
  vline(buffer, x, y - 2, y + LEVEL_ROWS + 1, gold);
  OutlineText("best", buffer, DataFont(), std::min(x + 3, kLeft + kWidth - 32), y + 3, gold,
              makecol(0, 0, 0));
}

// The section (from 1) a column lies in.
int SectionAt(int column) {
  const std::vector<int> &columns = CaveSections();
  int s = 0;
  while (s + 1 < static_cast<int>(columns.size()) && column >= columns[s + 1]) s++;
  return s + 1;
}

void Line(const std::string &text, int y, int colour) {
  OutlineCentred(text.c_str(), buffer, DataFont(), y, colour, makecol(0, 0, 0));
}

void DrawFooter(const CaveEnds &ends, const Falls &falls) {
  int light = makecol(250, 240, 230);
  int lost = 0;
  for (int n : falls) lost += n;
  std::string best = ends.bestdistance < 0 ? "no game from the start yet"
                                           : "best " + std::to_string(ends.bestdistance) + " m";
  Line(best + ", " + std::to_string(ends.ends.size()) + " games, " + std::to_string(lost) +
           " lost",
       207, light);
  int most = static_cast<int>(std::max_element(falls.begin(), falls.end()) - falls.begin());
  if (falls[most] > 0)
    Line("most lost in section " + std::to_string(SectionAt(most * kBucketColumns)) + ": " +
             std::to_string(falls[most]) + " in 400 m",
         218, makecol(255, 120, 80));
  std::string back = std::string(CaveIsSeeded() ? CaveLabel() : "classic cave") + " - escape: back";
  Line(back, 229, makecol(250, 200, 60));
}

void DrawEndsScreen(const CaveEnds &ends, const Falls &falls, BITMAP *overview) {
  clear_to_color(buffer, makecol(10, 12, 26));
  FONT *f = DataFont();
  const char *title = "WHERE YOU FALL";
  DrawText(title, buffer, f, (RESX - 2 * text_length(f, title)) / 2, 4, 2, 0, nullptr,
           makecol(230, 190, 70));
  DrawStrips(overview);
  DrawLit(falls);
  DrawSections();
  DrawMarks(ends);
  DrawBest(ends);
  DrawFooter(ends, falls);
}

bool LeaveHeld(void) { return BackHeld() || EndsKeyHeld(); }

}  // namespace

bool EndsKeyHeld(void) { return key[KEY_W]; }

// At the top left, clear of the table's panel, the hints under it and the
// cave's name at the top right.
void DrawEndsKeyHint(int t) {
  if (t < 3) return;
  OutlineText("w: where you fall", buffer, DataFont(), 4, 4, makecol(250, 200, 60),
              makecol(20, 20, 20));
}

// The key that opened it, still held, does not close it; the one that
// closes it is let go before the table comes back, so that it does not
// leave the table too.
void ShowEndsScreen(void) {
  const CaveEnds &ends = EndsOf(CaveTableId());
  Falls falls = CountFalls(ends);
  BitmapPtr overview = MakeOverview();
  InstallGameTimer();
  bool latch = LeaveHeld();
  bool leaving = false;
  while (!quitrequested && !(leaving && !LeaveHeld())) {
    WaitForTick();
    speed_counter = 0;
    DrawEndsScreen(ends, falls, overview.get());
    RenderScreen();
    PollControls();
    ScreenShotKey();
    bool held = LeaveHeld();
    if (held && !latch) leaving = true;
    latch = held;
  }
  StopGameTimer();
}
