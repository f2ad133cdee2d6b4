#!/bin/bash
# The level is checked once at start-up: without it, or with a broken one,
# the program says why on stderr (for a broken file, the chunk and the byte
# where the fault lies) and exits with status 1 before the menu. A level that
# goes missing while the program runs is found when "start game" is chosen:
# the program says why, shuts down in order (the configuration and the scores
# are written) and exits with status 1.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n[MUSIC] = NO\n' > vortana.cfg
e2e_start_x

# at_start PATTERN: a run that must end at start-up with status 1 and a
# line on stderr matching the pattern; nothing is written.
at_start() {
  timeout 30 "$VORTANA_BIN" >stdout.txt 2>stderr.txt
  local status=$?
  [ "$status" -eq 1 ] || e2e_fail "exit status $status, expected 1 ($1)"
  grep -q "$1" stderr.txt || e2e_fail "stderr does not say '$1': $(cat stderr.txt)"
  [ ! -e scores.dat ] || e2e_fail "scores.dat was written by a run that never started"
  echo "at start-up: $(cat stderr.txt)"
}

good="$VORTANA_GAME_DIR/Map.FMP"
rm Map.FMP
at_start '^vortana: cannot load the level Map.FMP: No such file or directory$'
# Cut off in the middle of a chunk's data.
head -c $(( $(stat -c %s "$good") / 2 )) "$good" > Map.FMP
at_start '^vortana: cannot load the level Map.FMP: chunk [A-Z0-9]\{4\} at byte [0-9]*: the file ends at byte [0-9]*, inside its [0-9]* bytes of data$'
# A header chunk (MPHD, the first chunk, at byte 12) claiming block records
# of 8 bytes.
cp "$good" Map.FMP
printf '\010' | dd of=Map.FMP bs=1 seek=$(( 20 + 18 )) conv=notrunc status=none
printf '\000' | dd of=Map.FMP bs=1 seek=$(( 20 + 19 )) conv=notrunc status=none
at_start '^vortana: cannot load the level Map.FMP: chunk MPHD at byte 12: no usable map: .* block records of 8 bytes'
rm Map.FMP
ln -s "$good" Map.FMP

# Removed while the menu shows: found when a game starts.
e2e_run
e2e_wait_window
is_menu() { e2e_shot seen && e2e_shows_menu seen.png; }
e2e_wait 20 is_menu || e2e_fail "the menu did not appear"
rm Map.FMP
e2e_press_exit space
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "exit status $E2E_STATUS, expected 1"
grep -q "^vortana: cannot load the level Map.FMP: No such file or directory$" stderr.txt ||
  e2e_fail "no reason on stderr"
grep -qx '\[FILTER\] = NORMAL' vortana.cfg || e2e_fail "vortana.cfg was not written: $(cat vortana.cfg)"
[ "$(stat -c %s scores.dat 2>/dev/null)" = 200 ] || e2e_fail "scores.dat was not written"
echo "PASS: $(grep 'cannot load' stderr.txt)"
