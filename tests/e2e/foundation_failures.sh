#!/bin/bash
# Start-up failures end with one clear line on stderr and status 1: no
# display, an unreachable one, a data file that is missing, empty, not one,
# a directory, cut short, lacks objects, or has a ship of another size than
# the world's.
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

# A data file whose second ship (object 33) has another size than the one
# the world flies it with: a 40 x 16 piece of the HUD strip (object 31) in
# its place, under its name (made from a file name, as dat makes them), the
# order of the objects kept.
cp "$VORTANA_GAME_DIR/data.dat" ships.dat
object_name() { dat -n0 -l ships.dat 2>/dev/null | sed -n 's/^- [A-Z]* *- \([^ ]*\) .*/\1/p' | sed -n "$(($1 + 1))p"; }
ship=$(object_name 33)
hud=$(object_name 31)
[ -n "$ship" ] && [ -n "$hud" ] || e2e_fail "cannot read the object names of data.dat"
file=$(printf '%s' "$ship" | tr 'A-Z' 'a-z' | sed 's/_bmp$/.bmp/')
dat -e -o "$file" ships.dat "$hud" >/dev/null 2>&1 || e2e_fail "dat cannot extract the HUD strip"
dat -n0 -a -t BMP -bpp 16 -g 0 0 40 16 ships.dat "$file" >/dev/null 2>&1 ||
  e2e_fail "dat cannot replace object 33"
rm data.dat
cp ships.dat data.dat
expect_failure '^vortana: data.dat: object 33 (second ship) is 40x16, expected 32x16$'
echo "PASS"
