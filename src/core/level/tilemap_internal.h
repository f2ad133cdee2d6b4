// What the parts of the map reader share and nobody else uses: the state of
// one load, and the chunk decoders (also run alone by the tests).
#ifndef VORTANA_CORE_LEVEL_TILEMAP_INTERNAL_H
#define VORTANA_CORE_LEVEL_TILEMAP_INTERNAL_H

#include "core/level/tilemap.h"

// One load: the store being filled, where its failure is told, what it
// keeps, and what the chunk loop has seen.
struct MapLoader {
  MapStore *store;
  MapError *error;
  int flags;             // MAPLOAD_*
  long at = -1;          // the byte of the file the current chunk's header starts at; -1 outside the loop
  char id[5] = "";       // the current chunk's id, as text
  bool header = false;   // an MPHD chunk was taken
  bool dependent = false;  // a chunk that needs the header was taken
  bool graphicstaken = false;
  bool eightbit = false;   // the graphics taken are the 8-bit ones
};

// Sets the error to code and the reason to the formatted phrase, after the
// chunk being read when the chunk loop is in one. Returns -1, the loader's
// failure.
__attribute__((format(printf, 3, 4))) int MapReject(MapLoader &l, int code, const char *format,
                                                     ...);

// Chunk decoders; each takes the 8-byte chunk header followed by its data,
// the caller having seen that the data lies inside the file.
int MapDecodeMPHD(MapLoader &l, const unsigned char *chunk);
int MapDecodeBKDT(MapLoader &l, const unsigned char *chunk);
int MapDecodeANDT(MapLoader &l, const unsigned char *chunk);
int MapDecodeLayer(MapLoader &l, const unsigned char *chunk, int layer);

#endif
