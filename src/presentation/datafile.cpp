// The data file's objects as the presentation uses them, and the particle
// dots.
#include "presentation/datafile.h"

DATAFILE *data = nullptr;
BITMAP *partlist[4] = {nullptr, nullptr, nullptr, nullptr};

int ShipPicture(int kind) { return kind == 1 ? OBJ_SHIP_STEADY : OBJ_SHIP_TILTING; }

int BonusPicture(int kind) {
  switch (kind) {
    case 2: return OBJ_BONUS_SHIELD;
    case 3: return OBJ_BONUS_TRANSPARENCY;
    case 4: return OBJ_BONUS_NOGRAVITY;
    case 5: return OBJ_BONUS_REVGRAVITY;
    default: return OBJ_BONUS_INVINCIBILITY;
  }
}

// The three coloured dots and the white square the particles are drawn with.
void MakeParticleDots(void) {
  const int colours[3][3] = {{255, 0, 0}, {255, 255, 0}, {150, 255, 0}};
  for (int i = 0; i < 3; i++) {
    partlist[i] = create_bitmap(5, 5);
    clear_to_color(partlist[i], makecol(255, 0, 255));
    circlefill(partlist[i], 3, 3, 2, makecol(colours[i][0], colours[i][1], colours[i][2]));
  }
  partlist[3] = create_bitmap(2, 2);
  clear_to_color(partlist[3], makecol(255, 255, 255));
}

void FreeParticleDots(void) {
  for (BITMAP *&dot : partlist) {
    if (dot) destroy_bitmap(dot);
    dot = nullptr;
  }
}

