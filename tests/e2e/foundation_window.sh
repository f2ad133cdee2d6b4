#!/bin/bash
# Started without a configuration file, the program opens a 320 x 240 window
# with its title; Escape quits it and it writes its six settings and the
# default high-score table.
. "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start_x
e2e_run
e2e_wait_window
e2e_wait 10 e2e_has_window_of_size 320x240 || e2e_fail "no 320x240 picture: $(xwininfo -root -tree)"
e2e_key Escape
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

expected='[FILTER] = NORMAL
[VSYNC] = NO
[FULLSCREEN] = YES
[SOUND] = YES
[MUSIC] = YES
[JOYSTICK] = YES'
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
