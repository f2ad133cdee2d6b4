// The attract overlays over the demonstration: the high-score table, with
// the choice of a kept run to watch, and the bonus guide.
#include "app/overlays.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <string>

#include "app/board_screens.h"
#include "app/cave.h"
#include "app/ends_screen.h"
#include "app/hiscore.h"
#include "platform/controls.h"
#include "platform/settings.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/text.h"

int gHiScoreMode = 0;
unsigned gHiScoreRuns = 0;
int gHiScorePick = -1;

namespace {

// One line of the bonus guide, shown from second `from` of a demonstration.
struct GuideEntry {
  int from;
  int icon;
  int icony;
  const char *label;
  int labely;
};

const std::array<GuideEntry, 5> kGuide = {{
    {5, OBJ_BONUS_INVINCIBILITY, 73, "invincibility", 75},
    {6, OBJ_BONUS_TRANSPARENCY, 98, "transparency", 100},
    {7, OBJ_BONUS_SHIELD, 123, "rotating shield", 125},
    {8, OBJ_BONUS_NOGRAVITY, 148, "disable gravity", 150},
    {9, OBJ_BONUS_REVGRAVITY, 173, "reverse gravity", 175},
}};

void DrawTitle(const char *title, int y) {
  FONT *f = DataFont();
  DrawText(title, buffer, f, (RESX - 2 * text_length(f, title)) / 2, y, 2, 0, nullptr,
           makecol(230, 190, 70));
}

// The mark of an entry whose run can be watched: a small arrow before it.
void DrawRunMark(int y) {
  int colour = makecol(250, 200, 60);
  triangle(buffer, 43, y, 43, y + 6, 46, y + 3, colour);
}

void DrawHiScoreRows(int rows) {
  FONT *f = DataFont();
  int colour = makecol(250, 240, 230);
  int outline = makecol(20, 20, 20);
  for (int i = 0; i < rows; i++) {
    int place = 9 - i;
    int y = 190 - 14 * i;
    char left[32];
    char right[16];
    std::snprintf(left, sizeof left, "%2d %s", place + 1, sHiScorers[place]);
    std::snprintf(right, sizeof right, "%d", iHiScores[place]);
    if (place == gHiScorePick) DrawPanel(42, y - 3, RESX - 42, y + 9, makecol(250, 200, 60));
    if (gHiScoreRuns & (1u << place)) DrawRunMark(y);
    OutlineText(left, buffer, f, 49, y, colour, outline);
    OutlineText(right, buffer, f, RESX - text_length(f, right) - 51, y, colour, outline);
  }
}

// Rank 10 at the bottom first, one more row every second up to rank 1; all
// of them at once while the player picks a run. A seeded cave's table names
// its cave under the rows; the hint to pick shows below the panel when there
// is a run to watch.
void DrawHiScoreOverlay(int t) {
  if (WorldTableShown()) return DrawWorldTable(t);
  bool picking = gHiScorePick >= 0;
  if (t >= 2 || picking) DrawPanel(40, 30, RESX - 40, RESY - 30, makecol(64, 64, 240));
  if (t >= 3 || picking) DrawTitle("HIGH SCORES", 40);
  if (t >= 4 || picking) DrawHiScoreRows(picking ? 10 : std::min(10, t - 3));
  FONT *f = DataFont();
  if ((t >= 3 || picking) && CaveIsSeeded())
    OutlineText(CaveLabel(), buffer, f, (RESX - text_length(f, CaveLabel())) / 2, 200,
                makecol(230, 190, 70), makecol(20, 20, 20));
  if ((t >= 14 || picking) && gHiScoreRuns) {
    const char *hint = "up, down, enter: watch a run";
    OutlineText(hint, buffer, f, (RESX - text_length(f, hint)) / 2, 213, makecol(250, 200, 60),
                makecol(20, 20, 20));
  }
  DrawEndsKeyHint(picking ? 3 : t);
}

// An icon and its label, right-aligned, sparkling white under red.
void DrawGuideEntry(const GuideEntry &entry) {
  FONT *f = DataFont();
  draw_sprite(buffer, DataBitmap(entry.icon), 50, entry.icony);
  int x = RESX - text_length(f, entry.label) - 50;
  DrawText(entry.label, buffer, f, x, entry.labely, 1, 2, partlist[3], 0);
  DrawText(entry.label, buffer, f, x, entry.labely, 1, 1, nullptr, makecol(190, 0, 30));
}

void DrawGuideOverlay(int t) {
  if (t >= 3) DrawPanel(40, 40, RESX - 40, RESY - 40, makecol(128, 128, 128));
  if (t >= 4) DrawTitle("BONUS GUIDE", 50);
  for (const GuideEntry &entry : kGuide)
    if (t >= entry.from) DrawGuideEntry(entry);
}

// How to thrust, over the first seconds of a game until the player has
// flown one for a second: with the thrust's own keys, and its pad button
// when a pad is there. A ship lost at once leaves it up during the
// explosion, when the player looks for what went wrong.
const int kFlightHintTicks = 4 * 60;

}  // namespace

void DrawPanel(int x1, int y1, int x2, int y2, int colour) {
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  rectfill(buffer, x1, y1, x2, y2, colour);
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
}

void DrawFlightHint(const World &w) {
  if (w.demo || !Settings.flighthint || w.gameticks >= kFlightHintTicks) return;
  const Binding &thrust = gControls[CONTROL_THRUST];
  std::string lines[2] = {"hold " + KeysText(thrust) + " to thrust", ""};
  if (PadConnected()) {
    const char *button = ButtonName(thrust.button);
    lines[1] = std::string("or hold ") + (button ? button : "") + (button ? " or up" : "up") +
               " on the pad";
  }
  FONT *f = DataFont();
  for (int i = 0; i < 2; i++)
    OutlineText(lines[i].c_str(), buffer, f, (RESX - text_length(f, lines[i].c_str())) / 2,
                84 + 14 * i, makecol(250, 200, 60), makecol(20, 20, 20));
}

void DrawDemoOverlay(int t) {
  if (gHiScoreMode)
    DrawHiScoreOverlay(t);
  else
    DrawGuideOverlay(t);
}
