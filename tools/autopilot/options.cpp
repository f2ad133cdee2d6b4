// Reading the autopilot commands' numbers and lists (see options.h).
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pilot {

// Turns command-line text into range-checked numbers. ReadList expands comma lists and dashed
// ranges, passing each part to ReadNumber.
bool ReadNumber(const char *text, long lo, long hi, long *out) {
  // strtol alone would also take leading spaces or a sign.
  if (!text || *text < '0' || *text > '9') return false;
  char *end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < lo || value > hi) return false;
  *out = value;
  return true;
}

bool ReadList(const char *text, long lo, long hi, std::vector<long> *out) {
  out->clear();
  if (text && std::strcmp(text, "all") == 0) {
    if (hi - lo >= kMaxListed) return false;
    for (long v = lo; v <= hi; v++) out->push_back(v);
    return true;
  }
  std::string rest = text ? text : "";
  while (true) {
    size_t comma = rest.find(',');
    std::string item = rest.substr(0, comma);
    size_t dash = item.find('-');
    long first = 0, last = 0;
    if (!ReadNumber(item.substr(0, dash).c_str(), lo, hi, &first)) return false;
    last = first;
    // The first number is the lower bound for the second, so "3-5" gives 3, 4 and 5, while "5-3"
    // is refused.
    if (dash != std::string::npos && !ReadNumber(item.substr(dash + 1).c_str(), first, hi, &last)) return false;
    // Values already listed use up the room, so kMaxListed bounds the whole list.
    if (last - first >= kMaxListed - static_cast<long>(out->size())) return false;
    for (long v = first; v <= last; v++) out->push_back(v);
    if (comma == std::string::npos) return true;
    rest = rest.substr(comma + 1);
  }
}

}  // namespace pilot
