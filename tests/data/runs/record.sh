#!/bin/sh
# Records the golden runs again with the autopilot, on the shipped level and
# the built data file: NAME.vrun and its check file NAME.check for each run
# below. A run that no longer shows the scenarios named for it is not
# written, and the script fails.
#
#   tests/data/runs/record.sh [BUILD_DIR]     (default: build)
#
# or `cmake --build BUILD_DIR --target golden_runs`. Only a change that alters
# the world on purpose records them again, and its commit says why.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
autopilot="$build/tools/autopilot/vortana_autopilot"
if [ ! -x "$autopilot" ]; then
  echo "record.sh: $autopilot is missing: configure with -DVORTANA_TESTS=ON and build vortana_autopilot" >&2
  exit 2
fi

# record NAME SCENARIOS AUTOPILOT-OPTIONS...
record() {
  name=$1
  covers=$2
  shift 2
  (cd "$here" && "$autopilot" "$@" --record "$name.vrun" --check "$name.check" --covers "$covers")
}

bonuses=bonus-invincibility,bonus-shield,bonus-transparency,bonus-nogravity,bonus-revgravity

# The whole cave at the hardest setting, as fast as the cave allows; the hand
# pressed once and held for half a second.
record hard-complete "completed,$bonuses,fly-nogravity,fly-revgravity,hand,bombwave" \
  --level 3 --gravity 2 --seeds 1 --hand 600,4000-4030

# Steered into the first platform it can reach, the steady ship at the
# default level; the hand held for a second.
record platform-crash "crash-platform,bonus-shield,bonus-transparency,bonus-nogravity,bonus-revgravity,fly-nogravity,fly-revgravity,hand,bombwave" \
  --level 1 --gravity 1 --seeds 2 --ship 1 --into-platform 1 --hand 200-260

# The whole cave at the slowest speed of the easiest level: the longest game,
# with the random bonuses of the easy levels; the hand set off near the end.
record slow-complete "completed,$bonuses,fly-nogravity,fly-revgravity,hand,bombwave" \
  --level 0 --gravity 0 --seeds 3 --cruise 1 --hand 70000
