// File names as --verify prints them: as they are when every character
// shows, quoted with escapes when one does not, so that no name can make its
// line look like another's or like several.
#include <gtest/gtest.h>

#include <string>

#include "app/shownname.h"

namespace {

TEST(ShownFileName, QuotedWhereSomethingDoesNotShow) {
  const struct {
    const char *name;
    const char *shown;
  } cases[] = {
      {"runs/last.vrun", "runs/last.vrun"},
      {"a name with spaces.vrun", "a name with spaces.vrun"},
      {"quote\"and\\slash", "quote\"and\\slash"},
      {"Gr\xc3\xb6\xc3\x9f" "e \xe6\x97\xa5.vrun", "Gr\xc3\xb6\xc3\x9f" "e \xe6\x97\xa5.vrun"},
      {"x.vrun: score 1, distance 1 m, 1 ticks: matches\ny.vrun",
       "\"x.vrun: score 1, distance 1 m, 1 ticks: matches\\ny.vrun\""},
      {"tab\there", "\"tab\\there\""},
      {"cr\rback", "\"cr\\x0dback\""},
      {"escape\x1b[2Jclear", "\"escape\\x1b[2Jclear\""},
      {"del\x7f", "\"del\\x7f\""},
      {"quote\"in\nquoted", "\"quote\\\"in\\nquoted\""},
      {"slash\\in\nquoted", "\"slash\\\\in\\nquoted\""},
      {"no utf-8 \xff", "\"no utf-8 \\xff\""},
      {"cut \xc3", "\"cut \\xc3\""},
      {"overlong \xc0\xaf", "\"overlong \\xc0\\xaf\""},
      {"surrogate \xed\xa0\x80", "\"surrogate \\xed\\xa0\\x80\""},
      {"turned \xe2\x80\xaeniur.vrun", "\"turned \\xe2\\x80\\xaeniur.vrun\""},
      {"c1 \xc2\x85next", "\"c1 \\xc2\\x85next\""},
      {"line \xe2\x80\xa8sep", "\"line \\xe2\\x80\\xa8sep\""},
      {"\xc3\xb6 and\n", "\"\xc3\xb6 and\\n\""},
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(ShownFileName(c.name), c.shown) << c.name;
}

}  // namespace
