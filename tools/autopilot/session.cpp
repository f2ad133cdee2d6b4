// Headless Allegro for the autopilot's commands (see session.h).
#include "session.h"

#include <allegro.h>

#include <cstdio>

#include "app/main.h"
#include "presentation/datafile.h"
#include "support/headless.h"

namespace pilot {

namespace {

// At most one of these two is set while a session is open, and the game's data points to it.
DATAFILE *loaded = nullptr;  // the real data file, when it could be used
DATAFILE *standin = nullptr;

}  // namespace

void OpenSession(const std::string &gamedir) {
  StartHeadless();
  std::string path = gamedir + "/data.dat";
  loaded = load_datafile(path.c_str());
  char why[160] = "it cannot be read";
  if (loaded && CheckDataFile(loaded, why, sizeof why) == 0) {
    data = loaded;
    return;
  }
  if (loaded) unload_datafile(loaded);
  loaded = nullptr;
  std::fprintf(stderr, "autopilot: %s not used (%s); drawing with stand-in objects of the same sizes\n",
               path.c_str(), why);
  standin = MakeFakeDataFile();
  data = standin;
}

void CloseSession(void) {
  if (loaded) unload_datafile(loaded);
  FreeFakeDataFile(standin);
  loaded = standin = nullptr;
  data = nullptr;
  StopHeadless();
}

}  // namespace pilot
