// Quoting file names that hold what a terminal does not show as it is.
#include "app/shownname.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the UTF-8 sequence at s and its code point, or 0 when the
// bytes there are no well-formed sequence.
int DecodeUtf8(const unsigned char *s, uint32_t *code) {
  int length = 0;
  if (s[0] < 0x80)
    length = 1;
  else if (s[0] >= 0xC2 && s[0] < 0xE0)
    length = 2;
  else if (s[0] >= 0xE0 && s[0] < 0xF0)
    length = 3;
  else if (s[0] >= 0xF0 && s[0] < 0xF5)
    length = 4;
  else
    return 0;
  *code = length == 1 ? s[0] : s[0] & (0x3F >> (length - 1));
  for (int i = 1; i < length; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    *code = *code << 6 | (s[i] & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (*code < smallest[length] || *code > 0x10FFFF || (*code >= 0xD800 && *code < 0xE000)) return 0;
  return length;
}

// Characters that show nothing, or change how the rest of the line shows:
// the controls, the line and paragraph separators, the marks and overrides
// of the text's direction, zero widths and the byte-order mark.
bool Invisible(uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0xAD ||
         (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF;
}

bool AllShown(const unsigned char *s) {
  while (*s) {
    uint32_t code = 0;
    int length = DecodeUtf8(s, &code);
    if (length == 0 || Invisible(code)) return false;
    s += length;
  }
  return true;
}

// A byte that shows nothing, written so that it can be read.
void AppendEscaped(std::string *out, unsigned char c) {
  if (c == '\n') {
    *out += "\\n";
  } else if (c == '\t') {
    *out += "\\t";
  } else {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    *out += hex;
  }
}

}  // namespace

std::string ShownFileName(const char *name) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(name);
  if (AllShown(s)) return name;
  std::string out = "\"";
  while (*s) {
    uint32_t code = 0;
    int length = DecodeUtf8(s, &code);
    if (length > 0 && !Invisible(code)) {
      if (code == '"' || code == '\\') out += '\\';
      out.append(reinterpret_cast<const char *>(s), static_cast<size_t>(length));
    } else {
      if (length == 0) length = 1;  // a byte that begins no UTF-8 character
      for (int i = 0; i < length; i++) AppendEscaped(&out, s[i]);
    }
    s += length;
  }
  return out + "\"";
}
