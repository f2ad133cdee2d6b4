// A reader of JSON texts from the network, bounded in every way an answer
// could be hostile: its depth, its number of values and the length of its
// strings are limited, so that no answer can make the reader recurse
// without end or allocate without end. It reads what the board's answers
// hold: objects, arrays, strings, whole numbers, true, false and null;
// numbers with a fraction or an exponent are read but held as no integer.
//
// Callers: the board client's answers (board_answers.cpp), the tests.
#ifndef VORTANA_JSON_READER_H
#define VORTANA_JSON_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum JsonKind { JSON_NULL, JSON_BOOL, JSON_NUMBER, JSON_STRING, JSON_ARRAY, JSON_OBJECT };

struct JsonValue {
  JsonKind kind = JSON_NULL;
  bool boolean = false;
  bool integral = false;  // a number written as a whole one that fits 64 bits
  int64_t integer = 0;
  std::string text;               // a string, in UTF-8
  std::vector<JsonValue> items;   // an array's values, or an object's
  std::vector<std::string> keys;  // an object's keys, one for each item
};

struct JsonLimits {
  size_t depth = 8;           // arrays and objects inside each other
  size_t values = 4096;       // values in all
  size_t stringbytes = 2048;  // the longest string or key, in bytes
};

// Reads the whole text as one value (white space around it allowed). False
// with a one-line reason for anything else.
bool ReadJson(const std::string &text, JsonValue *value, std::string *why,
              const JsonLimits &limits = JsonLimits());

// The member of an object with that key (the first, should there be more),
// or null for none or for a value that is no object.
const JsonValue *JsonMember(const JsonValue &object, const char *key);
// A whole number from min to max; false for anything else (a missing value
// included).
bool JsonInteger(const JsonValue *value, int64_t min, int64_t max, int64_t *out);
// A string of at most maxbytes bytes; false for anything else.
bool JsonString(const JsonValue *value, size_t maxbytes, std::string *out);
// The text as a JSON string, in quotes, with what must be escaped escaped.
std::string JsonQuoted(const std::string &text);

#endif
