#!/bin/bash
# A game whose process is stopped for ten seconds (SIGSTOP, then SIGCONT)
# goes on from where it was: the cave has a wall that the ship, left alone,
# meets about eight seconds into the game, and the stop comes in the first
# seconds. A game that ran every tick it missed would meet the wall unseen
# and show the crash; this one shows the ship still flying, and still
# flying a moment later.
. "$(dirname "$0")/lib.sh"
[ -x "${VORTANA_OPENLEVEL:-}" ] || { echo "SKIP: the open level tool is not built"; exit 77; }
e2e_setup
printf '[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n' > vortana.cfg
rm -f Map.FMP
"$VORTANA_OPENLEVEL" Map.FMP 62 || e2e_fail "cannot write the level"
e2e_start_x
e2e_run
e2e_wait_window

screen_is() { [ "$(e2e_screen_now)" = "$1" ]; }
# The game shows the ship's mark on the mini-map (gone once it crashed).
flying() {
  e2e_grab now && [ "$(e2e_screen now.png)" = play ] && [ -n "$(e2e_ship_row now.png)" ]
}
# The picture differs from before.png: a frame drawn since.
moved_on() { e2e_grab now && [ "$(compare -metric AE before.png now.png null: 2>&1)" != 0 ]; }

e2e_wait 20 screen_is menu || e2e_fail "the menu did not appear"
e2e_hold space 15 flying || e2e_fail "Space did not start a game with the ship flying"
kill -STOP "$E2E_PID"
e2e_grab before || e2e_fail "cannot grab the stopped game"
sleep 10
kill -CONT "$E2E_PID"
e2e_wait 20 moved_on || e2e_fail "the game did not go on after SIGCONT"
flying || e2e_fail "after the stop the ship was not flying (seen: $(e2e_screen now.png))"
cp now.png before.png
e2e_wait 20 moved_on || e2e_fail "the game stood still"
flying || e2e_fail "a moment after the stop the ship was not flying (seen: $(e2e_screen now.png))"
e2e_hold Escape 15 screen_is menu || e2e_fail "Escape did not leave the game"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS: the ship flew on after ten seconds stopped"
