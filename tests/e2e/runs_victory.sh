#!/bin/bash
# A watched run that completes the cave ends as the game did: the golden
# run hard-complete.vrun, played four times as fast (F held), reaches the
# victory scene, and Escape leaves it for where the run was started:
# vortana --replay ends with status 0, and a run picked in the high-score
# table brings the table back, with the pick bar on that entry, until
# Escape goes back to the menu.
. "$(dirname "$0")/lib.sh"
GOLDEN=$(cd "$(dirname "$0")/../data/runs" && pwd)/hard-complete.vrun
[ -f "$GOLDEN" ] || e2e_fail "no golden run at $GOLDEN"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_low_scores
mkdir runs
cp "$GOLDEN" hard-complete.vrun
cp "$GOLDEN" "$(e2e_entry_run scores.dat classic 0)"

screen_is() { [ "$(e2e_screen_now)" = "$1" ]; }
# The closing scene: its five white lines over the sunset, no HUD, no menu,
# no result.
victory() {
  screen_is other && [ "$(e2e_count_colour now.png 40 60 240 160 255 255 255)" -gt 400 ]
}
replay_mark() { [ "$(e2e_count_colour now.png 100 2 120 12 255 80 60)" -gt 50 ]; }
# The pick bar tints the row of place 1 (y = 64) yellow between the name
# and the score.
table_on_1() {
  local red
  screen_is play && ! replay_mark || return 1
  red=$(convert now.png -crop 20x4+190+62 +repage -format '%[fx:mean.r]' info:)
  awk -v r="$red" 'BEGIN { exit !(r > 0.4) }'
}

e2e_start_x
e2e_run --replay hard-complete.vrun
e2e_wait_window
e2e_hold f 240 victory || e2e_fail "the replay did not reach the victory scene (seen: $(e2e_screen_now))"
e2e_grab victory-replay
e2e_press_exit Escape
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "--replay ended with status $E2E_STATUS after the victory scene"
[ ! -s stdout.txt ] || e2e_fail "--replay wrote: $(cat stdout.txt)"

e2e_run
e2e_wait_window
e2e_wait 60 screen_is menu || e2e_fail "the menu did not appear"
e2e_hold h 15 screen_is play || e2e_fail "H did not start the high-score demonstration"
e2e_hold Down 15 table_on_1 || e2e_fail "Down did not put the pick bar on place 1"
e2e_hold Return 10 eval 'screen_is play && replay_mark' || e2e_fail "Enter did not play the run of place 1"
e2e_hold f 240 victory || e2e_fail "the run of place 1 did not reach the victory scene"
e2e_hold Escape 20 table_on_1 || e2e_fail "Escape did not bring the table back after the victory scene"
e2e_hold Escape 20 screen_is menu || e2e_fail "Escape did not leave the table for the menu"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS: the completed run showed the victory scene under --replay and from the table, and each returned where it was started"
