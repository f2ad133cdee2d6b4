// The profile of a cave: how wide its passage is along the flown part (the
// columns before the final straight) taken in ten stretches, where its
// hardest places are, and where its objects sit. The level tool prints it;
// the caves of version 2 are carved to keep within kAimedProfile, the bounds
// that the generator's README gives.
#ifndef VORTANA_LEVEL_PROFILE_H
#define VORTANA_LEVEL_PROFILE_H

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/cave/layout.h"

namespace level {

constexpr int kStretches = 10;
constexpr int kStretchColumns = kStraightStart / kStretches;  // 438

// A bomb wave shakes the screen for about six seconds: 202 columns at the
// fastest speed of the hardest level, flown from 19 columns before the
// column whose code starts it (the ship's column behind the entering one).
constexpr int kBombBefore = 20, kBombAfter = 185;
constexpr int kShakenRows = 4;  // a passage this narrow must not be shaken

enum ObjectKind { OBJECT_PLATFORM, OBJECT_FOUNTAIN, OBJECT_CREATURE, OBJECT_BOMBWAVE, OBJECT_BONUS, OBJECT_KINDS };

struct Stretch {
  int first = 0, last = 0;  // columns
  double mean = 0;          // mean width of its columns, in rows
  int narrowest = 0;        // rows
  std::array<int, OBJECT_KINDS> objects{};
};

// A run of columns at the cave's narrowest width, and how far after its end
// the passage is wide again (ProfileBounds::reliefRows or more); -1 when it
// is not before the final straight.
struct Squeeze {
  int first, last;
  int relief;
};

struct CaveProfile {
  std::vector<int> widths;  // every column: the rows of its widest open run
  std::array<Stretch, kStretches> stretches;
  double climb = 0;  // correlation of a stretch's mean width with its number
  int narrowest = 0; // the narrowest width of the flown part
  std::vector<Squeeze> squeezes;
  std::vector<int> bombwaves;  // columns of the bomb-wave codes
  int shakenNarrows = 0;       // bomb waves that shake a passage of kShakenRows or fewer
};

// What the caves of version 2 keep to.
struct ProfileBounds {
  std::array<double, kStretches> meanLow, meanHigh;  // a stretch's mean width
  std::array<int, kStretches> narrowestLow;          // a stretch's narrowest width
  double climbAtMost;  // the correlation
  int hardestFrom;     // the hardest places start at or after this column
  int reliefRows;      // the width of a relief
  int reliefWithin;    // columns after a squeeze by which it comes
};
extern const ProfileBounds kAimedProfile;

// Names for the profile and the pictures: "ribbon", "frost".
const char *ShapeName(SectionShape shape);
const char *StyleName(int style);

// The widest open run of a column, (first, last) rows; (0, -1) for none.
std::pair<int, int> WidestRun(const Layout &layout, int column);

CaveProfile ProfileOf(const Layout &layout);

// Where a profile leaves the bounds, one line each; empty when within them.
std::vector<std::string> ProfileFaults(const CaveProfile &profile, const ProfileBounds &bounds);

}  // namespace level

#endif
