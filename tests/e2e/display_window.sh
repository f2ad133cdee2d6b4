#!/bin/bash
# [WINDOWSCALE] sets the window's multiple of 320x240: 3 gives a 960x720
# window whose every pixel of the frame is a 3x3 square, AUTO the largest
# whose window fits in nine tenths of a 1920x1080 desktop (4: 1280x960);
# the scalers take the even multiple at or below it; 8, whose window would
# not fit on the desktop, the largest that does (4), with one line on
# stderr. No mouse pointer shows over the window; the value is written back
# at exit as it was.
. "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start_x 1920x1080x24

window_shows_menu() {  # K: the window is the menu in K x K squares
  e2e_grab now && e2e_enlarged now.png 0 0 "$(( 320 * $1 ))" "$(( 240 * $1 ))" "$1" &&
    e2e_picture_of now.png 0 0 "$(( 320 * $1 ))" "$(( 240 * $1 ))" "$1" small.png &&
    convert small.png -resize '320x240!' menu.png && e2e_shows_menu menu.png
}

for run in NORMAL:3:960x720:3 NORMAL:AUTO:1280x960:4 SAIX2:3:640x480:1 DOUBLE:AUTO:1280x960:4 \
  EAGLE:8:1280x960:2; do
  IFS=: read -r filter scale size squares <<<"$run"
  printf '[FILTER] = %s\n[FULLSCREEN] = NO\n[WINDOWSCALE] = %s\n[SOUND] = NO\n[MUSIC] = NO\n' \
    "$filter" "$scale" > vortana.cfg
  e2e_run
  e2e_wait_window
  [ "$(e2e_window_size)" = "$size" ] || e2e_fail "$filter, $scale: window is $(e2e_window_size), expected $size"
  e2e_wait 20 window_shows_menu "$squares" || e2e_fail "$filter, $scale: no menu in ${squares}x$squares squares"
  xdotool mousemove --window "$E2E_WINDOW" 100 100 >/dev/null 2>&1
  [ "$("$VORTANA_POINTER")" = 0 ] || e2e_fail "$filter, $scale: a pointer shows over the window"
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$filter, $scale: exit status $E2E_STATUS"
  grep -qx "\[WINDOWSCALE\] = $scale" vortana.cfg || e2e_fail "vortana.cfg holds: $(cat vortana.cfg)"
  said=$(grep -c 'WINDOWSCALE' stderr.txt)
  if [ "$scale" = 8 ]; then
    [ "$said" = 1 ] && grep -q '\[WINDOWSCALE\] = 8 does not fit the 1920x1080 desktop' stderr.txt ||
      e2e_fail "$filter, $scale: stderr says: $(cat stderr.txt)"
  else
    [ "$said" = 0 ] || e2e_fail "$filter, $scale: stderr says: $(cat stderr.txt)"
  fi
  echo "$filter, [WINDOWSCALE] = $scale: a $size window"
done
echo "PASS"
