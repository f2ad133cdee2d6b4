// Reading an FMP map file into a store: the container, the chunk loop and
// the chunk decoders. Every number read from the file goes through a reader
// that stays inside its chunk; a chunk that does not hold what its header
// promises rejects the map with MER_MAPLOADERROR. Each failure leaves a
// reason naming the chunk and the byte of the file where it was found.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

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
    unsigned a = U8();
    unsigned b = U8();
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

}  // namespace

// A reader over the data of a chunk (8-byte header, then the data).
static ChunkReader ReaderFor(const MapLoader &l, const unsigned char *chunk) {
  return ChunkReader{chunk + 8, BigEndian32(chunk + 4), 0, l.store->mapislsb != 0, false};
}

// The byte of the file that is byte pos of the current chunk's data, or pos
// itself outside the chunk loop.
static long FileByte(const MapLoader &l, size_t pos) {
  return l.at < 0 ? static_cast<long>(pos) : l.at + 8 + static_cast<long>(pos);
}

int MapReject(MapLoader &l, int code, const char *format, ...) {
  l.error->maperror = code;
  int n = 0;
  if (l.at >= 0)
    n = std::snprintf(l.error->text, sizeof l.error->text, "chunk %s at byte %ld: ", l.id, l.at);
  va_list args;
  va_start(args, format);
  std::vsnprintf(l.error->text + n, sizeof l.error->text - n, format, args);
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
bool SaneGeometry(const MapStore &m) {
  return m.mapwidth >= 0 && m.mapheight >= 0 && m.mapblockwidth > 0 && m.mapblockheight > 0 &&
         m.mapblockstrsize >= 32 && m.mapnumblockstr >= 0 && m.mapnumblockgfx >= 0 &&
         m.mapblockgapx > 0 && m.mapblockgapy > 0 &&
         static_cast<long>(m.mapblockwidth) * m.mapblockheight <= 0x7FFFFFFFL / 4;
}

}  // namespace

// Fills the header values; rejects maps this loader does not support.
int MapDecodeMPHD(MapLoader &l, const unsigned char *chunk) {
  ChunkReader r = ReaderFor(l, chunk);
  MapStore &m = *l.store;
  if (r.size < 24 || (r.size > 28 && r.size < 36) || r.size == 37)
    return MapReject(l, MER_MAPLOADERROR, "a header of %zu bytes (24 to 28, 36, or 38 and more)",
                     r.size);
  unsigned version = r.U8();
  r.U8();
  unsigned order = r.U8();
  unsigned type = r.U8();
  if (version > 1 || type > 3)
    return MapReject(l, MER_MAPTOONEW,
                     "version %u, map type %u: this game reads versions 0 and 1, types 0 to 3",
                     version, type);
  m.mapislsb = order == 1 ? 1 : 0;
  m.maptype = static_cast<int>(type);
  r.lsb = m.mapislsb != 0;
  m.mapwidth = r.S16();
  m.mapheight = r.S16();
  r.Seek(12);
  m.mapblockwidth = r.S16();
  m.mapblockheight = r.S16();
  m.mapdepth = r.S16();
  m.mapblockstrsize = r.S16();
  m.mapnumblockstr = r.S16();
  m.mapnumblockgfx = r.S16();
  m.mapblockgapx = m.mapblockwidth;
  m.mapblockgapy = m.mapblockheight;
  m.mapblockstaggerx = m.mapblockstaggery = 0;
  m.mapclickmask = 0;
  if (r.size > 28) {
    r.Seek(28);
    m.mapblockgapx = r.S16();
    m.mapblockgapy = r.S16();
    m.mapblockstaggerx = r.S16();
    m.mapblockstaggery = r.S16();
  }
  if (r.size > 36) m.mapclickmask = r.S16();
  if (!SaneGeometry(m))
    return MapReject(l, MER_MAPLOADERROR,
                     "no usable map: %d x %d blocks of %d x %d pixels spaced %d x %d, "
                     "%d block records of %d bytes, %d graphics",
                     m.mapwidth, m.mapheight, m.mapblockwidth, m.mapblockheight, m.mapblockgapx,
                     m.mapblockgapy, m.mapnumblockstr, m.mapblockstrsize, m.mapnumblockgfx);
  return 0;
}

namespace {

// For map type 0, graphic fields are byte offsets into the graphics data.
int32_t GraphicNumber(const MapStore &m, int32_t field) {
  if (m.maptype != 0) return field;
  long size = static_cast<long>(m.mapblockwidth) * m.mapblockheight * OffsetBytesPerPixel(m.mapdepth);
  return static_cast<int32_t>(field / size);
}

void ReadBlockRecord(const MapStore &m, ChunkReader &r, MapBlock &b) {
  b.bggfx = GraphicNumber(m, r.S32());
  b.fggfx = GraphicNumber(m, r.S32());
  b.fggfx2 = GraphicNumber(m, r.S32());
  b.fggfx3 = GraphicNumber(m, r.S32());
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

// Decodes the block records.
int MapDecodeBKDT(MapLoader &l, const unsigned char *chunk) {
  ChunkReader r = ReaderFor(l, chunk);
  MapStore &m = *l.store;
  size_t count = static_cast<size_t>(m.mapnumblockstr);
  size_t need = count * static_cast<size_t>(m.mapblockstrsize);
  if (r.size < need)
    return MapReject(l, MER_MAPLOADERROR,
                     "%zu block records of %d bytes need %zu bytes, it holds %zu", count,
                     m.mapblockstrsize, need, r.size);
  m.blocks.assign(count, MapBlock{});
  for (size_t i = 0; i < count; i++) {
    r.Seek(i * static_cast<size_t>(m.mapblockstrsize));
    ReadBlockRecord(m, r, m.blocks[i]);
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
int32_t FramePosition(const MapStore &m, int32_t field, size_t chunksize) {
  if (m.maptype != 0) return field;
  return static_cast<int32_t>((static_cast<long long>(chunksize) + field) / 4);
}

void ReadAnimRecord(const MapStore &m, ChunkReader &r, MapAnim &a, bool convert) {
  a.animtype = static_cast<uint8_t>(r.U8());
  a.delay = static_cast<uint8_t>(r.U8());
  a.counter = static_cast<int8_t>(r.U8());
  a.userbyte = static_cast<uint8_t>(r.U8());
  int32_t cur = r.S32();
  int32_t start = r.S32();
  int32_t end = r.S32();
  a.curframe = convert ? FramePosition(m, cur, r.size) : cur;
  a.startframe = convert ? FramePosition(m, start, r.size) : start;
  a.endframe = convert ? FramePosition(m, end, r.size) : end;
}

}  // namespace

// Decodes the frame sequence list and the animation records.
int MapDecodeANDT(MapLoader &l, const unsigned char *chunk) {
  ChunkReader r = ReaderFor(l, chunk);
  MapStore &m = *l.store;
  long term = FindTerminator(r);
  if (term < 0)
    return MapReject(l, MER_MAPLOADERROR,
                     "no end record (16 bytes from the end on, starting with 255)");
  if (term % 4 != 0)
    return MapReject(l, MER_MAPLOADERROR, "a frame list of %ld bytes, not a multiple of 4", term);
  size_t entries = static_cast<size_t>(term) / 4;
  size_t records = (r.size - static_cast<size_t>(term)) / 16;
  m.animseq.assign(entries, 0);
  for (size_t i = 0; i < entries; i++) {
    int32_t v = r.S32();
    m.animseq[i] = m.maptype == 0 ? v / m.mapblockstrsize : v;
  }
  m.anims.assign(records, MapAnim{});
  for (size_t i = 0; i < records; i++) ReadAnimRecord(m, r, m.anims[i], i > 0);
  MapInitAnims(m.anims);
  return 0;
}

namespace {

// Type 0 and 1 layers: one value per cell (the caller has seen that the
// chunk holds them all).
void DecodeRawCells(const MapStore &m, ChunkReader &r, int16_t *cells, size_t count) {
  for (size_t i = 0; i < count; i++) {
    int16_t v = r.S16();
    if (m.maptype == 0) v = static_cast<int16_t>(v >= 0 ? v / m.mapblockstrsize : v / 16);
    cells[i] = v;
  }
}

// One run of a type 2 or 3 row at cells[out]; room is what the row still
// takes. Returns the number of values written, or -1 with *why set when the
// run is bad: past the row, claiming more values than the chunk still
// holds, or copying from outside the values decoded.
long DecodeRun(int maptype, ChunkReader &r, int16_t *cells, size_t out, long room,
               const char **why) {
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
bool DecodeRunRows(MapLoader &l, ChunkReader &r, int16_t *cells) {
  const MapStore &m = *l.store;
  size_t out = 0;
  for (long row = 0; row < m.mapheight; row++) {
    long filled = 0;
    while (filled < m.mapwidth) {
      size_t start = r.pos;
      const char *why = nullptr;
      long got = DecodeRun(m.maptype, r, cells, out, m.mapwidth - filled, &why);
      if (got < 0) {
        MapReject(l, MER_MAPLOADERROR, "row %ld, the run at byte %ld: %s", row, FileByte(l, start),
                  why);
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
size_t SmallestLayerChunk(const MapStore &m, size_t cells) {
  if (m.maptype <= 1) return 2 * cells;
  return cells ? 4 * static_cast<size_t>(m.mapheight) : 0;
}

// Whether one more layer of this many cells keeps the map within
// MAP_MAX_CELLS; a layer that replaces an earlier one of the same number
// does not count twice.
bool WithinCellLimit(const MapStore &m, size_t cells, int layer) {
  size_t layers = 1;
  for (int n = 0; n < MAP_LAYERS; n++)
    if (n != layer && !m.layers[n].empty()) layers++;
  return cells <= static_cast<size_t>(MAP_MAX_CELLS) / layers;
}

}  // namespace

// Decodes one layer.
int MapDecodeLayer(MapLoader &l, const unsigned char *chunk, int layer) {
  if (layer < 0 || layer >= MAP_LAYERS)
    return MapReject(l, MER_MAPLOADERROR, "no layer %d (0 to %d)", layer, MAP_LAYERS - 1);
  ChunkReader r = ReaderFor(l, chunk);
  MapStore &m = *l.store;
  size_t count = static_cast<size_t>(m.mapwidth) * static_cast<size_t>(m.mapheight);
  if (r.size < SmallestLayerChunk(m, count))
    return MapReject(l, MER_MAPLOADERROR,
                     "a layer of %d x %d cells needs at least %zu bytes, it holds %zu", m.mapwidth,
                     m.mapheight, SmallestLayerChunk(m, count), r.size);
  if (!WithinCellLimit(m, count, layer))
    return MapReject(l, MER_MAPLOADERROR, "with this layer the map would hold more than %ld cells",
                     MAP_MAX_CELLS);
  // An empty layer still counts as present: it holds one unused cell.
  std::vector<int16_t> cells(count ? count : 1, 0);
  if (m.maptype <= 1)
    DecodeRawCells(m, r, cells.data(), count);
  else if (!DecodeRunRows(l, r, cells.data()))
    return -1;
  m.layers[layer].swap(cells);
  return 0;
}

namespace {

void TakePalette(MapLoader &l, const unsigned char *chunk, size_t size) {
  if (size < 768) {
    MapReject(l, MER_MAPLOADERROR, "a palette of %zu bytes (768 expected)", size);
    return;
  }
  if (l.flags & MAPLOAD_GRAPHICS) l.store->palette.assign(chunk + 8, chunk + 8 + size);
}

// Graphics: AGFX only when the 8-bit graphics are asked for, BGFX only when
// no graphics were taken before.
void TakeGraphics(MapLoader &l, const unsigned char *chunk, size_t size, bool eightbit) {
  if (!(l.flags & MAPLOAD_GRAPHICS)) return;
  if (eightbit && !(l.flags & MAPLOAD_EIGHTBIT)) return;
  if (!eightbit && l.graphicstaken) return;
  l.store->graphics.assign(chunk + 8, chunk + 8 + size);
  l.graphicstaken = true;
  if (eightbit) l.eightbit = true;
}

void TakeText(MapLoader &l, const unsigned char *chunk, size_t size) {
  std::memset(l.store->novctext, 0, sizeof l.store->novctext);
  if (size < MAP_NOVC_SIZE) std::memcpy(l.store->novctext, chunk + 8, size);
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
void DecodeChunk(MapLoader &l, const unsigned char *chunk) {
  const char *id = reinterpret_cast<const char *>(chunk);
  size_t size = BigEndian32(chunk + 4);
  bool dependent = IsDependent(id);
  bool header = std::memcmp(id, "MPHD", 4) == 0;
  if (dependent && !l.header) {
    MapReject(l, MER_MAPLOADERROR, "comes before the header chunk MPHD");
    return;
  }
  if (header && l.dependent) {
    MapReject(l, MER_MAPLOADERROR, "a header after the chunks it describes");
    return;
  }
  l.dependent = l.dependent || dependent;
  if (header) {
    if (MapDecodeMPHD(l, chunk) == 0) l.header = true;
  } else if (std::memcmp(id, "CMAP", 4) == 0) {
    TakePalette(l, chunk, size);
  } else if (std::memcmp(id, "BKDT", 4) == 0) {
    MapDecodeBKDT(l, chunk);
  } else if (std::memcmp(id, "ANDT", 4) == 0) {
    MapDecodeANDT(l, chunk);
  } else if (std::memcmp(id, "AGFX", 4) == 0 || std::memcmp(id, "BGFX", 4) == 0) {
    TakeGraphics(l, chunk, size, id[0] == 'A');
  } else if (std::memcmp(id, "NOVC", 4) == 0) {
    TakeText(l, chunk, size);
  } else if (LayerOf(id) >= 0) {
    MapDecodeLayer(l, chunk, LayerOf(id));
  }
}

// A chunk's data lies whole inside the file: no byte of it past the end.
int ChunkPastEnd(MapLoader &l, size_t at, size_t have, size_t length) {
  size_t end = std::min(have, at + 8 + length);
  return MapReject(l, MER_MAPLOADERROR, "the file ends at byte %zu, inside its %zu bytes of data",
                   end, length);
}

// The chunk loop over the container's chunks, the first at byte 12 after the
// container's header; bytes after the container's length are not read.
int DecodeChunks(MapLoader &l, const uint8_t *bytes, size_t size, long length) {
  size_t at = 12;
  while (length > 0) {
    if (size - at < 8) {
      MapReject(l, MER_MAPLOADERROR, "the file ends at byte %zu, inside the header of a chunk",
                size);
      return -1;
    }
    IdText(bytes + at, l.id);
    l.at = static_cast<long>(at);
    size_t chunklength = BigEndian32(bytes + at + 4);
    if (size - at - 8 < chunklength) return ChunkPastEnd(l, at, size, chunklength);
    DecodeChunk(l, bytes + at);
    if (l.error->maperror != MER_NONE) return -1;
    length -= static_cast<long>(chunklength) + 8;
    at += chunklength + 8;
    l.at = -1;
  }
  if (!l.header) return MapReject(l, MER_MAPLOADERROR, "no header chunk MPHD");
  if (l.eightbit) l.store->mapdepth = 8;
  return 0;
}

// The FORM/FMAP container header, then the chunk loop.
int DecodeContainer(MapLoader &l, const uint8_t *bytes, size_t size) {
  if (size < 4 || std::memcmp(bytes, "FORM", 4) != 0)
    return MapReject(l, MER_MAPLOADERROR, "not an FMP map: it does not begin with FORM");
  if (size < 8)
    return MapReject(l, MER_MAPLOADERROR, "the file ends at byte %zu, inside its length", size);
  long length = static_cast<long>(BigEndian32(bytes + 4));
  if (size < 12)
    return MapReject(l, MER_MAPLOADERROR, "the file ends inside its header, before byte 12");
  if (std::memcmp(bytes + 8, "FMAP", 4) != 0)
    return MapReject(l, MER_MAPLOADERROR, "not an FMP map: bytes 8 to 11 are not FMAP");
  return DecodeChunks(l, bytes, size, length - 4);
}

}  // namespace

int MapDecode(const uint8_t *bytes, size_t size, int flags, MapStore *store, MapError *error) {
  *store = MapStore{};
  *error = MapError{};
  MapLoader l{store, error, flags};
  if (DecodeContainer(l, bytes, size) == 0) return 0;
  *store = MapStore{};
  return -1;
}

namespace {

// Reads the size bytes a regular file holds; a file cut short meanwhile is
// told, one grown meanwhile is read as it was.
int MapReadAll(int fd, size_t size, std::vector<uint8_t> *bytes, MapLoader &l) {
  bytes->assign(size, 0);
  size_t have = 0;
  while (have < size) {
    ssize_t got = read(fd, bytes->data() + have, size - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return MapReject(l, MER_NOOPEN, "%s", std::strerror(errno));
    if (got == 0) return MapReject(l, MER_MAPLOADERROR, "the file ends at byte %zu while read", have);
    have += static_cast<size_t>(got);
  }
  return 0;
}

}  // namespace

int MapReadFile(const char *path, std::vector<uint8_t> *bytes, MapError *error) {
  *error = MapError{};
  MapLoader l{nullptr, error, 0};
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return MapReject(l, MER_NOOPEN, "%s", std::strerror(errno));
  struct stat st {};
  int result = -1;
  if (fstat(fd, &st) != 0)
    MapReject(l, MER_NOOPEN, "%s", std::strerror(errno));
  else if (!S_ISREG(st.st_mode))
    MapReject(l, MER_NOOPEN, "not a regular file");
  else if (static_cast<unsigned long long>(st.st_size) > MAP_MAX_FILE_SIZE)
    MapReject(l, MER_MAPLOADERROR, "larger than %zu bytes: no map of this game", MAP_MAX_FILE_SIZE);
  else
    result = MapReadAll(fd, static_cast<size_t>(st.st_size), bytes, l);
  close(fd);
  return result;
}

int MapLoad(const char *path, int flags, MapStore *store, MapError *error) {
  std::vector<uint8_t> bytes;
  *store = MapStore{};
  if (MapReadFile(path, &bytes, error) != 0) return -1;
  return MapDecode(bytes.data(), bytes.size(), flags, store, error);
}

const char *MapErrorText(const MapError &error) {
  if (error.maperror == MER_NONE) return "";
  if (error.text[0]) return error.text;
  switch (error.maperror) {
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
