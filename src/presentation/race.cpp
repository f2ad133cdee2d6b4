// The race over the frame: the ghost, the split, the progress marks and the
// watched run's bar.
#include "presentation/race.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "presentation/datafile.h"
#include "presentation/frame.h"
#include "presentation/text.h"

namespace {

// The full level, as the progress readout counts it (720 pixels a percent).
const int kLevelPixels = 72000;
// The progress readout's slot in the HUD strip, and the row under its text.
const int kBarLeft = 98, kBarRight = 204;
const int kGhostColour[3] = {140, 210, 255};

// The ghost's pictures: each ship at each tilt it takes, turned and tinted
// once, when it is first drawn so.
const int kTilts = 10;
BITMAP *ghostpictures[SHIP_KINDS][kTilts] = {};

// The ship's picture turned pale blue, each pixel by its brightness, so
// that the ghost never passes for a ship of its own.
void TintGhost(BITMAP *scratch) {
  int mask = makecol(255, 0, 255);
  for (int y = 0; y < scratch->h; y++) {
    for (int x = 0; x < scratch->w; x++) {
      int c = getpixel(scratch, x, y);
      if (c == mask) continue;
      int light = (3 * getr(c) + 6 * getg(c) + getb(c)) / 10;
      int lit = std::min(255, 40 + light * 5 / 4);
      putpixel(scratch, x, y,
               makecol(kGhostColour[0] * lit / 255, kGhostColour[1] * lit / 255,
                       std::min(255, 80 + kGhostColour[2] * lit / 255)));
    }
  }
}

BITMAP *GhostPicture(BITMAP *ship, int kind, int tilt) {
  BITMAP *&picture = ghostpictures[kind][tilt];
  if (picture) return picture;
  picture = create_bitmap(ship->w, ship->h);
  if (!picture) return nullptr;
  clear_to_color(picture, makecol(255, 0, 255));
  rotate_sprite(picture, ship, 0, 0, itofix(tilt));
  TintGhost(picture);
  return picture;
}

void DrawGhostShip(const GhostSight &g, BITMAP *ship) {
  if (g.ship < 0 || g.ship >= SHIP_KINDS || g.tilt < 0 || g.tilt >= kTilts) return;
  BITMAP *picture = GhostPicture(ship, g.ship, g.tilt);
  if (!picture) return;
  set_trans_blender(0, 0, 0, g.alpha);
  draw_trans_sprite(buffer, picture, g.x, g.y);
}

// The mark's row: the ghost's, but never over the player's ship, which
// flies at the left edge the mark behind is drawn at.
int MarkRow(const GhostSight &g, int height) {
  const int top = 4, bottom = RESY - 16 - 6, clear = 18;
  int y = std::clamp(g.y + height / 2, top, bottom);
  if (g.ahead > 0 || std::abs(y - g.playery) >= clear) return y;
  int above = g.playery - clear, below = g.playery + clear;
  if (above < top) return below;
  if (below > bottom) return above;
  return y < g.playery ? above : below;
}

// A small arrow at the frame's edge the ghost is beyond, and how far.
void DrawGhostMark(const GhostSight &g, int height) {
  FONT *f = DataFont();
  int colour = makecol(kGhostColour[0], kGhostColour[1], kGhostColour[2]);
  int y = MarkRow(g, height);
  char text[24];
  std::snprintf(text, sizeof text, "%+dm", g.ahead);
  if (g.ahead > 0) {
    triangle(buffer, RESX - 7, y - 4, RESX - 7, y + 4, RESX - 2, y, colour);
    OutlineText(text, buffer, f, RESX - 10 - text_length(f, text), y - 3, colour, makecol(0, 0, 0));
  } else {
    triangle(buffer, 6, y - 4, 6, y + 4, 1, y, colour);
    OutlineText(text, buffer, f, 9, y - 3, colour, makecol(0, 0, 0));
  }
}

void DrawFlash(const RaceHud &hud) {
  if (hud.flashsection <= 0) return;
  FONT *f = DataFont();
  char text[48];
  std::snprintf(text, sizeof text, "section %d %s", hud.flashsection,
                SplitText(hud.flashticks, hud.flashsigned).c_str());
  OutlineText(text, buffer, f, 8, RESY - 16 - 12, SplitColour(hud.flashkind), makecol(0, 0, 0));
}

int BarX(int distance) {
  int x = kBarLeft + static_cast<int>(static_cast<long>(distance) * (kBarRight - kBarLeft) / kLevelPixels);
  return std::clamp(x, kBarLeft, kBarRight);
}

// Under the progress text: how far the player has come, the best distance
// as a bright tick, the ghost as a blue one.
void DrawProgressBar(const RaceHud &hud) {
  int y = RESY - 4;
  hline(buffer, kBarLeft, y, BarX(hud.distance), makecol(150, 118, 44));
  if (hud.ghostdistance >= 0)
    vline(buffer, BarX(hud.ghostdistance), y - 1, y,
          makecol(kGhostColour[0], kGhostColour[1], kGhostColour[2]));
  if (hud.bestdistance >= 0) vline(buffer, BarX(hud.bestdistance), y - 2, y + 1, makecol(255, 240, 160));
}

void DrawWatchBar(const RaceHud &hud) {
  if (hud.watched < 0 || hud.watchlength <= 0) return;
  int y = RESY - 16 - 2;
  int x = static_cast<int>(static_cast<long>(std::min(hud.watched, hud.watchlength)) * (RESX - 1) /
                           hud.watchlength);
  hline(buffer, 0, y, RESX - 1, makecol(48, 24, 24));
  hline(buffer, 0, y, x, makecol(255, 80, 60));
  hline(buffer, 0, y + 1, RESX - 1, makecol(0, 0, 0));
  if (!hud.watchhint) return;
  FONT *f = DataFont();
  const char *hint = "left, right: 10 s back, on";
  OutlineText(hint, buffer, f, (RESX - text_length(f, hint)) / 2, 16, makecol(255, 80, 60),
              makecol(0, 0, 0));
}

// The label at the left, under the watch hint, broken after a comma where
// a line would run off the screen: a ghost of three other settings is
// wider than the playfield.
void DrawGhostLabel(const std::string &label) {
  FONT *f = DataFont();
  int colour = makecol(kGhostColour[0], kGhostColour[1], kGhostColour[2]);
  std::string line;
  int y = 28;
  size_t from = 0;
  while (from < label.size()) {
    size_t comma = label.find(", ", from);
    size_t end = comma == std::string::npos ? label.size() : comma + 1;
    std::string part = label.substr(from, end - from);
    std::string longer = line.empty() ? part : line + " " + part;
    if (!line.empty() && text_length(f, longer.c_str()) > RESX - 4) {
      OutlineText(line.c_str(), buffer, f, 2, y, colour, makecol(0, 0, 0));
      y += 10;
      longer = "  " + part;
    }
    line = longer;
    from = comma == std::string::npos ? label.size() : comma + 2;
  }
  OutlineText(line.c_str(), buffer, f, 2, y, colour, makecol(0, 0, 0));
}

}  // namespace

void DrawGhost(const GhostSight &g) {
  if (g.alpha <= 0) return;
  BITMAP *ship = DataBitmap(ShipPicture(g.ship));
  if (g.x + ship->w <= 0 || g.x >= RESX)
    DrawGhostMark(g, ship->h);
  else
    DrawGhostShip(g, ship);
  if (!g.label.empty()) DrawGhostLabel(g.label);
}

void ReleaseGhostPicture(void) {
  for (auto &tilts : ghostpictures)
    for (BITMAP *&picture : tilts) {
      if (picture) destroy_bitmap(picture);
      picture = nullptr;
    }
}

void DrawRaceHud(const RaceHud &hud) {
  DrawFlash(hud);
  DrawProgressBar(hud);
  DrawWatchBar(hud);
}

std::string SplitText(int ticks, bool sign) {
  int hundredths = (std::abs(ticks) * 100 + 30) / 60;
  char text[32];
  const char *mark = !sign || ticks == 0 ? "" : ticks < 0 ? "-" : "+";
  std::snprintf(text, sizeof text, "%s%d.%02d", mark, hundredths / 100, hundredths % 100);
  return text;
}

int SplitColour(int kind) {
  switch (kind) {
    case SPLIT_AHEAD: return makecol(90, 230, 90);
    case SPLIT_BEHIND: return makecol(240, 70, 60);
    default: return makecol(255, 205, 50);
  }
}
