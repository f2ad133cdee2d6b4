// The profile as text (see report.h).
#include "report.h"

#include <string>

namespace level {

namespace {

// Sections are numbered from 1 and have to be in column order, since each one's end is worked out
// from the start of the next.
void PrintSections(std::FILE *out, const Carving &cave) {
  std::fprintf(out, "sections:\n");
  for (size_t i = 0; i < cave.legs.size(); i++) {
    const Leg &leg = cave.legs[i];
    // One past the section's last column: starts of 0 and 300 print the first as 0..299. The last
    // section has no successor and runs up to kStraightStart.
    int end = i + 1 < cave.legs.size() ? cave.legs[i + 1].start : kStraightStart;
    std::fprintf(out, "  %2zu  columns %4d..%4d  %-7s %s\n", i + 1, leg.start, end - 1, ShapeName(leg.shape),
                 StyleName(leg.style));
  }
}

// The field widths in the row format line up with the heading, so the two change together.
void PrintStretches(std::FILE *out, const CaveProfile &p) {
  std::fprintf(out, "stretch  columns     mean  narrowest  platforms fountains creatures bombs bonuses\n");
  for (int i = 0; i < kStretches; i++) {
    const Stretch &s = p.stretches[i];
    std::fprintf(out, "  %2d     %4d..%4d  %5.2f  %5d      %5d     %5d     %5d    %3d   %3d\n", i + 1, s.first, s.last,
                 s.mean, s.narrowest, s.objects[OBJECT_PLATFORM], s.objects[OBJECT_FOUNTAIN],
                 s.objects[OBJECT_CREATURE], s.objects[OBJECT_BOMBWAVE], s.objects[OBJECT_BONUS]);
  }
  std::fprintf(out, "climb: the mean width against the stretch, correlation %.3f\n", p.climb);
}

void PrintPlaces(std::FILE *out, const CaveProfile &p) {
  std::fprintf(out, "narrowest, %d rows:", p.narrowest);
  for (const Squeeze &s : p.squeezes) {
    // A negative relief marks a squeeze without one; zero still prints as "relief after 0".
    std::string relief = s.relief < 0 ? "no relief" : "relief after " + std::to_string(s.relief);
    std::fprintf(out, " %d..%d (%s)", s.first, s.last, relief.c_str());
  }
  std::fprintf(out, "\nbomb waves at columns:");
  for (int c : p.bombwaves) std::fprintf(out, " %d", c);
  std::fprintf(out, "; %d of them shake a passage of %d rows or fewer\n", p.shakenNarrows, kShakenRows);
}

}  // namespace

void PrintProfile(std::FILE *out, const Carving &cave, int version) {
  PrintSections(out, cave);
  PrintStretches(out, cave.profile);
  PrintPlaces(out, cave.profile);
  // The bounds are kAimedProfile whatever version carved the cave. The version argument only adds
  // a note to the heading when faults are found, so a cave from another version can be listed as
  // outside them.
  std::vector<std::string> faults = ProfileFaults(cave.profile, kAimedProfile);
  if (faults.empty()) {
    std::fprintf(out, "within the bounds that version %d aims at\n", kGeneratorVersion);
    return;
  }
  std::fprintf(out, "outside the bounds that version %d aims at%s:\n", kGeneratorVersion,
               version == kGeneratorVersion ? "" : " (it was carved by another version)");
  for (const std::string &f : faults) std::fprintf(out, "  %s\n", f.c_str());
}

}  // namespace level
