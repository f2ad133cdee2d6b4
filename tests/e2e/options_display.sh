#!/bin/bash
# The options menu's display settings from the keyboard, in a window on a
# 1024x768 desktop. The window scale from 1 to 2 opens a 640x480 window at
# once, the picture in 2x2 squares; the filter from NORMAL to SAIX2 keeps
# that window and smooths the picture (no longer squares), and the main
# menu's screenshot is then the scaler's 640x480 picture. Both are saved at
# exit.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n' > vortana.cfg
e2e_start_x
e2e_run
e2e_wait_window

# window_is SIZE: the program's window has that size.
window_is() { e2e_find_window && [ "$(e2e_window_size)" = "$1" ]; }
# shows K: the window shows the options menu, its picture made of K x K
# squares of one colour or (0) not.
shows() {
  e2e_find_window && e2e_grab win || return 1
  local size w h
  size=$(identify -format '%wx%h' win.png) && w=${size%x*} && h=${size#*x}
  if [ "$1" -gt 0 ]; then
    e2e_enlarged win.png 0 0 "$w" "$h" "$1" || return 1
  else
    ! e2e_enlarged win.png 0 0 "$w" "$h" 2 || return 1
  fi
  convert win.png -sample '320x240!' small.png && e2e_shows_options small.png
}
main_menu() { e2e_picture now && e2e_shows_menu now.png && ! e2e_shows_options now.png; }

e2e_wait 20 main_menu || e2e_fail "the menu did not appear"
e2e_open_options || e2e_fail "the options menu did not open"
for step in 1 2 3 4 5 6; do
  e2e_options_step Down || e2e_fail "Down did not reach the window scale (step $step)"
done
# The display is made anew at each change, so a press gets its own time to
# show before the next (a held key may be seen anew by the new window).
e2e_tap_until Right 15 window_is 640x480 || e2e_fail "the window scale did not open a 640x480 window ($(e2e_window_size))"
e2e_wait 20 shows 2 || e2e_fail "the 640x480 window does not show the options in 2x2 squares"
e2e_wait_window
e2e_options_step Up || e2e_fail "Up did not reach the filter"
e2e_tap_until Right 15 shows 0 || e2e_fail "the filter did not turn to a smoothed picture"
window_is 640x480 || e2e_fail "the filter changed the window to $(e2e_window_size)"
e2e_wait_window
e2e_press_until Escape 20 main_menu || e2e_fail "Escape did not go back to the main menu"
e2e_shot shot || e2e_fail "no screenshot"
[ "$(identify -format '%wx%h' shot.png)" = 640x480 ] || e2e_fail "the screenshot is $(identify -format '%wx%h' shot.png)"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
grep -qx '\[FILTER\] = SAIX2' vortana.cfg && grep -qx '\[WINDOWSCALE\] = 2' vortana.cfg ||
  e2e_fail "vortana.cfg holds: $(cat vortana.cfg)"
echo "PASS: the window scale and the filter changed at once and were saved"
