// Background music: a thin layer over DUMB that streams one XM module.
#include "music.h"

#include <aldumb.h>
#include <allegro.h>

int musicenabled = 1;

namespace {

DUH *music = nullptr;
AL_DUH_PLAYER *musicplayer = nullptr;
float musicvolume = 0.5f;

// Replaces the loaded module; a player still streaming the old one is
// stopped first, so that it never reads a released module.
void LoadModule(const char *filename) {
  StopMusic();
  if (music) unload_duh(music);
  music = dumb_load_xm(filename);
}

}  // namespace

void InitMusic(void) {
  if (!musicenabled) return;
  dumb_register_stdfiles();
  musicvolume = 0.5f;
}

void LoadGameMusic(void) {
  if (!musicenabled) return;
  LoadModule("tz_ctech.xm");
}

void LoadWinMusic(void) {
  if (!musicenabled) return;
  LoadModule("stal-rem.xm");
}

void StartMusic(void) {
  if (!musicenabled || !music) return;
  StopMusic();
  musicplayer = al_start_duh(music, 2, 0, musicvolume, 4096, 44100);
}

void PollMusic(void) {
  if (!musicenabled || !musicplayer) return;
  al_poll_duh(musicplayer);
}

void StopMusic(void) {
  if (!musicenabled || !musicplayer) return;
  al_stop_duh(musicplayer);
  musicplayer = nullptr;
}

void CleanUpMusic(void) {
  if (!musicenabled) return;
  StopMusic();
  if (music) unload_duh(music);
  music = nullptr;
  dumb_exit();
}
