#!/bin/bash
# A game flown with the keyboard on a loaded machine (two busy loops beside
# the program, so that its frames come late, each after a batch of ticks),
# lost, the name typed: the game's run, runs/last.vrun, and the new entry's
# run in runs/ are the same file, and vortana --verify flies both again to
# exactly the score the table holds and the run records, with its distance
# and ticks.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_low_scores

e2e_busy_loops 2
e2e_start_x
e2e_run
e2e_wait_window

# Space starts a game from the menu and thrusts in it: the flight's presses
# follow at once, as a ship left alone for half a second is lost within the
# first second, before a result screen; if the menu missed the first press,
# the next starts the game.
start() { e2e_key space 0.1; }
# Short thrusts, half the time, as long as the ship lasts (the cave's walls
# soon end a flight without a look at the screen); faster, the hand and
# slower between the first of them. They stop when the game saves its run
# (the name entry, which follows, empties the keyboard buffer first).
flight() {
  local pulse
  for pulse in $(seq 60); do
    e2e_run_saved "$1" && return 0
    e2e_key space 0.1
    case $pulse in 2) e2e_key Right 0.1 ;; 3) e2e_key 5 0.1 ;; 4) e2e_key Left 0.1 ;; *) sleep 0.1 ;; esac
  done
}

e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear"
e2e_lose_recorded_game start flight
e2e_enter_name shift+v shift+r 1
e2e_hold Return 10 e2e_at_menu || e2e_fail "Enter did not end the name entry"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

e2e_check_entry_run "VR1      "
echo "PASS: game over after attempt $E2E_ATTEMPT, $E2E_RUN_SUMMARY, the same in the table, the run and both verifications"
