// The in-game keys and screenshots.
//
// Callers: the game, demonstration and replay loops (GameKeys, once a frame
// after it is presented), the main menu (ScreenShotKey).
#ifndef VORTANA_APP_GAMEKEYS_H
#define VORTANA_APP_GAMEKEYS_H

// The frame rate (F11, F10), smoothing (F9, F8), the speed readout, the
// pause (a new press of its control, in played and watched games only) and
// the screenshot. None of them is input to the world.
void GameKeys(void);
// Called as a game or a watched run begins: a pause control still held
// from before pauses only once pressed anew.
void StartGameKeys(void);
// Saves the picture the display shows as "dump%d.bmp" under the first
// number from gScreenshotNo on that no file has, never replacing a file;
// gScreenshotNo then follows it. A failure is told in one line on stderr.
// Returns 0, or the errno value of the failure.
int ScreenShot(void);
// A screenshot for a new press of its control: a held key takes one. In a game or a
// demonstration a failure also shows on the status line. Called once a
// frame by the screens that offer screenshots.
void ScreenShotKey(void);

#endif
