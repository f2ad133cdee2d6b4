// The race on the result screen: the splits of the game against the ghost
// (or the cave's bests), the sum of the best sections, the offer to race a
// ghost just beaten.
#include <algorithm>
#include <string>

#include "app/race.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/text.h"

namespace {

const int kCellWidth = 48;
const int kCellGapMost = 12;
const int kTitleColour[3] = {250, 240, 230};

void Centred(const std::string &text, int y, int colour) {
  OutlineCentred(text.c_str(), buffer, DataFont(), y, colour, makecol(0, 0, 0));
}

std::string MarkText(const SplitMark &mark) {
  return mark.flown ? SplitText(mark.ticks, mark.sign) : "-";
}

std::string Title(const RaceResult &r) {
  if (r.practice) return "practice from section " + std::to_string(r.practice);
  return r.ghost ? "splits against the ghost" : "splits against your best";
}

// The sum of the best sections once every one has a time, else how many
// have one.
std::string BestSum(const RaceResult &r) {
  if (r.bestsum < 0) return std::to_string(r.bestknown) + " of " + std::to_string(r.marks.size());
  return SplitText(r.bestsum, false) + " s";
}

std::string BestLine(const RaceResult &r) {
  return (r.bestsum < 0 ? "best sections: " : "sum of the best sections: ") + BestSum(r) +
         (r.bestsum < 0 ? " flown" : "");
}

// The sections in two rows, each mark in its colour under its place.
void DrawCells(const RaceResult &r, int top) {
  FONT *f = DataFont();
  int count = static_cast<int>(r.marks.size());
  int perrow = std::max(1, (count + 1) / 2);
  int gap = perrow > 1 ? std::min(kCellGapMost, (RESX - 8 - perrow * kCellWidth) / (perrow - 1)) : 0;
  int width = perrow * kCellWidth + (perrow - 1) * gap;
  for (int i = 0; i < count; i++) {
    const SplitMark &mark = r.marks[i];
    std::string text = MarkText(mark);
    int x = (RESX - width) / 2 + (i % perrow) * (kCellWidth + gap);
    int y = top + (i / perrow) * 10;
    int colour = mark.flown ? SplitColour(mark.kind) : makecol(120, 120, 120);
    OutlineText(text.c_str(), buffer, f, x + kCellWidth - text_length(f, text.c_str()), y, colour,
                makecol(0, 0, 0));
  }
}

// The last section flown whole (from 0), for the compact line; -1 for none.
int LastFlown(const RaceResult &r) {
  for (int i = static_cast<int>(r.marks.size()) - 1; i >= 0; i--)
    if (r.marks[i].flown) return i;
  return -1;
}

}  // namespace

void DrawRaceResult(const RaceResult &r, int top, bool compact, bool offer) {
  int title = makecol(kTitleColour[0], kTitleColour[1], kTitleColour[2]);
  if (compact) {
    int last = LastFlown(r);
    std::string line = "best sections: " + BestSum(r);
    if (last >= 0)
      line = "section " + std::to_string(last + 1) + ": " + MarkText(r.marks[last]) + " - " + line;
    Centred(line, top, last >= 0 ? SplitColour(r.marks[last].kind) : title);
    return;
  }
  Centred(Title(r), top, title);
  DrawCells(r, top + 12);
  Centred(BestLine(r), top + 36, title);
  if (!r.beaten || !offer) return;
  Centred("new best: race it", top + 48, SplitColour(SPLIT_BEST));
  Centred("enter races it, escape leaves", top + 58, title);
}
