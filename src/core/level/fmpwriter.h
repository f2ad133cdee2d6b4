// Writes FMP map files: every map type, either byte order, the five graphics
// depths, palette, animations, up to eight layers, stagger, click mask, NOVC
// text and extra chunks. Shared by the level tool and the tests, which make
// their map fixtures with it.
#ifndef VORTANA_FMPWRITER_H
#define VORTANA_FMPWRITER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fmp {

// A block record as the game sees it: graphic numbers, user values, flags.
struct Block {
  int32_t bg = 0, fg1 = 0, fg2 = 0, fg3 = 0;  // graphic numbers (0 = none for fg)
  int32_t user1 = 0, user2 = 0;
  int16_t ushort1 = 0, ushort2 = 0;
  uint8_t ubyte1 = 0, ubyte2 = 0, ubyte3 = 0;
  uint8_t flags = 0;  // 0x10 masked, 0x20 open
};

// An animation: its type and delay, and its frames as block record numbers.
struct Anim {
  uint8_t type = 1;  // ANIM_LOOP
  uint8_t delay = 0;
  uint8_t userbyte = 0;
  std::vector<int32_t> frames;
};

// One graphic: width x height pixels of 8-bit red, green, blue (depth 8:
// the red channel holds the palette index).
struct Graphic {
  std::vector<uint8_t> rgb;  // 3 bytes per pixel, row by row
};

struct Map {
  int type = 1;                  // map type 0..3
  bool lsb = true;               // byte order declared in MPHD
  int depth = 16;                // graphics depth: 8, 15, 16, 24 or 32
  int version = 1;               // MPHD version, high part
  int width = 0, height = 0;     // in blocks
  int blockw = 16, blockh = 16;  // in pixels
  int blockstrsize = 32;         // bytes per BKDT record (>= 32; extra bytes are zero)
  int mphdsize = 24;             // 24, 28, 36 or 38 bytes of MPHD data (other
                                 // sizes cut the header or pad it with zeros)
  int gapx = 0, gapy = 0;        // spacing (0: block size); written when mphdsize > 28
  int staggerx = 0, staggery = 0;
  int clickmask = 0;  // written when mphdsize > 36
  std::vector<Block> blocks;
  std::vector<Anim> anims;        // cell value -1 is the last, -2 the one before ...
  std::vector<Graphic> graphics;  // at depth, encoded by the writer
  std::vector<uint8_t> palette;   // 768 bytes; written as CMAP when not empty
  std::vector<std::vector<int16_t>>
      layers;        // [0] BODY, [1] LYR1 ..; width*height each, empty = absent
  std::string novc;  // written as NOVC when not empty
  // Chunks written after the known ones, as they are (id, data).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> extra;
};

// One chunk: its four-character id and its data.
using Chunk = std::pair<std::string, std::vector<uint8_t>>;

// The chunks of the map in the order they are written: MPHD, NOVC, CMAP,
// BKDT, ANDT, BGFX, BODY, LYR1..LYR7, then the extra chunks. Empty when the
// map cannot be encoded: a layer or graphic of the wrong size, a type-0 cell
// or frame whose byte offset does not fit its field, a run count or block
// size out of the format's range.
std::vector<Chunk> MapChunks(const Map &map);
// A FORM/FMAP container around the chunks, as they are (ids are cut or
// padded with spaces to four characters).
std::vector<uint8_t> WriteForm(const std::vector<Chunk> &chunks);
// The whole file as bytes; empty when the map cannot be encoded.
std::vector<uint8_t> WriteMap(const Map &map);
// Writes the file; false when the map cannot be encoded or on an I/O error.
bool SaveMap(const Map &map, const std::string &path);
// Writes bytes made by WriteMap; false on an I/O error.
bool SaveBytes(const std::vector<uint8_t> &bytes, const std::string &path);

}  // namespace fmp

#endif
