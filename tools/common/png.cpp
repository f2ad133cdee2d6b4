// A small PNG writer: one IDAT chunk, compressed with zlib.
#include "png.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace {

// Appends the low 32 bits of v with the highest byte first, the order PNG uses for lengths, sizes
// and checksums: 320 goes out as 00 00 01 40.
void PutBig32(std::vector<unsigned char> &out, unsigned long v) {
  out.push_back(static_cast<unsigned char>(v >> 24));
  out.push_back(static_cast<unsigned char>(v >> 16));
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

// Frames body as one chunk: length, type, data, checksum. The type must be at least four
// characters long, since exactly four are copied.
void PutChunk(std::vector<unsigned char> &out, const char *id, const std::vector<unsigned char> &body) {
  PutBig32(out, body.size());
  // Taken after the length is written, because a chunk's checksum covers its type and data but not
  // its length.
  size_t start = out.size();
  out.insert(out.end(), id, id + 4);
  out.insert(out.end(), body.begin(), body.end());
  unsigned long crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBig32(out, crc);
}

// The filtered scanlines: filter byte 0, then red, green, blue per pixel.
std::vector<unsigned char> Scanlines(BITMAP *bmp) {
  int depth = bitmap_color_depth(bmp);
  std::vector<unsigned char> raw;
  // Each row takes one filter byte plus three bytes per pixel, so a 320 pixel row needs 961.
  raw.reserve(static_cast<size_t>(bmp->h) * (1 + 3 * bmp->w));
  for (int y = 0; y < bmp->h; y++) {
    raw.push_back(0);
    for (int x = 0; x < bmp->w; x++) {
      // The raw pixel value is packed in the bitmap's own depth, so that depth, not the current
      // one, must go to the channel readers.
      int c = getpixel(bmp, x, y);
      raw.push_back(static_cast<unsigned char>(getr_depth(depth, c)));
      raw.push_back(static_cast<unsigned char>(getg_depth(depth, c)));
      raw.push_back(static_cast<unsigned char>(getb_depth(depth, c)));
    }
  }
  return raw;
}

}  // namespace

bool SavePng(const char *path, BITMAP *bmp) {
  std::vector<unsigned char> raw = Scanlines(bmp);
  uLongf packedsize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedsize);
  // packedsize goes in as the buffer's capacity and comes back as the length used, which the
  // resize below relies on.
  if (compress2(packed.data(), &packedsize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packedsize);

  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> out(kSignature, kSignature + sizeof kSignature);
  std::vector<unsigned char> header;
  PutBig32(header, static_cast<unsigned long>(bmp->w));
  PutBig32(header, static_cast<unsigned long>(bmp->h));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});

  std::FILE *file = std::fopen(path, "wb");
  if (!file) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // The close comes first in the test so that it runs even after a short write; an error while
  // flushing also counts as failure.
  return std::fclose(file) == 0 && ok;
}
