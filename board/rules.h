// The board's rules that need no store: players' names, tokens, days and
// their caves, the seeds of attempts, and ranks as percentiles.
#ifndef VORTANA_BOARD_RULES_H
#define VORTANA_BOARD_RULES_H

#include <cstdint>
#include <string>

namespace board {

// The names the game's name entry types: 1 to 9 characters from space to
// "z". The game pads a name with spaces, so spaces at either end are not
// part of it. The key, the name in lower case, is what must be unique: "Ace"
// and "ACE" are one name. False with a reason for anything else.
enum { NAME_MAX = 9 };
bool ReadName(const std::string &text, std::string *name, std::string *key, std::string *reason);

// A new token: 32 random bytes in hexadecimal. Only its hash is stored.
std::string NewToken(void);
// SHA-256 of the bytes, in lower-case hexadecimal: a token's as it is
// stored, and a run file's.
std::string Sha256Hex(const std::string &bytes);
// SHA-256 of the token, in hexadecimal.
std::string TokenHash(const std::string &token);

// A new seed for the world of an attempt: 63 random bits, so that it is a
// positive 64-bit integer in every store.
uint64_t NewWorldSeed(void);

// Days are UTC dates, "YYYY-MM-DD"; a day begins at 00:00 UTC.
std::string DayOf(int64_t unixseconds);
// The start of a day in seconds since 1970, or false for anything but a
// real date from 2000-01-01 to 9999-12-31 written exactly so.
bool DayStart(const std::string &day, int64_t *unixseconds);

// The secret the days' caves are derived from: at least kSecretMinBytes.
enum { SECRET_MIN_BYTES = 32 };
// The day's cave seed: HMAC-SHA-256 of the day under the secret, its first
// eight bytes as a little-endian number, modulo CAVE_SEED_MAX + 1.
uint32_t DaySeed(const std::string &secret, const std::string &day);

// How far up a table rank of count is, in whole percent rounded up: rank 12
// of 340 is the top 4 %.
int Percentile(int64_t rank, int64_t count);

}  // namespace board

#endif
