#!/bin/sh
# Writes the golden runs' check files and their copies with checkpoints
# again, with the autopilot, on the shipped level:
#
#   tests/data/runs/record.sh [BUILD_DIR]            (default: build)
#   tests/data/runs/record.sh --record [BUILD_DIR]
#
# or `cmake --build BUILD_DIR --target golden_runs` for the first.
#
# Without --record the kept runs NAME.vrun are flown again as they are, and
# their check files NAME.check (the world's hash every 600 ticks) and their
# copies in the run format with checkpoints, NAME-format2.vrun, are written
# from them: for a change of the world's hash that changes nothing the world
# does. NAME.vrun is never written; a run that no longer flies as recorded,
# or no longer shows the scenarios named for it, fails the script.
#
# With --record the runs are flown anew by the autopilot (in the first run
# format, as they are kept) and all three files written: only for a change
# that alters the world on purpose, and its commit says why. A run that no
# longer shows the scenarios named for it is not written.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
mode=again
if [ "${1:-}" = --record ]; then
  mode=record
  shift
fi
build=$(cd "${1:-build}" && pwd)
autopilot="$build/tools/autopilot/vortana_autopilot"
if [ ! -x "$autopilot" ]; then
  echo "record.sh: $autopilot is missing: configure with -DVORTANA_TESTS=ON and build vortana_autopilot" >&2
  exit 2
fi

# golden NAME SCENARIOS AUTOPILOT-OPTIONS...: the options record the run
# anew; the scenarios are those it must show either way.
golden() {
  name=$1
  covers=$2
  shift 2
  cd "$here"
  if [ "$mode" = record ]; then
    "$autopilot" "$@" --format 1 --record "$name.vrun" --check "$name.check" --covers "$covers"
  fi
  "$autopilot" --fly "$name.vrun" --check "$name.check" --covers "$covers"
  "$autopilot" --fly "$name.vrun" --format 2 --record "$name-format2.vrun"
}

bonuses=bonus-invincibility,bonus-shield,bonus-transparency,bonus-nogravity,bonus-revgravity

# The whole cave at the hardest setting, as fast as the cave allows; the hand
# pressed once and held for half a second.
golden hard-complete "completed,$bonuses,fly-nogravity,fly-revgravity,hand,bombwave" \
  --level 3 --gravity 2 --seeds 1 --hand 600,4000-4030

# Steered into the first platform it can reach, the steady ship at the
# default level; the hand held for a second.
golden platform-crash "crash-platform,bonus-shield,bonus-transparency,bonus-nogravity,bonus-revgravity,fly-nogravity,fly-revgravity,hand,bombwave" \
  --level 1 --gravity 1 --seeds 2 --ship 1 --into-platform 1 --hand 200-260

# The whole cave at the slowest speed of the easiest level: the longest game,
# with the random bonuses of the easy levels; the hand set off near the end.
golden slow-complete "completed,$bonuses,fly-nogravity,fly-revgravity,hand,bombwave" \
  --level 0 --gravity 0 --seeds 3 --cruise 1 --hand 70000
