// The bounded JSON reader: what it reads, what it refuses and the limits
// that keep a hostile answer from costing more than its bytes.
#include <gtest/gtest.h>

#include <string>

#include "app/json_reader.h"

namespace {

// One text and whether the reader should accept it.
struct Case {
  const char *text;
  bool read;
};

TEST(JsonReader, ReadsValidTextsAndRefusesMalformedOnes) {
  const Case cases[] = {
      {"{}", true},
      {" [ ] ", true},
      {"{\"a\": [1, -2, 3.5, 1e3, true, false, null, \"x\"]}", true},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\"", true},
      {"\"\\ud83d\\ude00\"", true},
      {"0", true},
      {"-0", true},
      {"", false},
      {"   ", false},
      {"{", false},
      {"[1,]", false},
      {"{\"a\":1,}", false},
      {"{\"a\" 1}", false},
      {"{a: 1}", false},
      {"[1 2]", false},
      {"01", false},
      {"1.", false},
      {"-", false},
      {"1e", false},
      {".5", false},
      {"tru", false},
      {"nul", false},
      {"\"open", false},
      {"\"a\nb\"", false},
      {"\"\\x\"", false},
      {"\"\\u12\"", false},
      {"\"\\ud83d\"", false},
      {"\"\\ude00\"", false},
      {"\"\\ud83d\\u0041\"", false},
      {"{} {}", false},
      {"[1] x", false},
      {"\x01", false},
      {"NaN", false},
  };
  for (const Case &c : cases) {
    JsonValue v;
    std::string why;
    EXPECT_EQ(ReadJson(c.text, &v, &why), c.read) << c.text;
    // A reason is asked for only on refusal. What the reader leaves in why after a success is not
    // checked.
    if (!c.read) {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
}

TEST(JsonReader, HoldsValuesAsWritten) {
  JsonValue v;
  std::string why;
  ASSERT_TRUE(ReadJson("{\"n\": -42, \"s\": \"a\\u00e9\\ud83d\\ude00\", \"b\": true, \"z\": null,"
                       " \"f\": 2.5, \"a\": [1, {\"k\": \"v\"}], \"n\": 7}",
                       &v, &why))
      << why;
  int64_t n = 0;
  // The key n is in the text twice, as -42 and at the end as 7. Both lie within -100 to 100, so
  // only the value tells which one was found.
  EXPECT_TRUE(JsonInteger(JsonMember(v, "n"), -100, 100, &n));
  EXPECT_EQ(n, -42) << "the first of a key given twice";
  std::string s;
  EXPECT_TRUE(JsonString(JsonMember(v, "s"), 16, &s));
  EXPECT_EQ(s, "a\xC3\xA9\xF0\x9F\x98\x80");
  // The string is three characters but 7 bytes long, so a limit of 3 that counted characters would
  // let it through.
  EXPECT_FALSE(JsonString(JsonMember(v, "s"), 3, &s)) << "longer than asked for";
  EXPECT_TRUE(JsonMember(v, "b")->boolean);
  EXPECT_EQ(JsonMember(v, "z")->kind, JSON_NULL);
  EXPECT_FALSE(JsonInteger(JsonMember(v, "f"), -100, 100, &n)) << "2.5 is no integer";
  EXPECT_FALSE(JsonInteger(JsonMember(v, "s"), -100, 100, &n));
  // The result for a missing key goes straight into JsonInteger, which returns false, so callers
  // can chain the two without a check between them.
  EXPECT_FALSE(JsonInteger(JsonMember(v, "missing"), -100, 100, &n));
  EXPECT_FALSE(JsonInteger(JsonMember(v, "n"), 0, 100, &n)) << "out of its range";
  const JsonValue *a = JsonMember(v, "a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->items.size(), 2u);
  EXPECT_EQ(JsonMember(a->items[1], "k")->text, "v");
  // The array's second item does have a key k, but the lookup does not search inside items.
  EXPECT_EQ(JsonMember(*a, "k"), nullptr) << "an array has no members";
}

TEST(JsonReader, IntegersFitSixtyFourBitsOrAreNone) {
  // One step beyond either end of int64_t is still a valid number, only not an integral one.
  // 18446744073709551616 is 2^64, which would wrap to 0 in 64 bits and look like a small integer.
  // 1e2 is 100 in value but is written with an exponent, and that does not count as integral.
  const struct {
    const char *text;
    bool integral;
    int64_t value;
  } cases[] = {
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"18446744073709551616", false, 0},
      {"123456789012345678901234567890", false, 0},
      {"1e2", false, 0},
  };
  for (const auto &c : cases) {
    JsonValue v;
    // The reason may be left out by passing a null pointer.
    ASSERT_TRUE(ReadJson(c.text, &v, nullptr)) << c.text;
    EXPECT_EQ(v.kind, JSON_NUMBER);
    EXPECT_EQ(v.integral, c.integral) << c.text;
    // The integer is compared only where integral is set; the 0 in the other rows is never looked
    // at.
    if (c.integral) {
      EXPECT_EQ(v.integer, c.value) << c.text;
    }
  }
}

// Deep nesting, many values and long strings are refused at their limits,
// however many bytes follow: a body of a million brackets costs no
// recursion beyond the depth limit.
TEST(JsonReader, RefusesWhatGoesBeyondItsLimits) {
  // The texts below are built from the default limits, so the test follows them when they change.
  JsonLimits limits;
  JsonValue v;
  std::string why;
  // Nested exactly as deep as allowed. The one pair of brackets added afterwards is the first
  // level too many.
  std::string deep(limits.depth, '[');
  deep += std::string(limits.depth, ']');
  EXPECT_TRUE(ReadJson(deep, &v, &why)) << why;
  EXPECT_FALSE(ReadJson("[" + deep + "]", &v, &why));
  EXPECT_NE(why.find("nested"), std::string::npos) << why;
  EXPECT_FALSE(ReadJson(std::string(1000000, '['), &v, &why));
  EXPECT_FALSE(ReadJson(std::string(1000000, '{'), &v, &why));

  std::string many = "[";
  // With a limit of 3 this would make [0,0,0], which is four values as the array counts too.
  // Dropping the last two characters, ",0", leaves [0,0], exactly three.
  for (size_t i = 0; i < limits.values; i++) many += i ? ",0" : "0";
  EXPECT_FALSE(ReadJson(many + "]", &v, &why)) << "the array and its values are one more than the limit";
  EXPECT_NE(why.find("more values"), std::string::npos) << why;
  EXPECT_TRUE(ReadJson(many.substr(0, many.size() - 2) + "]", &v, &why)) << why;

  std::string longest = "\"" + std::string(limits.stringbytes, 'x') + "\"";
  EXPECT_TRUE(ReadJson(longest, &v, &why)) << why;
  // Puts one more x behind the opening quote, so the content is one byte over the limit. The
  // quotes themselves do not count, or the text before would have been refused.
  EXPECT_FALSE(ReadJson("\"x" + longest.substr(1), &v, &why));
  EXPECT_FALSE(ReadJson("{\"" + std::string(limits.stringbytes + 1, 'k') + "\": 1}", &v, &why))
      << "keys are strings too";
}

TEST(JsonReader, QuotesWhatMustBeEscaped) {
  // The length 5 keeps the zero byte and the x behind it, which a plain C string would lose. The
  // last text looks like a printf format and has to come back unchanged.
  const std::string texts[] = {"ACE", "a\"b", "back\\slash", "tab\there", std::string("nul\0x", 5), "%s %n"};
  for (const std::string &text : texts) {
    JsonValue v;
    std::string why;
    // Checked by reading back: the reader refuses a bare control character inside a string, so the
    // tab and the zero byte pass only if JsonQuoted has escaped them.
    ASSERT_TRUE(ReadJson(JsonQuoted(text), &v, &why)) << JsonQuoted(text) << ": " << why;
    EXPECT_EQ(v.text, text);
  }
}

}  // namespace
