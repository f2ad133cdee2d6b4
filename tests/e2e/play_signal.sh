#!/bin/bash
# The program asked to stop by a signal (a logout, kill, Ctrl+C in the
# terminal) ends the normal way: exit status 0, the settings written, and a
# name being typed on the result screen kept in the table.
. "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start_x

is_menu() { e2e_grab now && e2e_shows_menu now.png; }
is_result() { e2e_grab now && e2e_shows_result now.png; }
in_game() { e2e_grab now && e2e_shows_play now.png; }

# start_program: a fresh run with the window at 1:1 and the menu showing.
start_program() {
  printf '[FULLSCREEN] = NO\n' > vortana.cfg
  e2e_run
  e2e_wait_window
  e2e_wait 20 is_menu || e2e_fail "the menu did not appear"
}

# stops_cleanly SIGNAL WHERE: the signal ends the program with status 0.
stops_cleanly() {
  kill -s "$1" "$E2E_PID"
  e2e_wait_exit 20
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "SIG$1 $2 gave exit status $E2E_STATUS"
}

start_program
stops_cleanly TERM "on the menu"
grep -q '^\[VSYNC\] = ' vortana.cfg || e2e_fail "the settings were not written"

start_program
e2e_tap_until space 15 in_game || e2e_fail "Space did not start a game"
stops_cleanly INT "during a game"

e2e_low_scores
start_program
e2e_lose_game
e2e_enter_name shift+s shift+i shift+g
stops_cleanly HUP "during the name entry"
e2e_unscrambled scores.dat > table.txt
name=$(head -10 table.txt | while read -r b; do [ "$b" -ne 0 ] && printf "\\$(printf %03o "$b")"; done)
[ "$name" = "SIG      " ] || e2e_fail "place 1 holds '$name' instead of the name being typed"
echo "PASS: TERM on the menu, INT in a game and HUP in the name entry all ended with status 0"
