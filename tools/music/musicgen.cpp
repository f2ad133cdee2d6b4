// Composes the two modules and writes them: musicgen <tz_ctech.xm> <stal-rem.xm>.
#include <cstdio>
#include <string>

#include "songs.h"

namespace {

// Writes the song's module to path; false, with a message, when the music
// holds a mistake, breaks a limit of the format or cannot be written.
bool WriteSong(const compose::Song &song, const char *path) {
  std::string problem = song.error.empty() ? xm::Validate(song.module) : song.error;
  if (!problem.empty()) {
    std::fprintf(stderr, "musicgen: %s: %s\n", path, problem.c_str());
    return false;
  }
  std::string bytes = xm::Serialize(song.module);
  std::FILE *file = std::fopen(path, "wb");
  bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file && std::fclose(file) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "musicgen: cannot write %s\n", path);
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: musicgen <menu module> <victory module>\n");
    return 2;
  }
  if (!WriteSong(MenuSong(), argv[1])) return 1;
  if (!WriteSong(VictorySong(), argv[2])) return 1;
  return 0;
}
