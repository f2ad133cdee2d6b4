#!/bin/bash
# Started without a configuration file, the program opens full screen at the
# desktop's own resolution with its titled window: on a 1024x768 screen the
# menu stands 960x720 in the middle, every pixel of the frame a 3x3 square,
# black around it. Escape quits it and it writes its settings, the default
# controls and the default high-score table.
. "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start_x
e2e_run
e2e_wait_window
fills_screen() {
  e2e_grab_root now && e2e_enlarged now.png 32 24 960 720 3 &&
    e2e_picture_of now.png 32 24 960 720 3 menu.png && e2e_shows_menu menu.png
}
e2e_wait 20 fills_screen || e2e_fail "no menu of 960x720 in 3x3 squares in the middle of the screen"
e2e_black_outside now.png 32 24 960 720 || e2e_fail "not black around the picture"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

expected='[FILTER] = NORMAL
[VSYNC] = NO
[FULLSCREEN] = YES
[WINDOWSCALE] = 1
[SOUND] = YES
[MUSIC] = YES
[VOLUME] = 5
[JOYSTICK] = YES
'"$(e2e_default_cfg_tail)"
[ "$(cat vortana.cfg)" = "$expected" ] || e2e_fail "vortana.cfg holds: $(cat vortana.cfg)"

[ "$(stat -c %s scores.dat)" -eq 200 ] || e2e_fail "scores.dat is not 200 bytes"
for i in 0 1 2 3 4 5 6 7 8 9; do
  e2e_field PLY1
  e2e_field $(( 200 - 10 * i ))
done > default-scores.plain
od -An -tu1 -v default-scores.plain | tr -s ' \n' '\n\n' | sed '/^$/d' > expected.txt
e2e_unscrambled scores.dat > actual.txt
cmp -s expected.txt actual.txt || e2e_fail "scores.dat is not the default table"
echo "PASS"
