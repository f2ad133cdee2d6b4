// The cave a run flies: the classic one (the shipped "Map.FMP") or one
// carved from a seed by the level generator, kept in the player's folder
// under "caves/" so that the next start is instant. The choice lasts for the
// run of the program.
//
// Callers: the command line (ChooseCaveByName), start-up (CaveTableId for the
// high-score table), the main loop (PrepareCave before a game or a
// demonstration), the HUD, the result screen and the high-score
// demonstration (CaveLabel), shutdown (ReleaseCave).
#ifndef VORTANA_CAVE_H
#define VORTANA_CAVE_H

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "core/cave/carve.h"

// Seeds run from 0 to eight digits (see level::kSeedMax).
enum : uint32_t { CAVE_SEED_MAX = level::kSeedMax };

// How many carved caves the folder keeps: the most recently flown ones.
enum { CAVES_KEPT = 8 };
// No kept cave is larger: a carved one takes about a megabyte. A file of the
// folder beyond it is no cave of the game's and is never read.
enum { CAVE_MAX_FILE_SIZE = 4 * 1024 * 1024 };

void ChooseClassicCave(void);
// A seeded cave as the newest generator carves it, for new games.
void ChooseSeededCave(uint32_t seed);
// A seeded cave as a version of the generator carves it, for a run flown in
// it; the version is one the generator knows (level::KnownVersion).
void ChooseSeededCaveOfVersion(uint32_t seed, int version);
// The cave of the UTC date of `when`: seed YYYYMMDD, the same for everyone.
uint32_t CaveSeedOfDay(std::time_t when);
// A new seed from the clock, for a cave nobody has flown yet.
uint32_t NewCaveSeed(void);
// Chooses by the words of the command line: "classic", "today", "random" or
// a seed. 0; or -1 with the reason in why, and the choice unchanged.
int ChooseCaveByName(const char *text, char *why, size_t whysize);

int CaveIsSeeded(void);
uint32_t CaveSeed(void);
// The generator version of the chosen seeded cave; 0 for the classic cave.
int CaveGenerator(void);
// Whether the chosen cave is the one carved from seed by that version.
bool SeededCaveChosen(uint32_t seed, int version);
// The id of the chosen cave's table: "classic", "cave20261215" for a cave of
// version 1, "cave20261215v2" for one of version 2.
const char *CaveTableId(void);
// "cave 20261215" for a seeded cave, empty for the classic one.
const char *CaveLabel(void);

// Told how far a carving has got, 0 to 100, between its steps.
typedef void (*CaveProgress)(int percent);

// Makes the chosen cave ready for InitMap (gLevelFile): the classic one as it
// is; a seeded one from the folder when it is kept there whole, else carved
// (progress told through the callback, which may be null) and kept. When the
// folder cannot be written (it is missing and cannot be made, or it is a
// link to another folder) the cave goes to a temporary file, and stderr says
// why once. What stands at a kept cave's names and is no file of the game's
// (a link, a named pipe, a device, a file larger than any cave) is never
// read: it is set aside as NAME.bad and the cave carved again. 0; or -1 when the cave cannot be had at all (stderr says
// why, once for each seed).
int PrepareCave(CaveProgress progress);
// One frame of the screen shown while a seeded cave is carved, its bar
// filled to percent (0 to 100): the progress of PrepareCave in the game.
void ShowCarving(int percent);
// The same for a run from elsewhere: a seeded cave kept whole is taken as
// it is (not marked as flown); any other is carved into a temporary file and
// never kept, so that the folder stays as it was, whatever the runs checked.
int PrepareCaveToCheck(void);
// Lets go of the temporary file of a cave that is not kept.
void ReleaseCave(void);

// The folder the caves are kept in ("caves" by default; the tests choose
// another).
extern const char *gCaveFolder;

#endif
