/*
 * Turns text, random bytes and clock times into the values the board works with, holding no state
 * between calls. Hashes and tokens share one hexadecimal writer, so the same bytes always come out
 * in the same spelling and can be compared as text. Dates go both ways between text and seconds,
 * and the parser uses the formatter to prove that a date is real.
 */
#include "rules.h"

#include <sodium.h>

#include <cstdio>
#include <ctime>

#include "core/cave/carve.h"

namespace board {

namespace {

std::string Hex(const unsigned char *bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; i++) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

bool IsNameCharacter(unsigned char c) { return c >= ' ' && c <= 'z'; }

}  // namespace

bool ReadName(const std::string &text, std::string *name, std::string *key, std::string *reason) {
  for (unsigned char c : text) {
    if (!IsNameCharacter(c)) {
      char why[96];
      std::snprintf(why, sizeof why, "a name holds only the characters from space to z, not 0x%02x", c);
      *reason = why;
      return false;
    }
  }
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    *reason = "a name needs at least one character that is not a space";
    return false;
  }
  // For "  Ace " first is 2 and the last such character is at 4, so 4 - 2 + 1 = 3 characters are
  // kept. The length limit applies to this, not to the text as sent.
  std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (trimmed.size() > NAME_MAX) {
    *reason = "a name has at most 9 characters";
    return false;
  }
  *name = trimmed;
  *key = trimmed;
  for (char &c : *key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return true;
}

std::string NewToken(void) {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return Hex(bytes, sizeof bytes);
}

std::string Sha256Hex(const std::string &bytes) {
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
  return Hex(hash, sizeof hash);
}

std::string TokenHash(const std::string &token) { return Sha256Hex(token); }

uint64_t NewWorldSeed(void) {
  uint64_t seed = 0;
  randombytes_buf(&seed, sizeof seed);
  // The shift clears the top bit, so the seed is at most 2^63 - 1 and keeps its value when the
  // store casts it to a signed number.
  return seed >> 1;
}

std::string DayOf(int64_t unixseconds) {
  std::time_t when = static_cast<std::time_t>(unixseconds);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  return text;
}

bool DayStart(const std::string &day, int64_t *unixseconds) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (day[i] < '0' || day[i] > '9') return false;
  std::tm utc{};
  // Only digits get this far, so stoi cannot throw.
  utc.tm_year = std::stoi(day.substr(0, 4)) - 1900;
  utc.tm_mon = std::stoi(day.substr(5, 2)) - 1;
  utc.tm_mday = std::stoi(day.substr(8, 2));
  if (utc.tm_year < 100) return false;
  std::time_t start = timegm(&utc);
  if (start == static_cast<std::time_t>(-1)) return false;
  // timegm takes 31 February as 3 March: only a real date reads back as given.
  if (DayOf(start) != day) return false;
  *unixseconds = start;
  return true;
}

uint32_t DaySeed(const std::string &secret, const std::string &day) {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(secret.data()), secret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(day.data()), day.size());
  crypto_auth_hmacsha256_final(&state, mac);
  uint64_t number = 0;
  // Runs from mac[7] down so that mac[0] ends up lowest, whatever the machine's byte order: bytes
  // 01 02 followed by six zeros give 0x0201 = 513.
  for (int i = 7; i >= 0; i--) number = (number << 8) | mac[i];
  return static_cast<uint32_t>(number % (static_cast<uint64_t>(level::kSeedMax) + 1));
}

int Percentile(int64_t rank, int64_t count) {
  if (count <= 0 || rank <= 0) return 100;
  // Adding count - 1 rounds the division up: for rank 12 of 340, (1200 + 339) / 340 = 4.
  int64_t percent = (100 * rank + count - 1) / count;
  return static_cast<int>(percent < 1 ? 1 : percent > 100 ? 100 : percent);
}

}  // namespace board
