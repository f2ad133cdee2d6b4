// Names, days, the day's seed, percentiles and cave ids.
#include <gtest/gtest.h>

#include "caves.h"
#include "rules.h"

namespace board {
namespace {

// Table rows and fixed values pin down the board's rules as exact results: how a name is cleaned
// and keyed, which days exist, what range a day's seed keeps to, how a percentile rounds and which
// cave ids are read. A refused name must also give a reason.
struct NameCase {
  const char *text, *name, *key;  // name null: refused
};

TEST(BoardRules, NamesOfTheGamesAlphabet) {
  // Outer spaces are cut and inner ones kept, and the key is the name in lower case, so "ACE" and
  // "Ace" share the key "ace". Nine characters pass and ten do not; "{", just after "z" in ASCII,
  // is refused.
  const NameCase cases[] = {
      {"ACE", "ACE", "ace"},           {"Ace", "Ace", "ace"},
      {"ACE      ", "ACE", "ace"},     {"  A B  ", "A B", "a b"},
      {"123456789", "123456789", "123456789"},
      {"x/[]^_`@!", "x/[]^_`@!", "x/[]^_`@!"},
      {"z", "z", "z"},                 {"", nullptr, nullptr},
      {"         ", nullptr, nullptr}, {"ABCDEFGHIJ", nullptr, nullptr},
      {"A{B", nullptr, nullptr},       {"A~", nullptr, nullptr},
      {"A\tB", nullptr, nullptr},      {"\xc3\xa9", nullptr, nullptr},
  };
  for (const NameCase &c : cases) {
    std::string name, key, reason;
    bool read = ReadName(c.text, &name, &key, &reason);
    EXPECT_EQ(read, c.name != nullptr) << "\"" << c.text << "\": " << reason;
    // A refused row has no name or key to compare, and its null pointers must not reach the string
    // checks below.
    if (!read || !c.name) {
      EXPECT_FALSE(reason.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(key, c.key);
  }
}

TEST(BoardRules, DaysAreRealUtcDates) {
  int64_t start = 0;
  ASSERT_TRUE(DayStart("2027-01-05", &start));
  EXPECT_EQ(start, 1799107200);
  EXPECT_EQ(DayOf(start), "2027-01-05");
  // A day holds 86400 seconds, so start + 86399 is its last one.
  EXPECT_EQ(DayOf(start + 86399), "2027-01-05");
  EXPECT_EQ(DayOf(start + 86400), "2027-01-06");
  EXPECT_TRUE(DayStart("2028-02-29", &start));
  // 2027 is no leap year, hence no 29 February. 1999-12-31 is a real date but still refused, and
  // so is a trailing space.
  for (const char *bad : {"2027-02-29", "2027-02-30", "2027-13-01", "2027-1-05", "27-01-05", "1999-12-31",
                          "2027-01-05 ", "2027/01/05", "abcd-ef-gh", ""})
    EXPECT_FALSE(DayStart(bad, &start)) << bad;
}

TEST(BoardRules, TheDaysSeedComesFromTheSecretAndTheDay) {
  const std::string secret(32, 's'), other(32, 't');
  uint32_t seed = DaySeed(secret, "2027-01-05");
  EXPECT_EQ(seed, DaySeed(secret, "2027-01-05"));
  EXPECT_NE(seed, DaySeed(secret, "2027-01-06"));
  EXPECT_NE(seed, DaySeed(other, "2027-01-05"));
  EXPECT_NE(seed, 20270105u) << "the day's seed is not the date";
  // The seed stays within eight digits, the same top as the largest id read below, cave99999999.
  for (int d = 1; d <= 28; d++) {
    char day[16];
    std::snprintf(day, sizeof day, "2027-02-%02d", d);
    EXPECT_LE(DaySeed(secret, day), 99999999u) << day;
  }
}

TEST(BoardRules, PercentilesRoundUp) {
  // Each row is a place, the total and the percentile: 12 of 340 is 3.53, which becomes 4, while 1
  // of 2 is exactly 50 and stays.
  const int64_t cases[][3] = {{12, 340, 4}, {1, 340, 1}, {340, 340, 100}, {1, 1, 100},
                              {1, 2, 50},   {2, 3, 67},  {1, 1000000, 1}};
  for (const auto &c : cases) EXPECT_EQ(Percentile(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

TEST(BoardRules, CaveIdsAreExact) {
  const char *good[] = {"classic", "cave0", "cave7", "cave12345678", "cave99999999"};
  for (const char *id : good) {
    Cave cave;
    ASSERT_TRUE(ParseCave(id, &cave)) << id;
    EXPECT_EQ(CaveId(cave), id);
  }
  // One cave has one spelling, so leading zeros are refused. 4294967297 is 2^32 + 1 and would wrap
  // to 1 in 32 bits; the twenty nines overflow even 64.
  const char *bad[] = {"", "Classic", "cave", "cave00", "cave012", "cave100000000", "cave-1", "cave1a",
                       "cave 1", "CAVE1", "cave4294967297", "cave99999999999999999999"};
  for (const char *id : bad) {
    Cave cave;
    EXPECT_FALSE(ParseCave(id, &cave)) << id;
  }
}

}  // namespace
}  // namespace board
