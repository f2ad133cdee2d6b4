// Background music: XM modules streamed through DUMB in the menus, the
// demonstrations and the victory scene, and the loudness of everything the
// program plays. The music operations do nothing while musicenabled is 0. A
// module that cannot be loaded is told once on stderr and leaves its scenes
// silent.
//
// Callers: Init (InitMusic, LoadGameMusic, SetVolume, and musicfiles to
// check them), the main loop (StartMusic, StopMusic), the menus and
// demonstrations (PollMusic), the victory scene (LoadWinMusic), the options
// menu (SetMusic, SetVolume), Shutdown (CleanUpMusic).
#ifndef VORTANA_MUSIC_H
#define VORTANA_MUSIC_H

extern int musicenabled;  // from Settings.music at start-up, then from SetMusic

enum { MUSIC_MENU, MUSIC_VICTORY, MUSIC_FILES };
// The module files by MUSIC_*: "tz_ctech.xm" and "stal-rem.xm".
extern const char *const musicfiles[MUSIC_FILES];

void InitMusic(void);      // registers DUMB's file access
void LoadGameMusic(void);  // loads "tz_ctech.xm", releasing the module loaded before
void LoadWinMusic(void);   // loads "stal-rem.xm", likewise
void StartMusic(void);     // plays the loaded module from its start
void PollMusic(void);      // refills the stream; once per drawn frame
void StopMusic(void);      // ends the stream
void CleanUpMusic(void);   // releases the module and DUMB, if music was ever on

// Switches the music on, the menu module from its start (registering DUMB
// and loading the module the first time), or off, at once.
void SetMusic(int on);
// Sets the loudness of sound effects and music together, 0 (silent) to
// VOLUME_MAX (settings.h), at once, for what plays as well as what starts later.
void SetVolume(int level);

#endif
