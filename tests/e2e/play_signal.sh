#!/bin/bash
# The program asked to stop by a signal (a logout, kill, Ctrl+C in the
# terminal) ends the normal way: exit status 0, the settings written, and a
# name being typed on the result screen kept in the table; Escape at the
# name entry keeps the typed name too.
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
stops_cleanly HUP "on the menu"
grep -q '^\[VSYNC\] = ' vortana.cfg || e2e_fail "the settings were not written"

start_program
e2e_tap_until space 15 in_game || e2e_fail "Space did not start a game"
stops_cleanly INT "during a game"

e2e_low_scores
start_program
e2e_lose_game
e2e_enter_name shift+s shift+i shift+g
stops_cleanly TERM "during the name entry"
[ "$(e2e_table_field scores.dat 0)" = "SIG      " ] ||
  e2e_fail "place 1 holds '$(e2e_table_field scores.dat 0)' instead of the name being typed"

# Escape at the name entry: the table holds both typed names.
start_program
e2e_lose_game
e2e_enter_name shift+e shift+s shift+c
e2e_hold Escape 20 is_menu || e2e_fail "Escape did not leave the name entry"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after Escape at the name entry"
names=$(for f in 0 2 4; do printf '[%s]' "$(e2e_table_field scores.dat $f)"; done)
case $names in
  *"[ESC      ]"*"[SIG      ]"* | *"[SIG      ]"*"[ESC      ]"*) ;;
  *) e2e_fail "the table's first places hold $names, not the names typed before TERM and Escape" ;;
esac
echo "PASS: HUP on the menu, INT in a game, TERM and Escape in the name entry kept the typed names"
