// The resource data file's objects as the program draws and plays them:
// data-file object N by its index, the font, and the particle dots made
// at start-up.
//
// Callers: everything that draws or plays a sample; the application loads
// and checks the file (app/main.h).
#ifndef VORTANA_PRESENTATION_DATAFILE_H
#define VORTANA_PRESENTATION_DATAFILE_H

#include <allegro.h>

// Objects of "data.dat" by index: data[N].dat is data-file object N.
enum DataObject {
  OBJ_FONT = 0,
  OBJ_SND_BOMB = 1,            // explosion of the bomb waves
  OBJ_SND_BLAST = 2,           // pod hits a wall, some bombs and crashes
  OBJ_SND_SHIP_EXPLODE = 3,    // ship explosion, crash, platform hit
  OBJ_SND_ENGINE = 4,          // engine, looped
  OBJ_SND_TRANSPARENCY = 5,    // bonus pickups, 5..9
  OBJ_SND_INVINCIBILITY = 6,
  OBJ_SND_NOGRAVITY = 7,
  OBJ_SND_SHIELD = 8,
  OBJ_SND_REVGRAVITY = 9,
  OBJ_ENEMY_FIRST = 12,        // the eleven frames of the animated enemy, 12..22
  OBJ_ENEMY_FRAMES = 11,
  OBJ_GAMEOVER_BG = 23,
  OBJ_VICTORY_BG = 24,
  OBJ_BONUS_TRANSPARENCY = 25,
  OBJ_HAND = 26,
  OBJ_BONUS_NOGRAVITY = 27,
  OBJ_PLATFORM = 28,
  OBJ_BONUS_SHIELD = 29,       // also the shield orb
  OBJ_BONUS_REVGRAVITY = 30,
  OBJ_HUD = 31,
  OBJ_SHIP_TILTING = 32,
  OBJ_SHIP_STEADY = 33,
  OBJ_LOGO = 35,
  OBJ_MENU_BG = 36,
  OBJ_BONUS_INVINCIBILITY = 37,
  OBJ_VICTORY_PICTURE = 38,
  OBJ_OBJECT_COUNT = 39,
};

extern DATAFILE *data;  // "data.dat", loaded by Init, released at shutdown

inline BITMAP *DataBitmap(int index) { return static_cast<BITMAP *>(data[index].dat); }
inline SAMPLE *DataSample(int index) { return static_cast<SAMPLE *>(data[index].dat); }
inline FONT *DataFont(void) { return static_cast<FONT *>(data[OBJ_FONT].dat); }

// The picture of a ship kind (SHIP_*) and of a bonus kind (KIND_*).
int ShipPicture(int kind);
int BonusPicture(int kind);

extern BITMAP *partlist[4];  // particle dots made at start-up (red, yellow, green, white 2x2)
// Makes and releases them (Init and Shutdown; tools that draw the game).
void MakeParticleDots(void);
void FreeParticleDots(void);
#endif
