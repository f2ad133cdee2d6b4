// The options menu's cave item: the classic cave, the cave of the day, a
// seed, new or typed by the player, or a board's cave of the day.
//
// The pad cannot type, so Right and Left reach every kind of cave: the
// classic one, today's, a new seed, shown so that it can be shared, and the
// board's when a board is set. On the
// keyboard digits make a seed of the player's own, chosen with Enter.
#include <allegro.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "app/board_client.h"
#include "app/board_screens.h"
#include "app/cave.h"
#include "platform/display.h"
#include "platform/global.h"
#include "app/hiscore.h"
#include "app/main.h"
#include "app/menu_internal.h"
#include "presentation/datafile.h"
#include "presentation/text.h"

namespace {

// The board's cave of the day is offered only while a board is set.
enum CaveKind { KIND_CLASSIC, KIND_TODAY, KIND_SEED, KIND_BOARD, KINDS };

int KindCount(void) { return BoardSet() ? KINDS : KIND_BOARD; }

// The seed being typed, or -1 while none is.
int64_t draft = -1;

uint32_t TodaysSeed(void) { return CaveSeedOfDay(std::time(nullptr)); }

// A seed that happens to be today's date is today's cave, however it was
// chosen; after midnight the cave chosen as today's is just its seed.
CaveKind ChosenKind(void) {
  if (Board().cavechosen && BoardSet()) return KIND_BOARD;
  if (!CaveIsSeeded()) return KIND_CLASSIC;
  return CaveSeed() == TodaysSeed() ? KIND_TODAY : KIND_SEED;
}

// The new cave's table is the one the high-score demonstration shows and a
// new entry goes to. An entry that the old table could not save at the name
// entry is tried once more, since the table in memory is about to go.
void TakeCaveTable(void) {
  SaveAddedScores();
  SelectScoreTable(CaveTableId());
}

}  // namespace

void CaveText(char *line, size_t size) {
  if (draft >= 0) {
    std::snprintf(line, size, "cave: %" PRId64 "_", draft);
    return;
  }
  switch (ChosenKind()) {
    case KIND_CLASSIC: std::snprintf(line, size, "cave: classic"); break;
    case KIND_TODAY: std::snprintf(line, size, "cave: today"); break;
    case KIND_BOARD: std::snprintf(line, size, "cave: board daily"); break;
    default: std::snprintf(line, size, "cave: %" PRIu32, CaveSeed()); break;
  }
}

void ChangeCave(int step) {
  int kind = ((ChosenKind() + step) % KindCount() + KindCount()) % KindCount();
  ChooseBoardCave(kind == KIND_BOARD);
  if (kind == KIND_CLASSIC)
    ChooseClassicCave();
  else if (kind == KIND_TODAY)
    ChooseSeededCave(TodaysSeed());
  else if (kind == KIND_SEED)
    ChooseSeededCave(NewCaveSeed());
  TakeCaveTable();
}

void DrawCaveHint(void) {
  char hint[48];
  if (ChosenKind() == KIND_BOARD && draft < 0)
    std::snprintf(hint, sizeof hint, "%s", BoardCaveHint().c_str());
  else if (draft >= 0)
    std::snprintf(hint, sizeof hint, "Enter chooses it, Escape drops it");
  else if (ChosenKind() == KIND_CLASSIC)
    std::snprintf(hint, sizeof hint, "the shipped cave, or type a seed");
  else if (ChosenKind() == KIND_TODAY)
    std::snprintf(hint, sizeof hint, "today's cave for everyone: %" PRIu32, CaveSeed());
  else
    std::snprintf(hint, sizeof hint, "share it: vortana --cave %" PRIu32, CaveSeed());
  FONT *f = DataFont();
  DrawText(hint, buffer, f, (RESX - text_length(f, hint)) / 2, RESY - text_height(f) - 2, 1, 0,
           nullptr, makecol(128, 224, 92));
}

// A digit after the largest seed's last one is not taken; one after a lone
// 0 takes its place, so that the seed shows as it will be chosen.
void TypeOnCave(int typed) {
  int scancode = typed >> 8;
  int c = typed & 0xff;
  if (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD) {
    EndCaveTyping(true);
  } else if (scancode == KEY_BACKSPACE) {
    draft = draft < 10 ? -1 : draft / 10;
  } else if (c >= '0' && c <= '9') {
    int64_t longer = (draft < 0 ? 0 : draft * 10) + (c - '0');
    if (longer <= CAVE_SEED_MAX) draft = longer;
  }
}

bool CaveTyping(void) { return draft >= 0; }

void EndCaveTyping(bool choose) {
  if (choose && draft >= 0) {
    ChooseBoardCave(false);
    ChooseSeededCave(static_cast<uint32_t>(draft));
    TakeCaveTable();
  }
  draft = -1;
}
