// The bounded JSON reader: recursive descent whose depth is limited before
// it recurses, every value and string byte counted as it is read.
#include "app/json_reader.h"

#include <cstdio>
#include <cstring>

namespace {

// Parses a JSON text in one forward pass: ReadValue looks at one character and hands over to the
// reader of that kind, and ReadArray and ReadObject call it back for what they hold. They share
// one Reader, whose at is the next unread byte, whose values counts the values begun and whose why
// keeps the first failure. A false return unwinds through the callers to ReadJson, which then
// empties the result. The functions at the end look up and check values in the finished tree, or
// quote a string for output.
struct Reader {
  const std::string &text;
  const JsonLimits &limits;
  size_t at = 0;
  size_t values = 0;
  std::string why;
};

// Returns false so that a caller can fail and leave in one statement; a reason already set is
// kept.
bool Fail(Reader *r, const char *what) {
  if (r->why.empty()) r->why = std::string(what) + " at byte " + std::to_string(r->at);
  return false;
}

bool AtEnd(const Reader *r) { return r->at >= r->text.size(); }
// The end reads as a zero byte, which no JSON token begins with, so callers need no end test of
// their own.
char Peek(const Reader *r) { return AtEnd(r) ? '\0' : r->text[r->at]; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void SkipSpace(Reader *r) {
  while (!AtEnd(r) && IsSpace(r->text[r->at])) r->at++;
}

bool ReadValue(Reader *r, JsonValue *v, size_t depth);

// Near the end compare sees a shorter piece, which does not match. Letters after the word, as in
// "nullx", are left for NextItem or ReadJson to refuse.
bool ReadLiteral(Reader *r, const char *word) {
  size_t n = std::strlen(word);
  if (r->text.compare(r->at, n, word) != 0) return Fail(r, "not a JSON value");
  r->at += n;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hexadecimal digits after "\u".
bool ReadHex4(Reader *r, uint32_t *unit) {
  // at never passes the text's size, so the unsigned subtraction cannot wrap.
  if (r->text.size() - r->at < 4) return Fail(r, "a \\u escape cut short");
  *unit = 0;
  for (int i = 0; i < 4; i++) {
    int d = HexDigit(r->text[r->at++]);
    if (d < 0) return Fail(r, "a \\u escape that is not hexadecimal");
    *unit = *unit * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

// The lead byte tells the length and each later byte carries six bits: 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string *out, uint32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// "\u" and its digits, a surrogate pair as one character.
bool ReadUnicodeEscape(Reader *r, std::string *out) {
  uint32_t unit = 0;
  if (!ReadHex4(r, &unit)) return false;
  // A low surrogate is valid only after a high one, which is handled below.
  if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail(r, "a \\u escape of half a character");
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    uint32_t low = 0;
    if (r->text.compare(r->at, 2, "\\u") != 0) return Fail(r, "a \\u escape of half a character");
    r->at += 2;
    if (!ReadHex4(r, &low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return Fail(r, "a \\u escape of half a character");
    // Each half gives ten bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200 = 0x1F600.
    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  AppendUtf8(out, unit);
  return true;
}

bool ReadEscape(Reader *r, std::string *out) {
  if (AtEnd(r)) return Fail(r, "a string that does not end");
  char c = r->text[r->at++];
  static const char kFrom[] = "\"\\/bfnrt";
  static const char kTo[] = "\"\\/\b\f\n\r\t";
  if (c == 'u') return ReadUnicodeEscape(r, out);
  // strchr would match a zero byte with the terminator of kFrom, so zero is ruled out first.
  const char *at = c ? std::strchr(kFrom, c) : nullptr;
  if (!at) return Fail(r, "an unknown escape in a string");
  out->push_back(kTo[at - kFrom]);
  return true;
}

// Expects at on the opening quote and out empty, since it appends.
bool ReadString(Reader *r, std::string *out) {
  r->at++;  // the opening quote
  for (;;) {
    if (AtEnd(r)) return Fail(r, "a string that does not end");
    unsigned char c = static_cast<unsigned char>(r->text[r->at]);
    if (c == '"') {
      r->at++;
      return true;
    }
    if (c < 0x20) return Fail(r, "a control character in a string");
    r->at++;
    if (c == '\\') {
      if (!ReadEscape(r, out)) return false;
    } else {
      out->push_back(static_cast<char>(c));
    }
    // Tested after each character, so out exceeds the limit by at most the four bytes of one UTF-8
    // character before reading stops.
    if (out->size() > r->limits.stringbytes) return Fail(r, "a string longer than the reader takes");
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipDigits(Reader *r) {
  size_t start = r->at;
  while (IsDigit(Peek(r))) r->at++;
  return r->at - start;
}

// A number as JSON writes it; a whole one that fits 64 bits is integral.
bool ReadNumber(Reader *r, JsonValue *v) {
  size_t start = r->at;
  bool negative = Peek(r) == '-';
  if (negative) r->at++;
  size_t whole = r->at;
  size_t digits = SkipDigits(r);
  // "0" passes, while "01" and a lone "-" do not.
  if (digits == 0 || (digits > 1 && r->text[whole] == '0')) return Fail(r, "a malformed number");
  bool fraction = false;
  if (Peek(r) == '.') {
    r->at++;
    if (SkipDigits(r) == 0) return Fail(r, "a malformed number");
    fraction = true;
  }
  if (Peek(r) == 'e' || Peek(r) == 'E') {
    r->at++;
    if (Peek(r) == '+' || Peek(r) == '-') r->at++;
    if (SkipDigits(r) == 0) return Fail(r, "a malformed number");
    fraction = true;
  }
  v->kind = JSON_NUMBER;
  v->text = r->text.substr(start, r->at - start);
  if (fraction) return true;
  uint64_t magnitude = 0;
  for (size_t i = whole; i < whole + digits; i++) {
    uint64_t d = static_cast<uint64_t>(r->text[i] - '0');
    // Tested before multiplying, so magnitude cannot wrap. A number too large is still valid JSON:
    // it succeeds with its text kept and integral left false.
    if (magnitude > (UINT64_MAX - d) / 10) return true;
    magnitude = magnitude * 10 + d;
  }
  // The negative side reaches one further: 9223372036854775808 fits only with a minus sign.
  uint64_t most = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > most) return true;
  v->integral = true;
  // Negated while unsigned, because 2^63 has no positive int64_t to negate.
  v->integer = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// After an item: a comma and more, or the closing character.
bool NextItem(Reader *r, char close, bool *more) {
  SkipSpace(r);
  char c = Peek(r);
  if (c == ',') {
    // Another item must now follow: in "[1,]" ReadValue meets the bracket and fails.
    r->at++;
    *more = true;
    return true;
  }
  if (c == close) {
    r->at++;
    *more = false;
    return true;
  }
  return Fail(r, close == ']' ? "an array that does not go on or end" : "an object that does not go on or end");
}

bool ReadArray(Reader *r, JsonValue *v, size_t depth) {
  v->kind = JSON_ARRAY;
  r->at++;
  SkipSpace(r);
  if (Peek(r) == ']') {
    r->at++;
    return true;
  }
  for (bool more = true; more;) {
    // The item is read in place; the pointer holds because this vector does not grow until the
    // item is done.
    v->items.emplace_back();
    if (!ReadValue(r, &v->items.back(), depth + 1) || !NextItem(r, ']', &more)) return false;
  }
  return true;
}

// keys and items grow in step, so one index serves both. Repeated keys are all kept.
bool ReadObject(Reader *r, JsonValue *v, size_t depth) {
  v->kind = JSON_OBJECT;
  r->at++;
  SkipSpace(r);
  if (Peek(r) == '}') {
    r->at++;
    return true;
  }
  for (bool more = true; more;) {
    SkipSpace(r);
    if (Peek(r) != '"') return Fail(r, "an object's key that is no string");
    v->keys.emplace_back();
    if (!ReadString(r, &v->keys.back())) return false;
    SkipSpace(r);
    if (Peek(r) != ':') return Fail(r, "a key without a colon after it");
    r->at++;
    v->items.emplace_back();
    if (!ReadValue(r, &v->items.back(), depth + 1) || !NextItem(r, '}', &more)) return false;
  }
  return true;
}

bool ReadValue(Reader *r, JsonValue *v, size_t depth) {
  // Counted before anything is read, so containers and their items all draw on one allowance.
  if (++r->values > r->limits.values) return Fail(r, "more values than the reader takes");
  SkipSpace(r);
  char c = Peek(r);
  // The outermost container has depth 0, so a limit of 8 allows depths 0 to 7 and refuses the
  // ninth level before recursing.
  if ((c == '[' || c == '{') && depth >= r->limits.depth) return Fail(r, "arrays or objects nested deeper than the reader takes");
  switch (c) {
    case '[': return ReadArray(r, v, depth);
    case '{': return ReadObject(r, v, depth);
    case '"': v->kind = JSON_STRING; return ReadString(r, &v->text);
    case 't': v->kind = JSON_BOOL; v->boolean = true; return ReadLiteral(r, "true");
    case 'f': v->kind = JSON_BOOL; return ReadLiteral(r, "false");
    // The kind stays JSON_NULL, the default of a new value.
    case 'n': return ReadLiteral(r, "null");
    default:
      if (c == '-' || IsDigit(c)) return ReadNumber(r, v);
      return Fail(r, AtEnd(r) ? "the text ends where a value belongs" : "not a JSON value");
  }
}

}  // namespace

bool ReadJson(const std::string &text, JsonValue *value, std::string *why, const JsonLimits &limits) {
  Reader r{text, limits, 0, 0, ""};
  *value = JsonValue();
  bool read = ReadValue(&r, value, 0);
  if (read) {
    SkipSpace(&r);
    // Without this, "1 2" would pass as 1.
    if (!AtEnd(&r)) read = Fail(&r, "more after the value");
  }
  if (read) return true;
  *value = JsonValue();
  if (why) *why = r.why;
  return false;
}

// The pointer leads into the object itself, so it lasts only while the object is neither changed
// nor destroyed.
const JsonValue *JsonMember(const JsonValue &object, const char *key) {
  if (object.kind != JSON_OBJECT) return nullptr;
  for (size_t i = 0; i < object.keys.size(); i++)
    if (object.keys[i] == key) return &object.items[i];
  return nullptr;
}

// Takes null, so a JsonMember result can be passed straight in. On false, out is untouched.
bool JsonInteger(const JsonValue *value, int64_t min, int64_t max, int64_t *out) {
  if (!value || value->kind != JSON_NUMBER || !value->integral) return false;
  if (value->integer < min || value->integer > max) return false;
  *out = value->integer;
  return true;
}

bool JsonString(const JsonValue *value, size_t maxbytes, std::string *out) {
  if (!value || value->kind != JSON_STRING || value->text.size() > maxbytes) return false;
  *out = value->text;
  return true;
}

std::string JsonQuoted(const std::string &text) {
  std::string quoted = "\"";
  // Unsigned, since a signed char would put UTF-8 bytes from 0x80 up below 0x20 and escape them.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}
