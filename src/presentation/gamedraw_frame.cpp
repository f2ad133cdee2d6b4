// The game frame: map, effects, ship and objects, the status message, the
// in-game keys, the HUD, the attract overlays and the mini-map; screenshots,
// each under a number no file of the folder has yet.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cave.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "presentation/explosion.h"
#include "core/world/game.h"
#include "presentation/gamedraw.h"
#include "platform/global.h"
#include "app/hiscore.h"
#include "app/main.h"
#include "core/world/map.h"

int fpson = 0;
unsigned gHiScoreRuns = 0;
int gHiScorePick = -1;

namespace {

// The speed readout of the Q key.
int speedreadout = 0;

const char kShotPattern[] = "dump%d.bmp";

std::string NumberedShotName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, kShotPattern, number);
  return name;
}

// The status message of the smoothing keys and of a failed screenshot.
int messageon = 0;
int messageappear = 0;
char msg[64] = "";

// A game frame was drawn since ScreenShotKey last looked.
bool gameframedrawn = false;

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

// Shows the message during the second it was set and the two following.
void DrawMessage(void) {
  if (!messageon) return;
  textout_ex(buffer, DataFont(), msg, 0, 0, makecol(255, 255, 128), -1);
  int now = GameSeconds();
  if (now - messageappear > 2 || messageappear > now) messageon = 0;
}

// The smoothing keys work only where the frame is presented undoubled or
// plainly doubled.
void SetSmoothing(int on, const char *text) {
  if (ShownFilter() != FILTER_NORMAL && ShownFilter() != FILTER_DOUBLE) return;
  messageappear = GameSeconds();
  filtering = on;
  std::snprintf(msg, sizeof msg, "%s", text);
  messageon = 1;
}

void DrawFrameRate(void) {
  char s[32];
  std::snprintf(s, sizeof s, "fps: %d", fps_actual.load());
  textout_ex(buffer, font, s, RESX - text_length(DataFont(), s), 0, makecol(255, 255, 0), -1);
}


void DrawHud(void) {
  FONT *f = DataFont();
  int label = makecol(220, 180, 60);
  int value = makecol(230, 190, 70);
  blit(DataBitmap(OBJ_HUD), buffer, 0, 0, 0, RESY - 16, RESX, 16);
  textout_ex(buffer, f, "TIME", 12, RESY - 12, label, -1);
  textout_ex(buffer, f, "PROGRESS", 102, RESY - 12, label, -1);
  int seconds = Ship.alive ? GameSeconds() : Ship.deathtime;
  textprintf_ex(buffer, f, 48, RESY - 12, value, -1, "%3d", seconds);
  textprintf_ex(buffer, f, 170, RESY - 12, value, -1, "%2d%%", Map.scrollx / 720);
}

// A translucent panel, blended with whichever blender the frame left in force.
void DrawPanel(int x1, int y1, int x2, int y2, int colour) {
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  rectfill(buffer, x1, y1, x2, y2, colour);
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
}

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
}

// "REPLAY" at the top of a watched run, lit three quarters of each second.
void DrawReplayMark(void) {
  if (gameticks % 60 >= 45) return;
  FONT *f = DataFont();
  OutlineText("REPLAY", buffer, f, (RESX - text_length(f, "REPLAY")) / 2, 4, makecol(255, 80, 60),
              makecol(0, 0, 0));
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

}  // namespace

// One frame of play or demonstration into buffer.
void DrawGame(void) {
  gameframedrawn = true;
  DrawMap();
  DrawParticles();
  DrawCircles();
  if (!gDemoMode) DrawPlayer();
  DrawObjects();
  DrawMessage();
  if (speedreadout) textprintf_ex(buffer, font, 0, 30, makecol(255, 0, 0), -1, "%f", Ship.vy);
  if (fpson) DrawFrameRate();
  DrawHud();
  if (gReplayMode) DrawReplayMark();
  DrawCaveLabel();
  if (gDemoMode && gHiScoreMode) DrawHiScoreOverlay(GameSeconds());
  if (gDemoMode && !gHiScoreMode) DrawGuideOverlay(GameSeconds());
  DrawMiniMap(RESX - 92, RESY - 16, 74);
  if (!gDemoMode && Ship.alive)
    putpixel(buffer, static_cast<int>(Ship.x * 0.0625 + (RESX - 92)),
             static_cast<int>(Ship.y * 0.0625 + (RESY - 15)), makecol(255, 0, 0));
}

// Each acts on every frame while held (a screenshot once a press); the
// pause only in a played game.
void GameKeys(void) {
  speedreadout = key[KEY_Q];
  if (key[KEY_F11]) fpson = -1;
  if (key[KEY_F10]) fpson = 0;
  if (key[KEY_F9]) SetSmoothing(1, "Smoothing enabled");
  if (key[KEY_F8]) SetSmoothing(0, "Smoothing disabled");
  if (PauseHeld() && !gDemoMode) PauseGame();
  ScreenShotKey();
}

namespace {

// The bytes a BMP writer hands over, kept in memory: the file is then
// written in one piece, never half.
int MemoryClose(void *) { return 0; }
int MemoryGetc(void *) { return EOF; }
int MemoryUngetc(int, void *) { return EOF; }
long MemoryRead(void *, long, void *) { return 0; }
int MemoryPutc(int c, void *bytes) {
  static_cast<std::string *>(bytes)->push_back(static_cast<char>(c));
  return c;
}
long MemoryWrite(const void *p, long n, void *bytes) {
  static_cast<std::string *>(bytes)->append(static_cast<const char *>(p), static_cast<size_t>(n));
  return n;
}
int MemorySeek(void *, int) { return -1; }
int MemoryEof(void *) { return 1; }
int MemoryError(void *) { return 0; }

PACKFILE_VTABLE memoryfile = {MemoryClose, MemoryGetc, MemoryUngetc, MemoryRead,  MemoryPutc,
                              MemoryWrite, MemorySeek, MemoryEof,    MemoryError};

// The picture as the bytes of a BMP file; false when it cannot be made.
bool BmpBytes(BITMAP *picture, std::string *bytes) {
  PALETTE palette;
  get_palette(palette);
  PACKFILE *file = pack_fopen_vtable(&memoryfile, bytes);
  if (!file) return false;
  int result = save_bmp_pf(file, picture, palette);
  pack_fclose(file);
  return result == 0;
}

// The failure on the game's status line, with its reason when it fits.
void ShowFailedShot(int error) {
  messageappear = GameSeconds();
  std::snprintf(msg, sizeof msg, "Screenshot not saved: %s", std::strerror(error));
  if (text_length(DataFont(), msg) > RESX) std::snprintf(msg, sizeof msg, "Screenshot not saved");
  messageon = 1;
}

// Whether F3 was down at the last look: a held key takes one screenshot.
bool shotkeyheld = false;

}  // namespace

// Saves the last presented picture at its own size, whatever the window or
// the desktop it was enlarged to (the black around it and the enlargement
// add nothing), under the first free number; the clock stands still while
// the file is written.
int ScreenShot(void) {
  StopGameTimer();
  BitmapPtr shot(create_bitmap(PictureWidth(), PictureHeight()));
  std::string bytes;
  int error = ENOMEM;
  if (shot) {
    GrabPicture(shot.get());
    if (BmpBytes(shot.get(), &bytes))
      error = SaveNumberedFile(kShotPattern, &gScreenshotNo, bytes.data(), bytes.size());
  }
  if (error)
    std::fprintf(stderr, "vortana: cannot save the screenshot %s: %s\n",
                 NumberedShotName(gScreenshotNo).c_str(), std::strerror(error));
  else
    gScreenshotNo += 1;
  StartGameTimer();
  return error;
}

// A failure shows on the status line only for a press in a game or a
// demonstration, that is with a game frame drawn since the last look at the
// key: one from the menu would show up in the next game.
void ScreenShotKey(void) {
  bool down = key[KEY_F3];
  bool ingame = gameframedrawn;
  gameframedrawn = false;
  if (down && !shotkeyheld) {
    int error = ScreenShot();
    if (error && ingame) ShowFailedShot(error);
  }
  shotkeyheld = down;
}
