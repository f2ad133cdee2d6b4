#!/bin/bash
# A doubling filter in the configuration opens a 640 x 480 window, and the
# settings read are written back unchanged.
. "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start_x
printf '[FILTER] = SAIX2\n[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n[JOYSTICK] = NO\n' > vortana.cfg
e2e_run
e2e_wait_window
size=$(e2e_window_size)
[ "$size" = "640x480" ] || e2e_fail "window is $size, expected 640x480"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
expected='[FILTER] = SAIX2
[VSYNC] = NO
[FULLSCREEN] = NO
[WINDOWSCALE] = 1
[SOUND] = NO
[MUSIC] = NO
[VOLUME] = 5
[JOYSTICK] = NO
'"$(e2e_default_cfg_tail)"
[ "$(cat vortana.cfg)" = "$expected" ] || e2e_fail "vortana.cfg holds: $(cat vortana.cfg)"
echo "PASS"
