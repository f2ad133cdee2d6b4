#!/bin/bash
# Without the level file the menu still opens; "start game" then cannot run:
# the program says why on stderr, shuts down in order (the configuration and
# the scores are written) and exits with status 1.
. "$(dirname "$0")/lib.sh"
e2e_setup
rm -f Map.FMP
printf '[FULLSCREEN] = NO\n[MUSIC] = NO\n' > vortana.cfg
e2e_start_x
e2e_run
e2e_wait_window
is_menu() { e2e_shot seen && e2e_shows_menu seen.png; }
e2e_wait 20 is_menu || e2e_fail "the menu did not appear"
e2e_press_exit space
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "exit status $E2E_STATUS, expected 1"
grep -q "cannot load the level Map.FMP" stderr.txt || e2e_fail "no reason on stderr"
grep -qx '\[FILTER\] = NORMAL' vortana.cfg || e2e_fail "vortana.cfg was not written: $(cat vortana.cfg)"
[ "$(stat -c %s scores.dat 2>/dev/null)" = 200 ] || e2e_fail "scores.dat was not written"
echo "PASS: $(grep 'cannot load' stderr.txt)"
