# Shared helpers of the end-to-end tests: each test runs the real program in a
# fresh folder holding links to the game's data files, on its own Xvfb
# display, and drives it with xdotool.
#
# Environment (set by CTest): VORTANA_BIN, VORTANA_GAME_DIR, VORTANA_BINARY_DIR,
# VORTANA_VERSION, VORTANA_APP_ID.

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

# The program and the X server are gone before the next test starts: an X
# server still shutting down removes its socket files after a new one may
# have taken the display number.
e2e_cleanup() {
  e2e_stop_busy_loops
  e2e_stop "${E2E_PID:-}"
  e2e_stop "${E2E_BOARD_PID:-}"
  e2e_stop "${E2E_XVFB_PID:-}"
  cd / && rm -rf "$E2E_DIR"
}

# e2e_busy_loops N: N processes that keep a core busy each until
# e2e_stop_busy_loops or the end of the test, so that a loaded machine draws
# the program's frames late and in batches of ticks.
e2e_busy_loops() {
  local i
  for i in $(seq "$1"); do
    sh -c 'while :; do :; done' &
    E2E_BUSY_PIDS="${E2E_BUSY_PIDS:-} $!"
  done
}
e2e_stop_busy_loops() {
  local p
  for p in ${E2E_BUSY_PIDS:-}; do
    kill "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  E2E_BUSY_PIDS=""
}

# e2e_stop PID: TERM, then KILL if it is still there after five seconds.
e2e_stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  local i
  for i in $(seq 25); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.2
  done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

e2e_fail() {
  echo "FAIL: $*" >&2
  [ -f "$E2E_DIR/stderr.txt" ] && sed 's/^/  program stderr: /' "$E2E_DIR/stderr.txt" >&2
  exit 1
}

# e2e_start_x [WIDTHxHEIGHTxDEPTH]: starts a private X server with a screen
# of that size (1024x768x24 by default) and exports DISPLAY. Its display
# number is drawn from a wide range, not the first free one: a server of a
# test running beside this one, as it shuts down, removes the sockets of its
# number, which a new server may have taken by then.
e2e_start_x() {
  local try
  for try in 1 2 3 4 5 6 7 8; do
    e2e_try_x ":$(( 100 + RANDOM % 30000 ))" "${1:-1024x768x24}" && break
  done
  [ -s "$E2E_DIR/display" ] || e2e_fail "cannot start Xvfb"
  export DISPLAY=":$(head -1 "$E2E_DIR/display")"
  e2e_wait 10 xdpyinfo_ok || e2e_fail "Xvfb does not answer on $DISPLAY"
  # The tests hold keys until they see what the keys do: a repeating key
  # would release and press again.
  xset r off
}

# e2e_try_x DISPLAY SCREEN: starts Xvfb on that display; fails when the
# server ends instead (the number is taken). Without -noreset the server
# starts over each time its last client leaves, and a program that connects
# meanwhile is refused: the tests' own short-lived clients (xdotool, import)
# would make the game's start fail now and then.
e2e_try_x() {
  rm -f "$E2E_DIR/display"
  Xvfb "$1" -displayfd 3 -screen 0 "$2" -nolisten tcp -noreset 3>"$E2E_DIR/display" >/dev/null 2>&1 &
  E2E_XVFB_PID=$!
  e2e_wait 10 e2e_x_settled
  [ -s "$E2E_DIR/display" ]
}
e2e_x_settled() { [ -s "$E2E_DIR/display" ] || ! kill -0 "$E2E_XVFB_PID" 2>/dev/null; }

xdpyinfo_ok() { xdotool getmouselocation >/dev/null 2>&1; }

# Stops the program and the X server, so that another can be started.
e2e_stop_x() {
  e2e_stop "${E2E_PID:-}"
  E2E_PID=""
  e2e_stop "${E2E_XVFB_PID:-}"
  E2E_XVFB_PID=""
}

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

# e2e_run [ARGUMENT]...: starts the program in the background with those
# arguments; its output goes to stdout.txt and stderr.txt. The program, its
# arguments and the home it ran with are kept for a restart.
e2e_run() {
  E2E_RUN_BIN=$VORTANA_BIN
  E2E_RUN_HOME=$HOME
  E2E_RUN_ARGS=("$@")
  "$VORTANA_BIN" "$@" >"$E2E_DIR/stdout.txt" 2>"$E2E_DIR/stderr.txt" &
  E2E_PID=$!
}

# Succeeds once the window is there (E2E_WINDOW set) or the program has ended.
e2e_window_or_exit() {
  e2e_find_window || ! kill -0 "$E2E_PID" 2>/dev/null
}

# The program ended because it could not reach the X server, which answers.
e2e_lost_connection() {
  ! kill -0 "$E2E_PID" 2>/dev/null &&
    grep -q "cannot connect to the X display" "$E2E_DIR/stderr.txt" 2>/dev/null && xdpyinfo_ok
}

e2e_find_window() {
  E2E_WINDOW=$(xdotool search --name "^$E2E_TITLE\$" 2>/dev/null | head -1)
  [ -n "$E2E_WINDOW" ]
}

# Waits for the program's window and puts the pointer and the keyboard focus
# on it. (In a full-screen mode the titled window stays hidden and the
# picture is a child of a screen-sized window that grabs the keyboard.)
e2e_wait_window() {
  e2e_wait 60 e2e_window_or_exit || e2e_fail "the window did not appear"
  if [ -z "$E2E_WINDOW" ] && e2e_lost_connection; then
    # Seen once on a loaded CI machine, with the server answering xset just
    # before: an environment fault, not the game's, so one more start.
    echo "note: the program could not connect to the X server; starting it again" >&2
    HOME=$E2E_RUN_HOME VORTANA_BIN=$E2E_RUN_BIN e2e_run "${E2E_RUN_ARGS[@]}"
    e2e_wait 60 e2e_find_window || e2e_fail "the window did not appear"
  fi
  [ -n "$E2E_WINDOW" ] || e2e_fail "the window did not appear"
  xdotool mousemove --window "$E2E_WINDOW" 5 5 >/dev/null 2>&1
  xdotool windowfocus "$E2E_WINDOW" >/dev/null 2>&1
  # In full screen the keyboard goes to the screen-sized window's grab
  # whatever has the focus.
  e2e_wait 5 e2e_focused || true
}
e2e_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$E2E_WINDOW" ]; }

# Presses and releases a key through the X test extension, holding it for a
# moment. Only for keys that go to the keyboard buffer, which keeps a press
# however briefly it lasts: a loop polling key[] once per frame misses a
# press that a loaded machine delivers between two frames (see e2e_hold).
e2e_key() {
  xdotool keydown "$1"
  sleep "${2:-0.15}"
  xdotool keyup "$1"
}

# e2e_hold KEY SECONDS CHECK...: holds KEY down until CHECK succeeds or the
# time is up. The program reads the keys' state once a frame and its screens
# act once on a held key, so a key held until its effect is seen is never
# missed, however late a loaded machine runs the frame. A key that has shown
# nothing for five seconds is let go and pressed anew: the press may have
# ended something else (a demonstration that the menu's idle time started),
# and the screen that came next waits for a new one.
e2e_hold() {
  local k=$1 end=$(( EPOCHSECONDS + $2 )) pressed started
  shift 2
  xdotool keydown "$k"
  pressed=$EPOCHSECONDS
  while :; do
    started=$EPOCHSECONDS
    if "$@"; then
      xdotool keyup "$k"
      return 0
    fi
    [ "$EPOCHSECONDS" -lt "$end" ] || break
    if [ $(( started - pressed )) -ge 5 ]; then
      xdotool keyup "$k"
      sleep 0.3
      xdotool keydown "$k"
      pressed=$EPOCHSECONDS
    fi
    sleep 0.2
  done
  xdotool keyup "$k"
  return 1
}

# e2e_press_until KEY SECONDS CHECK...: holds KEY down until CHECK succeeds
# or the time is up, never pressing it anew: for a screen that acts once on
# a held key and would act again on a new press (a menu's next item, an
# option), where a slow check on a loaded machine must not count as a press
# that was missed.
e2e_press_until() {
  local k=$1 seconds=$2 status=0
  shift 2
  xdotool keydown "$k"
  e2e_wait "$seconds" "$@" || status=1
  xdotool keyup "$k"
  e2e_frame_after_release
  return $status
}

# e2e_frame_after_release: waits (five seconds at most) until the program
# has shown a frame after a key was let go. A menu lets a control act again
# only after a frame with none held, so a next key pressed before such a
# frame, as a loaded machine may draw none for a while, would do nothing.
# The menus' selected item shimmers: a new frame is a new picture.
e2e_frame_after_release() {
  import -window root "$E2E_DIR/released.png" 2>/dev/null || return 0
  e2e_wait 5 e2e_screen_changed "$E2E_DIR/released.png" || true
}
e2e_screen_changed() {
  import -window root "$E2E_DIR/since.png" 2>/dev/null &&
    [ "$(compare -metric AE "$1" "$E2E_DIR/since.png" null: 2>&1)" != 0 ]
}

# e2e_tap_until KEY SECONDS CHECK...: for a key whose hold acts again (a
# thrust, an option that flips), short presses until CHECK succeeds, each
# given five seconds to show its effect before the next.
e2e_tap_until() {
  local k=$1 tries=$(( ($2 + 4) / 5 ))
  shift 2
  while [ $tries -gt 0 ]; do
    e2e_key "$k" 0.3
    e2e_wait 5 "$@" && return 0
    tries=$((tries - 1))
  done
  return 1
}

# e2e_press_exit KEY: the key held until the program ends (from a main menu,
# Escape; on "exit to os", Space); sets E2E_STATUS.
e2e_press_exit() {
  e2e_hold "$1" 20 e2e_ended || e2e_fail "$1 did not end the program"
  e2e_wait_exit 20
}

# True when a window of exactly WIDTHxHEIGHT is on the display.
e2e_has_window_of_size() {
  xwininfo -root -tree | grep -q " $1+"
}

# From a main menu: Escape until the program ends (sets E2E_STATUS).
e2e_quit() { e2e_press_exit Escape; }
e2e_ended() { ! kill -0 "$E2E_PID" 2>/dev/null; }

# The lines that end a vortana.cfg written with no ghost, the flight hint
# still on and the default controls.
e2e_default_cfg_tail() {
  printf '%s\n' '[GHOST] = OFF' '[FLIGHTHINT] = YES' \
    '[KEY_THRUST] = SPACE UP' '[PAD_THRUST] = A' '[KEY_SLOWER] = LEFT' '[PAD_SLOWER] = NONE' \
    '[KEY_FASTER] = RIGHT' '[PAD_FASTER] = NONE' '[KEY_DOWN] = DOWN' '[PAD_DOWN] = NONE' \
    '[KEY_HAND] = 5' '[PAD_HAND] = NONE' '[KEY_PAUSE] = P' '[PAD_PAUSE] = START' \
    '[KEY_SCREENSHOT] = F3' '[PAD_SCREENSHOT] = NONE' '[KEY_FASTREPLAY] = F' '[PAD_FASTREPLAY] = A'
}

# e2e_cfg_holds LINE...: each line stands, whole, in vortana.cfg.
e2e_cfg_holds() {
  local line
  for line in "$@"; do
    grep -qxF "$line" vortana.cfg || e2e_fail "no \"$line\" in vortana.cfg: $(cat vortana.cfg)"
  done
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

# e2e_shot NAME: takes a screenshot with the program's own F3 (one
# dump%d.bmp a press) and converts it to NAME.png; fails when no new file
# appears. The dumps are removed afterwards.
e2e_shot() {
  local before first
  before=$(ls dump*.bmp 2>/dev/null | wc -l)
  e2e_hold F3 5 e2e_more_dumps "$before" || return 1
  first=$(ls -tr dump*.bmp | sed -n "$(( before + 1 ))p")
  e2e_wait 5 e2e_bmp_whole "$first" || return 1
  convert "$first" "$1.png" || return 1
  rm -f dump*.bmp
}

# e2e_bmp_whole FILE: the file is as long as its header says.
e2e_bmp_whole() {
  [ "$(od -An -tu4 -j2 -N4 "$1" 2>/dev/null | tr -d ' ')" = "$(stat -c %s "$1" 2>/dev/null)" ]
}

# What a picture of the logical 320 x 240 screen shows, by the colours of a
# few landmarks: the menu's green version text at the top right, the red
# "GAME OVER" of the result screen, the question of the name entry, the
# HUD's "TIME" at the bottom left (a game or a demonstration).
e2e_shows_menu() { [ "$(e2e_count_colour "$1" 280 0 40 8 64 192 64)" -gt 20 ]; }
e2e_shows_result() { [ "$(e2e_count_colour "$1" 40 5 240 70 255 32 32)" -gt 50 ]; }
e2e_shows_name_entry() { [ "$(e2e_count_colour "$1" 16 140 288 8 255 255 255)" -gt 100 ]; }
# The result screen asks for a name.
e2e_name_asked() { e2e_grab now && e2e_shows_name_entry now.png; }
# e2e_enter_name KEY...: once the result screen asks for a name, each key
# typed into it and seen taken.
e2e_enter_name() {
  local k
  e2e_wait 10 e2e_name_asked || e2e_fail "the result screen did not ask for a name"
  for k in "$@"; do
    e2e_type "$k" || e2e_fail "the name entry did not take $k"
  done
}
e2e_shows_play() { [ "$(e2e_count_colour "$1" 12 228 32 8 220 180 60)" -gt 20 ]; }
# The pause as it waits to resume: "PAUSE" at twice the size of its label
# in the middle, and nothing of it above (as in the steps of its zoom).
e2e_shows_pause() {
  [ "$(e2e_count_colour "$1" 80 104 160 32 255 128 64)" -gt 300 ] &&
    [ "$(e2e_count_colour "$1" 40 60 240 40 255 128 64)" -eq 0 ]
}
# e2e_ship_row PNG: the row of the ship's red mark on the HUD's mini-map, 0
# (the top 16 pixels of the playfield) to 14; nothing when the ship is gone
# and on every screen but a game's.
e2e_ship_row() {
  convert "$1" -crop 1x15+229+225 +repage -alpha off txt:- |
    awk -F'[(),:]' '/^0,/ && $4 > 200 && $5 < 60 && $6 < 60 { print $2; exit }'
}

# e2e_screen PNG: result, play, menu or other.
e2e_screen() {
  if e2e_shows_result "$1"; then
    echo result
  elif e2e_shows_play "$1"; then
    echo play
  elif e2e_shows_menu "$1"; then
    echo menu
  else
    echo other
  fi
}

# The window grabbed now as now.png, brought to the logical 320 x 240
# whatever the filter, and named as e2e_screen names it (other when the grab
# fails).
e2e_screen_now() {
  e2e_grab now || { echo other; return; }
  convert now.png -resize '320x240!' now.png 2>/dev/null
  e2e_screen now.png
}

# e2e_lose_game [SECONDS]: from the menu, a game kept up by a few thrusts and
# then left to fall, until one ends on the result screen (a loss within the
# first second has none); four tries, each game given SECONDS (20) to start
# (a seeded cave is carved first). Sets E2E_ATTEMPT.
e2e_lose_game() {
  local tap ended start=${1:-20}
  for E2E_ATTEMPT in 1 2 3 4; do
    e2e_start_thrusting "$start" || e2e_fail "Space did not start a game"
    for tap in 1 2 3; do
      e2e_key Up 0.3
      sleep 0.3
    done
    e2e_wait 20 e2e_game_ended || e2e_fail "the game did not end"
    ended=$(e2e_screen_now)
    [ "$ended" = result ] && return 0
  done
  e2e_fail "no game lasted a second"
}
# e2e_start_thrusting SECONDS: Space tapped over and over from the menu
# until a game is seen: the first tap starts it and the others keep the ship
# up while the game is looked for, as a ship left alone for half a second is
# lost within its first second, and a loaded machine may take that long to
# take a screenshot. The taps are one xdotool command, held and let go for
# 0.15 s each (thrust half the time holds the ship about level), so that a
# loaded machine, slow to start a process, does not stretch the gaps; Space
# is let go when this returns.
e2e_start_thrusting() {
  local tapper seen=0 taps=() i
  for (( i = 0; i < $1 * 4; i++ )); do
    taps+=(keydown space sleep 0.15 keyup space sleep 0.15)
  done
  xdotool "${taps[@]}" &
  tapper=$!
  e2e_wait "$1" e2e_game_started && seen=1
  kill "$tapper" 2>/dev/null
  wait "$tapper" 2>/dev/null
  xdotool keyup space
  [ "$seen" = 1 ]
}
# A game seen, or the result of one that ended at once.
e2e_game_started() {
  case $(e2e_screen_now) in play | result) return 0 ;; *) return 1 ;; esac
}
# A grab taken while a frame is being drawn can match no screen, so the end
# of a game is the result screen or the menu actually seen.
e2e_game_ended() {
  local now
  now=$(e2e_screen_now)
  [ "$now" = result ] || [ "$now" = menu ]
}

# e2e_type KEY: one character of the name entry, then a wait until the
# name's row (red, under the question) shows it, for a key that must be
# seen to act before the next one. The entry takes every key typed since
# its last frame from the keyboard buffer, so a short press is never missed
# (and a key held down would repeat; a whole name can be typed at once).
e2e_type() {
  local try
  e2e_grab typed && e2e_text_mask typed.png 0 178 320 20 255 0 0 name-before.png || return 1
  e2e_key "$1"
  e2e_wait 10 e2e_name_changed
}
e2e_name_changed() {
  e2e_grab typed && e2e_text_mask typed.png 0 178 320 20 255 0 0 name-after.png &&
    [ "$(compare -metric AE name-before.png name-after.png null: 2>&1)" != 0 ]
}

# e2e_low_scores: a scores.dat of low scores (10 down to 1), so that any
# game of a second or more takes place 1.
e2e_low_scores() {
  local i
  for i in 0 1 2 3 4 5 6 7 8 9; do
    e2e_field PLY1
    e2e_field $(( 10 - i ))
  done | e2e_scrambled > scores.dat
}

# e2e_scrambled: the bytes of standard input as the game stores its scores.
e2e_scrambled() {
  od -An -tu1 -v | tr -s ' \n' '\n\n' | sed '/^$/d' | while read -r b; do
    printf "\\$(printf %03o $(( b ^ 167 )))"
  done
}

e2e_more_dumps() { [ "$(ls dump*.bmp 2>/dev/null | wc -l)" -gt "$1" ]; }

# e2e_grab NAME: captures the program's window from the X server as
# NAME.png (for screens without a screenshot key).
e2e_grab() {
  import -window "$E2E_WINDOW" "$1.png" 2>/dev/null
}

# e2e_grab_root NAME: captures the whole screen as NAME.png (full screen).
e2e_grab_root() {
  import -window root "$1.png" 2>/dev/null
}

# e2e_enlarged PNG X Y W H K: the rectangle of the picture is made of K x K
# squares of one colour each (a picture enlarged K times by whole pixels).
e2e_enlarged() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -alpha off crop.png &&
    convert crop.png -sample "$(( $4 / $6 ))x$(( $5 / $6 ))!" -sample "$4x$5!" squares.png &&
    [ "$(compare -metric AE crop.png squares.png null: 2>&1)" = 0 ]
}

# e2e_black_outside PNG X Y W H: every pixel outside the rectangle is black.
e2e_black_outside() {
  [ "$(convert "$1" -alpha off -fill black \
    -draw "rectangle $2,$3 $(( $2 + $4 - 1 )),$(( $3 + $5 - 1 ))" -format '%[max]' info:)" = 0 ]
}

# e2e_picture_of PNG X Y W H K OUT: the rectangle brought back to its own
# size by taking one pixel of each K x K square.
e2e_picture_of() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -alpha off -sample "$(( $4 / $6 ))x$(( $5 / $6 ))!" "$7"
}

# e2e_count_colour PNG X Y W H R G B: how many pixels of the rectangle are
# within a few steps of the colour (a 16-bit frame rounds every channel).
e2e_count_colour() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -alpha off -fuzz 4% \
    -transparent "rgb($6,$7,$8)" -alpha extract -negate -format '%[fx:round(mean*w*h)]\n' info:
}

# e2e_text_mask PNG X Y W H R G B OUT: a black and white picture of where
# the colour lies in the rectangle, to compare two texts of one colour.
e2e_text_mask() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -alpha off -fuzz 4% \
    -transparent "rgb($6,$7,$8)" -alpha extract "$9"
}

# e2e_capture_sound: sends the program's sound to the file capture.raw in the
# test's folder through ALSA's default device (no sound card needed).
e2e_capture_sound() {
  E2E_CAPTURE="$E2E_DIR/capture.raw"
  cat > "$HOME/.asoundrc" <<ASOUND
pcm.!default {
  type file
  slave.pcm "null"
  file "$E2E_CAPTURE"
  format "raw"
}
ASOUND
}

# e2e_sound_spread [BYTES]: the spread of the 16-bit words in the last
# BYTES (a second by default) of the capture (silence, whatever the sample
# format, is one value repeated: 0); fails while there is not yet half as
# much again.
e2e_sound_spread() {
  local size span=${1:-176400}
  size=$(stat -c %s "$E2E_CAPTURE" 2>/dev/null || echo 0)
  [ "$size" -ge $(( span * 3 / 2 )) ] || return 1
  od -An -tu2 -v -j $(( (size - span) / 4 * 4 )) -N "$span" "$E2E_CAPTURE" |
    awk '{ for (i = 1; i <= NF; i++) { n++; s += $i; q += $i * $i } }
         END { m = s / n; v = q / n - m * m; printf "%d\n", sqrt(v > 0 ? v : 0) }'
}

# e2e_sound_heard: succeeds once the last second of the capture is not
# silent (the spread exceeds 16 in 65536, about -66 dB below full scale).
e2e_sound_heard() {
  local spread
  spread=$(e2e_sound_spread) || return 1
  [ "$spread" -gt 16 ]
}

# e2e_sound_silent: succeeds once the last quarter of a second of the
# capture is silence.
e2e_sound_silent() {
  local spread
  spread=$(e2e_sound_spread 44100) || return 1
  [ "$spread" -eq 0 ]
}

# e2e_sound_size: the capture's length in bytes so far, a mark for
# e2e_sound_loudest.
e2e_sound_size() { stat -c %s "$E2E_CAPTURE" 2>/dev/null || echo 0; }

# e2e_sound_loudest FROM: the largest spread of the twentieths of a second
# of the capture after byte FROM (a sound played since then, however short).
e2e_sound_loudest() {
  local size
  size=$(e2e_sound_size)
  od -An -tu2 -v -j $(( $1 / 4 * 4 )) -N $(( (size - $1) / 4 * 4 )) "$E2E_CAPTURE" |
    awk '{ for (i = 1; i <= NF; i++) { n++; s += $i; q += $i * $i
             if (n == 4410) { m = s / n; v = q / n - m * m; if (v > top) top = v; n = s = q = 0 } } }
         END { printf "%d\n", sqrt(top) }'
}
# e2e_sound_heard_since FROM: something was heard after byte FROM.
e2e_sound_heard_since() { [ "$(e2e_sound_loudest "$1")" -gt 16 ]; }

# e2e_table_field FILE N: the text of field N (0 to 19: place N/2, name for
# an even N, score for an odd one) of a scores.dat, as the game reads it.
e2e_table_field() {
  e2e_unscrambled "$1" | sed -n "$(( $2 * 10 + 1 )),$(( $2 * 10 + 10 ))p" | while read -r b; do
    [ "$b" -eq 0 ] && break
    printf "\\$(printf %03o "$b")"
  done
}

# e2e_picture NAME: the window, found anew (a changed display may have made
# a new one), grabbed as NAME.png and brought to the logical 320 x 240 by
# taking one pixel of each square.
e2e_picture() {
  e2e_find_window && e2e_grab "$1" && convert "$1.png" -sample '320x240!' "$1.png" 2>/dev/null
}

# e2e_menu_bar PNG TOP SPACING ROWS HEIGHT: the row (from 0) of the
# lightest of ROWS bands of HEIGHT lines, SPACING apart from TOP: where a
# menu's selection bar stands.
e2e_menu_bar() {
  convert "$1" -crop "281x$(( $3 * $4 ))+20+$2" +repage -colorspace gray -scale "1x$(( $3 * $4 ))!" \
    -depth 16 txt:- |
    awk -F'[,:() ]+' -v spacing="$3" -v height="$5" -v rows="$4" '
      /^[0-9]/ { y = $2; if (y % spacing < height) sum[int(y / spacing)] += $4 }
      END { best = 0; for (r = 1; r < rows; r++) if (sum[r] > sum[best]) best = r; print best }'
}
# The main menu's bar, by the band under each item's text.
e2e_main_menu_bar() { e2e_menu_bar "$1" 137 25 4 3; }
# The options menu's bar among its five rows.
e2e_options_bar() { e2e_menu_bar "$1" 96 25 5 15; }

# e2e_shows_options PNG: the options menu: the items' dots (160, 160, 32)
# over the rows, the version text at the top.
e2e_shows_options() {
  [ "$(e2e_count_colour "$1" 20 95 280 120 160 160 32)" -gt 300 ] && e2e_shows_menu "$1"
}

# e2e_options_state PNG: what a step of the selection changes: the bar's row
# and the items of the other rows (the selected one shimmers).
e2e_options_state() {
  local bar
  bar=$(e2e_options_bar "$1")
  echo "$bar $(convert "$1" -alpha off -fill black \
    -draw "rectangle 0,$(( 90 + 25 * bar )) 319,$(( 117 + 25 * bar ))" \
    -crop 320x130+0+90 +repage -fuzz 4% -transparent 'rgb(160,160,32)' -alpha extract \
    -format '%#' info:)"
}
e2e_options_moved() {
  e2e_picture step && e2e_shows_options step.png && [ "$(e2e_options_state step.png)" != "$1" ]
}

# e2e_options_step KEY: in the options menu, Up or Down held until the
# selection has moved (by one item: the menu acts once on a held key).
e2e_options_step() {
  local before
  e2e_wait 10 e2e_picture step || return 1
  before=$(e2e_options_state step.png)
  e2e_press_until "$1" 20 e2e_options_moved "$before"
}

# e2e_open_options: from the main menu, Down until the bar is on "options",
# then Space until the options menu shows.
e2e_open_options() {
  e2e_press_until Down 20 e2e_main_bar_is 1 || return 1
  e2e_press_until space 20 e2e_options_shown
}
e2e_main_bar_is() { e2e_picture bar && e2e_shows_menu bar.png && [ "$(e2e_main_menu_bar bar.png)" = "$1" ]; }
e2e_options_shown() { e2e_picture shown && e2e_shows_options shown.png; }

# The stand-in gamepad (fakepad.c, preloaded): e2e_pad_setup writes
# PADDED_BIN, the program with the stand-in device for every start (run it
# with VORTANA_BIN=$PADDED_BIN e2e_run; REAL_BIN is the program without),
# and the device's event pipe held open as descriptor 5 (so that the game's
# reads find no end of file) and its log pad.log, in the test's folder.
e2e_pad_setup() {
  REAL_BIN=$VORTANA_BIN
  PADDED_BIN=$E2E_DIR/padded.sh
  cat > "$PADDED_BIN" <<EOF
#!/bin/sh
LD_PRELOAD="$VORTANA_FAKEPAD" VORTANA_FAKEPAD_EVENTS="$E2E_DIR/pad.fifo" \\
  VORTANA_FAKEPAD_LOG="$E2E_DIR/pad.log" exec "$REAL_BIN" "\$@"
EOF
  chmod +x "$PADDED_BIN"
  mkfifo pad.fifo
  exec 5<>pad.fifo  # held open, so that the game's reads find no end of file
  : > pad.log
}

# pad_bytes TYPE NUMBER VALUE: one event of the kernel's joystick API (type
# 1 a button, 2 an axis) as an escaped string for printf.
pad_bytes() {
  local v=$(( $3 & 0xffff ))
  printf '\\000\\000\\000\\000\\%03o\\%03o\\%03o\\%03o' $(( v & 255 )) $(( v >> 8 )) "$1" "$2"
}

# pad_event TYPE NUMBER VALUE: writes one event into the device.
pad_event() {
  printf "$(pad_bytes "$@")" >&5
}

# pad_read_since LINES TYPE NUMBER VALUE: waits until the game's driver has
# read the event, after the first LINES lines of the device's log.
pad_read_since() {
  local i
  for i in $(seq 1000); do
    tail -n +"$(( $1 + 1 ))" pad.log | grep -q "^read type $2 number $3 value $4\$" && return 0
    sleep 0.02
  done
  e2e_fail "the driver did not read the event $2 $3 $4"
}

# pad_set TYPE NUMBER VALUE: holds a button or an axis from the driver's
# next poll on.
pad_set() {
  local before
  before=$(wc -l < pad.log)
  pad_event "$@"
  pad_read_since "$before" "$@"
}

# pad_press_release BUTTON: a press and its release in one write, so that
# they reach the device together; the device gives one event a poll, so the
# game sees the button held for one frame.
pad_press_release() {
  printf "$(pad_bytes 1 "$1" 1)$(pad_bytes 1 "$1" 0)" >&5
}

# pad_tap BUTTON: the press and release, once the driver has read both.
pad_tap() {
  local before
  before=$(wc -l < pad.log)
  pad_press_release "$1"
  pad_read_since "$before" 1 "$1" 0
}

# e2e_options_text_left PNG: where the selected item's dots begin: a value
# one character longer begins 8 pixels further left.
e2e_options_text_left() {
  local bar
  bar=$(e2e_options_bar "$1")
  convert "$1" -crop "320x20+0+$(( 95 + 25 * bar ))" +repage -alpha off -fuzz 4% \
    -transparent 'rgb(160,160,32)' -alpha extract -negate -trim -format '%[fx:page.x]' info:
}
# e2e_options_longer X: the selected item's text now begins left of X - 4.
e2e_options_longer() {
  e2e_picture long && e2e_shows_options long.png && [ "$(e2e_options_text_left long.png)" -lt $(( $1 - 4 )) ]
}
# e2e_options_shorter X: the selected item's text now begins right of X + 4.
e2e_options_shorter() {
  e2e_picture short && e2e_shows_options short.png && [ "$(e2e_options_text_left short.png)" -gt $(( $1 + 4 )) ]
}
# e2e_options_text_at X: the selected item's text begins within 4 pixels of
# X (the jitter of the selected item moves it by up to 2).
e2e_options_text_at() {
  local x
  e2e_picture at && e2e_shows_options at.png && x=$(e2e_options_text_left at.png) &&
    [ "$x" -ge $(( $1 - 4 )) ] && [ "$x" -le $(( $1 + 4 )) ]
}

# Run files (docs/run-format.md). e2e_run_format FILE: its format version;
# e2e_run_ticks FILE: the tick count of its header; e2e_run_inputs_at FILE:
# where its inputs begin, after the header of its format.
e2e_run_format() { od -An -tu2 --endian=little -j 4 -N 2 "$1" | tr -d ' '; }
e2e_run_ticks() { od -An -tu4 --endian=little -j 94 -N 4 "$1" | tr -d ' '; }
e2e_run_inputs_at() { if [ "$(e2e_run_format "$1")" = 2 ]; then echo 103; else echo 99; fi; }

# e2e_run_result FILE: the result it records, as "END DISTANCE SCORE
# SECONDS": the file's last 13 bytes in format 1; in format 2 the 13 before
# the checkpoints (their count and 4 bytes for every whole 600 ticks).
e2e_run_result() {
  local size at
  size=$(stat -c %s "$1") || return 1
  at=$(( size - 13 ))
  [ "$(e2e_run_format "$1")" = 2 ] && at=$(( at - 4 - 4 * ($(e2e_run_ticks "$1") / 600) ))
  echo $(od -An -tu1 -j "$at" -N 1 "$1") \
    $(od -An -tu4 --endian=little -j $(( at + 1 )) -N 12 "$1")
}

# e2e_verify_line FILE: the line of vortana --verify for the file when it
# flies again to the distance, score and ticks it records.
e2e_verify_line() {
  local result
  read -r -a result <<<"$(e2e_run_result "$1")"
  echo "$1: score ${result[2]}, distance ${result[1]} m, $(e2e_run_ticks "$1") ticks: matches"
}

# e2e_entry_run TABLE ID PLACE: the file that keeps the run of the entry at
# PLACE (0 to 9) of the table file TABLE, whose id is ID:
# runs/ID-SCORE-NAME-K.vrun, the name in hexadecimal, K counting the entries
# of that name and score from the top.
e2e_entry_run() {
  local name score k=1 above
  name=$(e2e_table_field "$1" $(( 2 * $3 )))
  score=$(e2e_table_field "$1" $(( 2 * $3 + 1 )))
  for above in $(seq 0 $(( $3 - 1 ))); do
    [ "$(e2e_table_field "$1" $(( 2 * above )))" = "$name" ] &&
      [ "$(e2e_table_field "$1" $(( 2 * above + 1 )))" = "$score" ] && k=$(( k + 1 ))
  done
  echo "runs/$2-$score-$(printf '%s' "$name" | od -An -tx1 -v | tr -d ' \n')-$k.vrun"
}

# e2e_last_run: which runs/last.vrun is there now (its inode; nothing
# without one). A game that ends saves a new file in its place, so the
# game goes on while e2e_last_run gives what it gave at its start, and a
# flight can stop pressing its keys before the result screen takes them.
e2e_last_run() { stat -c %i runs/last.vrun 2>/dev/null; }

# e2e_lose_recorded_game START FLIGHT: from the menu, games started by the
# command START and flown by FLIGHT until one is lost on the result screen;
# four tries. Each game's end is known from its run, saved before the result
# screen: FLIGHT gets what e2e_last_run gave before the game and stops when
# the game has saved a new one, and the run's game time says whether the
# result screen follows (a loss within the first second has none). Sets
# E2E_ATTEMPT.
e2e_lose_recorded_game() {
  local before end distance score seconds games=""
  for E2E_ATTEMPT in 1 2 3 4; do
    before=$(e2e_last_run)
    "$1" || e2e_fail "no game started"
    "$2" "$before"
    e2e_wait 30 e2e_run_saved "$before" || e2e_fail "the game did not end"
    read -r end distance score seconds <<<"$(e2e_run_result runs/last.vrun)"
    if [ "$end" = 1 ] && [ "$seconds" -gt 0 ]; then
      e2e_wait 20 e2e_result_now && return 0
      e2e_fail "no result screen after a game lost after $seconds s"
    fi
    games="$games; end $end after $(e2e_run_ticks runs/last.vrun) ticks"
    e2e_wait 20 e2e_game_ended || e2e_fail "the game did not return to the menu"
  done
  e2e_fail "no game lasted a second (the runs:${games#;})"
}
e2e_run_saved() { [ "$(e2e_last_run)" != "$1" ]; }
e2e_result_now() { [ "$(e2e_screen_now)" = result ]; }

# e2e_check_entry_run NAME: after a lost game whose score took place 1 of
# the classic table under NAME (padded to nine places), and the program has
# ended: runs/last.vrun records a crash and the score of the table, the
# entry's run and the cave's last run (runs/classic-last.vrun) are the same
# file and the only others in runs/, and
# vortana --verify, without a display, flies both again to that score,
# distance and tick count. Sets E2E_RUN_SUMMARY.
e2e_check_entry_run() {
  local end distance recorded seconds score entry
  [ "$(e2e_table_field scores.dat 0)" = "$1" ] ||
    e2e_fail "place 1 holds the name '$(e2e_table_field scores.dat 0)'"
  score=$(e2e_table_field scores.dat 1)
  read -r end distance recorded seconds <<<"$(e2e_run_result runs/last.vrun)"
  [ "$end" = 1 ] || e2e_fail "runs/last.vrun records the end $end, not a crash"
  [ "$recorded" = "$score" ] || e2e_fail "runs/last.vrun records the score $recorded, the table holds $score"
  entry=$(e2e_entry_run scores.dat classic 0)
  cmp -s runs/last.vrun "$entry" || e2e_fail "the entry's run $entry is not the game's: $(ls runs)"
  cmp -s runs/last.vrun runs/classic-last.vrun || e2e_fail "the cave's last run is not the game's"
  [ "$(ls runs | wc -l)" = 3 ] || e2e_fail "runs/ holds more than the three runs: $(ls runs)"
  env -u DISPLAY "$VORTANA_BIN" --verify runs/last.vrun "$entry" >verify.txt 2>verify.err ||
    e2e_fail "--verify exit status $? ($(cat verify.txt verify.err))"
  printf '%s\n%s\n' "$(e2e_verify_line runs/last.vrun)" "$(e2e_verify_line "$entry")" > expected.txt
  cmp -s verify.txt expected.txt || e2e_fail "--verify said: $(cat verify.txt verify.err)"
  [ ! -s verify.err ] || e2e_fail "--verify wrote to stderr: $(cat verify.err)"
  E2E_RUN_SUMMARY="score $score over $distance m in $seconds s and $(e2e_run_ticks runs/last.vrun) ticks"
}

# The main menu is on screen.
e2e_at_menu() { [ "$(e2e_screen_now)" = menu ]; }
# e2e_tap_start: Space, which starts a game from the menu and thrusts in it.
e2e_tap_start() { e2e_key space 0.1; }
# e2e_tap_flight RUN: short thrusts, half the time, until the game has saved
# RUN (the cave's walls soon end a flight flown without a look).
e2e_tap_flight() {
  local pulse
  for pulse in $(seq 60); do
    e2e_run_saved "$1" && return 0
    e2e_key space 0.1
    sleep 0.1
  done
}

# Boards (VORTANA_BOARD_BIN, set when the server is built): the real server
# on loopback with its store in the test's folder. e2e_board_needed skips a
# test without it.
e2e_board_needed() {
  if [ ! -x "${VORTANA_BOARD_BIN:-}" ]; then
    echo "SKIP: the board server vortana-board is not built"
    exit 77
  fi
  command -v jq >/dev/null && command -v curl >/dev/null || e2e_fail "jq and curl are needed: scripts/deps.sh --test"
}

# e2e_board_start [OPTION]...: starts the server with its store in
# $E2E_DIR/board/, its log in board.log, on a free port unless --listen is
# given; sets E2E_BOARD_PID, E2E_BOARD_PORT and E2E_BOARD_URL.
e2e_board_start() {
  local listen=(--listen 127.0.0.1:0)
  case " $* " in *" --listen "*) listen=() ;; esac
  mkdir -p "$E2E_DIR/board"
  local lines
  lines=$(cat "$E2E_DIR/board.log" 2>/dev/null | wc -l)
  TMPDIR="$E2E_DIR/board" "$VORTANA_BOARD_BIN" "${listen[@]}" --db "$E2E_DIR/board/board.sqlite" \
    --game "$VORTANA_GAME_DIR" "$@" >>"$E2E_DIR/board.log" 2>&1 &
  E2E_BOARD_PID=$!
  e2e_wait 30 e2e_board_listening "$lines" || e2e_fail "the board did not start: $(cat "$E2E_DIR/board.log")"
  E2E_BOARD_PORT=$(tail -n +"$(( lines + 1 ))" "$E2E_DIR/board.log" |
    sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' | tail -1)
  E2E_BOARD_URL="http://127.0.0.1:$E2E_BOARD_PORT"
}
e2e_board_listening() { tail -n +"$(( $1 + 1 ))" "$E2E_DIR/board.log" | grep -q "listening on"; }

# e2e_board_stop: ends the server and waits for it.
e2e_board_stop() {
  e2e_stop "$E2E_BOARD_PID"
  E2E_BOARD_PID=""
}

# e2e_board_get PATH: the server's answer to a GET, on standard output.
e2e_board_get() { curl -sf --max-time 10 "$E2E_BOARD_URL$1"; }

# What the board's screens show, in the logical 320 x 240 (each grabs
# now.png): the gold question of the name for the world table, and the
# result screen's line about the run in the colour of its outcome (blue
# ranked, gold not sent or not ranked).
e2e_board_name_asked() { e2e_picture now && [ "$(e2e_count_colour now.png 20 98 280 10 250 200 60)" -gt 40 ]; }
e2e_board_result_says() {
  e2e_picture now && e2e_shows_result now.png && [ "$(e2e_count_colour now.png 0 120 320 80 "$@")" -gt 30 ]
}
e2e_board_ranked() { e2e_board_result_says 120 200 255; }
e2e_board_not_sent() { e2e_board_result_says 250 200 60; }

# e2e_board_first_game KEY...: from the menu with the board's cave chosen
# and no player yet, Space until the name is asked for, the name typed with
# the keys and entered, then a game lost until its run's world rank shows
# on the result screen (it is left as it is).
e2e_board_first_game() {
  local k
  e2e_hold space 60 e2e_board_name_asked || e2e_fail "no name was asked for the board"
  for k in "$@"; do e2e_key "$k"; done
  e2e_key Return
  e2e_lose_game 90
  e2e_wait 60 e2e_board_ranked || e2e_fail "the result screen did not show the run's world rank"
}

# e2e_keep PNG NAME: a copy of a picture the test looked at, in
# $E2E_KEEP_DIR when it is set, for a person to look at too.
e2e_keep() {
  [ -n "${E2E_KEEP_DIR:-}" ] && cp "$1" "$E2E_KEEP_DIR/$2.png"
  return 0
}
