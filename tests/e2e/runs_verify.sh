#!/bin/bash
# vortana --verify from the command line, without a display: a run flown by
# the autopilot matches; the same run with the first tick's thrust changed
# differs; with a byte of its level hash changed, cut short, or starting
# from a hand no game leaves, it is not verified, and so is a missing file,
# a folder and a named pipe (at once, never waiting on the pipe); each file
# gets its one line, in order, and the status is 1 when any does not match.
# With no file it is a usage error. Verifying writes nothing.
. "$(dirname "$0")/lib.sh"
PILOT=$VORTANA_BINARY_DIR/tools/autopilot/vortana_autopilot
[ -x "$PILOT" ] || { echo "SKIP: the autopilot is not built"; exit 77; }
e2e_setup
mkdir check
# The autopilot's status tells whether it reached its goal, not whether it
# wrote the run. The run is of the first format, whose inputs follow the
# header's 99 bytes and whose result ends the file.
"$PILOT" --dir . --level 3 --gravity 2 --seeds 1 --ticks 400 --format 1 --record good.vrun >check/pilot.txt 2>&1
[ -s good.vrun ] || e2e_fail "the autopilot wrote no run: $(cat check/pilot.txt)"

# changed FILE OFFSET MASK: a copy of good.vrun as FILE, with the byte at
# OFFSET XORed with MASK.
changed() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N 1 good.vrun | tr -d ' ')
  cp good.vrun "$1"
  printf "\\$(printf %03o $(( byte ^ $3 )))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# The first input is the first byte after the header: bit 0 is the thrust,
# in either encoding of the inputs. The level hash begins at 34, the carried
# state at 50 with the hand's flag.
changed input.vrun "$(e2e_run_inputs_at good.vrun)" 1
changed level.vrun 34 1
changed carry.vrun 50 2
head -c 120 good.vrun > cut.vrun
mkdir folder.vrun
mkfifo pipe.vrun
# The folder's files, each with its checksum.
files() {
  find . -path ./check -prune -o -print | sort | while read -r f; do
    if [ -f "$f" ]; then echo "$f $(md5sum < "$f")"; else echo "$f"; fi
  done
}
files > check/before.txt

verify() {
  timeout 60 env -u DISPLAY "$VORTANA_BIN" --verify "$@" >check/out.txt 2>check/err.txt
  STATUS=$?
  [ "$STATUS" -ne 124 ] || e2e_fail "--verify $* did not end within a minute"
}
line() { sed -n "$1p" check/out.txt; }
expect_line() {
  line "$1" | grep -Eq -- "$2" || e2e_fail "line $1 of --verify: '$(line "$1")', expected /$2/"
}

verify good.vrun
[ "$STATUS" -eq 0 ] || e2e_fail "--verify of the autopilot's run: status $STATUS ($(cat check/out.txt check/err.txt))"
[ "$(cat check/out.txt)" = "$(e2e_verify_line good.vrun)" ] || e2e_fail "--verify said: $(cat check/out.txt)"

verify good.vrun input.vrun level.vrun cut.vrun missing.vrun folder.vrun pipe.vrun good.vrun carry.vrun
[ "$STATUS" -eq 1 ] || e2e_fail "--verify of damaged runs: status $STATUS ($(cat check/out.txt check/err.txt))"
[ "$(wc -l < check/out.txt)" -eq 9 ] || e2e_fail "--verify of nine files said: $(cat check/out.txt)"
[ ! -s check/err.txt ] || e2e_fail "--verify wrote to stderr: $(cat check/err.txt)"
expect_line 1 "^$(e2e_verify_line good.vrun)\$"
expect_line 2 '^input\.vrun: score [0-9]+, distance [0-9]+ m, [0-9]+ ticks: differs: .'
expect_line 3 '^level\.vrun: not verified: recorded on another level than Map\.FMP$'
expect_line 4 '^cut\.vrun: not verified: truncated .*at byte 120$'
expect_line 5 '^missing\.vrun: not verified: cannot open it: No such file or directory$'
expect_line 6 '^folder\.vrun: not verified: a folder, not a file$'
expect_line 7 '^pipe\.vrun: not verified: not a regular file$'
expect_line 8 "^$(e2e_verify_line good.vrun)\$"
expect_line 9 '^carry\.vrun: not verified: it starts from the giant hand neither still nor turning$'
changed_line=$(line 2)

verify
[ "$STATUS" -eq 2 ] || e2e_fail "--verify without a file: status $STATUS"
[ ! -s check/out.txt ] && grep -q -- '--verify needs FILE' check/err.txt ||
  e2e_fail "--verify without a file said: $(cat check/out.txt check/err.txt)"

files > check/after.txt
cmp -s check/before.txt check/after.txt ||
  e2e_fail "--verify changed the folder: $(diff check/before.txt check/after.txt | tr '\n' ' ')"
echo "PASS: every file told apart; the changed input: $changed_line"
