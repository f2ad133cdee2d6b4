#!/bin/bash
# [VSYNC] = YES feeds the sound as fast as NO: two copies of the program run
# side by side, one with each setting, each on its own X server with ALSA's
# default device turned into a file, both on the options menu (which has no
# time-out); over the same ten seconds the bytes of sound written a second
# with YES are within 5 % of those with NO. (X has no retrace to wait for;
# a wait that held the library's lock would starve its sound thread.)
. "$(dirname "$0")/lib.sh"
e2e_setup

declare -A GAME_PID XVFB_PID XDISPLAY WINDOW
stop_games() {
  local v
  for v in NO YES; do
    e2e_stop "${GAME_PID[$v]:-}"
    e2e_stop "${XVFB_PID[$v]:-}"
  done
}
trap 'stop_games; e2e_cleanup' EXIT

# use V: the commands that follow act on the copy with [VSYNC] = V.
use() {
  export DISPLAY=${XDISPLAY[$1]}
  E2E_WINDOW=${WINDOW[$1]:-}
  E2E_PID=${GAME_PID[$1]}
  E2E_CAPTURE="$E2E_DIR/$1/capture.raw"
}

# start V: a folder of its own with the data files, a home whose ALSA
# default device writes capture.raw, the settings; its own X server.
start() {
  local dir="$E2E_DIR/$1" f
  mkdir -p "$dir/home"
  for f in $E2E_DATA_FILES; do ln -s "$VORTANA_GAME_DIR/$f" "$dir/$f"; done
  printf '[FULLSCREEN] = NO\n[VSYNC] = %s\n' "$1" > "$dir/vortana.cfg"
  printf 'pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n' \
    "$dir/capture.raw" > "$dir/home/.asoundrc"
  e2e_start_x
  XVFB_PID[$1]=$E2E_XVFB_PID
  E2E_XVFB_PID=""
  XDISPLAY[$1]=$DISPLAY
  (cd "$dir" && HOME="$dir/home" exec "$VORTANA_BIN" >stdout.txt 2>stderr.txt) &
  GAME_PID[$1]=$!
}

is_menu() { e2e_grab now && e2e_shows_menu now.png; }
# How light a strip of the picture is at row Y on the left, where the
# selection bar passes: rows 102 to 108 lie under the options menu's bar on
# its first item, rows 150 to 156 under the main menu's bar on "options".
strip_light() { convert now.png -crop "20x6+22+$1" +repage -format '%[fx:mean]' info:; }
lighter() { awk -v a="$(strip_light "$1")" -v b="$2" 'BEGIN { exit !(a > b + 0.02) }'; }
on_options_item() { is_menu && lighter 150 "$UNLIT_ITEM"; }
options_shown() { is_menu && lighter 102 "$UNLIT_TOP"; }

# to_options V: from the main menu to the options menu (before the main
# menu's ten idle seconds end), with sound heard.
to_options() {
  use "$1"
  e2e_wait 60 e2e_find_window || e2e_fail "$1: the window did not appear: $(cat "$E2E_DIR/$1/stderr.txt")"
  WINDOW[$1]=$E2E_WINDOW
  xdotool windowfocus "$E2E_WINDOW" >/dev/null 2>&1
  e2e_wait 20 is_menu || e2e_fail "$1: the menu did not appear"
  UNLIT_ITEM=$(strip_light 150)
  UNLIT_TOP=$(strip_light 102)
  e2e_tap_until Down 10 on_options_item || e2e_fail "$1: Down did not select \"options\""
  e2e_hold space 15 options_shown || e2e_fail "$1: the options menu did not appear"
  e2e_wait 30 e2e_sound_heard || e2e_fail "$1: no sound captured"
}

size_of() { stat -c %s "$E2E_DIR/$1/capture.raw"; }

start NO
to_options NO
start YES
to_options YES
no0=$(size_of NO)
yes0=$(size_of YES)
t0=$(date +%s%N)
sleep 10
no1=$(size_of NO)
yes1=$(size_of YES)
t1=$(date +%s%N)
ms=$(( (t1 - t0) / 1000000 ))
no_rate=$(( (no1 - no0) * 1000 / ms ))
yes_rate=$(( (yes1 - yes0) * 1000 / ms ))
echo "sound written over $ms ms: $no_rate bytes/s with [VSYNC] = NO, $yes_rate with YES (the stream needs 176400)"
for v in NO YES; do
  grep -q "playing without sound" "$E2E_DIR/$v/stderr.txt" && e2e_fail "$v: the sound driver did not install"
  use "$v"
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$v: exit status $E2E_STATUS"
  GAME_PID[$v]=""
done
[ "$no_rate" -gt 0 ] || e2e_fail "no sound written with NO"
diff=$(( yes_rate > no_rate ? yes_rate - no_rate : no_rate - yes_rate ))
[ $(( diff * 100 )) -le $(( no_rate * 5 )) ] ||
  e2e_fail "YES wrote $yes_rate bytes/s, NO $no_rate: more than 5 % apart"
echo "PASS"
