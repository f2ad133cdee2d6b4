# Shared helpers of the end-to-end tests: each test runs the real program in a
# fresh folder holding links to the game's data files, on its own Xvfb
# display, and drives it with xdotool.
#
# Environment (set by CTest): VORTANA_BIN, VORTANA_GAME_DIR.

set -u

E2E_TITLE="Vortana - dancing with gravity"
E2E_DATA_FILES="data.dat Map.FMP tz_ctech.xm stal-rem.xm"

# Makes the test's folder and links the data files into it; cds there.
e2e_setup() {
  E2E_DIR=$(mktemp -d /tmp/vortana-e2e-XXXXXX)
  for f in $E2E_DATA_FILES; do
    [ -e "$VORTANA_GAME_DIR/$f" ] && ln -s "$VORTANA_GAME_DIR/$f" "$E2E_DIR/$f"
  done
  mkdir -p "$E2E_DIR/home"
  export HOME="$E2E_DIR/home"
  cd "$E2E_DIR" || exit 1
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  [ -n "${E2E_PID:-}" ] && kill "$E2E_PID" 2>/dev/null
  [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null
  cd / && rm -rf "$E2E_DIR"
}

e2e_fail() {
  echo "FAIL: $*" >&2
  [ -f "$E2E_DIR/stderr.txt" ] && sed 's/^/  program stderr: /' "$E2E_DIR/stderr.txt" >&2
  exit 1
}

# Starts a private X server on a free display number and exports DISPLAY.
e2e_start_x() {
  local fdfile="$E2E_DIR/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  E2E_XVFB_PID=$!
  e2e_wait 10 test -s "$fdfile" || e2e_fail "cannot start Xvfb"
  export DISPLAY=":$(head -1 "$fdfile")"
  e2e_wait 10 xdpyinfo_ok || e2e_fail "Xvfb does not answer on $DISPLAY"
}

xdpyinfo_ok() { xdotool getmouselocation >/dev/null 2>&1; }

# e2e_wait SECONDS COMMAND...: retries the command every 0.2 s until it
# succeeds or the time is up.
e2e_wait() {
  local limit=$(( $1 * 5 ))
  shift
  local i=0
  while [ $i -lt $limit ]; do
    "$@" && return 0
    sleep 0.2
    i=$((i + 1))
  done
  return 1
}

# Starts the program in the background; its output goes to stdout.txt and
# stderr.txt.
e2e_run() {
  "$VORTANA_BIN" >"$E2E_DIR/stdout.txt" 2>"$E2E_DIR/stderr.txt" &
  E2E_PID=$!
}

e2e_find_window() {
  E2E_WINDOW=$(xdotool search --name "^$E2E_TITLE\$" 2>/dev/null | head -1)
  [ -n "$E2E_WINDOW" ]
}

# Waits for the program's window and puts the pointer and the keyboard focus
# on it. (In a full-screen mode the titled window stays hidden and the
# picture is a child of a screen-sized window that grabs the keyboard.)
e2e_wait_window() {
  e2e_wait 20 e2e_find_window || e2e_fail "the window did not appear"
  xdotool mousemove --window "$E2E_WINDOW" 5 5 >/dev/null 2>&1
  xdotool windowfocus "$E2E_WINDOW" >/dev/null 2>&1
  sleep 0.5
}

# Presses and releases a key through the X test extension, holding it for a
# moment so that a loop polling key[] once per frame sees it.
e2e_key() {
  xdotool keydown "$1"
  sleep "${2:-0.15}"
  xdotool keyup "$1"
}

# True when a window of exactly WIDTHxHEIGHT is on the display.
e2e_has_window_of_size() {
  xwininfo -root -tree | grep -q " $1+"
}

# Waits for the program to exit; sets E2E_STATUS.
e2e_wait_exit() {
  local i=0
  while kill -0 "$E2E_PID" 2>/dev/null; do
    [ $i -ge $(( ${1:-20} * 5 )) ] && e2e_fail "the program did not exit"
    sleep 0.2
    i=$((i + 1))
  done
  wait "$E2E_PID"
  E2E_STATUS=$?
  E2E_PID=""
}

# The size of the program's window as WIDTHxHEIGHT.
e2e_window_size() {
  xdotool getwindowgeometry "$E2E_WINDOW" | sed -n 's/.*Geometry: *//p'
}

# Prints a text field of ten bytes: the text, then zero bytes.
e2e_field() {
  printf '%s' "$1"
  head -c $(( 10 - ${#1} )) /dev/zero
}

# The bytes of a file as one unscrambled line of decimal values.
e2e_unscrambled() {
  od -An -tu1 -v "$1" | tr -s ' \n' '\n\n' | sed '/^$/d' | while read -r b; do
    printf '%d\n' $(( b ^ 167 ))
  done
}
