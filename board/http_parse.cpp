// Reading a request's head: the request line and the headers, strictly
// (a line ends in CRLF, no folded headers, one Content-Length of digits).
#include <cctype>
#include <cstring>

#include "http.h"

namespace board {

namespace {

// The longest Content-Length read: a larger one is refused anyway.
const size_t kLengthDigits = 12;

// Empty text is refused. The bytes are read as unsigned, so those from 128 up fail the range test
// instead of turning negative.
bool IsToken(const std::string &text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (c <= 32 || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
  }
  return true;
}

// tolower is undefined for negative values, hence the cast to unsigned char before it.
std::string Lower(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string &text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool ReadRequestLine(const std::string &line, HttpHead *head, std::string *reason) {
  size_t a = line.find(' ');
  // When the first space is missing, b becomes npos as well, so one test covers both. Exactly two
  // spaces must be there: "GET  /x HTTP/1.1" has three and is refused.
  size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
  if (b == std::string::npos || line.find(' ', b + 1) != std::string::npos) {
    *reason = "a request line is a method, a target and a version";
    return false;
  }
  head->method = line.substr(0, a);
  head->target = line.substr(a + 1, b - a - 1);
  std::string version = line.substr(b + 1);
  if (!IsToken(head->method)) {
    *reason = "the method is not a word";
    return false;
  }
  if (head->target.empty() || head->target[0] != '/') {
    *reason = "the target is not a path";
    return false;
  }
  for (unsigned char c : head->target) {
    if (c <= 32 || c >= 127) {
      *reason = "the target holds a byte that is not printable";
      return false;
    }
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    *reason = "only HTTP/1.0 and HTTP/1.1 are spoken here";
    return false;
  }
  head->minor = version == "HTTP/1.1" ? 1 : 0;
  // With no "?", substr(0, npos) takes the whole target as the path. "/a?b=1" gives the path "/a"
  // and the query "b=1".
  size_t question = head->target.find('?');
  head->path = head->target.substr(0, question);
  head->query = question == std::string::npos ? "" : head->target.substr(question + 1);
  // The version sets the default here; a Connection header read later may change it.
  head->keepalive = head->minor == 1;
  return true;
}

bool ReadLength(const std::string &value, HttpHead *head, bool *seen, std::string *reason) {
  // Twelve digits make at most 999999999999, which fits in 64 bits, so stoll below cannot throw. A
  // sign or a space inside fails the digit test.
  bool digits = !value.empty() && value.size() <= kLengthDigits;
  for (char c : value) digits = digits && c >= '0' && c <= '9';
  if (!digits || *seen) {
    *reason = *seen ? "more than one Content-Length" : "the Content-Length is not a number";
    return false;
  }
  *seen = true;
  head->length = std::stoll(value);
  return true;
}

bool ReadHeader(const std::string &line, HttpHead *head, bool *lengthseen, std::string *reason) {
  size_t colon = line.find(':');
  // IsToken refuses spaces, so "Host : x" fails here and the name is never trimmed into a valid
  // one.
  if (colon == std::string::npos || !IsToken(line.substr(0, colon))) {
    *reason = "a header is a name, a colon and a value";
    return false;
  }
  std::string name = Lower(line.substr(0, colon));
  std::string value = Trimmed(line.substr(colon + 1));
  // Bytes from 128 up pass and are kept as they came; a tab may stand inside the value.
  for (unsigned char c : value) {
    if ((c < 32 && c != '\t') || c == 127) {
      *reason = "a header's value holds a control character";
      return false;
    }
  }
  if (name == "content-length" && !ReadLength(value, head, lengthseen, reason)) return false;
  // The flag is set whatever the value is; the value itself stays readable in the headers.
  if (name == "transfer-encoding") head->chunked = true;
  if (name == "connection") {
    std::string words = Lower(value);
    if (words.find("close") != std::string::npos) head->keepalive = false;
    // HTTP/1.1 keeps the connection already, so keep-alive matters only for 1.0.
    if (words.find("keep-alive") != std::string::npos && head->minor == 0) head->keepalive = true;
  }
  if (name == "expect" && Lower(value) == "100-continue") head->expectcontinue = true;
  // Repeated names are all kept, in the order they came; HeaderOf then finds the first.
  head->headers.emplace_back(name, value);
  return true;
}

}  // namespace

HeadStatus ParseHead(const std::string &bytes, HttpHead *head, size_t *size, std::string *reason) {
  // Nothing is read until the blank line is there, so a partial head leaves *head and *size
  // untouched, and the next call starts again from byte 0. For "GET / HTTP/1.1" and its blank
  // line, end is 14 and the size 18, where the body begins.
  size_t end = bytes.find("\r\n\r\n");
  if (end == std::string::npos) return HEAD_PARTIAL;
  *head = HttpHead{};
  *size = end + 4;
  bool lengthseen = false;
  size_t at = 0;
  bool first = true;
  while (at < end) {
    // This always finds something: the CRLF at end is the last one it can reach. After that line
    // at is end + 2 and the loop stops.
    size_t eol = bytes.find("\r\n", at);
    std::string line = bytes.substr(at, eol - at);
    at = eol + 2;
    // The line was cut at the first CRLF, so a CR or LF still in it stands alone.
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) {
      *reason = "a line ends without CRLF";
      return HEAD_BAD;
    }
    if (!first && (line.empty() || line[0] == ' ' || line[0] == '\t')) {
      *reason = "folded headers are not read";
      return HEAD_BAD;
    }
    bool ok = first ? ReadRequestLine(line, head, reason) : ReadHeader(line, head, &lengthseen, reason);
    if (!ok) return HEAD_BAD;
    first = false;
  }
  // Bytes that begin with the blank line give end 0, and the loop has not run.
  if (first) {
    *reason = "no request line";
    return HEAD_BAD;
  }
  return HEAD_WHOLE;
}

std::string HeaderOf(const HttpRequest &request, const char *name) {
  for (const auto &header : request.headers)
    if (header.first == name) return header.second;
  return "";
}

bool QueryValue(const std::string &query, const char *name, std::string *value) {
  size_t at = 0;
  std::string wanted = std::string(name) + "=";
  // at may equal the size, where compare still works on an empty rest; one further it would throw.
  // For "b" in "a=1&b=2" the passes start at 0 and 4, and the value is the one byte at 6.
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    if (query.compare(at, wanted.size(), wanted) == 0 && end - at >= wanted.size()) {
      *value = query.substr(at + wanted.size(), end - at - wanted.size());
      return true;
    }
    at = end + 1;
  }
  return false;
}

const char *StatusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 425: return "Too Early";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

}  // namespace board
