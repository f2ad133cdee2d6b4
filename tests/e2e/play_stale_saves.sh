#!/bin/bash
# A hundred files left by killed saves beside the table and the last run,
# at every temporary name older versions of the game used (scores.dat.new,
# scores.dat.new1 .. scores.dat.new99, the same for runs/last.vrun), do not
# block a save: the next score is saved with its name, its run is kept, and
# the leftovers, old by then, are removed by that save.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_low_scores
mkdir runs
for n in '' $(seq 99); do
  for f in scores.dat runs/last.vrun; do
    printf 'left by a killed save' > "$f.new$n"
    touch -d '1 hour ago' "$f.new$n"
  done
done

e2e_start_x
e2e_run
e2e_wait_window
e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear"
e2e_lose_recorded_game e2e_tap_start e2e_tap_flight
e2e_enter_name shift+s 1 0 0
e2e_hold Return 10 e2e_at_menu || e2e_fail "Enter did not end the name entry"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS: $(cat stderr.txt)"
! grep -q 'cannot save' stderr.txt || e2e_fail "a save failed: $(cat stderr.txt)"

left=$(ls -A . runs | grep -c '\.new' || true)
[ "$left" -eq 0 ] || e2e_fail "$left leftovers are still there: $(ls -A . runs | grep '\.new' | head -3)"
e2e_check_entry_run "S100     "
echo "PASS: 200 leftovers, the score saved (attempt $E2E_ATTEMPT), $E2E_RUN_SUMMARY, the leftovers gone"
