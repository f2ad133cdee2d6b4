#!/bin/bash
# Full screen fills the desktop at its own resolution: on screens of
# 1920x1080, 1366x768 and 3840x2160 the menu stands in the middle, enlarged
# by the largest whole factor that fits (4, 3 and 9), every pixel of the
# 320x240 frame a square of one colour, black around it, and no mouse
# pointer over it. SAIX2 shows the scaler's 640x480 picture enlarged by the
# even part of that factor (2, 1 and 4): the same picture its 640x480 window
# shows.
. "$(dirname "$0")/lib.sh"
e2e_setup

# The menu's rows that never change (credit line, logo, title), in the
# scaler's 640x480 picture; the items below them shimmer.
STILL_ROWS="640x220+0+0"

shows_menu_at() {  # X Y W H K: the root window shows the menu there
  e2e_grab_root now && e2e_enlarged now.png "$@" &&
    e2e_picture_of now.png "$@" small.png &&
    convert small.png -resize '320x240!' menu.png && e2e_shows_menu menu.png
}

no_pointer_at() {  # X Y
  xdotool mousemove "$1" "$2" >/dev/null 2>&1
  [ "$("$VORTANA_POINTER")" = 0 ]
}

# The scaler's picture as its 640x480 window shows it.
printf '[FILTER] = SAIX2\n[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n' > vortana.cfg
e2e_start_x
e2e_run
e2e_wait_window
window_menu() { e2e_grab window && convert window.png -resize '320x240!' menu.png && e2e_shows_menu menu.png; }
e2e_wait 20 window_menu || e2e_fail "the SAIX2 window shows no menu"
convert window.png -crop "$STILL_ROWS" +repage still-window.png
e2e_stop_x

for screen in 1920x1080:4 1366x768:3 3840x2160:9; do
  size=${screen%:*}
  k=${screen#*:}
  w=${size%x*}
  h=${size#*x}

  printf '[SOUND] = NO\n[MUSIC] = NO\n' > vortana.cfg
  e2e_start_x "${size}x24"
  e2e_run
  e2e_wait_window
  pw=$(( 320 * k ))
  ph=$(( 240 * k ))
  x=$(( (w - pw) / 2 ))
  y=$(( (h - ph) / 2 ))
  e2e_wait 20 shows_menu_at $x $y $pw $ph "$k" ||
    e2e_fail "$size: no menu of ${pw}x$ph in ${k}x$k squares at $x,$y"
  e2e_black_outside now.png $x $y $pw $ph || e2e_fail "$size: not black around the picture"
  no_pointer_at $(( w / 2 )) $(( h / 2 )) || e2e_fail "$size: a pointer shows over the picture"
  no_pointer_at 2 2 || e2e_fail "$size: a pointer shows over the black border"
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$size: exit status $E2E_STATUS"

  zoom=$(( k / 2 ))
  pw=$(( 640 * zoom ))
  ph=$(( 480 * zoom ))
  x=$(( (w - pw) / 2 ))
  y=$(( (h - ph) / 2 ))
  printf '[FILTER] = SAIX2\n[SOUND] = NO\n[MUSIC] = NO\n' > vortana.cfg
  e2e_run
  e2e_wait_window
  e2e_wait 20 shows_menu_at $x $y $pw $ph "$zoom" ||
    e2e_fail "$size: SAIX2 shows no menu of ${pw}x$ph in ${zoom}x$zoom squares at $x,$y"
  e2e_black_outside now.png $x $y $pw $ph || e2e_fail "$size: SAIX2 is not black around the picture"
  convert small.png -crop "$STILL_ROWS" +repage still-full.png
  [ "$(compare -metric AE still-window.png still-full.png null: 2>&1)" = 0 ] ||
    e2e_fail "$size: the SAIX2 picture is not the one its window shows"
  e2e_quit
  e2e_stop_x
  echo "$size: NORMAL ${k}x, SAIX2 ${zoom}x the 640x480 picture"
done
echo "PASS"
