#!/bin/bash
# A score is on the disk as soon as its name is entered: the program killed
# with SIGKILL at the menu right after the name entry leaves the new entry in
# scores.dat, and the next run reads it.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_low_scores

e2e_start_x
e2e_run
e2e_wait_window


e2e_wait 20 e2e_at_menu || e2e_fail "the menu did not appear"
e2e_lose_game
e2e_enter_name shift+k 9
e2e_hold Return 10 e2e_at_menu || e2e_fail "Enter did not end the name entry"
kill -KILL "$E2E_PID"
wait "$E2E_PID" 2>/dev/null
E2E_PID=""

name=$(e2e_table_field scores.dat 0)
score=$(e2e_table_field scores.dat 1)
[ "$name" = "K9       " ] || e2e_fail "place 1 holds the name '$name' after the kill"
[ "$score" -gt 10 ] 2>/dev/null || e2e_fail "place 1 holds the score '$score' after the kill"
[ "$(e2e_table_field scores.dat 2)/$(e2e_table_field scores.dat 3)" = "PLY1/10" ] ||
  e2e_fail "place 2 is not the old first place"
leftover=$(ls -A | grep '^scores\.dat\.' | grep -vx -e 'scores\.dat\.lock' -e 'scores\.dat\.runs' -e 'scores\.dat\.ends' || true)
[ -z "$leftover" ] || e2e_fail "left beside the table: $leftover"

# The next run takes the saved table as it is: quitting writes it back
# unchanged.
cp scores.dat saved.dat
e2e_run
e2e_wait_window
e2e_wait 20 e2e_at_menu || e2e_fail "the menu did not appear again"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "second run's exit status $E2E_STATUS"
cmp -s scores.dat saved.dat || e2e_fail "the next run did not keep the saved table"
echo "PASS: K9 with $score on top of scores.dat after SIGKILL (game over after attempt $E2E_ATTEMPT)"
