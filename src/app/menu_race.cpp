// The menus' items of the race: the options' ghost item, and the main
// menu's practice item, which starts a game at the beginning of a section
// of the chosen cave that some game has already reached.
#include <allegro.h>

#include <algorithm>
#include <cstdio>

#include "app/cave.h"
#include "app/ends.h"
#include "app/menu.h"
#include "app/menu_internal.h"
#include "app/race.h"
#include "platform/controls.h"
#include "platform/settings.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/text.h"

void GhostText(char *line, size_t size) {
  std::snprintf(line, size, "ghost: %s", GhostChoiceName(Settings.ghost));
}

void ChangeGhost(int step) {
  Settings.ghost = ((Settings.ghost + step) % GHOST_CHOICES + GHOST_CHOICES) % GHOST_CHOICES;
}

namespace {

// The section chosen last (from 1), kept between menus.
int practice = 2;

// The last section (from 1) whose first column a game on the chosen cave
// has reached; 1 when none went past the first.
int ReachedSections(void) {
  const std::vector<int> &columns = CaveSections();
  int reached = EndsOf(CaveTableId()).reached;
  int count = 1;
  while (count < static_cast<int>(columns.size()) && columns[count] <= reached) count++;
  return count;
}

// The chosen section, within those reached; 0 when there is none to
// practise (the first is flown from the start in any game).
int PracticeSection(void) {
  int reached = ReachedSections();
  if (reached < 2) return 0;
  practice = std::clamp(practice, 2, reached);
  return practice;
}

}  // namespace

void PracticeText(char *line, size_t size) {
  int section = PracticeSection();
  if (section)
    std::snprintf(line, size, "practice: %d", section);
  else
    std::snprintf(line, size, "practice");
}

int PracticeColumn(void) {
  int section = PracticeSection();
  return section ? CaveSections()[section - 1] : 0;
}

int PracticeKeys(int *latch) {
  if (*latch) return 0;
  int section = PracticeSection();
  int step = NextPlaceHeld() ? 1 : ChangeBackHeld() ? -1 : 0;
  if (step && section) {
    practice = std::clamp(section + step, 2, ReachedSections());
    *latch = 1;
    return 0;
  }
  if ((key[KEY_SPACE] || PadAcceptHeld()) && section) return 1;
  return 0;
}

void DrawPracticeHint(void) {
  FONT *f = DataFont();
  const char *hint = PracticeSection() ? "left, right: the section; space: fly it"
                                       : "reach section 2 in a game first";
  OutlineText(hint, buffer, f, (RESX - text_length(f, hint)) / 2, 221, makecol(250, 200, 60),
              makecol(0, 0, 0));
}
