#!/bin/sh
# Builds the game's rules and data makers in other ways and checks that each
# way makes the same bytes as the native build:
#   cross  the core, its check program (corecheck.cpp) and the sound tools
#          (project/), with clang here and with Debian's cross compilers for
#          aarch64 and i686, whose programs run under qemu-user: the same
#          caves (the classic cave among them), WAV files and XM modules, and
#          the golden runs flown to the same world hashes, tick 600 by 600;
#   flags  the whole game's data targets, level tool and program built with
#          clang, and with CMAKE_CXX_FLAGS=-mfpmath=387 and with
#          "-march=native -ffp-contract=fast": the same Map.FMP, data.dat,
#          modules, WAV files and seeded caves, and the golden runs verified
#          by the program (in a folder holding only Map.FMP, without a
#          display) and flown to the same world hashes by the check program
#          built the same way.
# Installs the packages it needs when they are missing, prints how long each
# build and check took, and exits non-zero at the first difference.
# Usage: check.sh cross|flags SOURCE BUILD WORK
#   SOURCE the source tree; BUILD the native build whose files are compared
#   (its vortana_corecheck, game folder and WAV files); WORK the folder of the
#   other builds, kept between runs so that a second run builds only what
#   changed.
set -eu
mode=$1
source=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
mkdir -p "$4"
work=$(cd "$4" && pwd)

# The classic cave, the seeds that 80-bit x87 arithmetic once carved
# otherwise, and a few more.
seeds="1 2 3 4 5 6 7 8 9 10 70 20260117 20260217 20270104 20270105"
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
failed=0

need() {
  for program in "$@"; do
    command -v "$program" >/dev/null 2>&1 || { "$source/scripts/deps.sh" --test; return; }
  done
}

since() { echo $(($(date +%s) - $1)); }

differs() {
  echo "DIFFERENT: $*"
  failed=1
}

same_files() {  # same_files WHAT FILE REFERENCE...: pairs of files
  what=$1
  shift
  while [ $# -ge 2 ]; do
    cmp -s "$1" "$2" || differs "$what: $1 is not $2"
    shift 2
  done
}

# report DIR CORECHECK [EMULATOR...]: all that the check program reports,
# into DIR/report, and the caves into DIR/caves. Every command of the check
# program is run here, so that the builds are compared on all of them.
report() {
  into=$1
  program=$2
  shift 2
  rm -rf "$into/caves"
  mkdir -p "$into/caves"
  # shellcheck disable=SC2086
  "$@" "$program" caves --out "$into/caves" $seeds >"$into/report"
  "$@" "$program" runs "$build/game/Map.FMP" "$source"/tests/data/runs/*.vrun >>"$into/report"
}

# The native build's report and caves, the reference of every other build.
reference() {
  report "$work/reference" "$build/tests/exact/vortana_corecheck"
  same_files "the classic cave" "$work/reference/caves/cave-1-v1.fmp" "$build/game/Map.FMP"
}

sounds_of() {  # sounds_of WAVDIR MODULEDIR: pairs with the native build's
  for wav in "$build"/tools/sfx/wav/*.wav; do printf '%s %s ' "$1/${wav##*/}" "$wav"; done
  for xm in tz_ctech.xm stal-rem.xm; do printf '%s %s ' "$2/$xm" "$build/game/$xm"; done
}

# project NAME EMULATOR CMAKE-OPTIONS...: builds project/ in WORK/NAME with
# the options, runs its check program (under EMULATOR, which may be empty)
# and compares what it reports and writes with the native build's.
project() {
  name=$1
  emulator=$2
  shift 2
  dir=$work/$name
  start=$(date +%s)
  # The orbit table is made with the game library, which other builds may
  # not have: they take the native build's.
  cmake -S "$source/tests/exact/project" -B "$dir" -DVORTANA_SOURCE_DIR="$source" \
    -DVORTANA_ORBIT_TABLE="$build/src/core/orbit.cpp" "$@" >"$dir.log" 2>&1 ||
    { cat "$dir.log"; exit 1; }
  cmake --build "$dir" -j"$jobs" --target vortana_corecheck sfx_wavs music_modules >>"$dir.log" 2>&1 ||
    { cat "$dir.log"; exit 1; }
  built=$(since "$start")
  start=$(date +%s)
  # shellcheck disable=SC2086
  report "$dir" "$dir/vortana_corecheck" $emulator
  diff -u "$work/reference/report" "$dir/report" || differs "$name: its report"
  for cave in "$work"/reference/caves/*.fmp; do
    same_files "$name: ${cave##*/}" "$dir/caves/${cave##*/}" "$cave"
  done
  # shellcheck disable=SC2046
  same_files "$name: sounds" $(sounds_of "$dir/sfx/wav" "$dir/game")
  echo "$name: $(file -b "$dir/vortana_corecheck" | cut -d, -f1,2); built in ${built}s, carved, flown and compared in $(since "$start")s"
}

# cross NAME [TARGET QEMU]: the project with clang here, or for the TARGET
# of a Debian cross compiler, whose programs QEMU runs.
cross() {
  if [ $# -eq 3 ]; then
    project "$1" "$3 -L /usr/$2" -DCMAKE_TOOLCHAIN_FILE="$source/tests/exact/project/cross.cmake" \
      -DVORTANA_CROSS="$2" -DVORTANA_QEMU="$3"
  else
    project "$1" "" -DCMAKE_CXX_COMPILER=clang++
  fi
}

# verified DIR: the golden runs verified by the program built in DIR, in a
# folder holding only the level, without a display.
verified() {
  folder=$(mktemp -d)
  cp "$1/game/Map.FMP" "$folder/"
  (cd "$folder" && env -u DISPLAY "$1/game/vortana" --verify "$source"/tests/data/runs/*.vrun) >"$1.verify" 2>&1 ||
    { cat "$1.verify"; differs "$1: the golden runs do not verify"; }
  rm -rf "$folder"
}

# flags NAME CMAKE-OPTIONS...: builds the game's data and program in
# WORK/NAME and the project in WORK/NAME-core with the same options, and
# compares.
flags() {
  name=$1
  shift
  dir=$work/$name
  start=$(date +%s)
  cmake -S "$source" -B "$dir" -DVORTANA_WERROR=ON "$@" >"$dir.log" 2>&1 || { cat "$dir.log"; exit 1; }
  cmake --build "$dir" -j"$jobs" --target gamedata vortana >>"$dir.log" 2>&1 || { cat "$dir.log"; exit 1; }
  built=$(since "$start")
  start=$(date +%s)
  for file in Map.FMP data.dat; do same_files "$name" "$dir/game/$file" "$build/game/$file"; done
  # shellcheck disable=SC2046
  same_files "$name: sounds" $(sounds_of "$dir/tools/sfx/wav" "$dir/game")
  for cave in "$work"/reference/caves/*.fmp; do
    seed=${cave##*/cave-}
    version=${seed##*-v}
    version=${version%.fmp}
    seed=${seed%-v*}
    "$dir/tools/level/vortana_level" --seed "$seed" --version "$version" --out "$dir/cave.fmp" >/dev/null
    same_files "$name: cave $seed of version $version" "$dir/cave.fmp" "$cave"
  done
  verified "$dir"
  echo "$name: built in ${built}s, carved, verified and compared in $(since "$start")s"
  project "$name-core" "" "$@"
}

case $mode in
  cross)
    need clang++ aarch64-linux-gnu-g++ i686-linux-gnu-g++ qemu-aarch64 qemu-i386
    reference
    cat "$work/reference/report"
    cross clang
    cross aarch64 aarch64-linux-gnu qemu-aarch64
    cross i686 i686-linux-gnu qemu-i386
    ;;
  flags)
    need clang++
    reference
    flags clang -DCMAKE_CXX_COMPILER=clang++
    flags x87 -DCMAKE_CXX_FLAGS=-mfpmath=387
    flags march-native "-DCMAKE_CXX_FLAGS=-march=native -ffp-contract=fast"
    ;;
  *)
    echo "usage: check.sh cross|flags SOURCE BUILD WORK" >&2
    exit 2
    ;;
esac
if [ "$failed" -eq 0 ]; then
  echo "$mode: every build made the same bytes as the native build"
fi
exit $failed
