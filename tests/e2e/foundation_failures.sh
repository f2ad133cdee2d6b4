#!/bin/bash
# Start-up failures end with one clear line on stderr and status 1: no
# display, an unreachable one, a data file that is missing, empty, not one,
# a directory, cut short, or lacks objects.
. "$(dirname "$0")/lib.sh"
e2e_setup

# expect_failure MESSAGE-PATTERN: runs the program to its end and checks.
expect_failure() {
  timeout 30 "$VORTANA_BIN" >stdout.txt 2>stderr.txt
  status=$?
  [ "$status" -eq 1 ] || e2e_fail "exit status $status, expected 1 ($1)"
  grep -q "$1" stderr.txt || e2e_fail "stderr does not say '$1': $(cat stderr.txt)"
}

(unset DISPLAY; expect_failure '^vortana: cannot open a display for a 320x240 picture: no X display') || exit 1
printf '[FILTER] = EAGLE\n' > vortana.cfg
(unset DISPLAY; expect_failure '^vortana: cannot open a display for a 640x480 picture: ') || exit 1
rm vortana.cfg
# A display named but not there (no server on that socket): the reason is
# the connection, not the modes. (The tests' own servers draw their numbers
# from 100 to 30099.)
(export DISPLAY=:64242; expect_failure '^vortana: cannot open a display for a 320x240 picture: cannot connect to the X display ":64242"') || exit 1

e2e_start_x
printf '[FULLSCREEN] = NO\n[MUSIC] = NO\n[SOUND] = NO\n' > vortana.cfg
# Bad data files, each refused with status 1 (no signal) and its reason
# before the library's loader sees it. data.dat is a link to the built file
# until the first case removes it.
good="$VORTANA_GAME_DIR/data.dat"
size=$(stat -c %s "$good")
# bad_data_file REASON COMMAND...: data.dat made by the command, then run.
bad_data_file() {
  local reason=$1
  shift
  rm -rf data.dat
  "$@" || e2e_fail "cannot make data.dat: $*"
  expect_failure "^vortana: cannot load data.dat: $reason"
}
cut_at() { head -c $((size * $1 / 100)) "$good" > data.dat; }
noise() { LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 65536; i++) printf "%c", int(rand() * 256) }' > data.dat; }
bad_data_file 'No such file or directory$' true
bad_data_file 'not a data file (the file is empty)$' touch data.dat
bad_data_file 'not a data file$' noise
bad_data_file 'is a directory$' mkdir data.dat
for percent in 1 10 50 90 99; do
  bad_data_file 'truncated: the file ends inside object [0-9]*$' cut_at "$percent"
done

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
