// A notice over the last frame, for two seconds.
#include "app/notice.h"

#include "app/main.h"
#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/text.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"

namespace {

const int kNoticeTicks = 2 * 60;
const int kPanelLeft = 24;
const int kPanelWidth = 272;
const int kLineHeight = 12;

// The longest start of word that fits in width pixels, at least one
// character.
size_t FittingPart(FONT *f, const std::string &word, int width) {
  // The cut starts at the whole word and shrinks a character at a time. It stops at one character
  // even when that is too wide, because WrapText erases what it gets and would loop forever on
  // nothing.
  size_t n = word.size();
  while (n > 1 && text_length(f, word.substr(0, n).c_str()) > width) n--;
  return n;
}

void DrawNotice(const char *title, const std::vector<std::string> &lines) {
  FONT *f = DataFont();
  int height = 26 + kLineHeight * static_cast<int>(lines.size());
  int top = (RESY - height) / 2;
  rectfill(buffer, kPanelLeft, top, kPanelLeft + kPanelWidth - 1, top + height - 1,
           makecol(40, 16, 16));
  rect(buffer, kPanelLeft, top, kPanelLeft + kPanelWidth - 1, top + height - 1,
       makecol(255, 80, 60));
  OutlineText(title, buffer, f, (RESX - text_length(f, title)) / 2, top + 6, makecol(255, 80, 60),
              makecol(0, 0, 0));
  for (size_t i = 0; i < lines.size(); i++)
    OutlineText(lines[i].c_str(), buffer, f, (RESX - text_length(f, lines[i].c_str())) / 2,
                top + 20 + kLineHeight * static_cast<int>(i), makecol(250, 240, 230),
                makecol(0, 0, 0));
}

}  // namespace

std::vector<std::string> WrapText(FONT *f, const std::string &text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    // Two blanks in a row, or one at the start, give an empty word here.
    if (word.empty()) continue;
    std::string longer = line.empty() ? word : line + " " + word;
    if (text_length(f, longer.c_str()) <= width) {
      line = longer;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    // A word too wide for a whole line is cut into full lines; what remains opens the next line,
    // where following words can still join it.
    while (text_length(f, word.c_str()) > width) {
      size_t n = FittingPart(f, word, width);
      lines.push_back(word.substr(0, n));
      word.erase(0, n);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void ShowNotice(const char *title, const std::string &reason) {
  const size_t kMostLines = 8;
  std::vector<std::string> lines = WrapText(DataFont(), reason, kPanelWidth - 16);
  // Lines past the eighth are dropped without a mark, which keeps the panel at most 26 + 12 * 8 =
  // 122 pixels high.
  if (lines.size() > kMostLines) lines.resize(kMostLines);
  DrawNotice(title, lines);
  InstallGameTimer();
  // Ticks counted earlier must not shorten the notice.
  speed_counter = 0;
  // Elapsed ticks are added up, not passes, so a slow frame does not lengthen the notice.
  for (int ticks = 0; ticks < kNoticeTicks && !quitrequested; ticks += speed_counter.exchange(0)) {
    RenderScreen();
    PollControls();
    WaitForTick();
  }
  // The timer is off on return, so a caller that needs it has to install it again.
  StopGameTimer();
}
