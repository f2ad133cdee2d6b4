#!/bin/bash
# Started without a configuration file (full screen), the options menu's
# first item switches to a window at once; the menus go on working in it, and
# the choice is saved as "[FULLSCREEN] = NO" at exit.
. "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start_x
e2e_run
e2e_wait_window

is_menu() { e2e_shot seen && e2e_shows_menu seen.png; }
# The options menu's first item reads "fullscreen" or "windowed", its dots
# in (160, 160, 32): those of "fullscreen" reach 16 pixels further right.
# Only a window can be captured: the full-screen mode of the X server shows
# nothing to a capture from outside.
is_windowed() {
  e2e_find_window && e2e_grab now || return 1
  local right middle
  right=$(e2e_count_colour now.png 232 95 18 20 160 160 32)
  middle=$(e2e_count_colour now.png 100 95 120 20 160 160 32)
  [ "$right" -eq 0 ] && [ "$middle" -gt 50 ]
}

e2e_wait 20 is_menu || e2e_fail "the menu did not appear"
# Pauses between the keys, so that a loaded machine still sees each one
# released before the next (a held key acts once).
e2e_key Down
sleep 0.5
e2e_key space
sleep 1
e2e_key space
e2e_wait 15 is_windowed || e2e_fail "the first item did not turn to \"windowed\""
kill -0 "$E2E_PID" || e2e_fail "the program ended at the switch"
e2e_wait_window
e2e_key Escape
e2e_wait 10 is_menu || e2e_fail "the main menu did not come back in the window"
e2e_key Escape
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
grep -qx '\[FULLSCREEN\] = NO' vortana.cfg || e2e_fail "vortana.cfg holds: $(cat vortana.cfg)"
echo "PASS: switched to a window and saved it"
