// The structure of the resource data file, walked before the library loads
// it. The library's loader trusts every count and size in the file: one cut
// short makes it read past the end and call the loader of the end marker,
// which does not exist. The walk reads the file the way the loader will, one
// byte at a time and never past the bytes the file and each object hold, and
// names the first fault.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/global.h"
#include "app/main.h"

namespace {

// Nested data files deeper than this are refused (the grabber makes one or
// two levels); it bounds the walk's recursion and the loader's.
constexpr int kMaxNesting = 16;

// The packfile layer's LZSS: a window of 4096 bytes, written from 4078 on;
// before every eight items a flag byte, lowest bit first: 1 for a literal
// byte, 0 for two bytes holding a 12-bit window position and a 4-bit length
// less 3. The library's expansion zeroes the window below 4078 only: a copy
// from above it before it was written reads whatever memory held, so such
// data is refused (the library's own packer never makes it).
constexpr unsigned kWindow = 4096, kWindowStart = kWindow - 18, kShortestCopy = 3;

constexpr uint64_t kUnbounded = UINT64_MAX;

struct Span;

// A forward-only source of bytes: the file, or the LZSS expansion of the
// packed bytes of a span.
struct Source {
  std::FILE *file;  // the file, or null for an expansion
  Span *packed;
  std::array<uint8_t, kWindow> window;
  unsigned at, flags;      // next window position to write, flag bits left
  unsigned from, copying;  // a copy from the window under way
  bool whole;              // every window position has been written or zeroed
};

// The bytes one part of the file may take from its source: the file itself,
// an object's data, the packed bytes of a compressed object.
struct Span {
  Source *source;
  uint64_t left;
  const char *overrun;  // the fault when a reader wants more than left
};

// What the walk has met: the root object it is in, and the first fault.
struct Walk {
  int object;         // -1 before the first root object
  const char *fault;  // the file breaks the format
  bool ended;         // the file ended early
  int error;          // errno of a failed read
};

// Records the first fault; false, for the walk to stop.
bool Broken(Walk &w, const char *fault) {
  if (!w.fault) w.fault = fault;
  return false;
}

Source FileSource(std::FILE *file) {
  Source s{};
  s.file = file;
  return s;
}

Source Expansion(Span *packed) {
  Source s{};
  s.packed = packed;
  s.at = kWindowStart;
  return s;
}

int Take(Walk &w, Span &s);

int Remember(Source &s, int c) {
  s.window[s.at++ % kWindow] = static_cast<uint8_t>(c);
  if (s.at == kWindow) s.whole = true;
  return c;
}

int Expand(Walk &w, Source &s) {
  if (s.copying == 0) {
    s.flags >>= 1;
    if (!(s.flags & 0x100)) {
      int f = Take(w, *s.packed);
      if (f < 0) return -1;
      s.flags = static_cast<unsigned>(f) | 0xFF00;
    }
    int a = Take(w, *s.packed);
    if (a < 0) return -1;
    if (s.flags & 1) return Remember(s, a);
    int b = Take(w, *s.packed);
    if (b < 0) return -1;
    s.from = static_cast<unsigned>(a | (b & 0xF0) << 4);
    s.copying = static_cast<unsigned>(b & 0x0F) + kShortestCopy;
  }
  s.copying--;
  unsigned from = s.from++ % kWindow;
  if (!s.whole && from >= s.at) {
    Broken(w, "packed data that reads bytes never unpacked");
    return -1;
  }
  return Remember(s, s.window[from]);
}

// The next byte of a source, or -1 at its end.
int Next(Walk &w, Source &s) {
  if (!s.file) return Expand(w, s);
  int c = getc_unlocked(s.file);  // only this thread reads the file
  if (c != EOF) return c;
  if (std::ferror(s.file))
    w.error = errno ? errno : EIO;
  else
    w.ended = true;
  return -1;
}

// The next byte of a span, or -1 when the span or its source ends.
int Take(Walk &w, Span &s) {
  if (s.left == 0) {
    Broken(w, s.overrun);
    return -1;
  }
  s.left--;
  return Next(w, *s.source);
}

bool Skip(Walk &w, Span &s, uint64_t n) {
  for (; n > 0; n--)
    if (Take(w, s) < 0) return false;
  return true;
}

// A big-endian number of n bytes.
bool ReadNumber(Walk &w, Span &s, int n, uint32_t *v) {
  *v = 0;
  for (int i = 0; i < n; i++) {
    int c = Take(w, s);
    if (c < 0) return false;
    *v = *v << 8 | static_cast<uint32_t>(c);
  }
  return true;
}

bool Read32(Walk &w, Span &s, uint32_t *v) { return ReadNumber(w, s, 4, v); }

bool Read16(Walk &w, Span &s, int *v) {
  uint32_t u;
  if (!ReadNumber(w, s, 2, &u)) return false;
  *v = static_cast<int16_t>(u);
  return true;
}

// Sizes are ints in the library: anything larger is no size.
bool SizeInRange(Walk &w, uint32_t size) {
  return size <= INT32_MAX || Broken(w, "a size out of range");
}

// Bytes per pixel of a stored bitmap (24- and 32-bit pixels are stored as
// three bytes, -32 marks four with alpha); 0 for no known depth.
int StoredBytesPerPixel(int bits) {
  switch (bits) {
    case 8:
      return 1;
    case 15:
    case 16:
      return 2;
    case 24:
    case 32:
      return 3;
    case -32:
      return 4;
    default:
      return 0;
  }
}

// Depth, width and height of a bitmap or sprite.
bool ReadPictureHeader(Walk &w, Span &s, int *bits, uint64_t *pixels) {
  int width, height;
  if (!Read16(w, s, bits) || !Read16(w, s, &width) || !Read16(w, s, &height)) return false;
  if (StoredBytesPerPixel(*bits) == 0) return Broken(w, "a picture of no known colour depth");
  if (width < 0 || height < 0) return Broken(w, "a picture of negative size");
  *pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  return true;
}

// Bitmaps and compiled sprites: the header, then every pixel.
bool WalkBitmap(Walk &w, Span &s) {
  int bits;
  uint64_t pixels;
  return ReadPictureHeader(w, s, &bits, &pixels) && Skip(w, s, pixels * StoredBytesPerPixel(bits));
}

// Run-length sprites: the header and the size of the runs in memory, where
// pixels of 32 bits take four bytes for the three stored.
bool WalkRleSprite(Walk &w, Span &s) {
  int bits;
  uint64_t pixels;
  uint32_t size;
  if (!ReadPictureHeader(w, s, &bits, &pixels) || !Read32(w, s, &size) || !SizeInRange(w, size))
    return false;
  return Skip(w, s, bits == 32 ? uint64_t{size} * 3 / 4 : size);
}

// Bits 8 or 16 a sample, negative for stereo; the length counts samples.
bool WalkSample(Walk &w, Span &s) {
  int bits, frequency;
  uint32_t length;
  if (!Read16(w, s, &bits) || !Read16(w, s, &frequency) || !Read32(w, s, &length)) return false;
  int depth = bits < 0 ? -bits : bits;
  if (depth != 8 && depth != 16) return Broken(w, "a sample of no known depth");
  uint64_t channels = bits < 0 ? 2 : 1;
  return Skip(w, s, uint64_t{length} * static_cast<uint64_t>(depth / 8) * channels);
}

// One glyph: width, height, then its pixels at 1 bit (rows whole bytes) or
// 8 bits.
bool WalkGlyph(Walk &w, Span &s, int bits) {
  int width, height;
  if (!Read16(w, s, &width) || !Read16(w, s, &height)) return false;
  if (width < 0 || height < 0) return Broken(w, "a font glyph of negative size");
  uint64_t row = bits == 1 ? (static_cast<uint64_t>(width) + 7) / 8 : static_cast<uint64_t>(width);
  return Skip(w, s, row * static_cast<uint64_t>(height));
}

// Ranges of characters, each 1-bit or 8-bit, each glyph as WalkGlyph.
bool WalkFontRanges(Walk &w, Span &s) {
  int ranges;
  if (!Read16(w, s, &ranges)) return false;
  if (ranges < 0) return Broken(w, "a negative number of font ranges");
  for (int r = 0; r < ranges; r++) {
    int bits = Take(w, s);
    uint32_t first, last;
    if (bits < 0 || !Read32(w, s, &first) || !Read32(w, s, &last)) return false;
    if (bits != 1 && bits != 8) return Broken(w, "a font range of no known depth");
    if (static_cast<int32_t>(last) < static_cast<int32_t>(first))
      return Broken(w, "a font range that ends before it starts");
    for (uint64_t c = first; c <= last; c++)
      if (!WalkGlyph(w, s, bits)) return false;
  }
  return true;
}

// The current font format (0) and the three older ones: 95 glyphs of 8 x 8
// or 8 x 16 bits, or of their own size at 8 bits.
bool WalkFont(Walk &w, Span &s) {
  int kind;
  if (!Read16(w, s, &kind)) return false;
  if (kind == 0) return WalkFontRanges(w, s);
  if (kind == 8 || kind == 16) return Skip(w, s, 95 * static_cast<uint64_t>(kind));
  if (kind != -1) return Broken(w, "a font of no known kind");
  for (int c = 0; c < 95; c++)
    if (!WalkGlyph(w, s, 8)) return false;
  return true;
}

bool WalkObjects(Walk &w, Span &s, int depth);

// The contents of one object by its type: the pictures, samples and fonts
// that the library's loaders size by their headers have those sizes checked
// against the data; other kinds are only data here.
bool WalkContents(Walk &w, Span &s, uint32_t type, int depth) {
  switch (type) {
    case static_cast<uint32_t>(DAT_FILE):
      if (depth + 1 > kMaxNesting) return Broken(w, "data files nested too deep");
      return WalkObjects(w, s, depth + 1);
    case static_cast<uint32_t>(DAT_BITMAP):
    case static_cast<uint32_t>(DAT_C_SPRITE):
    case static_cast<uint32_t>(DAT_XC_SPRITE):
      return WalkBitmap(w, s);
    case static_cast<uint32_t>(DAT_RLE_SPRITE):
      return WalkRleSprite(w, s);
    case static_cast<uint32_t>(DAT_SAMPLE):
      return WalkSample(w, s);
    case static_cast<uint32_t>(DAT_FONT):
      return WalkFont(w, s);
    default:
      return true;
  }
}

// A compressed object: its packed bytes must expand to exactly the size it
// claims. (The library's loader loses its place after packed data that
// expands further, and crashes on what it then reads as the next objects.)
bool WalkPacked(Walk &w, Span &packed, uint32_t type, int depth, int32_t expanded) {
  if (expanded == INT32_MIN) return Broken(w, "a size out of range");
  packed.overrun = "its packed data ends before its size";
  Source lz = Expansion(&packed);
  Span data{&lz, static_cast<uint64_t>(-static_cast<int64_t>(expanded)),
            "its contents run past its size"};
  if (!WalkContents(w, data, type, depth) || !Skip(w, data, data.left)) return false;
  if (lz.copying != 0 || packed.left != 0)
    return Broken(w, "its packed data expands past its size");
  return true;
}

// Properties, the type, the packed and the unpacked size, the data.
bool WalkObject(Walk &w, Span &s, int depth) {
  uint32_t type, id, size;
  if (!Read32(w, s, &type)) return false;
  while (type == static_cast<uint32_t>(DAT_PROPERTY)) {
    if (!Read32(w, s, &id) || !Read32(w, s, &size) || !SizeInRange(w, size) || !Skip(w, s, size) ||
        !Read32(w, s, &type))
      return false;
  }
  if (type == static_cast<uint32_t>(DAT_END)) return Broken(w, "its type is the end marker");
  uint32_t packed, unpacked;
  if (!Read32(w, s, &packed) || !Read32(w, s, &unpacked) || !SizeInRange(w, packed)) return false;
  if (packed > s.left) return Broken(w, "it runs past the data file that holds it");
  int32_t expanded = static_cast<int32_t>(unpacked);
  if (expanded >= 0 && unpacked != packed) return Broken(w, "its two sizes differ");
  Span data{s.source, packed, "its contents run past its size"};
  bool ok = expanded >= 0 ? WalkContents(w, data, type, depth)
                          : WalkPacked(w, data, type, depth, expanded);
  if (s.left != kUnbounded) s.left -= packed;
  return ok && Skip(w, data, data.left);
}

bool WalkObjects(Walk &w, Span &s, int depth) {
  uint32_t count;
  if (!Read32(w, s, &count)) return false;
  if (count > INT32_MAX) return Broken(w, "an object count out of range");
  for (uint32_t i = 0; i < count; i++) {
    if (depth == 0) w.object = static_cast<int>(i);
    if (!WalkObject(w, s, depth)) return false;
  }
  return true;
}

// The packfile magic, packed or not, the data file magic and the root
// objects.
bool WalkFile(Walk &w, std::FILE *f) {
  Source file = FileSource(f);
  Span whole{&file, kUnbounded, nullptr};
  uint32_t magic;
  int first = Take(w, whole);
  if (first < 0) return w.ended ? Broken(w, "not a data file (the file is empty)") : false;
  if (!ReadNumber(w, whole, 3, &magic)) return false;
  magic |= static_cast<uint32_t>(first) << 24;
  if (magic != static_cast<uint32_t>(F_PACK_MAGIC) &&
      magic != static_cast<uint32_t>(F_NOPACK_MAGIC))
    return Broken(w, "not a data file");
  Source lz = Expansion(&whole);
  Span body{magic == static_cast<uint32_t>(F_PACK_MAGIC) ? &lz : &file, kUnbounded, nullptr};
  if (!Read32(w, body, &magic)) return false;
  if (magic != static_cast<uint32_t>(DAT_MAGIC)) return Broken(w, "not a data file");
  return WalkObjects(w, body, 0);
}

void Describe(const Walk &w, char *why, int whysize) {
  if (w.error)
    std::snprintf(why, whysize, "%s", std::strerror(w.error));
  else if (w.fault && w.object >= 0)
    std::snprintf(why, whysize, "object %d is broken: %s", w.object, w.fault);
  else if (w.fault)
    std::snprintf(why, whysize, "%s", w.fault);
  else if (w.object >= 0)
    std::snprintf(why, whysize, "truncated: the file ends inside object %d", w.object);
  else
    std::snprintf(why, whysize, "truncated: the file ends before its first object");
}

}  // namespace

// Only a regular file is opened: a named pipe would block the program.
int CheckDataFileLayout(const char *path, char *why, int whysize) {
  if (const char *kind = NotRegularFile(path)) {
    std::snprintf(why, whysize, "%s", kind);
    return -1;
  }
  std::FILE *f = std::fopen(path, "rb");
  if (!f) {
    std::snprintf(why, whysize, "%s", std::strerror(errno));
    return -1;
  }
  Walk w{-1, nullptr, false, 0};
  bool ok = WalkFile(w, f);
  std::fclose(f);
  if (ok) return 0;
  Describe(w, why, whysize);
  return -1;
}
