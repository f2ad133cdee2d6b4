// Writes the nine sound effects as WAV files: sfxgen <file for object 1> ...
// <file for object 9>.
#include <cstdio>

#include "effects.h"
#include "wav.h"

int main(int argc, char **argv) {
  if (argc != kEffectCount + 1) {
    std::fprintf(stderr, "usage: sfxgen <%d WAV files, for data-file objects 1 to %d>\n", kEffectCount,
                 kEffectCount);
    return 2;
  }
  for (const EffectInfo &effect : EffectTable()) {
    const char *path = argv[effect.object];
    if (!WriteWav(path, effect.make(), kEffectRate)) {
      std::fprintf(stderr, "sfxgen: cannot write %s (%s)\n", path, effect.name);
      return 1;
    }
  }
  return 0;
}
