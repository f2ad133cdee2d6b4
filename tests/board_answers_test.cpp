// What the game takes from a board: its address, and each answer held to
// its range, a broken or hostile one refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "app/board_answers.h"

namespace {

TEST(BoardUrl, TakesHttpAndHttpsAddressesOnly) {
  const struct {
    const char *text;
    const char *base;  // nullptr: refused
  } cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"HTTPS://Board.Example.org/", "https://board.example.org"},
      {"https://board.example.org/vortana//", "https://board.example.org/vortana"},
      {"http://[::1]:8080/v", "http://[::1]:8080/v"},
      {"http://localhost", "http://localhost"},
      {"ftp://board.example.org", nullptr},
      {"file:///etc/passwd", nullptr},
      {"board.example.org", nullptr},
      {"http://", nullptr},
      {"http:///path", nullptr},
      {"http://user:secret@board.example.org", nullptr},
      {"http://board.example.org/?token=x", nullptr},
      {"http://board.example.org/#top", nullptr},
      {"http://board.example.org:0", nullptr},
      {"http://board.example.org:65536", nullptr},
      {"http://board.example.org:80a", nullptr},
      {"http://board.example.org/a b", nullptr},
      {"http://board.example.org/$(reboot)", nullptr},
      {"http://board.example.org/`id`", nullptr},
      {"http://board.example.org/a;b", nullptr},
      {"http://board.example.org/%2e%2e", nullptr},
      {"http://bo\nard", nullptr},
      {"http://b\xC3\xA9.org", nullptr},
      {"http://-board", nullptr},
      {"http://[::1", nullptr},
      {"", nullptr},
  };
  for (const auto &c : cases) {
    std::string base = "unchanged", why;
    bool taken = CheckBoardUrl(c.text, &base, &why);
    EXPECT_EQ(taken, c.base != nullptr) << c.text << ": " << why;
    if (c.base) {
      EXPECT_EQ(base, c.base);
    }
    if (!c.base) {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
  std::string base, why;
  EXPECT_FALSE(CheckBoardUrl("http://a.org/" + std::string(BOARD_URL_MAX, 'x'), &base, &why));
}

TEST(BoardFields, CavesDaysNamesAndTokens) {
  bool seeded = true;
  uint32_t seed = 7;
  EXPECT_TRUE(ParseBoardCave("classic", &seeded, &seed));
  EXPECT_FALSE(seeded);
  EXPECT_TRUE(ParseBoardCave("cave99999999", &seeded, &seed));
  EXPECT_EQ(seed, 99999999u);
  EXPECT_TRUE(ParseBoardCave("cave0", &seeded, &seed));
  for (const char *bad : {"cave", "cave012", "cave123456789", "cave12a", "Cave1", "cave-1", "../x", ""})
    EXPECT_FALSE(ParseBoardCave(bad, &seeded, &seed)) << bad;

  EXPECT_TRUE(ValidBoardDay("2027-01-05"));
  EXPECT_TRUE(ValidBoardDay("2028-02-29"));
  for (const char *bad : {"2027-02-29", "2027-13-01", "2027-1-05", "20270105", "2027-01-05T00:00:00Z", ""})
    EXPECT_FALSE(ValidBoardDay(bad)) << bad;

  EXPECT_TRUE(ValidBoardName("ACE"));
  EXPECT_TRUE(ValidBoardName("K 9"));
  EXPECT_TRUE(ValidBoardName("a%s\"\\z"));
  for (const char *bad : {"", " ACE", "ACE ", "TENLETTERS", "{}", "a\tb"})
    EXPECT_FALSE(ValidBoardName(bad)) << bad;

  EXPECT_TRUE(ValidBoardToken(std::string(64, 'f')));
  EXPECT_FALSE(ValidBoardToken(std::string(31, 'a')));
  EXPECT_FALSE(ValidBoardToken(std::string(63, 'a') + "\n"));
  EXPECT_FALSE(ValidBoardToken(std::string(63, 'a') + "g"));

  EXPECT_EQ(ShownBoardText("refused: \x1b[31mred\n", 100), "refused: ?[31mred?");
  EXPECT_EQ(ShownBoardText("caf\xC3\xA9!", 100), "caf?!");
  EXPECT_EQ(ShownBoardText(std::string(500, 'x'), 40).size(), 40u);
}

TEST(BoardAnswers, TheDaysCave) {
  BoardDaily d;
  std::string why;
  ASSERT_TRUE(ParseDaily("{\"day\": \"2027-01-05\", \"cave\": \"cave12345678\", \"seed\": 12345678, "
                         "\"generator\": 2, \"ranked\": true, \"ends\": \"2027-01-06T00:00:00Z\", \"more\": [1]}",
                         &d, &why))
      << why;
  EXPECT_EQ(d.day, "2027-01-05");
  EXPECT_EQ(d.cave, "cave12345678");
  EXPECT_EQ(d.seed, 12345678u);
  EXPECT_EQ(d.generator, 2);
  EXPECT_TRUE(d.ranked);
  EXPECT_EQ(d.ends, 1799193600);
  ASSERT_TRUE(ParseDaily("{\"day\": \"2027-01-05\", \"cave\": \"cave7\", \"seed\": 7, \"generator\": 1}", &d, &why));
  EXPECT_EQ(d.ends, 1799193600) << "without \"ends\" the day ends at its midnight";
  const char *bad[] = {
      "{\"day\": \"2027-01-05\", \"cave\": \"cave7\", \"seed\": 8, \"generator\": 1}",
      "{\"day\": \"2027-01-05\", \"cave\": \"classic\", \"seed\": 0, \"generator\": 1}",
      "{\"day\": \"2027-01-05\", \"cave\": \"cave7/../x\", \"seed\": 7, \"generator\": 1}",
      "{\"day\": \"yesterday\", \"cave\": \"cave7\", \"seed\": 7, \"generator\": 1}",
      "{\"day\": \"2027-01-05\", \"cave\": \"cave7\", \"seed\": 7, \"generator\": 0}",
      "{\"day\": \"2027-01-05\", \"cave\": \"cave7\", \"seed\": \"7\", \"generator\": 1}",
      "{\"day\": \"2027-01-05\", \"cave\": \"cave7\", \"seed\": 7, \"generator\": 1, \"ends\": \"soon\"}",
      "{\"day\": \"2027-01-05\", \"cave\": \"cave7\", \"seed\": 7, \"generator\": 1, \"ranked\": 1}",
      "[]",
      "<html>busy</html>",
      "",
  };
  for (const char *body : bad) {
    EXPECT_FALSE(ParseDaily(body, &d, &why)) << body;
    EXPECT_FALSE(why.empty()) << body;
  }
}

TEST(BoardAnswers, PlayersAndAttempts) {
  BoardPlayer p;
  std::string why, token(64, 'a');
  ASSERT_TRUE(ParsePlayer("{\"player\": 17, \"name\": \"ACE\", \"token\": \"" + token + "\"}", &p, &why)) << why;
  EXPECT_EQ(p.id, 17);
  EXPECT_EQ(p.token, token);
  EXPECT_FALSE(ParsePlayer("{\"player\": 17, \"name\": \"ACE\", \"token\": \"abc\\r\\nX: y\"}", &p, &why))
      << "a token that would break its header";
  EXPECT_FALSE(ParsePlayer("{\"player\": 0, \"name\": \"ACE\", \"token\": \"" + token + "\"}", &p, &why));
  EXPECT_FALSE(ParsePlayer("{\"player\": 17, \"name\": \"\\u0001\", \"token\": \"" + token + "\"}", &p, &why));

  BoardAttempt a;
  ASSERT_TRUE(ParseAttempt("{\"attempt\": 4711, \"seed\": \"18446744073709551615\", \"cave\": \"cave7\", "
                           "\"day\": \"2027-01-05\", \"first\": true}",
                           &a, &why))
      << why;
  EXPECT_EQ(a.seed, UINT64_MAX);
  EXPECT_EQ(a.day, "2027-01-05");
  EXPECT_TRUE(a.first);
  ASSERT_TRUE(ParseAttempt("{\"attempt\": 1, \"seed\": \"0\", \"cave\": \"classic\", \"day\": null}", &a, &why));
  EXPECT_EQ(a.day, "");
  EXPECT_FALSE(a.first);
  for (const char *bad : {"{\"attempt\": 1, \"seed\": \"18446744073709551616\", \"cave\": \"cave7\"}",
                          "{\"attempt\": 1, \"seed\": 6150418851386915330, \"cave\": \"cave7\"}",
                          "{\"attempt\": 1, \"seed\": \"-1\", \"cave\": \"cave7\"}",
                          "{\"attempt\": 1, \"seed\": \"\", \"cave\": \"cave7\"}",
                          "{\"attempt\": 1, \"seed\": \"5\", \"cave\": \"elsewhere\"}",
                          "{\"attempt\": 1, \"seed\": \"5\", \"cave\": \"cave7\", \"day\": 5}"})
    EXPECT_FALSE(ParseAttempt(bad, &a, &why)) << bad;
}

TEST(BoardAnswers, WhatBecameOfARun) {
  const std::string ranked =
      "{\"accepted\": true, \"run\": 90210, \"cave\": \"cave7\", \"score\": 22752, \"board\": \"best\","
      " \"tables\": {\"best\": {\"rank\": 12, \"of\": 340, \"percentile\": 4}}, \"rank\": 12, \"of\": 340,"
      " \"percentile\": 4, \"day\": \"2027-01-05\"}";
  const struct {
    int status;
    std::string body;
    BoardRunOutcome outcome;
    const char *reason;  // a part of the reason
  } cases[] = {
      {200, ranked, RUN_RANKED, ""},
      {422, "{\"accepted\": false, \"reason\": \"does not fly to its recorded result: score\"}", RUN_REFUSED,
       "does not fly"},
      {409, "{\"accepted\": false, \"reason\": \"its seed was already used, by run 3\"}", RUN_REFUSED, "already used"},
      {401, "{\"accepted\": false, \"reason\": \"no token\"}", RUN_REFUSED, "no token"},
      {503, "{\"accepted\": false, \"reason\": \"busy\"}", RUN_UNSENT, "503"},
      {429, "{\"accepted\": false, \"reason\": \"too many\"}", RUN_UNSENT, "429"},
      {408, "{\"accepted\": false, \"reason\": \"too slow\"}", RUN_UNSENT, "408"},
      {404, "<html>not found</html>", RUN_UNSENT, "404"},
      {413, "{\"error\": \"too large\"}", RUN_UNSENT, "too large"},
      {200, "{\"accepted\": true}", RUN_UNSENT, "cannot be read"},
      {200, "{\"accepted\": true, \"run\": 1, \"rank\": 5, \"of\": 4, \"percentile\": 100, \"board\": \"best\"}",
       RUN_UNSENT, "cannot be read"},
      {200, "garbage", RUN_UNSENT, "200"},
      {0, "", RUN_UNSENT, "timed out"},
  };
  for (const auto &c : cases) {
    BoardRunAnswer a = ParseRunAnswer(c.status, c.body, "Operation timed out");
    EXPECT_EQ(a.outcome, c.outcome) << c.status << " " << c.body;
    EXPECT_NE(a.reason.find(c.reason), std::string::npos) << c.status << " " << c.body << ": " << a.reason;
  }
  BoardRunAnswer a = ParseRunAnswer(200, ranked, "");
  EXPECT_EQ(a.rank, 12);
  EXPECT_EQ(a.of, 340);
  EXPECT_EQ(a.percentile, 4);
  EXPECT_EQ(a.run, 90210);
  EXPECT_FALSE(a.again);
  std::string again = ranked;
  again.insert(1, "\"again\": true, ");
  EXPECT_TRUE(ParseRunAnswer(200, again, "").again);
  BoardRunAnswer control =
      ParseRunAnswer(422, "{\"accepted\": false, \"reason\": \"evil\\u001b[2J" + std::string(400, 'x') + "\"}", "");
  EXPECT_EQ(control.reason.find('\x1b'), std::string::npos);
  EXPECT_LE(control.reason.size(), 160u);
}

TEST(BoardAnswers, WorldTables) {
  const std::string entry = "{\"rank\": 11, \"player\": 5, \"name\": \"ZED\", \"score\": 23000, \"distance\": 22400,"
                            " \"ticks\": 2800, \"day\": \"2027-01-05\", \"run\": 90001}";
  BoardTable t;
  std::string why;
  ASSERT_TRUE(ParseTable("{\"cave\": \"cave7\", \"board\": \"best\", \"day\": \"2027-01-05\", \"count\": 340,"
                         " \"entries\": [" + entry + "], \"player\": {\"player\": 17, \"rank\": 12, \"percentile\": 4}}",
                         &t, &why))
      << why;
  ASSERT_EQ(t.entries.size(), 1u);
  EXPECT_EQ(t.entries[0].name, "ZED");
  EXPECT_EQ(t.entries[0].run, 90001);
  EXPECT_EQ(t.playerrank, 12);
  EXPECT_EQ(t.playerpercentile, 4);
  ASSERT_TRUE(ParseTable("{\"cave\": \"cave7\", \"board\": \"all\", \"day\": null, \"count\": 0, \"entries\": [],"
                         " \"player\": null}",
                         &t, &why))
      << why;
  EXPECT_EQ(t.playerrank, 0);
  ASSERT_TRUE(ParseTable("{\"cave\": \"cave7\", \"board\": \"all\", \"count\": 1, \"entries\": [" +
                             std::string(entry).replace(entry.find("ZED"), 3, "\\u001b[2J\\u00e9vil name") + "]}",
                         &t, &why));
  EXPECT_EQ(t.entries[0].name, "?[2J?vil ") << "a name to show is cut to printable characters and nine places";

  std::string many = "{\"cave\": \"cave7\", \"board\": \"best\", \"count\": 101, \"entries\": [";
  for (int i = 0; i < 101; i++) many += (i ? "," : "") + entry;
  EXPECT_FALSE(ParseTable(many + "]}", &t, &why)) << "more entries than asked for";
  const std::string bad[] = {
      "{\"cave\": \"cave7\", \"board\": \"worst\", \"count\": 0, \"entries\": []}",
      "{\"cave\": \"cave7\", \"board\": \"best\", \"count\": -1, \"entries\": []}",
      "{\"cave\": \"cave7\", \"board\": \"best\", \"count\": 1, \"entries\": {}}",
      "{\"cave\": \"cave7\", \"board\": \"best\", \"count\": 1, \"entries\": [5]}",
      "{\"cave\": \"cave7\", \"board\": \"best\", \"count\": 1, \"entries\": [" +
          std::string(entry).replace(entry.find("90001"), 5, "0") + "]}",
      "{\"cave\": \"cave7\", \"board\": \"best\", \"count\": 1, \"entries\": [" +
          std::string(entry).replace(entry.find("23000"), 5, "99999999999") + "]}",
      "{\"cave\": \"cave7\", \"board\": \"best\", \"count\": 1, \"entries\": [], \"player\": {\"rank\": 0}}",
  };
  for (const std::string &body : bad) {
    EXPECT_FALSE(ParseTable(body, &t, &why)) << body;
  }
}

TEST(BoardAnswers, ErrorsSayWhatTheBoardSaid) {
  EXPECT_EQ(BoardErrorText(409, "{\"error\": \"the name ACE is taken\"}"), "the name ACE is taken");
  EXPECT_EQ(BoardErrorText(502, "<html>Bad Gateway</html>"), "the board answered 502");
  EXPECT_EQ(BoardErrorText(400, "{\"error\": \"\\u0007bell\"}"), "?bell");
}

}  // namespace
