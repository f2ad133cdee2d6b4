// The run file's bytes: writing and reading them, the level hash, and
// loading a run from its file. The layout is described byte by byte in
// docs/run-format.md.
#include "core/run/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// ReadHeader compares these four bytes before it looks at anything else, so a file that is too
// short for them is also reported as "not a run file".
const uint8_t kMagic[4] = {'V', 'R', 'U', 'N'};
// One byte more than the longest version, so a stored version has at least one zero byte after it.
const size_t kVersionField = RUN_VERSION_MAX + 1;
// These numbers are written to the file as the encoding byte, so changing one would make existing
// files read wrongly.
enum { ENCODING_RUNS = 0, ENCODING_PACKED = 1 };
const int kInputBits = 5;
// A run token's top three bits: 0..6 say 1..7 ticks; 7 says 8 ticks plus a
// count that follows.
const int kShortRuns = 7;
// The shortest run that needs a count. The count holds the run's length less this, so a run of
// exactly 8 ticks stores 0.
const int kLongRun = 8;
const int kMaxCountBytes = 3;  // 7 bits each: enough for RUN_MAX_TICKS

// Both values arrive as long long, so a format may only use conversions of that size, such as
// %lld. Text beyond 127 characters is cut off.
std::string Text(const char *format, long long a, long long b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  return line;
}

void Put8(std::vector<uint8_t> *out, unsigned v) { out->push_back(static_cast<uint8_t>(v)); }

// Shifting the value, not copying its memory, gives the low byte first on a host of either byte
// order: 600 (0x0258) in two bytes becomes 58 02.
void PutLE(std::vector<uint8_t> *out, uint64_t v, int size) {
  for (int i = 0; i < size; i++) Put8(out, static_cast<unsigned>(v >> (8 * i)) & 0xFF);
}

bool PrintableVersion(const std::string &v) {
  if (v.empty() || v.size() > RUN_VERSION_MAX) return false;
  for (char c : v)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// Why the fields of a record cannot be stored, or "" when they can.
std::string RecordFault(const RunRecord &run) {
  // EncodeRun asks this before writing and DecodeRun after reading, so a record that cannot be
  // written is not accepted from a file either.
  if (run.format != RUN_FORMAT_FIRST && run.format != RUN_FORMAT)
    return Text("format version %lld, this game reads %lld", run.format, RUN_FORMAT);
  if (!PrintableVersion(run.version))
    return "the game version is not 1 to 15 printable characters";
  if (run.cave != RUN_CAVE_CLASSIC && run.cave != RUN_CAVE_SEEDED)
    return Text("unknown cave kind %lld", run.cave);
  if (run.cave == RUN_CAVE_CLASSIC && (run.caveseed != 0 || run.generator != 0))
    return "the classic cave with a cave seed or a generator version";
  if (run.level < 0 || run.level > 3) return Text("impossible level %lld", run.level);
  if (run.gravity < 0 || run.gravity > 2) return Text("impossible gravity %lld", run.gravity);
  if (run.ship < 0 || run.ship > 1) return Text("impossible ship %lld", run.ship);
  if (run.end < RUN_CRASHED || run.end > RUN_LEFT) return Text("unknown end %lld", run.end);
  if (run.distance < 0) return Text("impossible distance %lld", run.distance);
  if (run.score < 0) return Text("impossible score %lld", run.score);
  if (run.seconds < 0) return Text("impossible game time %lld", run.seconds);
  // The first format has no field for the start column; PutHeader would drop a value other than 0
  // without a word.
  if (run.start < 0 || (run.format == RUN_FORMAT_FIRST && run.start != 0))
    return Text("impossible start column %lld", run.start);
  return "";
}

// Run tokens: a byte of the input value (low five bits) and a length code
// (top three bits), for a count past seven the rest in 7-bit groups, low
// group first, the top bit of a byte saying that another group follows.
void PutRunTokens(const std::vector<uint8_t> &inputs, std::vector<uint8_t> *out) {
  // Each pass takes the longest run of equal inputs from i on and writes one token for it, so a
  // stretch of equal ticks is not split.
  size_t i = 0;
  while (i < inputs.size()) {
    size_t n = 1;
    while (i + n < inputs.size() && inputs[i + n] == inputs[i]) n++;
    if (n <= static_cast<size_t>(kShortRuns)) {
      // Five ticks of input 3 become 3 | 4 << 5, the single byte 0x83.
      Put8(out, inputs[i] | (n - 1) << kInputBits);
    } else {
      Put8(out, inputs[i] | kShortRuns << kInputBits);
      // A run of 200 leaves 192. Its low seven bits, 64, go out with the top bit set as 0xC0, then
      // the remaining 1 as 0x01.
      size_t rest = n - kLongRun;
      while (rest >= 0x80) {
        Put8(out, (rest & 0x7F) | 0x80);
        rest >>= 7;
      }
      // Written even when the rest is 0, since ReadCount expects at least one byte after a long
      // token; its clear top bit ends the count.
      Put8(out, static_cast<unsigned>(rest));
    }
    i += n;
  }
}

// Five bits a tick, the first tick in the lowest bits of the first byte.
void PutPacked(const std::vector<uint8_t> &inputs, std::vector<uint8_t> *out) {
  // At most 7 bits wait here between ticks, so with the next five there are never more than 12.
  uint32_t bits = 0;
  int held = 0;
  for (uint8_t v : inputs) {
    bits |= static_cast<uint32_t>(v) << held;
    held += kInputBits;
    while (held >= 8) {
      Put8(out, bits & 0xFF);
      bits >>= 8;
      held -= 8;
    }
  }
  // The unused high bits of the last byte stay zero, and ReadPacked insists on that. Three ticks
  // make 15 bits, so two bytes with one spare bit.
  if (held > 0) Put8(out, bits & 0xFF);
}

// The order and widths here must match ReadHeader and kHeaderSize. The start column comes last, so
// both formats share the same layout up to the encoding byte.
void PutHeader(const RunRecord &run, int encoding, std::vector<uint8_t> *out) {
  for (uint8_t b : kMagic) Put8(out, b);
  PutLE(out, static_cast<uint64_t>(run.format), 2);
  for (size_t i = 0; i < kVersionField; i++)
    Put8(out, i < run.version.size() ? static_cast<uint8_t>(run.version[i]) : 0);
  for (int v : {run.cave, run.level, run.gravity, run.ship}) Put8(out, static_cast<unsigned>(v));
  PutLE(out, run.caveseed, 4);
  PutLE(out, run.generator, 4);
  PutLE(out, run.levelhash, 8);
  PutLE(out, run.seed, 8);
  for (int32_t v : run.carry) PutLE(out, static_cast<uint32_t>(v), 4);
  // This counts ticks, not bytes. The length of the encoded inputs is not stored; the reader finds
  // it from the ticks and the encoding.
  PutLE(out, run.inputs.size(), 4);
  Put8(out, static_cast<unsigned>(encoding));
  if (run.format == RUN_FORMAT) PutLE(out, static_cast<uint32_t>(run.start), 4);
}

// The file's bytes and how far they are read. A read takes bytes that Has
// has found there.
struct Reader {
  const uint8_t *bytes;
  size_t size;
  size_t pos;
  // Subtracting from size, where pos + n could wrap, is sound as long as pos never passes size,
  // which holds when reads follow a successful Has.
  bool Has(size_t n) const { return n <= size - pos; }
  uint64_t LE(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; i++) v |= static_cast<uint64_t>(bytes[pos + i]) << (8 * i);
    pos += static_cast<size_t>(n);
    return v;
  }
};

// The fixed part before the inputs, and the result after them.
const size_t kHeaderSize = 4 + 2 + kVersionField + 4 + 4 + 4 + 8 + 8 + 4 * RUN_CARRY_VALUES + 4 + 1;
const size_t kResultSize = 1 + 4 + 4 + 4;

// Returns false so that a caller can report and give up in one statement. A null reason means the
// caller does not want the text.
bool Fail(std::string *reason, const std::string &why) {
  if (reason) *reason = why;
  return false;
}

bool TruncatedHeader(const Reader &r, std::string *reason) {
  return Fail(reason, Text("truncated in the header at byte %lld", r.size));
}

// ReadHeader has already found the whole field there. The position moves past all of it, however
// short the version is.
bool ReadVersion(Reader *r, RunRecord *run, std::string *reason) {
  const uint8_t *field = r->bytes + r->pos;
  r->pos += kVersionField;
  size_t length = 0;
  while (length < kVersionField && field[length] != 0) length++;
  // Nothing but zeros may follow the first zero, so a version has only one stored form.
  for (size_t i = length; i < kVersionField; i++)
    if (field[i] != 0) return Fail(reason, "the game version is not printable text");
  run->version.assign(reinterpret_cast<const char *>(field), length);
  // Also catches a field with no zero in it: its length is then kVersionField, one more than
  // PrintableVersion allows.
  if (!PrintableVersion(run->version)) return Fail(reason, "the game version is not printable text");
  return true;
}

bool ReadHeader(Reader *r, RunRecord *run, uint32_t *ticks, int *encoding, std::string *reason) {
  if (!r->Has(sizeof kMagic) || std::memcmp(r->bytes, kMagic, sizeof kMagic) != 0)
    return Fail(reason, "not a run file");
  r->pos = sizeof kMagic;
  if (!r->Has(2)) return TruncatedHeader(*r, reason);
  int format = static_cast<int>(r->LE(2));
  // Checked before the rest of the header is required, so a short file of an unknown format is
  // reported by its version and not as truncated.
  if (format < RUN_FORMAT_FIRST || format > RUN_FORMAT)
    return Fail(reason, Text("format version %lld, this game reads 1 to %lld", format, RUN_FORMAT));
  run->format = format;
  // This one check covers the reads up to and including the encoding byte.
  if (!r->Has(kHeaderSize - r->pos)) return TruncatedHeader(*r, reason);
  if (!ReadVersion(r, run, reason)) return false;
  // The values from here on are taken as they stand; DecodeRun has RecordFault judge their ranges
  // once the whole file is read.
  run->cave = static_cast<int>(r->LE(1));
  run->level = static_cast<int>(r->LE(1));
  run->gravity = static_cast<int>(r->LE(1));
  run->ship = static_cast<int>(r->LE(1));
  run->caveseed = static_cast<uint32_t>(r->LE(4));
  run->generator = static_cast<uint32_t>(r->LE(4));
  run->levelhash = r->LE(8);
  run->seed = r->LE(8);
  for (int32_t &v : run->carry) v = static_cast<int32_t>(static_cast<uint32_t>(r->LE(4)));
  *ticks = static_cast<uint32_t>(r->LE(4));
  *encoding = static_cast<int>(r->LE(1));
  // The limit has to hold before DecodeRun reserves memory for this many ticks.
  if (*ticks > RUN_MAX_TICKS)
    return Fail(reason, Text("impossible tick count %lld (a game has at most %lld)", *ticks,
                             RUN_MAX_TICKS));
  if (*encoding != ENCODING_RUNS && *encoding != ENCODING_PACKED)
    return Fail(reason, Text("unknown input encoding %lld", *encoding));
  if (format == RUN_FORMAT_FIRST) return true;
  // The start column lies beyond kHeaderSize, so it needs a check of its own.
  if (!r->Has(4)) return TruncatedHeader(*r, reason);
  run->start = static_cast<int32_t>(static_cast<uint32_t>(r->LE(4)));
  return true;
}

bool Truncated(const Reader &r, std::string *reason) {
  return Fail(reason, Text("truncated in the inputs at byte %lld", r.size));
}

// The count of a long run after its token: at most kMaxCountBytes groups,
// none of them a needless zero at the top.
bool ReadCount(Reader *r, size_t *count, std::string *reason) {
  // Kept for the messages, which name the first byte of the count and not the one where reading
  // stopped.
  size_t start = r->pos;
  *count = 0;
  for (int group = 0; group < kMaxCountBytes; group++) {
    if (!r->Has(1)) return Truncated(*r, reason);
    unsigned b = r->bytes[r->pos++];
    *count |= static_cast<size_t>(b & 0x7F) << (7 * group);
    if (!(b & 0x80)) {
      // A zero top group adds nothing: 80 00 would mean the same as 00. A single 00 is allowed,
      // being the count of a run of 8.
      if (b == 0 && group > 0)
        return Fail(reason, Text("a run length written too long at byte %lld", start));
      return true;
    }
  }
  return Fail(reason, Text("a run length written too long at byte %lld", start));
}

// Reads tokens until they add up to exactly ticks inputs; with no ticks it takes no bytes.
bool ReadRunTokens(Reader *r, uint32_t ticks, std::vector<uint8_t> *inputs, std::string *reason) {
  while (inputs->size() < ticks) {
    if (!r->Has(1)) return Truncated(*r, reason);
    size_t at = r->pos;
    unsigned token = r->bytes[r->pos++];
    // Token 0x83 gives 4 + 1 = 5 ticks of input 3. A length code of 7 gives 8, which is past
    // kShortRuns and so calls for a count.
    size_t n = (token >> kInputBits) + 1;
    if (n > static_cast<size_t>(kShortRuns)) {
      size_t rest;
      if (!ReadCount(r, &rest, reason)) return false;
      n = kLongRun + rest;
    }
    // Tested before the insert, so the inputs never outgrow ticks and the subtraction cannot go
    // below zero.
    if (n > ticks - inputs->size())
      return Fail(reason, Text("the inputs at byte %lld go past the tick count %lld", at, ticks));
    inputs->insert(inputs->end(), n, static_cast<uint8_t>(token & INPUT_ALL));
  }
  return true;
}

bool ReadPacked(Reader *r, uint32_t ticks, std::vector<uint8_t> *inputs, std::string *reason) {
  // Rounded up to whole bytes: 3 ticks are 15 bits, and (15 + 7) / 8 is 2.
  const size_t bytes = (static_cast<size_t>(ticks) * kInputBits + 7) / 8;
  if (!r->Has(bytes)) return Truncated(*r, reason);
  const uint8_t *p = r->bytes + r->pos;
  for (size_t i = 0; i < ticks; i++) {
    size_t bit = i * kInputBits;
    // An input can straddle two bytes: tick 1 starts at bit 5 and takes three bits from byte 0 and
    // two from byte 1. Past the last byte a zero stands in, so nothing beyond the field is read.
    unsigned pair = p[bit / 8] | (bit / 8 + 1 < bytes ? p[bit / 8 + 1] << 8 : 0);
    inputs->push_back(static_cast<uint8_t>(pair >> (bit % 8) & INPUT_ALL));
  }
  size_t used = static_cast<size_t>(ticks) * kInputBits % 8;
  // The position still points at the first packed byte here, so the message names the last one.
  // After 3 ticks 7 bits are used, and the eighth must be zero.
  if (used != 0 && (p[bytes - 1] >> used) != 0)
    return Fail(reason, Text("stray bits after the last input at byte %lld", r->pos + bytes - 1));
  r->pos += bytes;
  return true;
}

bool ReadResult(Reader *r, RunRecord *run, std::string *reason) {
  if (!r->Has(kResultSize)) return Fail(reason, Text("truncated in the result at byte %lld", r->size));
  run->end = static_cast<int>(r->LE(1));
  run->distance = static_cast<int32_t>(static_cast<uint32_t>(r->LE(4)));
  run->score = static_cast<int32_t>(static_cast<uint32_t>(r->LE(4)));
  run->seconds = static_cast<int32_t>(static_cast<uint32_t>(r->LE(4)));
  return true;
}

// Format 2: the count of checkpoints, one for every whole 600 ticks, and
// their hashes.
bool ReadCheckpoints(Reader *r, RunRecord *run, std::string *reason) {
  if (run->format == RUN_FORMAT_FIRST) return true;
  if (!r->Has(4)) return Fail(reason, Text("truncated in the checkpoints at byte %lld", r->size));
  size_t count = static_cast<size_t>(r->LE(4));
  // A part of an interval at the end has no checkpoint: 1500 ticks have 2.
  size_t want = run->inputs.size() / RUN_CHECKPOINT_TICKS;
  if (count != want)
    return Fail(reason, Text("%lld checkpoints, but ", count) +
                            Text("%lld ticks have %lld", run->inputs.size(), want));
  // The count already equals the one derived from the limited ticks, so the product stays small,
  // and the bytes are known to be there before the vector grows.
  if (!r->Has(4 * count))
    return Fail(reason, Text("truncated in the checkpoints at byte %lld", r->size));
  run->checkpoints.resize(count);
  for (uint32_t &c : run->checkpoints) c = static_cast<uint32_t>(r->LE(4));
  return true;
}

bool AtEnd(const Reader &r, std::string *reason) {
  if (r.pos != r.size) return Fail(reason, Text("trailing bytes after the result at byte %lld", r.pos));
  return true;
}

}  // namespace

// The format counts too: the same game stored in the two formats makes unequal records.
bool operator==(const RunRecord &a, const RunRecord &b) {
  return a.version == b.version && a.cave == b.cave && a.caveseed == b.caveseed &&
         a.generator == b.generator && a.levelhash == b.levelhash && a.level == b.level &&
         a.gravity == b.gravity && a.ship == b.ship && a.seed == b.seed && a.carry == b.carry &&
         a.inputs == b.inputs && a.end == b.end && a.distance == b.distance &&
         a.score == b.score && a.seconds == b.seconds && a.format == b.format &&
         a.checkpoints == b.checkpoints && a.start == b.start;
}

// The checks all come before the output is cleared, so on failure bytes keeps its old content.
bool EncodeRun(const RunRecord &run, std::vector<uint8_t> *bytes, std::string *reason) {
  std::string fault = RecordFault(run);
  if (!fault.empty()) return Fail(reason, fault);
  if (run.inputs.size() > RUN_MAX_TICKS)
    return Fail(reason, Text("%lld ticks, more than a game can have", run.inputs.size()));
  // A higher bit would run into the length code of a token, or into the next tick when packed.
  for (size_t i = 0; i < run.inputs.size(); i++)
    if (run.inputs[i] & ~INPUT_ALL)
      return Fail(reason, Text("tick %lld has unknown input bits 0x%02llx", i, run.inputs[i]));
  size_t checkpoints = run.format == RUN_FORMAT ? run.inputs.size() / RUN_CHECKPOINT_TICKS : 0;
  if (run.checkpoints.size() != checkpoints)
    return Fail(reason, Text("%lld checkpoints where the format and the ticks call for %lld",
                             run.checkpoints.size(), checkpoints));
  std::vector<uint8_t> tokens, packed;
  PutRunTokens(run.inputs, &tokens);
  PutPacked(run.inputs, &packed);
  // Both forms are built and the smaller is kept, the packed one on a tie. 600 equal ticks take 3
  // bytes as tokens against 375 packed, while inputs that change every tick take a byte each
  // against five bits.
  const bool usetokens = tokens.size() < packed.size();
  bytes->clear();
  PutHeader(run, usetokens ? ENCODING_RUNS : ENCODING_PACKED, bytes);
  const std::vector<uint8_t> &inputs = usetokens ? tokens : packed;
  bytes->insert(bytes->end(), inputs.begin(), inputs.end());
  Put8(bytes, static_cast<unsigned>(run.end));
  for (int32_t v : {run.distance, run.score, run.seconds}) PutLE(bytes, static_cast<uint32_t>(v), 4);
  if (run.format == RUN_FORMAT) {
    PutLE(bytes, run.checkpoints.size(), 4);
    for (uint32_t c : run.checkpoints) PutLE(bytes, c, 4);
  }
  return true;
}

// Decodes into a local record and moves it to run only when every check has passed, so a failure
// leaves the caller's record as it was.
bool DecodeRun(const uint8_t *bytes, size_t size, RunRecord *run, std::string *reason) {
  Reader r{bytes, size, 0};
  RunRecord got;
  uint32_t ticks = 0;
  int encoding = 0;
  if (!ReadHeader(&r, &got, &ticks, &encoding, reason)) return false;
  got.inputs.reserve(ticks);
  bool inputsread = encoding == ENCODING_RUNS ? ReadRunTokens(&r, ticks, &got.inputs, reason)
                                              : ReadPacked(&r, ticks, &got.inputs, reason);
  if (!inputsread || !ReadResult(&r, &got, reason) || !ReadCheckpoints(&r, &got, reason) ||
      !AtEnd(r, reason))
    return false;
  std::string fault = RecordFault(got);
  if (!fault.empty()) return Fail(reason, fault);
  *run = std::move(got);
  return true;
}

namespace {

const uint64_t kHashStart = 0xcbf29ce484222325ULL;

// This is the FNV-1a step, xor before multiply. It goes on from the hash it is given, so hashing a
// file in chunks yields the same value as HashBytes over its whole content.
uint64_t HashMore(uint64_t h, const uint8_t *bytes, size_t size) {
  for (size_t i = 0; i < size; i++) {
    h ^= bytes[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO without a
// writer from holding the open; fstat then turns away all but a file.
int OpenRegular(const char *path, struct stat *st, std::string *reason) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Fail(reason, std::string("cannot open it: ") + std::strerror(errno));
    return -1;
  }
  if (fstat(fd, st) != 0) {
    // The error text is made before close below, which may change errno.
    Fail(reason, std::string("cannot read it: ") + std::strerror(errno));
  } else if (!S_ISREG(st->st_mode)) {
    Fail(reason, S_ISDIR(st->st_mode) ? "a folder, not a file" : "not a regular file");
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

// Reads up to size bytes; returns how many, or -1 on a read error.
ssize_t ReadUpTo(int fd, uint8_t *bytes, size_t size) {
  size_t got = 0;
  while (got < size) {
    // A read may return fewer bytes than asked for, so it is repeated until the buffer is full or
    // the file ends.
    ssize_t n = read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

uint64_t HashBytes(const uint8_t *bytes, size_t size) { return HashMore(kHashStart, bytes, size); }

bool HashFile(const char *path, uint64_t *hash, std::string *reason) {
  struct stat st {};
  int fd = OpenRegular(path, &st, reason);
  if (fd < 0) return false;
  uint64_t h = kHashStart;
  uint8_t chunk[64 * 1024];
  ssize_t n;
  while ((n = ReadUpTo(fd, chunk, sizeof chunk)) > 0) h = HashMore(h, chunk, static_cast<size_t>(n));
  // Saved before close can overwrite it; it is used only when the last read failed.
  int error = errno;
  close(fd);
  if (n < 0) return Fail(reason, std::string("cannot read it: ") + std::strerror(error));
  *hash = h;
  return true;
}

bool LoadRun(const char *path, RunRecord *run, std::string *reason) {
  struct stat st {};
  int fd = OpenRegular(path, &st, reason);
  if (fd < 0) return false;
  // One byte more than any run, to tell a file that is too large.
  std::vector<uint8_t> bytes(RUN_MAX_FILE_SIZE + 1);
  ssize_t n = ReadUpTo(fd, bytes.data(), bytes.size());
  int error = errno;
  close(fd);
  if (n < 0) return Fail(reason, std::string("cannot read it: ") + std::strerror(error));
  // The buffer has room for one byte past the limit, so filling it proves the file too large
  // without trusting the size from fstat.
  if (static_cast<size_t>(n) > RUN_MAX_FILE_SIZE)
    return Fail(reason, Text("larger than %lld bytes: not a run file", RUN_MAX_FILE_SIZE));
  return DecodeRun(bytes.data(), static_cast<size_t>(n), run, reason);
}
