// The keys of a game and a demonstration that are no input to the world:
// the frame rate, smoothing, the speed readout, the pause and screenshots,
// each under a number no file of the folder has yet.
#include "app/gamekeys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/gameloop.h"
#include "app/main.h"
#include "platform/controls.h"
#include "platform/display.h"
#include "platform/global.h"
#include "presentation/datafile.h"
#include "presentation/gamedraw.h"

namespace {

const char kShotPattern[] = "dump%d.bmp";

std::string NumberedShotName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, kShotPattern, number);
  return name;
}

// A game frame was shown since ScreenShotKey last looked.
bool gameframedrawn = false;

// The smoothing keys work only where the frame is presented undoubled or
// plainly doubled.
void SetSmoothing(int on, const char *text) {
  if (ShownFilter() != FILTER_NORMAL && ShownFilter() != FILTER_DOUBLE) return;
  filtering = on;
  ShowStatus(text, GameSeconds(gWorld));
}

}  // namespace

namespace {

// Whether the pause control was down at the last look.
bool pausekeyheld = false;

// A new press pauses, outside demonstrations; the press that resumed, still
// held, does not pause again until it has been let go.
void PauseKey(void) {
  bool down = PauseHeld();
  if (down && !pausekeyheld && !gDemoMode) {
    PauseGame();
    down = PauseHeld();
  }
  pausekeyheld = down;
}

}  // namespace

void StartGameKeys(void) { pausekeyheld = PauseHeld(); }

// Each acts on every frame while held (a screenshot and the pause once a
// press); the pause only in a played or watched game.
void GameKeys(void) {
  gameframedrawn = true;
  speedreadout = SpeedReadoutHeld();
  if (key[KEY_F11]) fpson = -1;
  if (key[KEY_F10]) fpson = 0;
  if (key[KEY_F9]) SetSmoothing(1, "Smoothing enabled");
  if (key[KEY_F8]) SetSmoothing(0, "Smoothing disabled");
  PauseKey();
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
  char msg[64];
  std::snprintf(msg, sizeof msg, "Screenshot not saved: %s", std::strerror(error));
  if (text_length(DataFont(), msg) > RESX) std::snprintf(msg, sizeof msg, "Screenshot not saved");
  ShowStatus(msg, GameSeconds(gWorld));
}

// Whether the screenshot control was down at the last look: a held key
// takes one screenshot.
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
  bool down = ScreenshotHeld();
  bool ingame = gameframedrawn;
  gameframedrawn = false;
  if (down && !shotkeyheld) {
    int error = ScreenShot();
    if (error && ingame) ShowFailedShot(error);
  }
  shotkeyheld = down;
}
