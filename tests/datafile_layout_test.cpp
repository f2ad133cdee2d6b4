// CheckDataFileLayout: the walk of a data file's structure before the
// library loads it. Good files of every form pass (and the library loads
// them); files cut short, broken or not data files at all are refused with
// their reason, without the library ever seeing them.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/main.h"
#include "support/headless.h"

namespace {

using Bytes = std::string;

// VORTANA_GAME_DIR must expand to a string literal, because the path is joined to it at compile
// time.
const char *const kBuiltDataFile = VORTANA_GAME_DIR "/data.dat";

// Most significant byte first, the order the file's counts and sizes are stored in: Be32(11) gives
// 00 00 00 0B. The char casts are needed, since a braced list refuses the narrowing from uint32_t.
Bytes Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Keeps the low 16 bits, high byte first, so a negative value comes out in two's complement:
// Be16(-2) gives FF FE. The cases use this for stereo samples, alpha bitmaps and a negative width.
Bytes Be16(int v) { return {char(v >> 8), char(v)}; }

// Copies exactly four bytes without looking for a terminator, so the literal must hold at least
// four characters; short type names are padded with a space, as in "BMP ".
Bytes Id(const char *four) { return Bytes(four, 4); }

// A property: "prop", its id, its size, its text.
Bytes Property(const char *id, const Bytes &text) {
  // The size counts the text alone, without the 12 bytes before it. It sits at offset 8, which is
  // where the out-of-range property case overwrites it.
  return Id("prop") + Id(id) + Be32(static_cast<uint32_t>(text.size())) + text;
}

// An uncompressed object: its properties, type, both sizes, data.
Bytes Object(const char *type, const Bytes &data, const Bytes &properties = "") {
  // The size is written twice, as the stored and the unpacked size; equal values mark the data as
  // uncompressed. Without properties they sit at offsets 4 and 8 and the data starts at 12, which
  // the Replace calls of the broken cases count on.
  Bytes size = Be32(static_cast<uint32_t>(data.size()));
  return properties + Id(type) + size + size + data;
}

// A list of objects as a data file or a nested one holds it: the count, then
// the objects.
Bytes List(const std::vector<Bytes> &objects) {
  Bytes out = Be32(static_cast<uint32_t>(objects.size()));
  for (const Bytes &o : objects) out += o;
  return out;
}

// Whatever the library's packfile layer writes to a file.
Bytes Written(bool packed, void (*write)(PACKFILE *, const Bytes &), const Bytes &data) {
  // The scratch file is overwritten by each call. Nested uses still work, because an inner object
  // is complete, and read back into memory, before the outer call opens the file.
  PACKFILE *f = pack_fopen("written.tmp", packed ? F_WRITE_PACKED : F_WRITE_NOPACK);
  EXPECT_NE(f, nullptr);
  // A fatal gtest assertion cannot be used in a function that returns a value, so the null file is
  // reported above and left here by hand.
  if (!f) return "";
  write(f, data);
  // Closing comes before reading back, since the packfile layer buffers its output and would
  // otherwise leave the end of it unwritten.
  pack_fclose(f);
  return ReadFileBytes("written.tmp");
}

void WriteAll(PACKFILE *f, const Bytes &data) {
  pack_fwrite(data.data(), static_cast<long>(data.size()), f);
}

void WriteChunk(PACKFILE *f, const Bytes &data) {
  // The 1 asks for a compressed chunk. Its two sizes are known only once the data has been packed,
  // so the chunk must be closed before the file that holds it; Written closes that file.
  PACKFILE *chunk = pack_fopen_chunk(f, 1);
  WriteAll(chunk, data);
  pack_fclose_chunk(chunk);
}

// An object compressed on its own by the library: type, the packed size, the
// negative unpacked size, the LZSS data.
Bytes PackedObject(const char *type, const Bytes &data) {
  // The library starts the unpacked scratch file with its own four-byte magic. substr(4) drops it,
  // leaving the chunk's two sizes and data to follow the type.
  return Id(type) + Written(false, WriteChunk, data).substr(4);
}

// A whole file: the magic of an unpacked file, or the whole file packed by
// the library.
Bytes DataFile(const Bytes &list) { return "slh.ALL." + list; }
// Only "ALL." is passed in, because opening the file with F_WRITE_PACKED makes the library write
// the packed magic itself. DataFile has to spell out both parts.
Bytes PackedDataFile(const Bytes &list) { return Written(true, WriteAll, "ALL." + list); }

// The bytes per pixel are given apart from the depth because they do not follow from it: a depth
// of 32 is stored in 3 bytes and -32, with alpha, in 4. Passing 0 yields the six-byte header
// alone, to which the run-length cases add their own size and data.
Bytes Bitmap(int bits, int w, int h, int bytesperpixel) {
  return Be16(bits) + Be16(w) + Be16(h) + Bytes(static_cast<size_t>(w * h * bytesperpixel), '\x5a');
}

// The length counts samples and is independent of the bytes that follow, so a case can claim more
// than it holds. A negative depth means stereo: Sample(-16, 50, 200) is 50 samples of 2 channels
// at 2 bytes each.
Bytes Sample(int bits, uint32_t length, size_t bytes) {
  return Be16(bits) + Be16(22050) + Be32(length) + Bytes(bytes, '\x80');
}

// A font of the current kind: one range of glyphs w x h at 1 or 8 bits.
Bytes FontRange(int bits, uint32_t first, uint32_t last, int w, int h) {
  Bytes out = Be16(0) + Be16(1) + char(bits) + Be32(first) + Be32(last);
  // One-bit rows are padded to whole bytes: a glyph 9 wide and 8 high takes (9 + 7) / 8 = 2 bytes
  // a row, 16 in all. At 8 bits each pixel is a byte, so 6 x 7 takes 42.
  size_t glyph = static_cast<size_t>(bits == 1 ? (w + 7) / 8 * h : w * h);
  // A backwards range such as 40 to 32 runs this loop zero times and leaves just the header. The
  // last glyph must stay below 0xFFFFFFFF, or the counter would wrap and the loop never end.
  for (uint32_t c = first; c <= last; c++) out += Be16(w) + Be16(h) + Bytes(glyph, '\x01');
  return out;
}

// A file nested `depth` levels deep, a bitmap at the bottom.
Bytes Nested(int depth) {
  Bytes inner = Object("BMP ", Bitmap(16, 2, 2, 2));
  // Wraps from the inside out, so each turn adds one level around what is there. The tests use 16
  // as the deepest nesting that passes and 17 as the first that is refused.
  for (int i = 0; i < depth; i++) inner = Object("FILE", List({inner}));
  return DataFile(List({inner}));
}

Bytes Cut(const Bytes &b, size_t at) { return b.substr(0, at); }

// Takes a copy, so the shared pieces of a table stay intact. As many bytes are overwritten as are
// put in, which keeps later offsets in place, provided the patch lies wholly inside the string.
Bytes Replace(Bytes b, size_t at, const Bytes &with) { return b.replace(at, with.size(), with); }

struct Case {
  const char *name;
  Bytes file;
  const char *reason;  // what the reason starts with; null: the file passes
};

class DataFileLayout : public ::testing::Test {
 protected:
  // The walk's result for these bytes as data.dat; the reason in *why.
  int Check(const Bytes &file, std::string *why) {
    EXPECT_TRUE(WriteFileBytes("data.dat", file));
    char text[160] = "";
    // The walk gets a path and not the bytes, so every case goes through a real file, and data.dat
    // stays on disk for Expect to load when the case passes.
    int result = CheckDataFileLayout("data.dat", text, sizeof text);
    *why = text;
    return result;
  }
  void Expect(const Case &c) {
    // Every case of a table runs through this one function, so the trace is what tells a failure's
    // case.
    SCOPED_TRACE(c.name);
    std::string why;
    int result = Check(c.file, &why);
    if (!c.reason) {
      EXPECT_EQ(result, 0) << why;
      // Loading proves the walk is not laxer than the library. It is reached only for cases
      // expected to pass; a file expected to be refused returns no further than the checks below.
      DATAFILE *loaded = load_datafile("data.dat");
      EXPECT_NE(loaded, nullptr) << "the library refuses what the walk passed";
      if (loaded) unload_datafile(loaded);
      return;
    }
    EXPECT_EQ(result, -1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "not a data file" also accepts a reason that goes on with details in brackets.
    EXPECT_EQ(why.rfind(c.reason, 0), 0u) << "reason: " << why;
  }
  TempDirGuard dir;
};

TEST_F(DataFileLayout, GoodFilesOfEveryFormPass) {
  const Bytes bitmap = Object("BMP ", Bitmap(16, 3, 2, 2));
  const Bytes named =
      Object("SAMP", Sample(8, 10, 10), Property("NAME", "BEEP") + Property("ORIG", "beep.wav"));
  // The run-length data is given with its length of 8 because it contains zero bytes, at which a
  // plain literal would be cut off.
  const Case cases[] = {
      {"no objects", DataFile(List({})), nullptr},
      {"objects with properties", DataFile(List({bitmap, named})), nullptr},
      {"nested files",
       DataFile(
           List({bitmap, Object("FILE", List({named, Object("FILE", List({bitmap}))})), bitmap})),
       nullptr},
      {"zero runs packed", PackedDataFile(List({Object("DATA", Bytes(300, '\0'))})), nullptr},
      {"the whole file packed", PackedDataFile(List({bitmap, Object("FILE", List({named}))})),
       nullptr},
      {"objects packed on their own",
       DataFile(
           List({PackedObject("BMP ", Bitmap(16, 40, 30, 2)),
                 PackedObject("FILE", List({named, PackedObject("SAMP", Sample(-16, 50, 200))}))})),
       nullptr},
      {"bitmaps of every depth",
       DataFile(List({Object("BMP ", Bitmap(8, 5, 3, 1)), Object("BMP ", Bitmap(15, 5, 3, 2)),
                      Object("BMP ", Bitmap(24, 5, 3, 3)), Object("BMP ", Bitmap(32, 5, 3, 3)),
                      Object("BMP ", Bitmap(-32, 5, 3, 4))})),
       nullptr},
      {"fonts of 1 and 8 bits",
       DataFile(List({Object("FONT", FontRange(1, 32, 126, 9, 8)),
                      Object("FONT", FontRange(8, 65, 70, 6, 7))})),
       nullptr},
      {"fonts of the old kinds",
       DataFile(List({Object("FONT", Be16(8) + Bytes(95 * 8, '\x0f')),
                      Object("FONT", Be16(16) + Bytes(95 * 16, '\x0f'))})),
       nullptr},
      {"sprites",
       DataFile(List({Object("RLE ", Bitmap(8, 2, 2, 0) + Be32(8) +
                                         Bytes("\x02\x01\x01\x00\x02\x01\x01\x00", 8)),
                      Object("CMP ", Bitmap(16, 4, 4, 2)), Object("XCMP", Bitmap(8, 4, 4, 1))})),
       nullptr},
      {"objects of unknown kinds", DataFile(List({Object("XYZW", "anything"), Object("info", "")})),
       nullptr},
      {"files nested 16 deep", Nested(16), nullptr},
  };
  for (const Case &c : cases) Expect(c);
}

TEST_F(DataFileLayout, TheBuiltDataFilePassesAndCutAnywhereIsTruncated) {
  const Bytes built = ReadFileBytes(kBuiltDataFile);
  // Fatal, because the cuts below mean nothing if the file could not be read or is nearly empty.
  ASSERT_GT(built.size(), 100000u) << kBuiltDataFile;
  ASSERT_EQ(built.substr(0, 4), "slh!") << "the game ships its data file packed";
  Expect({"as built", built, nullptr});
  for (int percent : {1, 10, 25, 50, 75, 90, 99}) {
    SCOPED_TRACE(percent);
    // Where a percentage of the packed bytes ends in the unpacked objects depends on the contents,
    // so the expected reason stops before the object's number. Multiplying before dividing keeps
    // the integer percentage from becoming 0.
    Expect({"cut", Cut(built, built.size() * percent / 100),
            "truncated: the file ends inside object"});
  }
  Expect(
      {"cut after the magic", Cut(built, 4), "truncated: the file ends before its first object"});
  // Here the number is certain: the missing byte belongs to the last object, which is 38 when
  // counted from 0.
  Expect({"one byte short", Cut(built, built.size() - 1),
          "truncated: the file ends inside object 38"});
}

TEST_F(DataFileLayout, BrokenFilesAreRefusedWithTheirReason) {
  // This object is 30 bytes: 12 of type and sizes, 6 of picture header and 12 of pixels. Two of
  // them after the 8-byte magic and the 4-byte count make 72, so the cut at 70 falls inside object
  // 1.
  const Bytes bitmap = Object("BMP ", Bitmap(16, 3, 2, 2));
  // Unpacks to 6 + 40 * 30 * 2 = 2406 bytes, so the case that claims 4000 at offset 8 runs out of
  // packed data first.
  const Bytes packed = PackedObject("BMP ", Bitmap(16, 40, 30, 2));
  // The inner count lies at offset 12 and the first inner object at 16, with its sizes at 20 and
  // 24. The nested cases patch exactly these places while the outer sizes stay right.
  const Bytes nested = Object("FILE", List({bitmap, bitmap}));
  const Case cases[] = {
      {"empty", "", "not a data file (the file is empty)"},
      {"text", "this is not a data file", "not a data file"},
      {"packed data reading the window before writing it", Bytes("slh!\x00\xff\xf0", 7),
       "packed data that reads bytes never unpacked"},
      {"packed, but not a data file", Written(true, WriteAll, Bytes(3000, 'q')), "not a data file"},
      {"magic only", "slh.", "truncated: the file ends before its first object"},
      {"no object count", "slh.ALL.", "truncated: the file ends before its first object"},
      {"fewer objects than counted", DataFile(Be32(3) + bitmap + bitmap),
       "truncated: the file ends inside object 2"},
      {"object data cut short", Cut(DataFile(List({bitmap, bitmap})), 70),
       "truncated: the file ends inside object 1"},
      {"property cut short", DataFile(Be32(1) + Id("prop") + Id("NAME") + Be32(900) + "ABC"),
       "truncated: the file ends inside object 0"},
      {"end marker as a type", DataFile(List({bitmap, Object("\xff\xff\xff\xff", "")})),
       "object 1 is broken: its type is the end marker"},
      {"sizes that differ", DataFile(List({Replace(bitmap, 8, Be32(11))})),
       "object 0 is broken: its two sizes differ"},
      {"size out of range",
       DataFile(List({Replace(Replace(bitmap, 4, Be32(0x80000001)), 8, Be32(0x80000001))})),
       "object 0 is broken: a size out of range"},
      {"property size out of range",
       DataFile(List({Property("NAME", "x").replace(8, 4, Be32(0xFFFFFFF0)) + bitmap})),
       "object 0 is broken: a size out of range"},
      {"object count out of range", DataFile(Be32(0x80000000) + bitmap),
       "an object count out of range"},
      {"nested object past its file",
       DataFile(List({Replace(Replace(nested, 20, Be32(1000)), 24, Be32(1000))})),
       "object 0 is broken: it runs past the data file that holds it"},
      {"nested count past its file", DataFile(List({Replace(nested, 12, Be32(3))})),
       "object 0 is broken: its contents run past its size"},
      {"packed object expanding short",
       DataFile(List({bitmap, Replace(packed, 8, Be32(static_cast<uint32_t>(-4000)))})),
       "object 1 is broken: its packed data ends before its size"},
      {"packed object expanding past its size",
       DataFile(List(
           {Replace(PackedObject("DATA", Bytes(600, 'a')), 8, Be32(static_cast<uint32_t>(-500)))})),
       "object 0 is broken: its packed data expands past its size"},
      {"packed object cut short", Cut(DataFile(List({packed})), 40),
       "truncated: the file ends inside object 0"},
      {"bitmap larger than its data",
       DataFile(List({Object("BMP ", Be16(16) + Be16(32767) + Be16(32767) + "xy")})),
       "object 0 is broken: its contents run past its size"},
      {"bitmap of depth 12", DataFile(List({Object("BMP ", Bitmap(12, 2, 2, 2))})),
       "object 0 is broken: a picture of no known colour depth"},
      {"bitmap of negative width",
       DataFile(List({Object("BMP ", Bitmap(16, 2, 2, 2).replace(2, 2, Be16(-2)))})),
       "object 0 is broken: a picture of negative size"},
      {"empty run-length sprite", DataFile(List({Object("RLE ", "")})),
       "object 0 is broken: its contents run past its size"},
      {"run-length sprite runs past its data",
       DataFile(List({Object("RLE ", Bitmap(16, 2, 2, 0) + Be32(400) + Bytes(8, '\x01'))})),
       "object 0 is broken: its contents run past its size"},
      {"empty compiled sprite", DataFile(List({Object("CMP ", "")})),
       "object 0 is broken: its contents run past its size"},
      {"sample longer than its data", DataFile(List({Object("SAMP", Sample(16, 0x7FFFFFFF, 64))})),
       "object 0 is broken: its contents run past its size"},
      {"sample of 12 bits", DataFile(List({Object("SAMP", Sample(12, 4, 8))})),
       "object 0 is broken: a sample of no known depth"},
      {"font range backwards", DataFile(List({Object("FONT", FontRange(1, 40, 32, 8, 8))})),
       "object 0 is broken: a font range that ends before it starts"},
      {"font glyphs past the data",
       DataFile(List({Object(
           "FONT", Be16(0) + Be16(1) + '\x08' + Be32(32) + Be32(0x7FFFFFFF) + Bytes(40, '\x01'))})),
       "object 0 is broken: its contents run past its size"},
      {"font of kind 5", DataFile(List({Object("FONT", Be16(5))})),
       "object 0 is broken: a font of no known kind"},
      {"files nested 17 deep", Nested(17), "object 0 is broken: data files nested too deep"},
  };
  for (const Case &c : cases) Expect(c);
}

TEST_F(DataFileLayout, MissingFileAndDirectoryAreNamed) {
  char why[160] = "";
  EXPECT_EQ(CheckDataFileLayout("no-such.dat", why, sizeof why), -1);
  EXPECT_STREQ(why, "No such file or directory");
  // Fatal, since without the folder the next check would report a missing file instead. On Linux a
  // directory can be opened for reading, so a failed open alone would not catch it.
  ASSERT_EQ(mkdir("folder.dat", 0755), 0);
  EXPECT_EQ(CheckDataFileLayout("folder.dat", why, sizeof why), -1);
  EXPECT_STREQ(why, "is a directory");
}

}  // namespace
