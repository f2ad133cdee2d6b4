// Writes FMP map files for the level tool and the tests.
#include "core/level/fmpwriter.h"

#include <cstdio>
#include <unordered_map>

namespace fmp {

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes per pixel of a graphic in the file at one of the five depths, 0 for
// any other depth.
int BytesPerPixel(int depth) {
  switch (depth) {
    case 8:
      return 1;
    case 15:
    case 16:
      return 2;
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 0;
  }
}

bool Fits16(long v) { return v >= -32768 && v <= 32767; }

// Appends chunk numbers in the byte order the header declares.
struct Out {
  Bytes bytes;
  bool lsb;
  void Put8(int v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void Put16(int v) {
    uint16_t u = static_cast<uint16_t>(v);
    if (lsb) {
      Put8(u & 0xFF);
      Put8(u >> 8);
    } else {
      Put8(u >> 8);
      Put8(u & 0xFF);
    }
  }
  void Put32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) Put8(lsb ? (u >> (8 * i)) & 0xFF : (u >> (24 - 8 * i)) & 0xFF);
  }
};

// The header: always encoded whole, then cut or padded to mphdsize bytes.
Bytes EncodeMPHD(const Map &m) {
  Out o{{}, m.lsb};
  o.Put8(m.version);
  o.Put8(0);
  o.Put8(m.lsb ? 1 : 0);
  o.Put8(m.type);
  o.Put16(m.width);
  o.Put16(m.height);
  o.Put32(0);
  o.Put16(m.blockw);
  o.Put16(m.blockh);
  o.Put16(m.depth);
  o.Put16(m.blockstrsize);
  o.Put16(static_cast<int>(m.blocks.size()));
  o.Put16(static_cast<int>(m.graphics.size()));
  o.Put32(0);
  o.Put16(m.gapx ? m.gapx : m.blockw);
  o.Put16(m.gapy ? m.gapy : m.blockh);
  o.Put16(m.staggerx);
  o.Put16(m.staggery);
  o.Put16(m.clickmask);
  o.bytes.resize(static_cast<size_t>(m.mphdsize), 0);
  return o.bytes;
}

// Size in bytes of one graphic in the file.
long GraphicBytes(const Map &m) {
  return static_cast<long>(m.blockw) * m.blockh * BytesPerPixel(m.depth);
}

// A graphic field of a block record: a byte offset for map type 0.
int32_t GraphicField(const Map &m, int32_t n) {
  return m.type == 0 ? static_cast<int32_t>(n * GraphicBytes(m)) : n;
}

Bytes EncodeBKDT(const Map &m) {
  Out o{{}, m.lsb};
  for (const Block &b : m.blocks) {
    o.Put32(GraphicField(m, b.bg));
    o.Put32(GraphicField(m, b.fg1));
    o.Put32(GraphicField(m, b.fg2));
    o.Put32(GraphicField(m, b.fg3));
    o.Put32(b.user1);
    o.Put32(b.user2);
    o.Put16(b.ushort1);
    o.Put16(b.ushort2);
    o.Put8(b.ubyte1);
    o.Put8(b.ubyte2);
    o.Put8(b.ubyte3);
    o.Put8(b.flags);
    o.bytes.resize(o.bytes.size() + static_cast<size_t>(m.blockstrsize - 32), 0);
  }
  return o.bytes;
}

// Sequence list, terminator, records. For map type 0 the frame entries are
// byte offsets into BKDT and the frame fields negative byte offsets from the
// end of the chunk.
Bytes EncodeANDT(const Map &m) {
  Out o{{}, m.lsb};
  long frames = 0;
  for (const Anim &a : m.anims) frames += static_cast<long>(a.frames.size());
  long size = 4 * frames + 16 * (static_cast<long>(m.anims.size()) + 1);
  for (const Anim &a : m.anims)
    for (int32_t f : a.frames) o.Put32(m.type == 0 ? f * m.blockstrsize : f);
  o.Put8(255);
  o.bytes.resize(o.bytes.size() + 15, 0);
  long start = 0;
  for (const Anim &a : m.anims) {
    long end = start + static_cast<long>(a.frames.size());
    auto field = [&](long pos) { return static_cast<int32_t>(m.type == 0 ? 4 * pos - size : pos); };
    o.Put8(a.type);
    o.Put8(a.delay);
    o.Put8(a.delay);
    o.Put8(a.userbyte);
    o.Put32(field(start));
    o.Put32(field(start));
    o.Put32(field(end));
    start = end;
  }
  return o.bytes;
}

void EncodePixel(Bytes &out, int depth, const uint8_t *p) {
  int r = p[0], g = p[1], b = p[2];
  int v;
  switch (depth) {
    case 8:
      out.push_back(p[0]);
      return;
    case 15:
      v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
      break;
    case 16:
      v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      break;
    case 24:
      out.insert(out.end(), {p[0], p[1], p[2]});
      return;
    default:
      out.insert(out.end(), {0, p[0], p[1], p[2]});
      return;
  }
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

Bytes EncodeBGFX(const Map &m) {
  Bytes out;
  out.reserve(static_cast<size_t>(GraphicBytes(m)) * m.graphics.size());
  for (const Graphic &g : m.graphics)
    for (size_t i = 0; i + 2 < g.rgb.size(); i += 3) EncodePixel(out, m.depth, &g.rgb[i]);
  return out;
}

// The value a cell is stored as: a byte offset for map type 0.
int StoredCell(const Map &m, int16_t v) {
  return m.type == 0 ? (v >= 0 ? v * m.blockstrsize : v * 16) : v;
}

// Type 2: runs of three or more equal values become a count and one value,
// the rest literal runs.
void EncodeRowType2(Out &o, const std::vector<int> &v, size_t begin, size_t end) {
  size_t i = begin;
  while (i < end) {
    size_t r = 1;
    while (i + r < end && r < 32768 && v[i + r] == v[i]) r++;
    if (r >= 3) {
      o.Put16(-static_cast<int>(r));
      o.Put16(v[i]);
      i += r;
      continue;
    }
    size_t j = i;
    while (j < end && j - i < 32767) {
      if (j + 2 < end && v[j] == v[j + 1] && v[j] == v[j + 2]) break;
      j++;
    }
    o.Put16(static_cast<int>(j - i));
    for (size_t k = i; k < j; k++) o.Put16(v[k]);
    i = j;
  }
}

// Length of the match at distance d (negative) from position p, up to the
// row end and the longest run a count can hold.
size_t MatchLength(const std::vector<int> &v, size_t p, long d, size_t end) {
  if (d >= 0 || static_cast<long>(p) + d < 0 || d < -32768) return 0;
  size_t s = static_cast<size_t>(static_cast<long>(p) + d);
  size_t n = 0;
  while (p + n < end && n < 32768 && v[s + n] == v[p + n]) n++;
  return n;
}

// Type 3 state: the last position of each pair of values seen so far.
struct BackRefs {
  const std::vector<int> &v;
  long width;
  std::unordered_map<uint32_t, size_t> last;
  static uint32_t Key(int a, int b) {
    return (static_cast<uint32_t>(a & 0xFFFF) << 16) | (b & 0xFFFF);
  }
  // Best distance and length at p among the previous value, the one
  // before, the row above and the last occurrence of the same pair.
  std::pair<long, size_t> Best(size_t p, size_t end) {
    long cands[4] = {-1, -2, -width, 0};
    if (p + 1 < v.size()) {
      auto it = last.find(Key(v[p], v[p + 1]));
      if (it != last.end()) cands[3] = static_cast<long>(it->second) - static_cast<long>(p);
    }
    std::pair<long, size_t> best{0, 0};
    for (long d : cands) {
      size_t n = MatchLength(v, p, d, end);
      if (n > best.second) best = {d, n};
    }
    return best;
  }
  void Note(size_t p) {
    if (p + 1 < v.size()) last[Key(v[p], v[p + 1])] = p;
  }
};

// Type 3: back-references of three or more values, the rest literal runs.
void EncodeRowType3(Out &o, BackRefs &refs, size_t begin, size_t end) {
  size_t i = begin;
  std::vector<int> literal;
  auto flush = [&]() {
    if (literal.empty()) return;
    o.Put16(static_cast<int>(literal.size()));
    for (int x : literal) o.Put16(x);
    literal.clear();
  };
  while (i < end) {
    std::pair<long, size_t> best = refs.Best(i, end);
    if (best.second >= 3) {
      flush();
      o.Put16(-static_cast<int>(best.second));
      o.Put16(static_cast<int>(best.first));
      for (size_t k = 0; k < best.second; k++) refs.Note(i + k);
      i += best.second;
      continue;
    }
    literal.push_back(refs.v[i]);
    refs.Note(i);
    i++;
    if (literal.size() == 32767) flush();
  }
  flush();
}

Bytes EncodeLayer(const Map &m, const std::vector<int16_t> &cells) {
  Out o{{}, m.lsb};
  std::vector<int> v(cells.size());
  for (size_t i = 0; i < cells.size(); i++) v[i] = StoredCell(m, cells[i]);
  size_t w = static_cast<size_t>(m.width);
  if (m.type <= 1) {
    for (int x : v) o.Put16(x);
    return o.bytes;
  }
  BackRefs refs{v, m.width, {}};
  for (int row = 0; row < m.height; row++) {
    size_t begin = static_cast<size_t>(row) * w;
    if (m.type == 2)
      EncodeRowType2(o, v, begin, begin + w);
    else
      EncodeRowType3(o, refs, begin, begin + w);
  }
  return o.bytes;
}

bool ValidGeometry(const Map &m) {
  return m.type >= 0 && m.type <= 255 && BytesPerPixel(m.depth) > 0 && m.width >= 0 &&
         m.height >= 0 && Fits16(m.width) && Fits16(m.height) && m.blockw > 0 && m.blockh > 0 &&
         Fits16(m.blockw) && Fits16(m.blockh) && m.blockstrsize >= 32 && Fits16(m.blockstrsize) &&
         m.mphdsize >= 0 && Fits16(static_cast<long>(m.blocks.size())) &&
         Fits16(static_cast<long>(m.graphics.size())) && m.layers.size() <= 8;
}

bool ValidContent(const Map &m) {
  size_t pixels = static_cast<size_t>(m.blockw) * static_cast<size_t>(m.blockh);
  for (const Graphic &g : m.graphics)
    if (g.rgb.size() != 3 * pixels) return false;
  size_t cells = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
  for (const std::vector<int16_t> &layer : m.layers) {
    if (!layer.empty() && layer.size() != cells) return false;
    if (m.type != 0) continue;
    for (int16_t v : layer)
      if (!Fits16(StoredCell(m, v))) return false;
  }
  if (m.type == 0) {
    long gfx = GraphicBytes(m) * static_cast<long>(m.graphics.size());
    long andt = 16;
    for (const Anim &a : m.anims) andt += 16 + 4 * static_cast<long>(a.frames.size());
    if (gfx > 0x7FFFFFFFL || andt > 0x7FFFFFFFL) return false;
  }
  return true;
}

}  // namespace

std::vector<Chunk> MapChunks(const Map &map) {
  if (!ValidGeometry(map) || !ValidContent(map)) return {};
  std::vector<Chunk> chunks;
  chunks.emplace_back("MPHD", EncodeMPHD(map));
  if (!map.novc.empty()) {
    Bytes text(map.novc.begin(), map.novc.end());
    text.push_back(0);
    chunks.emplace_back("NOVC", text);
  }
  if (!map.palette.empty()) chunks.emplace_back("CMAP", map.palette);
  chunks.emplace_back("BKDT", EncodeBKDT(map));
  if (!map.anims.empty()) chunks.emplace_back("ANDT", EncodeANDT(map));
  if (!map.graphics.empty()) chunks.emplace_back("BGFX", EncodeBGFX(map));
  static const char *const kLayerIds[8] = {"BODY", "LYR1", "LYR2", "LYR3",
                                           "LYR4", "LYR5", "LYR6", "LYR7"};
  for (size_t n = 0; n < map.layers.size(); n++)
    if (!map.layers[n].empty()) chunks.emplace_back(kLayerIds[n], EncodeLayer(map, map.layers[n]));
  for (const Chunk &c : map.extra) chunks.push_back(c);
  return chunks;
}

std::vector<uint8_t> WriteForm(const std::vector<Chunk> &chunks) {
  Bytes out{'F', 'O', 'R', 'M', 0, 0, 0, 0, 'F', 'M', 'A', 'P'};
  auto put32be = [&out](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  for (const Chunk &c : chunks) {
    std::string id = c.first;
    id.resize(4, ' ');
    out.insert(out.end(), id.begin(), id.end());
    size_t at = out.size();
    out.resize(at + 4);
    put32be(at, static_cast<uint32_t>(c.second.size()));
    out.insert(out.end(), c.second.begin(), c.second.end());
  }
  put32be(4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

std::vector<uint8_t> WriteMap(const Map &map) {
  std::vector<Chunk> chunks = MapChunks(map);
  if (chunks.empty()) return {};
  return WriteForm(chunks);
}

bool SaveMap(const Map &map, const std::string &path) {
  Bytes bytes = WriteMap(map);
  return !bytes.empty() && SaveBytes(bytes, path);
}

bool SaveBytes(const std::vector<uint8_t> &bytes, const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace fmp
