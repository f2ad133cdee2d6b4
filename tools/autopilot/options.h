// Reading the autopilot commands' numbers and lists from the command line.
#ifndef VORTANA_AUTOPILOT_OPTIONS_H
#define VORTANA_AUTOPILOT_OPTIONS_H

#include <vector>

namespace pilot {

// A whole decimal number in [lo, hi]; false for anything else.
bool ReadNumber(const char *text, long lo, long hi, long *out);
// A comma-separated list of such numbers or ranges "A-B" (at most
// kMaxListed numbers in all), or "all" for every one of lo..hi.
bool ReadList(const char *text, long lo, long hi, std::vector<long> *out);
const long kMaxListed = 1000;

}  // namespace pilot

#endif
