#!/bin/bash
# The pause from the keyboard: P held for 80, 150, 300 and 600 ms pauses
# each time, however long the press (the zoom of "PAUSE" takes a third of a
# second, and the press that paused, still held when it ends, does not
# resume), and the pause stays; a second press of the same length resumes,
# and the game stays running after it. In a cave without walls
# (openlevel.cpp) the ship cannot crash, so one game serves every press.
. "$(dirname "$0")/lib.sh"
[ -x "${VORTANA_OPENLEVEL:-}" ] || { echo "SKIP: the open level tool is not built"; exit 77; }
e2e_setup
printf '[FULLSCREEN] = NO\n[FLIGHTHINT] = NO\n' > vortana.cfg
rm -f Map.FMP
"$VORTANA_OPENLEVEL" Map.FMP || e2e_fail "cannot write the open level"

now_320() { e2e_grab now && convert now.png -resize '320x240!' now.png; }
paused() { now_320 && e2e_shows_pause now.png; }
running() { now_320 && [ "$(e2e_screen now.png)" = play ] && ! e2e_shows_pause now.png; }
# The HUD's seconds, which stand still while paused.
hud_time() { convert now.png -crop 40x10+40+226 +repage -alpha off -format '%#' info:; }

# press SECONDS: P held that long, let go, with xdotool's own timing.
press() { xdotool keydown p sleep "$1" keyup p; }

# tries SECONDS CHECK...: the press until CHECK sees its effect; a loaded
# machine that drew no frame for the whole press never saw it, so a press
# seen to do nothing is made again, three times at most.
tries() {
  local s=$1 i
  shift
  for i in 1 2 3; do
    press "$s"
    e2e_wait 10 "$@" && return 0
  done
  return 1
}

e2e_start_x
e2e_run
e2e_wait_window
e2e_wait 30 eval '[ "$(e2e_screen_now)" = menu ]' || e2e_fail "the menu did not appear"
e2e_hold space 20 running || e2e_fail "Space did not start a game"
for ms in 80 150 300 600; do
  s=$(printf '0.%03d' "$ms")
  tries "$s" paused || e2e_fail "P held for $ms ms did not pause the game"
  # However long the press, the pause stands once it has been let go: a
  # second later the picture is the same frozen one under "PAUSE".
  cp now.png paused.png
  sleep 1
  paused || e2e_fail "the pause after P held for $ms ms did not last"
  [ "$(compare -metric AE paused.png now.png null: 2>&1)" = 0 ] ||
    e2e_fail "the game went on under the pause after P held for $ms ms"
  tries "$s" running || e2e_fail "a second press of $ms ms did not resume the game"
  before=$(hud_time)
  e2e_wait 10 eval 'running && [ "$(hud_time)" != "$before" ]' ||
    e2e_fail "the game did not run on after the second press of $ms ms"
  echo "P held for $ms ms paused the game, a second press of $ms ms resumed it"
done
e2e_hold Escape 20 eval '[ "$(e2e_screen_now)" = menu ]' || e2e_fail "Escape did not leave the game"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS: P held for 80, 150, 300 and 600 ms paused each time, and a second press resumed"
