#!/bin/bash
# Two copies of the game in one folder, each on a display of its own, both
# started from the same table: each loses a game and asks for a name, then
# the first copy's name is entered and then the second's. The table keeps
# both entries (the second save merges with the first instead of writing
# its own table over it), each entry keeps its own run, and both runs fly
# again to the scores the table holds.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n' > vortana.cfg
e2e_low_scores

two_copies_cleanup() {
  e2e_stop "${PID_A:-}"
  e2e_stop "${XVFB_A:-}"
  e2e_cleanup
}
trap two_copies_cleanup EXIT

# start_copy NAME: a display and the program on it; its display, process
# and window are kept under NAME.
start_copy() {
  e2e_start_x
  e2e_run
  e2e_wait_window
  e2e_wait 60 e2e_at_menu || e2e_fail "copy $1: the menu did not appear"
  eval "DISPLAY_$1=\$DISPLAY PID_$1=\$E2E_PID WINDOW_$1=\$E2E_WINDOW XVFB_$1=\$E2E_XVFB_PID"
}
use_copy() {
  eval "DISPLAY=\$DISPLAY_$1 E2E_PID=\$PID_$1 E2E_WINDOW=\$WINDOW_$1"
  export DISPLAY
}

start_copy A
start_copy B
use_copy A
e2e_lose_game
e2e_wait 10 e2e_name_asked || e2e_fail "copy A did not ask for a name"
use_copy B
e2e_lose_game
e2e_wait 10 e2e_name_asked || e2e_fail "copy B did not ask for a name"

use_copy A
e2e_enter_name shift+a shift+a
e2e_hold Return 10 e2e_at_menu || e2e_fail "copy A: Enter did not end the name entry"
use_copy B
e2e_enter_name shift+b shift+b
e2e_hold Return 10 e2e_at_menu || e2e_fail "copy B: Enter did not end the name entry"
for copy in A B; do
  use_copy "$copy"
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "copy $copy: exit status $E2E_STATUS"
done
PID_A=""

# place_of NAME: the place (0 to 9) of the name in scores.dat.
place_of() {
  local p
  for p in 0 1 2 3 4 5 6 7 8 9; do
    [ "$(e2e_table_field scores.dat $(( 2 * p )))" = "$1" ] && { echo "$p"; return 0; }
  done
  return 1
}
a=$(place_of "AA       ") || e2e_fail "the first copy's entry is lost"
b=$(place_of "BB       ") || e2e_fail "the second copy's entry is lost"
runs=()
for p in $a $b; do
  run=$(e2e_entry_run scores.dat classic "$p")
  [ -f "$run" ] || e2e_fail "the entry at place $(( p + 1 )) has no run: $(ls runs)"
  score=$(e2e_table_field scores.dat $(( 2 * p + 1 )))
  read -r _ _ recorded _ <<<"$(e2e_run_result "$run")"
  [ "$recorded" = "$score" ] || e2e_fail "the run $run records $recorded, the entry holds $score"
  runs+=("$run")
done
[ "$(ls runs | wc -l)" = 4 ] || e2e_fail "runs/ holds other runs than the two entries', the last and the cave's last: $(ls runs)"
env -u DISPLAY "$VORTANA_BIN" --verify "${runs[@]}" >verify.txt 2>verify.err ||
  e2e_fail "--verify exit status $? ($(cat verify.txt verify.err))"
printf '%s\n%s\n' "$(e2e_verify_line "${runs[0]}")" "$(e2e_verify_line "${runs[1]}")" > expected.txt
cmp -s verify.txt expected.txt || e2e_fail "--verify said: $(cat verify.txt verify.err)"
echo "PASS: AA at place $(( a + 1 )) and BB at place $(( b + 1 )), both with their runs, both verified"
