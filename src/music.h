// Background music: XM modules streamed through DUMB in the menus, the
// demonstrations and the victory scene. Every operation does nothing when
// musicenabled is 0. A module that cannot be loaded is told once on stderr
// and leaves its scenes silent.
//
// Callers: start-up and shutdown (InitMusic, LoadGameMusic, CleanUpMusic,
// and musicfiles to check them), the main loop and the loops that play
// (StartMusic, PollMusic, StopMusic), the victory scene (LoadWinMusic).
#ifndef VORTANA_MUSIC_H
#define VORTANA_MUSIC_H

extern int musicenabled;  // copied from Settings.music once at start-up

enum { MUSIC_MENU, MUSIC_VICTORY, MUSIC_FILES };
// The module files by MUSIC_*: "tz_ctech.xm" and "stal-rem.xm".
extern const char *const musicfiles[MUSIC_FILES];

void InitMusic(void);      // registers DUMB's file access; volume 0.5
void LoadGameMusic(void);  // loads "tz_ctech.xm", releasing the module loaded before
void LoadWinMusic(void);   // loads "stal-rem.xm", likewise
void StartMusic(void);     // plays the loaded module from its start
void PollMusic(void);      // refills the stream; once per drawn frame
void StopMusic(void);      // ends the stream
void CleanUpMusic(void);   // releases the module and DUMB

#endif
