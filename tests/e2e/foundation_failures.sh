#!/bin/bash
# Start-up failures end with one clear line on stderr and status 1: no
# display, an unreachable one, a missing data file, a data file that lacks objects or is not one.
. "$(dirname "$0")/lib.sh"
e2e_setup

# expect_failure MESSAGE-PATTERN: runs the program to its end and checks.
expect_failure() {
  timeout 30 "$VORTANA_BIN" >stdout.txt 2>stderr.txt
  status=$?
  [ "$status" -eq 1 ] || e2e_fail "exit status $status, expected 1 ($1)"
  grep -q "$1" stderr.txt || e2e_fail "stderr does not say '$1': $(cat stderr.txt)"
}

(unset DISPLAY; expect_failure '^vortana: cannot open a 320x240 display: ') || exit 1
printf '[FILTER] = EAGLE\n' > vortana.cfg
(unset DISPLAY; expect_failure '^vortana: cannot open a 640x480 display: ') || exit 1
rm vortana.cfg
# A display named but not there (no server on that socket): the reason is
# the connection, not the modes.
(export DISPLAY=:4242; expect_failure '^vortana: cannot open a 320x240 display: cannot connect to the X display ":4242"') || exit 1

e2e_start_x
printf '[FULLSCREEN] = NO\n[MUSIC] = NO\n[SOUND] = NO\n' > vortana.cfg
rm data.dat
expect_failure '^vortana: cannot load data.dat'
printf 'this is not a data file' > data.dat
expect_failure '^vortana: cannot load data.dat'

# A data file holding only the font and the samples (objects 0..9).
dat -l "$VORTANA_GAME_DIR/data.dat" >/dev/null 2>&1 || e2e_fail "dat cannot list the data file"
cp "$VORTANA_GAME_DIR/data.dat" short.dat
names=$(dat -l short.dat 2>/dev/null | sed -n 's/^- [A-Z]* *- \([^ ]*\) .*/\1/p' | tail -n +11)
[ -n "$names" ] || e2e_fail "cannot read the object names of data.dat"
# shellcheck disable=SC2086
dat -d short.dat $names >/dev/null 2>&1
rm data.dat
cp short.dat data.dat
expect_failure '^vortana: data.dat: object 12 (enemy frame 1) is missing'
echo "PASS"
