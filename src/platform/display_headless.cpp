// The display stand-in of programs that run the world without a window.
#include <errno.h>

#include <cstdlib>

#include "platform/display.h"

int OpenHeadless(void) {
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) return 1;
  set_color_depth(16);
  screen = create_bitmap(RESX, RESY);
  if (!screen) return 1;
  clear_bitmap(screen);
  return 0;
}

void CloseHeadless(void) {
  if (screen) destroy_bitmap(screen);
  screen = nullptr;
  allegro_exit();
}
