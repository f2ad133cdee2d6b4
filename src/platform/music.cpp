// Background music: a thin layer over DUMB that streams one XM module, and
// the loudness of effects and music.
#include "platform/music.h"

#include <aldumb.h>
#include <allegro.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/global.h"

#include <algorithm>

#include "platform/settings.h"

int musicenabled = 1;
const char *const musicfiles[MUSIC_FILES] = {"tz_ctech.xm", "stal-rem.xm"};

namespace {

DUH *music = nullptr;
AL_DUH_PLAYER *musicplayer = nullptr;
bool registered = false;  // DUMB's file access is set up: music was on once

float musicvolume = 0.5f;
// The library's digital volume, 0 to 255, which scales every voice, the
// music stream's as well as the effects': 128 at the default level.
int digitalvolume = 128;

// Which modules failed to load and were told of: each once a run, however
// often the game asks for it.
std::array<bool, MUSIC_FILES> told{};

// Why a module did not load, on stderr; the game goes on without it.
void TellUnplayable(int which) {
  if (told[which]) return;
  told[which] = true;
  const char *file = musicfiles[which];
  const char *why = NotRegularFile(file);
  if (!why) why = access(file, R_OK) != 0 ? std::strerror(errno) : "not an XM module";
  std::fprintf(stderr, "vortana: cannot play %s: %s; going on without it\n", file, why);
}

// Replaces the loaded module; a player still streaming the old one is
// stopped first, so that it never reads a released module. Only a regular
// file is opened: a named pipe would block the game.
void LoadModule(int which) {
  StopMusic();
  if (music) unload_duh(music);
  music = nullptr;
  if (!NotRegularFile(musicfiles[which])) music = dumb_load_xm(musicfiles[which]);
  if (!music) TellUnplayable(which);
}

}  // namespace

void InitMusic(void) {
  if (!musicenabled) return;
  dumb_register_stdfiles();
  musicvolume = 0.5f;
  registered = true;
}

void LoadGameMusic(void) {
  if (!musicenabled) return;
  LoadModule(MUSIC_MENU);
}

void LoadWinMusic(void) {
  if (!musicenabled) return;
  LoadModule(MUSIC_VICTORY);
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
  if (!musicplayer) return;
  al_stop_duh(musicplayer);
  musicplayer = nullptr;
}

void CleanUpMusic(void) {
  if (!registered) return;
  StopMusic();
  if (music) unload_duh(music);
  music = nullptr;
  told.fill(false);
  dumb_exit();
  registered = false;
}

void SetMusic(int on) {
  if (!on) {
    StopMusic();
    musicenabled = 0;
    return;
  }
  if (musicenabled && musicplayer) return;
  musicenabled = 1;
  if (!registered) InitMusic();
  if (!music) LoadGameMusic();
  StartMusic();
}

// A new digital volume rescales the voices that play, but a voice once at
// 0 stays silent: the music stream is then started again.
void SetVolume(int level) {
  level = std::clamp(level, 0, static_cast<int>(VOLUME_MAX));
  int previous = digitalvolume;
  digitalvolume = std::min(255, level * 256 / VOLUME_MAX);
  set_volume(digitalvolume, -1);
  if (previous == 0 && digitalvolume > 0 && musicplayer) StartMusic();
}
