// The game frame: map, effects, ship and objects, the status message, the
// HUD and the mini-map, and the pictures of the level it is drawn with.
#include <cstdio>

#include "core/world/map.h"
#include "presentation/datafile.h"
#include "presentation/explosion.h"
#include "presentation/frame.h"
#include "presentation/gamedraw.h"
#include "presentation/text.h"

int gDemoMode = 0;
int gReplayMode = 0;
int fpson = 0;
int framerate = 0;
int speedreadout = 0;
const char *gCaveLabel = "";
MapTiles gametiles;
BITMAP *mappanel = nullptr;

namespace {

// The status message of the smoothing keys and of a failed screenshot.
int messageon = 0;
int messageappear = 0;
char msg[64] = "";

// Shows the message during the second it was set and the two following.
void DrawMessage(int now) {
  if (!messageon) return;
  textout_ex(buffer, DataFont(), msg, 0, 0, makecol(255, 255, 128), -1);
  if (now - messageappear > 2 || messageappear > now) messageon = 0;
}

void DrawFrameRate(void) {
  char s[32];
  std::snprintf(s, sizeof s, "fps: %d", framerate);
  textout_ex(buffer, font, s, RESX - text_length(DataFont(), s), 0, makecol(255, 255, 0), -1);
}

void DrawHud(const World &w) {
  FONT *f = DataFont();
  int label = makecol(220, 180, 60);
  int value = makecol(230, 190, 70);
  blit(DataBitmap(OBJ_HUD), buffer, 0, 0, 0, RESY - 16, RESX, 16);
  textout_ex(buffer, f, "TIME", 12, RESY - 12, label, -1);
  textout_ex(buffer, f, "PROGRESS", 102, RESY - 12, label, -1);
  int seconds = w.Ship.alive ? GameSeconds(w) : w.Ship.deathtime;
  textprintf_ex(buffer, f, 48, RESY - 12, value, -1, "%3d", seconds);
  textprintf_ex(buffer, f, 170, RESY - 12, value, -1, "%2d%%", w.Map.scrollx / 720);
}

// "REPLAY" at the top of a watched run, lit three quarters of each second.
void DrawReplayMark(const World &w) {
  if (w.gameticks % 60 >= 45) return;
  FONT *f = DataFont();
  OutlineText("REPLAY", buffer, f, (RESX - text_length(f, "REPLAY")) / 2, 4, makecol(255, 80, 60),
              makecol(0, 0, 0));
}

}  // namespace

void ShowStatus(const char *text, int now) {
  messageappear = now;
  std::snprintf(msg, sizeof msg, "%s", text);
  messageon = 1;
}

// One pixel per layer-1 block, over a mark every 5 % of the level.
int PrepareLevelPictures(const MapStore &store, MapError *error) {
  ReleaseLevelPictures();
  if (LevelShapeFault(store, error->text, sizeof error->text)) {
    error->maperror = MER_MAPLOADERROR;
    return -1;
  }
  if (MakeMapTiles(store, &gametiles, error) != 0) return -1;
  mappanel = create_bitmap(LEVEL_COLUMNS, LEVEL_ROWS);
  if (!mappanel) return 0;
  clear_to_color(mappanel, 0);
  int mark = makecol(32, 32, 32);
  for (int x = 0; x < LEVEL_COLUMNS; x += LEVEL_COLUMNS / 20) vline(mappanel, x, 0, LEVEL_ROWS, mark);
  int solid = makecol(192, 192, 192);
  const std::vector<int16_t> &cells = store.layers[1];
  for (int column = 0; column < LEVEL_COLUMNS; column++) {
    for (int row = 0; row < LEVEL_ROWS; row++) {
      if (cells[row * LEVEL_COLUMNS + column] != 0) putpixel(mappanel, column, row, solid);
    }
  }
  return 0;
}

// The background solid, the main layer over it.
void DrawMap(const World &w) {
  const LevelState &level = w.level;
  MapLayer background{level.map, level.map->layers[0].data(), &level.anims};
  MapDrawBG(buffer, gametiles, background, w.Map.bgscrollx, 0, 0, 0, RESX, RESY - 16);
  MapDrawBGT(buffer, gametiles, LevelLayer(level), w.Map.scrollx, 0, 0, 0, RESX, RESY - 16);
}

// The width columns of the mini-map from the leftmost column on screen.
void DrawMiniMap(const World &w, int x, int y, int width) {
  if (!mappanel) return;
  blit(mappanel, buffer, w.Map.scrollx / LEVEL_BLOCK, 0, x + 1, y + 1, width, LEVEL_ROWS);
}

// The seeded cave's name in the top right corner of the playfield, so that
// every picture of play says which cave it was; below the frame rate while
// that is shown there.
void DrawCaveLabel(void) {
  if (!gCaveLabel[0]) return;
  FONT *f = DataFont();
  OutlineText(gCaveLabel, buffer, f, RESX - text_length(f, gCaveLabel) - 2, fpson ? 12 : 2,
              makecol(230, 190, 70), makecol(0, 0, 0));
}

// One frame of play or demonstration into buffer.
void DrawGame(const World &w, const GhostSight *ghost) {
  DrawMap(w);
  if (ghost) DrawGhost(*ghost);
  DrawParticles();
  DrawCircles();
  if (!gDemoMode) DrawPlayer(w);
  DrawObjects(w);
  DrawMessage(GameSeconds(w));
  if (speedreadout) textprintf_ex(buffer, font, 0, 30, makecol(255, 0, 0), -1, "%f", w.Ship.vy);
  if (fpson) DrawFrameRate();
  DrawHud(w);
  if (gReplayMode) DrawReplayMark(w);
  DrawCaveLabel();
  DrawMiniMap(w, RESX - 92, RESY - 16, 74);
  if (!gDemoMode && w.Ship.alive)
    putpixel(buffer, static_cast<int>(w.Ship.x * 0.0625 + (RESX - 92)),
             static_cast<int>(w.Ship.y * 0.0625 + (RESY - 15)), makecol(255, 0, 0));
}
