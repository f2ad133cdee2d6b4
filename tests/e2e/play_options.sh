#!/bin/bash
# Started without a configuration file (full screen at the desktop's
# resolution), the options menu's first item switches to a window at once
# and back to full screen; the menus go on working in both, and the last
# choice, a window, is saved as "[FULLSCREEN] = NO" at exit.
. "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start_x
e2e_run
e2e_wait_window

is_menu() { e2e_shot seen && e2e_shows_menu seen.png; }
# The options menu's first item reads "fullscreen" or "windowed", its dots
# in (160, 160, 32): those of "fullscreen" reach 16 pixels further right.
options_item() {  # PNG: fullscreen, windowed or other
  local right middle
  right=$(e2e_count_colour "$1" 232 95 18 20 160 160 32)
  middle=$(e2e_count_colour "$1" 100 95 120 20 160 160 32)
  if [ "$middle" -gt 50 ] && [ "$right" -gt 0 ]; then
    echo fullscreen
  elif [ "$middle" -gt 50 ]; then
    echo windowed
  else
    echo other
  fi
}
# A 320x240 window showing "windowed".
is_windowed() {
  e2e_find_window && e2e_grab now || return 1
  [ "$(e2e_window_size)" = 320x240 ] && [ "$(options_item now.png)" = windowed ]
}
# The whole 1024x768 screen: "fullscreen" in 3x3 squares in its middle.
is_full() {
  e2e_grab_root now && e2e_enlarged now.png 32 24 960 720 3 &&
    e2e_picture_of now.png 32 24 960 720 3 small.png && [ "$(options_item small.png)" = fullscreen ]
}
# The bar, a lighter band, over the main menu's second item ("options"):
# its row lighter than the third's.
bar_on_options() {
  e2e_shot seen || return 1
  local bar below
  bar=$(convert seen.png -crop 20x20+22+148 +repage -format '%[fx:mean]' info:)
  below=$(convert seen.png -crop 20x20+22+178 +repage -format '%[fx:mean]' info:)
  awk -v a="$bar" -v b="$below" 'BEGIN { exit !(a > b + 0.02) }'
}
# The switch flips on each press and the screen is made anew, so a press
# gets its own time to show before the next.
switch() { e2e_tap_until space 15 "$@"; }

e2e_wait 20 is_menu || e2e_fail "the menu did not appear"
e2e_tap_until Down 15 bar_on_options || e2e_fail "Down did not move the bar to \"options\""
e2e_press_until space 30 is_full || e2e_fail "the options menu does not fill the screen"
switch is_windowed || e2e_fail "the first item did not turn to \"windowed\" in a 320x240 window"
kill -0 "$E2E_PID" || e2e_fail "the program ended at the switch"
switch is_full || e2e_fail "the first item did not turn back to \"fullscreen\" filling the screen"
switch is_windowed || e2e_fail "the second switch to a window failed"
e2e_wait_window
e2e_press_until Escape 20 is_menu || e2e_fail "the main menu did not come back in the window"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
grep -qx '\[FULLSCREEN\] = NO' vortana.cfg || e2e_fail "vortana.cfg holds: $(cat vortana.cfg)"
echo "PASS: switched to a window, back to full screen and to a window again, and saved it"
