// Reading the board's answers field by field, each held to its range.
#include "app/board_answers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/json_reader.h"
#include "core/run/run.h"

namespace {

// Turns the board's JSON answers, and the address of a board, into values the game can use, or
// into a reason why not. Each parser but ParseRunAnswer fills a local object through the small
// field readers, whose && chain stops at the first bad field, and copies it out only at the end,
// so a failure leaves the caller's object as it was. ParseRunAnswer instead always returns an
// answer, with its outcome and reason. Names in tables and the board's own messages pass through
// ShownBoardText before they are handed on.
const int64_t kIdMax = int64_t{1} << 53;
// The largest signed 32-bit value. Scores may be negative, down to -kScoreMax - 1.
const int64_t kScoreMax = 2147483647;
const size_t kReasonShown = 160;
// A table with more entries is refused whole, not cut short.
const size_t kTableMost = 100;

// Always false, so that a check can end in "return Fail(...)". why may be null when the caller
// wants no reason.
bool Fail(std::string *why, const std::string &text) {
  if (why) *why = text;
  return false;
}

// The casts here and below matter: the ctype functions are undefined for a negative char.
bool HostCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }
bool Ipv6Character(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }
// strchr also finds the terminating zero, so this relies on CheckBoardUrl having turned away
// control characters beforehand.
bool PathCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._~-", c); }

// Empty text passes; a caller that needs some content checks for that itself.
bool AllOf(const std::string &text, bool (*allowed)(char)) {
  for (char c : text)
    if (!allowed(c)) return false;
  return true;
}

bool AllDigits(const std::string &text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The port after a host: empty, or ":" and 1 to 65535.
bool ValidPort(const std::string &port) {
  if (port.empty()) return true;
  // Six characters are the colon and five digits, which keeps the number small enough for strtol.
  // A lone ":" fails because AllDigits refuses empty text; ":0" and ":65536" fail the range below.
  if (port[0] != ':' || port.size() > 6 || !AllDigits(port.substr(1))) return false;
  long value = std::strtol(port.c_str() + 1, nullptr, 10);
  return value >= 1 && value <= 65535;
}

// The host and port of an address: a name or IPv4 address, or an IPv6
// address in brackets.
bool ValidAuthority(const std::string &authority) {
  if (authority.empty()) return false;
  if (authority[0] == '[') {
    size_t close = authority.find(']');
    // At least two characters must stand between the brackets: in "[::]" the closing one is at 3
    // and passes, in "[a]" it is at 2 and does not.
    if (close == std::string::npos || close < 3) return false;
    return AllOf(authority.substr(1, close - 1), Ipv6Character) && ValidPort(authority.substr(close + 1));
  }
  // An IPv6 address without brackets fails here: "::1" leaves an empty host, and "fe80::1" leaves
  // the port "::1", which is not all digits.
  size_t colon = authority.find(':');
  std::string host = authority.substr(0, colon);
  std::string port = colon == std::string::npos ? "" : authority.substr(colon);
  return !host.empty() && AllOf(host, HostCharacter) && host.front() != '.' && host.front() != '-' &&
         ValidPort(port);
}

std::string Lower(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Seconds since 1970 of a UTC time written YYYY-MM-DD or
// YYYY-MM-DDTHH:MM:SSZ, when it is a real one.
bool UtcSeconds(const std::string &text, int64_t *seconds) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  bool dayonly = text.size() == 10;
  if (!dayonly && text.size() != 20) return false;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    bool digit = c >= '0' && c <= '9';
    // A day is held against the first ten characters of the shape only. The check comes before
    // sscanf, which by itself would let blanks and signs through.
    const char *shape = "dddd-dd-ddTdd:dd:ddZ";
    if (shape[i] == 'd' ? !digit : c != shape[i]) return false;
  }
  if (dayonly ? std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3
              : std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &y, &mo, &d, &h, &mi, &s, &used) != 6)
    return false;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm does not refuse a date that does not exist but carries it over: 2027-02-30 becomes 2
  // March.
  time_t t = timegm(&tm);
  std::tm back{};
  if (!gmtime_r(&t, &back)) return false;
  // Comparing the fields after the way there and back finds such a carry, and so also an hour of
  // 24 or a second of 60.
  if (back.tm_year != y - 1900 || back.tm_mon != mo - 1 || back.tm_mday != d || back.tm_hour != h ||
      back.tm_min != mi || back.tm_sec != s)
    return false;
  *seconds = static_cast<int64_t>(t);
  return true;
}

// A field of an object, held to its range; why names it when it is not.
bool Integer(const JsonValue &o, const char *key, int64_t min, int64_t max, int64_t *out, std::string *why) {
  // A value of the wrong kind and one out of range get the same reason, which names the bounds.
  // kIdMax, used for ids and counts, is 2 to the 53rd, up to which a double holds every whole
  // number exactly.
  if (JsonInteger(JsonMember(o, key), min, max, out)) return true;
  return Fail(why, std::string("no \"") + key + "\" from " + std::to_string(min) + " to " + std::to_string(max));
}

bool Text(const JsonValue &o, const char *key, size_t max, std::string *out, std::string *why) {
  if (JsonString(JsonMember(o, key), max, out)) return true;
  return Fail(why, std::string("no \"") + key + "\" as a string");
}

// An optional true or false: false when it is missing, a failure when it
// is something else.
bool Flag(const JsonValue &o, const char *key, bool *out, std::string *why) {
  const JsonValue *v = JsonMember(o, key);
  // Returns without writing *out, so the caller's initial value is the default and has to be set
  // beforehand.
  if (!v || v->kind == JSON_NULL) return true;
  if (v->kind != JSON_BOOL) return Fail(why, std::string("\"") + key + "\" is neither true nor false");
  *out = v->boolean;
  return true;
}

// An optional day: empty when it is missing or null.
bool OptionalDay(const JsonValue &o, const char *key, std::string *out, std::string *why) {
  const JsonValue *v = JsonMember(o, key);
  // Cleared first, so that a missing day does not leave an older one standing.
  out->clear();
  if (!v || v->kind == JSON_NULL) return true;
  if (!JsonString(v, 10, out) || !ValidBoardDay(*out)) return Fail(why, std::string("\"") + key + "\" is no day");
  return true;
}

bool Object(const std::string &body, JsonValue *value, std::string *why) {
  std::string reason;
  if (!ReadJson(body, value, &reason)) return Fail(why, "not JSON: " + reason);
  if (value->kind != JSON_OBJECT) return Fail(why, "not a JSON object");
  return true;
}

bool SeededCave(const JsonValue &o, const char *key, std::string *cave, uint32_t *seed, std::string *why) {
  bool seeded = false;
  if (!Text(o, key, 16, cave, why)) return false;
  // "classic" passes here with seed 0; ParseDaily, which needs a seeded cave, turns it away
  // itself.
  if (!ParseBoardCave(*cave, &seeded, seed)) return Fail(why, std::string("\"") + key + "\" is no cave");
  return true;
}

bool ReadEntry(const JsonValue &e, BoardEntry *entry, std::string *why) {
  std::string name;
  if (e.kind != JSON_OBJECT) return Fail(why, "an entry that is no object");
  if (!Integer(e, "rank", 1, kIdMax, &entry->rank, why) || !Integer(e, "player", 1, kIdMax, &entry->player, why) ||
      !Text(e, "name", 64, &name, why) || !Integer(e, "score", -kScoreMax - 1, kScoreMax, &entry->score, why) ||
      !Integer(e, "distance", 0, kScoreMax, &entry->distance, why) ||
      !Integer(e, "ticks", 0, RUN_MAX_TICKS, &entry->ticks, why) || !OptionalDay(e, "day", &entry->day, why) ||
      !Integer(e, "run", 1, kIdMax, &entry->run, why))
    return false;
  // A strange or long name is made fit to show and cut to nine characters, so it does not cost the
  // whole table. ParsePlayer is stricter and refuses such a name.
  entry->name = ShownBoardText(name, 9);
  return true;
}

bool ReadPlace(const JsonValue &o, BoardTable *table, std::string *why) {
  const JsonValue *player = JsonMember(o, "player");
  // No player is no failure: rank and percentile keep the values BoardTable starts with.
  if (!player || player->kind == JSON_NULL) return true;
  if (player->kind != JSON_OBJECT) return Fail(why, "\"player\" is no object");
  return Integer(*player, "rank", 1, kIdMax, &table->playerrank, why) &&
         Integer(*player, "percentile", 0, 100, &table->playerpercentile, why);
}

}  // namespace

bool CheckBoardUrl(const std::string &text, std::string *base, std::string *why) {
  if (text.empty()) return Fail(why, "it is empty");
  if (text.size() > BOARD_URL_MAX) return Fail(why, "it is longer than " + std::to_string(BOARD_URL_MAX) + " characters");
  // Where char is signed, bytes from 0x80 up are negative and caught by the first comparison;
  // where it is unsigned, by the second.
  for (char c : text)
    if (c <= ' ' || c >= 0x7f) return Fail(why, "it holds a blank or a character that is not plain ASCII");
  size_t mark = text.find("://");
  std::string scheme = Lower(text.substr(0, mark));
  // Without a "://" the scheme above is the whole text, so this has to be settled before mark + 3
  // is used.
  if (mark == std::string::npos || (scheme != "http" && scheme != "https"))
    return Fail(why, "a board's address begins with http:// or https://");
  std::string rest = text.substr(mark + 3);
  if (rest.find_first_of("?#") != std::string::npos) return Fail(why, "a board's address has no query or fragment");
  size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? "" : rest.substr(slash);
  // The characters allowed in a host and port leave out "@" anyway; testing for it first gives the
  // clearer reason.
  if (authority.find('@') != std::string::npos)
    return Fail(why, "it holds a user or a password, which a board needs none of");
  if (!ValidAuthority(authority)) return Fail(why, "its host or port is not one");
  // Scheme and host are then put in lower case while the path keeps its case and loses its closing
  // slashes: "/Api//" becomes "/Api", and "/" becomes nothing. One board thus has one spelling,
  // whichever way these were typed.
  if (!AllOf(path, PathCharacter)) return Fail(why, "its path holds characters other than letters, digits and /._~-");
  while (!path.empty() && path.back() == '/') path.pop_back();
  *base = scheme + "://" + Lower(authority) + path;
  return true;
}

bool ParseBoardCave(const std::string &id, bool *seeded, uint32_t *seed) {
  if (id == "classic") {
    *seeded = false;
    *seed = 0;
    return true;
  }
  // An id shorter than four characters simply compares unequal, so substr(4) below is reached only
  // when there are four to skip.
  if (id.compare(0, 4, "cave") != 0) return false;
  std::string digits = id.substr(4);
  // Eight digits at most fit in 32 bits. Leading zeros are refused so that a cave has a single id:
  // "cave0" and "cave7" are caves, "cave07" is not.
  if (!AllDigits(digits) || digits.size() > 8 || (digits.size() > 1 && digits[0] == '0')) return false;
  *seeded = true;
  *seed = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
  return true;
}

bool ValidBoardDay(const std::string &day) {
  int64_t seconds = 0;
  // The length test keeps out the longer form with a time, which UtcSeconds would take as well.
  return day.size() == 10 && UtcSeconds(day, &seconds);
}

bool ValidBoardToken(const std::string &token) {
  // 32 to 128 hexadecimal digits, in either case.
  if (token.size() < 32 || token.size() > 128) return false;
  for (char c : token)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool ValidBoardName(const std::string &name) {
  // One to nine characters with no blank at either end; a blank inside is allowed.
  if (name.empty() || name.size() > 9 || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name)
    if (c < ' ' || c > 'z') return false;
  return true;
}

std::string ShownBoardText(const std::string &text, size_t max) {
  std::string shown;
  // max counts the characters shown, not the bytes read: an accented letter of two bytes adds one
  // "?" and uses up one place.
  for (size_t i = 0; i < text.size() && shown.size() < max; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // A character of several bytes shows as one "?".
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) i++;
    }
    // Control characters and DEL become "?" too, as does the lead byte of a longer character.
    shown += c >= ' ' && c < 0x7f ? static_cast<char>(c) : '?';
  }
  return shown;
}

bool ParseDaily(const std::string &body, BoardDaily *daily, std::string *why) {
  JsonValue o;
  int64_t seed = 0, generator = 0;
  std::string ends;
  BoardDaily d;
  if (!Object(body, &o, why) || !Text(o, "day", 10, &d.day, why) || !SeededCave(o, "cave", &d.cave, &d.seed, why) ||
      !Integer(o, "seed", 0, 99999999, &seed, why) || !Integer(o, "generator", 1, 1000, &generator, why) ||
      !Flag(o, "ranked", &d.ranked, why))
    return false;
  if (!ValidBoardDay(d.day)) return Fail(why, "\"day\" is no day");
  // The seed comes twice and must agree: "cave42" goes with 42 only. The cast loses nothing, since
  // the value is at most 99999999.
  if (d.cave == "classic" || static_cast<uint32_t>(seed) != d.seed) return Fail(why, "\"seed\" is not its cave's");
  d.generator = static_cast<int>(generator);
  int64_t start = 0;
  // The result needs no check, because ValidBoardDay has just accepted the same text.
  UtcSeconds(d.day, &start);
  // By default the day ends 86400 seconds after it began, at the next midnight UTC.
  d.ends = start + 86400;
  // A missing "ends" keeps that default, while a string that is no time fails the answer.
  if (JsonString(JsonMember(o, "ends"), 20, &ends) && !UtcSeconds(ends, &d.ends)) return Fail(why, "\"ends\" is no time");
  *daily = d;
  return true;
}

bool ParsePlayer(const std::string &body, BoardPlayer *player, std::string *why) {
  JsonValue o;
  BoardPlayer p;
  if (!Object(body, &o, why) || !Integer(o, "player", 1, kIdMax, &p.id, why) || !Text(o, "name", 64, &p.name, why) ||
      !Text(o, "token", 128, &p.token, why))
    return false;
  if (!ValidBoardName(p.name)) return Fail(why, "\"name\" is no name of the game's");
  if (!ValidBoardToken(p.token)) return Fail(why, "\"token\" is no token");
  *player = p;
  return true;
}

bool ParseAttempt(const std::string &body, BoardAttempt *attempt, std::string *why) {
  JsonValue o;
  BoardAttempt a;
  std::string seed;
  uint32_t caveseed = 0;
  bool seeded = false;
  // The seed travels as a string of up to 20 digits, because a full 64-bit number is more than a
  // double can hold exactly.
  if (!Object(body, &o, why) || !Integer(o, "attempt", 1, kIdMax, &a.id, why) || !Text(o, "seed", 20, &seed, why) ||
      !Text(o, "cave", 16, &a.cave, why) || !OptionalDay(o, "day", &a.day, why) || !Flag(o, "first", &a.first, why))
    return false;
  if (!ParseBoardCave(a.cave, &seeded, &caveseed)) return Fail(why, "\"cave\" is no cave");
  // Between texts of equal length, comparing digits as text is comparing numbers, so
  // 18446744073709551616 is refused here. strtoull would otherwise turn it into the largest value.
  // Nineteen digits or fewer always fit.
  if (!AllDigits(seed) || (seed.size() == 20 && seed > "18446744073709551615"))
    return Fail(why, "\"seed\" is no seed in decimal");
  a.seed = std::strtoull(seed.c_str(), nullptr, 10);
  *attempt = a;
  return true;
}

bool ParseTable(const std::string &body, BoardTable *table, std::string *why) {
  JsonValue o;
  BoardTable t;
  bool seeded = false;
  uint32_t seed = 0;
  if (!Object(body, &o, why) || !Text(o, "cave", 16, &t.cave, why) || !Text(o, "board", 8, &t.board, why) ||
      !OptionalDay(o, "day", &t.day, why) || !Integer(o, "count", 0, kIdMax, &t.count, why) || !ReadPlace(o, &t, why))
    return false;
  if (!ParseBoardCave(t.cave, &seeded, &seed)) return Fail(why, "\"cave\" is no cave");
  if (t.board != "best" && t.board != "first" && t.board != "all") return Fail(why, "\"board\" is no table");
  const JsonValue *entries = JsonMember(o, "entries");
  if (!entries || entries->kind != JSON_ARRAY) return Fail(why, "no \"entries\" as an array");
  if (entries->items.size() > kTableMost) return Fail(why, "more entries than a table is asked for");
  for (const JsonValue &e : entries->items) {
    // The entry is filled in place; if it fails, the local table is dropped along with it.
    t.entries.emplace_back();
    if (!ReadEntry(e, &t.entries.back(), why)) return false;
  }
  *table = t;
  return true;
}

BoardRunAnswer ParseRunAnswer(int status, const std::string &body, const std::string &failure) {
  BoardRunAnswer a;
  JsonValue o;
  std::string why;
  // With status 0 the body is not looked at, and the caller's failure text becomes the reason.
  if (status == 0) {
    a.reason = failure;
    return a;
  }
  bool accepted = false;
  // The result is kept rather than acted on, since an error answer need not be JSON and still gets
  // a reason at the end.
  bool read = Object(body, &o, &why) && Flag(o, "accepted", &accepted, &why);
  if (status == 200 && read && accepted) {
    // "of" has to be read before "rank", as it is the upper bound for it: with 3 runs a rank of 4
    // makes the answer unreadable.
    if (Integer(o, "run", 1, kIdMax, &a.run, &why) && Integer(o, "of", 1, kIdMax, &a.of, &why) &&
        Integer(o, "rank", 1, a.of, &a.rank, &why) && Integer(o, "percentile", 0, 100, &a.percentile, &why) &&
        Text(o, "board", 8, &a.board, &why) && Flag(o, "again", &a.again, &why)) {
      // Set only after every field has been read, so an answer that breaks off half-way is not
      // taken for a ranked run.
      a.outcome = RUN_RANKED;
      return a;
    }
    a.reason = "the board's answer cannot be read: " + why;
    return a;
  }
  std::string reason;
  // 408 (timeout) and 429 (too many requests) say nothing about the run itself, so they do not
  // count as its refusal.
  bool refusal = status >= 400 && status <= 499 && status != 408 && status != 429;
  // Flag lets a missing "accepted" pass as false, so its presence is asked for separately. Without
  // it, or without a reason, an error is not taken as a verdict on the run.
  if (refusal && read && JsonMember(o, "accepted") && !accepted && JsonString(JsonMember(o, "reason"), 1024, &reason)) {
    a.outcome = RUN_REFUSED;
    a.reason = ShownBoardText(reason, kReasonShown);
    return a;
  }
  a.reason = BoardErrorText(status, body);
  return a;
}

std::string BoardErrorText(int status, const std::string &body) {
  JsonValue o;
  std::string error;
  // An empty "error" is passed over, so that the status is shown instead of a blank message.
  if (ReadJson(body, &o, nullptr) && JsonString(JsonMember(o, "error"), 1024, &error) && !error.empty())
    return ShownBoardText(error, kReasonShown);
  return "the board answered " + std::to_string(status);
}
