// Writes the fuzz target's seed corpus: small maps of every kind the reader
// reads, made by the FMP writer, padded to lengths that take the target's
// other paths (a drawing bitmap of another depth, a file read by name, also
// packed or behind the packfile mark); and, for a run with a larger length
// limit, maps of the shipped level's shape and size.
#include <cstdio>
#include <string>
#include <vector>

#include "core/level/fmpwriter.h"

namespace {

// A map of 6 x 4 cells of 4 x 3 blocks with three graphics, four block
// records, two layers and an animation of each stepping type.
fmp::Map SmallMap(int type, bool lsb, int depth) {
  fmp::Map m;
  m.type = type;
  m.lsb = lsb;
  m.depth = depth;
  m.width = 6;
  m.height = 4;
  m.blockw = 4;
  m.blockh = 3;
  for (int n = 0; n < 3; n++) {
    fmp::Graphic g;
    for (int p = 0; p < 12; p++)
      g.rgb.insert(g.rgb.end(),
                   {uint8_t(p == n ? 255 : 40 * n), uint8_t(p == n ? 0 : 30 * p), uint8_t(255)});
    m.graphics.push_back(g);
  }
  for (int n = 0; n < 4; n++) {
    fmp::Block b;
    b.bg = n % 3;
    b.fg1 = (n + 1) % 3;
    b.flags = static_cast<uint8_t>(n == 2 ? 0x10 : 0x20);
    b.user1 = n;
    m.blocks.push_back(b);
  }
  for (int t = 1; t <= 6; t++) m.anims.push_back({uint8_t(t), uint8_t(t * 40), 0, {0, 1, 2, 3}});
  std::vector<int16_t> cells(24);
  for (int i = 0; i < 24; i++)
    cells[i] = static_cast<int16_t>(i % 7 == 0 ? -(i % 6) - 1 : (i / 3) % 4);
  m.layers = {cells, std::vector<int16_t>(cells.rbegin(), cells.rend())};
  if (depth == 8) {
    for (int i = 0; i < 256; i++)
      m.palette.insert(m.palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  }
  return m;
}

// The small map staggered, with a click mask.
fmp::Map StaggeredMap(void) {
  fmp::Map stagger = SmallMap(3, false, 16);
  stagger.mphdsize = 38;
  stagger.gapx = 4;
  stagger.gapy = 2;
  stagger.staggerx = 2;
  stagger.staggery = 1;
  stagger.clickmask = 1;
  return stagger;
}

std::vector<fmp::Map> Seeds(void) {
  std::vector<fmp::Map> seeds;
  for (int type = 0; type < 4; type++)
    for (bool lsb : {false, true}) seeds.push_back(SmallMap(type, lsb, 16));
  for (int depth : {8, 15, 24, 32}) seeds.push_back(SmallMap(1, true, depth));
  seeds.push_back(StaggeredMap());
  fmp::Map extras = SmallMap(2, true, 16);
  extras.mphdsize = 28;
  extras.novc = "seed text";
  extras.extra.push_back({"XTRA", {1, 2, 3}});
  extras.extra.push_back({"BGFX", std::vector<uint8_t>(24, 7)});
  extras.layers.resize(8, extras.layers[0]);
  seeds.push_back(extras);
  fmp::Map wide = SmallMap(1, false, 16);
  wide.mphdsize = 36;
  wide.blockstrsize = 40;
  seeds.push_back(wide);
  return seeds;
}

}  // namespace

// The bytes padded with zeros to the next length that takes these paths in
// the fuzz target: the screen depth and drawing depth (indices 0 to 4) and a
// file or memory.
std::vector<uint8_t> PaddedFor(std::vector<uint8_t> bytes, int screen, int canvas, bool file) {
  const size_t path = static_cast<size_t>(screen + 5 * canvas + (file ? 25 : 0));
  while (bytes.size() % 50 != path) bytes.push_back(0);
  return bytes;
}

// A file as the library's packfile layer writes one: "slh." before plain
// bytes, or "slh!" before LZSS data, here all literals (a flag byte of eight
// set bits before every eight bytes).
std::vector<uint8_t> PackFile(const std::vector<uint8_t> &bytes, bool compressed) {
  std::vector<uint8_t> out = {'s', 'l', 'h', uint8_t(compressed ? '!' : '.')};
  for (size_t i = 0; i < bytes.size(); i++) {
    if (compressed && i % 8 == 0) out.push_back(0xFF);
    out.push_back(bytes[i]);
  }
  return out;
}

// Maps drawn into a bitmap of another depth than the screen's, where the
// masked blocks take the converting draw; and maps read from files.
std::vector<std::vector<uint8_t>> PathSeeds(void) {
  std::vector<std::vector<uint8_t>> seeds;
  for (const fmp::Map &m : {SmallMap(2, true, 16), StaggeredMap()}) {
    const std::vector<uint8_t> bytes = fmp::WriteMap(m);
    for (int screen = 0; screen < 5; screen++)
      for (int step : {1, 3}) seeds.push_back(PaddedFor(bytes, screen, (screen + step) % 5, false));
    seeds.push_back(PaddedFor(bytes, 0, 0, true));
    seeds.push_back(PaddedFor(PackFile(bytes, false), 1, 1, true));
    seeds.push_back(PaddedFor(PackFile(bytes, true), 0, 2, true));
  }
  return seeds;
}

// A map of the shipped level's shape and size: 5000 x 14 cells of 16 x 16
// blocks in two layers, 1307 block records and 1289 graphics (some 985 KB),
// as it comes and packed.
std::vector<std::vector<uint8_t>> LargeSeeds(void) {
  fmp::Map m = SmallMap(1, true, 16);
  m.width = 5000;
  m.height = 14;
  m.blockw = m.blockh = 16;
  m.graphics.clear();
  for (int n = 0; n < 1289; n++) {
    fmp::Graphic g;
    for (int p = 0; p < 256; p++)
      g.rgb.insert(g.rgb.end(), {uint8_t(n), uint8_t(p), uint8_t(p % 3 == 0 ? 255 : n / 8)});
    m.graphics.push_back(g);
  }
  m.blocks.resize(1307, m.blocks[1]);
  for (size_t n = 0; n < m.blocks.size(); n++) m.blocks[n].bg = static_cast<int32_t>(n % 1289);
  std::vector<int16_t> cells(static_cast<size_t>(m.width) * m.height);
  for (size_t i = 0; i < cells.size(); i++)
    cells[i] = static_cast<int16_t>(i % 11 == 0 ? -1 - int(i % 6) : (7 * i) % 1307);
  m.layers = {std::vector<int16_t>(cells.size(), 3), cells};
  const std::vector<uint8_t> bytes = fmp::WriteMap(m);
  return {PaddedFor(bytes, 0, 1, false), PaddedFor(PackFile(bytes, true), 2, 2, true)};
}

// A map whose last chunk claims 4 GB: reading it must fail without asking
// for that much memory (libFuzzer's malloc limit catches a large request).
std::vector<uint8_t> OverlongChunk(void) {
  std::vector<uint8_t> bytes = fmp::WriteMap(SmallMap(1, false, 16));
  const size_t body = bytes.size() - 8 - 24 * 2;
  for (size_t i = 4; i < 8; i++) bytes[i] = 0xFF;
  for (size_t i = body + 4; i < body + 8; i++) bytes[i] = 0xFF;
  return bytes;
}

bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WriteSeeds(const std::string &dir, const std::vector<std::vector<uint8_t>> &seeds) {
  for (size_t i = 0; i < seeds.size(); i++) {
    std::string path = dir + "/seed" + std::to_string(i) + ".fmp";
    if (seeds[i].empty() || !WriteBytes(path, seeds[i])) {
      std::fprintf(stderr, "fmpseeds: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fmpseeds DIRECTORY LARGE-DIRECTORY\n");
    return 2;
  }
  std::vector<std::vector<uint8_t>> seeds;
  for (const fmp::Map &m : Seeds()) seeds.push_back(fmp::WriteMap(m));
  seeds.push_back(OverlongChunk());
  for (const std::vector<uint8_t> &s : PathSeeds()) seeds.push_back(s);
  return WriteSeeds(argv[1], seeds) && WriteSeeds(argv[2], LargeSeeds()) ? 0 : 1;
}
