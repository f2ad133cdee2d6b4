#!/bin/sh
# The layers of src/ use only those below them: core < presentation <
# platform < app. Checks the includes of every source file, and that the
# core's library needs no symbol of the game library or of any display,
# sound or input library.
#
#   check_layers.sh SOURCE_DIR LINKS CORE_ARCHIVE LIBRARY...
# LINKS is a file holding the core library's link line as the build has
# it; the libraries are the shared objects the core must not need (the game
# library, DUMB, the X libraries).
set -u
src="$1/src"
links="$2"
core="$3"
shift 3
status=0

if grep -Eiq 'alleg|dumb|x11|xext|asound|xcb' "$links"; then
  echo "check_layers: the core's link line names a display, sound or input library: $(cat "$links")"
  status=1
fi

# layer_of FILE: the layer a header path named in an include belongs to.
rank() {
  case "$1" in
    core/*) echo 0 ;;
    presentation/*) echo 1 ;;
    platform/*) echo 2 ;;
    app/*) echo 3 ;;
    *) echo -1 ;;
  esac
}

for layer in core presentation platform app; do
  own=$(rank "$layer/")
  for file in $(find "$src/$layer" -name '*.cpp' -o -name '*.h'); do
    for header in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
      r=$(rank "$header")
      if [ "$r" -gt "$own" ]; then
        echo "check_layers: ${file#$1/} ($layer) includes $header from a layer above it"
        status=1
      fi
    done
    if [ "$layer" = core ] && grep -Eq '^#include <(allegro|aldumb|dumb|X11/|alsa/)' "$file"; then
      echo "check_layers: ${file#$1/} (core) includes a library header the core must not use"
      status=1
    fi
  done
done

# Every symbol the core's objects leave undefined must come from the C and
# C++ libraries, never from the libraries given.
undefined=$(nm -u --format=posix "$core" 2>/dev/null | awk '{print $1}' | sort -u)
[ -n "$undefined" ] || { echo "check_layers: cannot read the symbols of $core"; exit 1; }
for library in "$@"; do
  [ -e "$library" ] || continue
  defined=$(nm -D --defined-only --format=posix "$library" | awk '{print $1}' | sort -u)
  common=$(printf '%s\n' "$undefined" | comm -12 - "$(printf '%s\n' "$defined" > "$core.defined.txt"; echo "$core.defined.txt")")
  rm -f "$core.defined.txt"
  if [ -n "$common" ]; then
    echo "check_layers: the core needs $(printf '%s\n' "$common" | head -3 | tr '\n' ' ')from $library"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "check_layers: every layer uses only those below it; the core links none of the $# libraries"
exit "$status"
