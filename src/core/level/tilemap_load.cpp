// Reading an FMP map file into the store: the container, the chunk loop and
// the chunk decoders. Every number read from the file goes through a reader
// that stays inside its chunk; a chunk that does not hold what its header
// promises rejects the map with MER_MAPLOADERROR. Each failure leaves a
// reason naming the chunk and the byte of the file where it was found.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/level/tilemap.h"
#include "core/level/tilemap_internal.h"

namespace {

// Bounded reader over one chunk's data. A read past the end gives 0 and
// marks the reader bad; decoders test bad before they trust what they read.
struct ChunkReader {
  const unsigned char *data;
  size_t size;
  size_t pos;
  bool lsb;
  bool bad;

  unsigned U8() {
    if (pos >= size) {
      bad = true;
      return 0;
    }
    return data[pos++];
  }
  int16_t S16() {
    unsigned a = U8(), b = U8();
    return static_cast<int16_t>(lsb ? (b << 8) | a : (a << 8) | b);
  }
  int32_t S32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) {
      uint32_t byte = U8();
      v |= lsb ? byte << (8 * i) : byte << (24 - 8 * i);
    }
    return static_cast<int32_t>(v);
  }
  void Seek(size_t at) { pos = at; }
};

uint32_t BigEndian32(const unsigned char *p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A reader over the data of a chunk buffer (8-byte header, then the data).
ChunkReader ReaderFor(const unsigned char *chunk) {
  return ChunkReader{chunk + 8, BigEndian32(chunk + 4), 0, mapislsb != 0, false};
}

// The chunk the chunk loop is decoding: its id and the byte of the file its
// header starts at (-1 outside the loop, as when a test calls a decoder).
struct LoadPlace {
  char id[5];
  long at;
};
LoadPlace place = {"", -1};

char errortext[256] = "";

// The byte of the file that is byte pos of the current chunk's data, or pos
// itself outside the chunk loop.
long FileByte(size_t pos) {
  return place.at < 0 ? static_cast<long>(pos) : place.at + 8 + static_cast<long>(pos);
}

}  // namespace

int MapReject(int code, const char *format, ...) {
  maperror = code;
  int n = 0;
  if (place.at >= 0)
    n = std::snprintf(errortext, sizeof errortext, "chunk %s at byte %ld: ", place.id, place.at);
  va_list args;
  va_start(args, format);
  std::vsnprintf(errortext + n, sizeof errortext - n, format, args);
  va_end(args);
  return -1;
}

namespace {

// A chunk id as text: its four bytes, each one that is no printable
// character shown as '?'.
void IdText(const unsigned char *id, char *text) {
  for (int i = 0; i < 4; i++)
    text[i] = id[i] >= 32 && id[i] < 127 ? static_cast<char>(id[i]) : '?';
  text[4] = '\0';
}

// Bytes per pixel by which type-0 graphic offsets are divided: (depth + 1)
// / 8, which is 1, 2, 2, 3 and 4 for the format's five depths, and at least
// 1 for any other depth so that the size of a graphic is never 0.
int OffsetBytesPerPixel(int depth) { return std::max(1, (depth + 1) / 8); }

// Whether the header describes a map the store can hold without a division
// by zero or a bitmap too large for the library's int sizes.
bool SaneGeometry(void) {
  return mapwidth >= 0 && mapheight >= 0 && mapblockwidth > 0 && mapblockheight > 0 &&
         mapblockstrsize >= 32 && mapnumblockstr >= 0 && mapnumblockgfx >= 0 && mapblockgapx > 0 &&
         mapblockgapy > 0 && static_cast<long>(mapblockwidth) * mapblockheight <= 0x7FFFFFFFL / 4;
}

}  // namespace

// Fills the header values; rejects maps this loader does not support.
int MapDecodeMPHD(unsigned char *chunk) {
  ChunkReader r = ReaderFor(chunk);
  if (r.size < 24 || (r.size > 28 && r.size < 36) || r.size == 37)
    return MapReject(MER_MAPLOADERROR, "a header of %zu bytes (24 to 28, 36, or 38 and more)",
                     r.size);
  unsigned version = r.U8();
  r.U8();
  unsigned order = r.U8(), type = r.U8();
  if (version > 1 || type > 3)
    return MapReject(MER_MAPTOONEW,
                     "version %u, map type %u: this game reads versions 0 and 1, types 0 to 3",
                     version, type);
  mapislsb = order == 1 ? 1 : 0;
  maptype = static_cast<int>(type);
  r.lsb = mapislsb != 0;
  mapwidth = r.S16();
  mapheight = r.S16();
  r.Seek(12);
  mapblockwidth = r.S16();
  mapblockheight = r.S16();
  mapdepth = r.S16();
  mapaltdepth = mapdepth;
  mapblockstrsize = r.S16();
  mapnumblockstr = r.S16();
  mapnumblockgfx = r.S16();
  mapblockgapx = mapblockwidth;
  mapblockgapy = mapblockheight;
  mapblockstaggerx = mapblockstaggery = 0;
  mapclickmask = 0;
  if (r.size > 28) {
    r.Seek(28);
    mapblockgapx = r.S16();
    mapblockgapy = r.S16();
    mapblockstaggerx = r.S16();
    mapblockstaggery = r.S16();
  }
  if (r.size > 36) mapclickmask = r.S16();
  if (!SaneGeometry())
    return MapReject(MER_MAPLOADERROR,
                     "no usable map: %d x %d blocks of %d x %d pixels spaced %d x %d, "
                     "%d block records of %d bytes, %d graphics",
                     mapwidth, mapheight, mapblockwidth, mapblockheight, mapblockgapx, mapblockgapy,
                     mapnumblockstr, mapblockstrsize, mapnumblockgfx);
  return 0;
}

namespace {

// For map type 0, graphic fields are byte offsets into the graphics data.
int32_t GraphicNumber(int32_t field) {
  if (maptype != 0) return field;
  long size = static_cast<long>(mapblockwidth) * mapblockheight * OffsetBytesPerPixel(mapdepth);
  return static_cast<int32_t>(field / size);
}

void ReadBlockRecord(ChunkReader &r, MapBlock &b, std::array<int32_t, 4> &gfx) {
  for (int32_t &g : gfx) g = GraphicNumber(r.S32());
  b.bggfx = b.fggfx = b.fggfx2 = b.fggfx3 = nullptr;
  b.uservalue1 = r.S32();
  b.uservalue2 = r.S32();
  b.usershort1 = r.S16();
  b.usershort2 = r.S16();
  b.userbyte1 = static_cast<uint8_t>(r.U8());
  b.userbyte2 = static_cast<uint8_t>(r.U8());
  b.userbyte3 = static_cast<uint8_t>(r.U8());
  b.flags = static_cast<uint8_t>(r.U8());
}

}  // namespace

// Decodes the block records; the graphic numbers wait in mapblockgfxnum.
int MapDecodeBKDT(unsigned char *chunk) {
  ChunkReader r = ReaderFor(chunk);
  size_t count = static_cast<size_t>(mapnumblockstr);
  size_t need = count * static_cast<size_t>(mapblockstrsize);
  if (r.size < need)
    return MapReject(MER_MAPLOADERROR, "%zu block records of %d bytes need %zu bytes, it holds %zu",
                     count, mapblockstrsize, need, r.size);
  MapBlock *blocks = static_cast<MapBlock *>(MapAlloc(sizeof(MapBlock) * count));
  if (!blocks) return MapReject(MER_OUTOFMEM, "out of memory for %zu block records", count);
  std::free(mapblockstrpt);
  mapblockstrpt = blocks;
  mapblockcount = static_cast<int>(count);
  mapblockgfxnum.assign(count, {});
  for (size_t i = 0; i < count; i++) {
    r.Seek(i * static_cast<size_t>(mapblockstrsize));
    ReadBlockRecord(r, blocks[i], mapblockgfxnum[i]);
  }
  return 0;
}

namespace {

// Offset of the terminator record: the last 16-byte record, counted from the
// end, whose first byte is 255; -1 when there is none.
long FindTerminator(const ChunkReader &r) {
  for (long at = static_cast<long>(r.size) - 16; at >= 0; at -= 16)
    if (r.data[at] == ANIM_END) return at;
  return -1;
}

// A frame field: a position, or for map type 0 a negative byte offset from
// the end of the chunk.
int32_t FramePosition(int32_t field, size_t chunksize) {
  if (maptype != 0) return field;
  return static_cast<int32_t>((static_cast<long long>(chunksize) + field) / 4);
}

void ReadAnimRecord(ChunkReader &r, MapAnim &a, bool convert) {
  a.animtype = static_cast<uint8_t>(r.U8());
  a.delay = static_cast<uint8_t>(r.U8());
  a.counter = static_cast<int8_t>(r.U8());
  a.userbyte = static_cast<uint8_t>(r.U8());
  int32_t frames[3] = {r.S32(), r.S32(), r.S32()};
  for (int32_t &f : frames)
    if (convert) f = FramePosition(f, r.size);
  a.curframe = frames[0];
  a.startframe = frames[1];
  a.endframe = frames[2];
}

}  // namespace

// Decodes the frame sequence list and the animation records.
int MapDecodeANDT(unsigned char *chunk) {
  ChunkReader r = ReaderFor(chunk);
  long term = FindTerminator(r);
  if (term < 0)
    return MapReject(MER_MAPLOADERROR,
                     "no end record (16 bytes from the end on, starting with 255)");
  if (term % 4 != 0)
    return MapReject(MER_MAPLOADERROR, "a frame list of %ld bytes, not a multiple of 4", term);
  size_t entries = static_cast<size_t>(term) / 4;
  size_t records = (r.size - static_cast<size_t>(term)) / 16;
  int32_t *seq = static_cast<int32_t *>(MapAlloc(sizeof(int32_t) * entries));
  MapAnim *anims = static_cast<MapAnim *>(MapAlloc(sizeof(MapAnim) * records));
  if (!seq || !anims) {
    std::free(seq);
    std::free(anims);
    return MapReject(MER_OUTOFMEM, "out of memory for %zu animation records", records);
  }
  for (size_t i = 0; i < entries; i++) {
    int32_t v = r.S32();
    seq[i] = maptype == 0 ? v / mapblockstrsize : v;
  }
  for (size_t i = 0; i < records; i++) ReadAnimRecord(r, anims[i], i > 0);
  std::free(mapanimseqpt);
  std::free(mapanimstrpt);
  mapanimseqpt = seq;
  mapanimseqcount = static_cast<int>(entries);
  mapanimstrpt = anims;
  mapanimstrendpt = anims + records;
  MapInitAnims();
  return 0;
}

namespace {

// Type 0 and 1 layers: one value per cell (the caller has seen that the
// chunk holds them all).
void DecodeRawCells(ChunkReader &r, int16_t *cells, size_t count) {
  for (size_t i = 0; i < count; i++) {
    int16_t v = r.S16();
    if (maptype == 0) v = static_cast<int16_t>(v >= 0 ? v / mapblockstrsize : v / 16);
    cells[i] = v;
  }
}

// One run of a type 2 or 3 row at cells[out]; room is what the row still
// takes. Returns the number of values written, or -1 with *why set when the
// run is bad: past the row, claiming more values than the chunk still
// holds, or copying from outside the values decoded.
long DecodeRun(ChunkReader &r, int16_t *cells, size_t out, long room, const char **why) {
  long n = r.S16();
  *why = "the data ends inside the run";
  if (r.bad) return -1;
  *why = "the run is longer than the rest of its row";
  if (n > room || -n > room) return -1;
  if (n > 0) {
    *why = "the data ends inside the run";
    if (r.size - r.pos < 2 * static_cast<size_t>(n)) return -1;
    for (long k = 0; k < n; k++) cells[out + k] = r.S16();
    return n;
  }
  if (n == 0) return 0;
  int16_t v = r.S16();
  *why = "the data ends inside the run";
  if (r.bad) return -1;
  if (maptype == 2) {
    std::fill(cells + out, cells + out - n, v);
    return -n;
  }
  *why = "the run copies from outside the values decoded";
  if (v >= 0 || static_cast<long>(out) + v < 0) return -1;
  const int16_t *src = cells + out + v;
  for (long k = 0; k < -n; k++) cells[out + k] = src[k];
  return -n;
}

// Type 2 and 3 layers: rows of runs that fill each row exactly.
bool DecodeRunRows(ChunkReader &r, int16_t *cells) {
  size_t out = 0;
  for (long row = 0; row < mapheight; row++) {
    long filled = 0;
    while (filled < mapwidth) {
      size_t start = r.pos;
      const char *why = nullptr;
      long got = DecodeRun(r, cells, out, mapwidth - filled, &why);
      if (got < 0) {
        MapReject(MER_MAPLOADERROR, "row %ld, the run at byte %ld: %s", row, FileByte(start), why);
        return false;
      }
      filled += got;
      out += static_cast<size_t>(got);
    }
  }
  return true;
}

// The fewest bytes a layer chunk of this map type can have: a value per
// cell, or for runs one 4-byte run per row (a run claims at most 32767
// cells, and a row is at most that wide).
size_t SmallestLayerChunk(size_t cells) {
  if (maptype <= 1) return 2 * cells;
  return cells ? 4 * static_cast<size_t>(mapheight) : 0;
}

// Whether one more layer of this many cells keeps the map within
// MAP_MAX_CELLS; a layer that replaces an earlier one of the same number
// does not count twice.
bool WithinCellLimit(size_t cells, int layer) {
  size_t layers = 1;
  for (int n = 0; n < MAP_LAYERS; n++)
    if (n != layer && mapmappt[n]) layers++;
  return cells <= static_cast<size_t>(MAP_MAX_CELLS) / layers;
}

}  // namespace

// Decodes one layer; layer 0 becomes the current one.
int MapDecodeLayer(unsigned char *chunk, int layer) {
  if (layer < 0 || layer >= MAP_LAYERS)
    return MapReject(MER_MAPLOADERROR, "no layer %d (0 to %d)", layer, MAP_LAYERS - 1);
  ChunkReader r = ReaderFor(chunk);
  size_t count = static_cast<size_t>(mapwidth) * static_cast<size_t>(mapheight);
  if (r.size < SmallestLayerChunk(count))
    return MapReject(MER_MAPLOADERROR,
                     "a layer of %d x %d cells needs at least %zu bytes, it holds %zu", mapwidth,
                     mapheight, SmallestLayerChunk(count), r.size);
  if (!WithinCellLimit(count, layer))
    return MapReject(MER_MAPLOADERROR, "with this layer the map would hold more than %ld cells",
                     MAP_MAX_CELLS);
  int16_t *cells = static_cast<int16_t *>(MapAlloc(sizeof(int16_t) * count));
  if (!cells) return MapReject(MER_OUTOFMEM, "out of memory for %zu cells", count);
  if (maptype <= 1) {
    DecodeRawCells(r, cells, count);
  } else if (!DecodeRunRows(r, cells)) {
    std::free(cells);
    return -1;
  }
  std::free(mapmappt[layer]);
  mapmappt[layer] = cells;
  if (layer == 0) mappt = cells;
  return 0;
}

namespace {

// What the chunk loop has seen of the map being read.
struct LoadState {
  bool header;     // an MPHD chunk was taken
  bool dependent;  // a chunk that needs the header was taken
};
LoadState loadstate;

// A copy of the chunk's data, or null with maperror set.
unsigned char *CopyData(const unsigned char *chunk, size_t size) {
  unsigned char *copy = static_cast<unsigned char *>(MapAlloc(size));
  if (!copy) {
    MapReject(MER_OUTOFMEM, "out of memory for %zu bytes", size);
    return nullptr;
  }
  std::memcpy(copy, chunk + 8, size);
  return copy;
}

void TakePalette(const unsigned char *chunk, size_t size) {
  if (size < 768) {
    MapReject(MER_MAPLOADERROR, "a palette of %zu bytes (768 expected)", size);
    return;
  }
  unsigned char *copy = CopyData(chunk, size);
  if (!copy) return;
  std::free(mapcmappt);
  mapcmappt = copy;
}

// Graphics: AGFX only for a screen of 8 bits or fewer, BGFX only when no
// graphics were taken before.
void TakeGraphics(const unsigned char *chunk, size_t size, bool eightbit) {
  if (eightbit && !(screen && bitmap_color_depth(screen) <= 8)) return;
  if (!eightbit && mapblockgfxpt) return;
  unsigned char *copy = CopyData(chunk, size);
  if (!copy) return;
  std::free(mapblockgfxpt);
  mapblockgfxpt = copy;
  mapgfxbytes = size;
  if (eightbit) mapaltdepth = 8;
}

void TakeText(const unsigned char *chunk, size_t size) {
  std::memset(mapnovctext, 0, sizeof mapnovctext);
  if (size < MAP_NOVC_SIZE) std::memcpy(mapnovctext, chunk + 8, size);
}

// The layer number of a layer chunk id, or -1.
int LayerOf(const char *id) {
  if (std::memcmp(id, "BODY", 4) == 0) return 0;
  if (std::memcmp(id, "LYR", 3) == 0 && id[3] >= '1' && id[3] <= '7') return id[3] - '0';
  return -1;
}

bool IsDependent(const char *id) {
  static const char *const kIds[] = {"BKDT", "ANDT", "AGFX", "BGFX"};
  for (const char *k : kIds)
    if (std::memcmp(id, k, 4) == 0) return true;
  return LayerOf(id) >= 0;
}

// Runs the handling of one chunk by its id; unknown ids are skipped. A chunk
// that needs the header before it, or a header after such a chunk (the store
// is sized by the header), is rejected.
void DecodeChunk(unsigned char *chunk) {
  const char *id = reinterpret_cast<const char *>(chunk);
  size_t size = BigEndian32(chunk + 4);
  bool dependent = IsDependent(id);
  bool header = std::memcmp(id, "MPHD", 4) == 0;
  if (dependent && !loadstate.header) {
    MapReject(MER_MAPLOADERROR, "comes before the header chunk MPHD");
    return;
  }
  if (header && loadstate.dependent) {
    MapReject(MER_MAPLOADERROR, "a header after the chunks it describes");
    return;
  }
  loadstate.dependent = loadstate.dependent || dependent;
  if (header) {
    if (MapDecodeMPHD(chunk) == 0) loadstate.header = true;
  } else if (std::memcmp(id, "CMAP", 4) == 0) {
    TakePalette(chunk, size);
  } else if (std::memcmp(id, "BKDT", 4) == 0) {
    MapDecodeBKDT(chunk);
  } else if (std::memcmp(id, "ANDT", 4) == 0) {
    MapDecodeANDT(chunk);
  } else if (std::memcmp(id, "AGFX", 4) == 0 || std::memcmp(id, "BGFX", 4) == 0) {
    TakeGraphics(chunk, size, id[0] == 'A');
  } else if (std::memcmp(id, "NOVC", 4) == 0) {
    TakeText(chunk, size);
  } else if (LayerOf(id) >= 0) {
    MapDecodeLayer(chunk, LayerOf(id));
  }
}

unsigned char *ChunkFailure(unsigned char *buf) {
  std::free(buf);
  return nullptr;
}

// Reads the chunk whose 8-byte header is given into a buffer of header and
// data; null with maperror set when memory or the file runs out. A large
// chunk is read in growing steps, so that a length the file does not back
// costs no more memory than the bytes actually there.
unsigned char *ReadChunk(PACKFILE *file, const unsigned char *header) {
  const size_t kFirstStep = size_t{1} << 20;
  size_t total = size_t{BigEndian32(header + 4)} + 8;
  size_t have = 8, room = std::min(total, kFirstStep);
  unsigned char *buf = static_cast<unsigned char *>(std::malloc(room));
  if (!buf) {
    MapReject(MER_OUTOFMEM, "out of memory for %zu bytes", room);
    return nullptr;
  }
  std::memcpy(buf, header, 8);
  while (have < total) {
    if (have == room) {
      room = std::min(total, room * 2);
      unsigned char *grown = static_cast<unsigned char *>(std::realloc(buf, room));
      if (!grown) {
        MapReject(MER_OUTOFMEM, "out of memory for %zu bytes", room);
        return ChunkFailure(buf);
      }
      buf = grown;
    }
    long want = static_cast<long>(room - have);
    long got = pack_fread(buf + have, want, file);
    if (got != want) {
      MapReject(MER_MAPLOADERROR, "the file ends at byte %ld, inside its %zu bytes of data",
                FileByte(have - 8 + static_cast<size_t>(std::max(got, 0L))), total - 8);
      return ChunkFailure(buf);
    }
    have = room;
  }
  return buf;
}

int FailLoad(void) {
  int code = maperror;
  MapFreeMem();
  maperror = code;
  place = {"", -1};
  return -1;
}

}  // namespace

// The chunk loop: reads every chunk of the container into a fresh store,
// then prepares the block graphics. The first chunk starts at byte 12 of the
// file, after the container's header.
int MapRealDecode(PACKFILE *file, long length) {
  MapFreeMem();
  loadstate = LoadState{false, false};
  long at = 12;
  while (length > 0) {
    unsigned char header[8];
    long got = pack_fread(header, 8, file);
    if (got != 8) {
      MapReject(MER_MAPLOADERROR, "the file ends at byte %ld, inside the header of a chunk",
                at + std::max(got, 0L));
      return FailLoad();
    }
    IdText(header, place.id);
    place.at = at;
    unsigned char *chunk = ReadChunk(file, header);
    if (!chunk) return FailLoad();
    DecodeChunk(chunk);
    length -= static_cast<long>(BigEndian32(header + 4)) + 8;
    at += static_cast<long>(BigEndian32(header + 4)) + 8;
    std::free(chunk);
    if (maperror != MER_NONE) return FailLoad();
    place = {"", -1};
  }
  if (!loadstate.header) {
    MapReject(MER_MAPLOADERROR, "no header chunk MPHD");
    return FailLoad();
  }
  mapdepth = static_cast<int16_t>(mapaltdepth);
  return MapRelocate();
}

// Checks the FORM/FMAP container header and runs the chunk loop. A bad
// header leaves the loaded map as it was.
int MapReadContainer(PACKFILE *file) {
  unsigned char tag[4];
  if (pack_fread(tag, 4, file) != 4 || std::memcmp(tag, "FORM", 4) != 0)
    return MapReject(MER_MAPLOADERROR, "not an FMP map: it does not begin with FORM");
  long length = 0;
  for (int i = 0; i < 4; i++) {
    int c = pack_getc(file);
    if (c == EOF)
      return MapReject(MER_MAPLOADERROR, "the file ends at byte %d, inside its length", 4 + i);
    length = (length << 8) | c;
  }
  if (pack_fread(tag, 4, file) != 4)
    return MapReject(MER_MAPLOADERROR, "the file ends inside its header, before byte 12");
  if (std::memcmp(tag, "FMAP", 4) != 0)
    return MapReject(MER_MAPLOADERROR, "not an FMP map: bytes 8 to 11 are not FMAP");
  maperror = MER_NONE;
  return MapRealDecode(file, length - 4);
}

// Opens the file, packed or plain, and reads the map from it. Only a
// regular file is opened: a named pipe would block the program.
int MapRealLoad(const char *filename) {
  maperror = MER_NONE;
  errortext[0] = '\0';
  place = {"", -1};
  struct stat st {};
  if (stat(filename, &st) != 0) return MapReject(MER_NOOPEN, "%s", std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return MapReject(MER_NOOPEN, "not a regular file");
  PACKFILE *file = pack_fopen(filename, "rp");
  if (!file) file = pack_fopen(filename, "r");
  if (!file) return MapReject(MER_NOOPEN, "it cannot be opened");
  int result = MapReadContainer(file);
  pack_fclose(file);
  return result;
}

const char *MapErrorText(void) {
  if (maperror == MER_NONE) return "";
  if (errortext[0]) return errortext;
  switch (maperror) {
    case MER_OUTOFMEM:
      return "out of memory";
    case MER_NOSCREEN:
      return "no graphics mode is set";
    case MER_CVBFAILED:
      return "its block graphics cannot be converted";
    default:
      return "it is not a valid map file";
  }
}

// Loads a map file into the store with the block graphics as bitmaps.
int MapLoad(const char *filename) {
  mapgfxinbitmaps = 2;
  return MapRealLoad(filename);
}
