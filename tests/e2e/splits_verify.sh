#!/bin/bash
# vortana --verify --splits on the golden runs: under each run's line the
# ten sections of the classic cave, a line each with the section's time in
# seconds to two decimals, then the flight's; the times add up to the
# flight, to the hundredth (a run that was lost says in which section and
# how); the whole cave at the slowest speed is slower in every section than
# at the hardest level. Without --splits the lines are those of --verify.
. "$(dirname "$0")/lib.sh"
e2e_setup
RUNS=$(cd "$(dirname "$0")/../data/runs" && pwd)

env -u DISPLAY "$VORTANA_BIN" --verify --splits "$RUNS/hard-complete.vrun" "$RUNS/slow-complete-format2.vrun" \
  "$RUNS/platform-crash.vrun" >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || e2e_fail "--verify --splits: status $status: $(cat out.txt err.txt)"
[ ! -s err.txt ] || e2e_fail "--verify --splits wrote to stderr: $(cat err.txt)"

# times FILE: the hundredths of each section of FILE's block, one a line
# ("-" for one not flown), then the flight's.
times() {
  awk -v file="$1" '
    index($0, file ": ") == 1 { on = 1; next }
    on && /^  section/ { n++; if ($3 == "not") print "-"; else { sub(/,$/, "", $3); printf "%d\n", $3 * 100 + 0.5 } next }
    on && /^  flight: / { printf "%d\n", $2 * 100 + 0.5; exit }'
}
check_sum() {
  local lines flight sum
  times "$1" < out.txt > "$2.txt"
  lines=$(wc -l < "$2.txt")
  [ "$lines" = 11 ] || e2e_fail "$1: $((lines - 1)) sections and the flight, not ten: $(cat out.txt)"
  flight=$(tail -1 "$2.txt")
  sum=$(head -10 "$2.txt" | awk '$1 != "-" { s += $1 } END { print s }')
  [ "$sum" = "$flight" ] || e2e_fail "$1: the sections add up to $sum hundredths, the flight is $flight"
}
check_sum "$RUNS/hard-complete.vrun" hard
check_sum "$RUNS/slow-complete-format2.vrun" slow
check_sum "$RUNS/platform-crash.vrun" crash
for i in $(seq 10); do
  h=$(sed -n "${i}p" hard.txt)
  s=$(sed -n "${i}p" slow.txt)
  [ "$s" -gt "$h" ] || e2e_fail "section $i: the slowest speed took $s hundredths, the hardest level $h"
done
grep -q '^  section  4: [0-9.]* s, crashed$' out.txt || e2e_fail "the platform crash's section is not told: $(cat out.txt)"
[ "$(grep -c '^  section ..: not flown$' out.txt)" = 6 ] || e2e_fail "the sections after the crash are not 'not flown'"
grep -q "^$RUNS/hard-complete.vrun: score [0-9]*, distance 72800 m, 8100 ticks: matches$" out.txt ||
  e2e_fail "the run's own line changed: $(head -1 out.txt)"
[ "$(tail -1 hard.txt)" = 13500 ] || e2e_fail "the hard run's flight is not its 8100 ticks"

env -u DISPLAY "$VORTANA_BIN" --verify "$RUNS/hard-complete.vrun" >plain.txt 2>&1
grep -q section plain.txt && e2e_fail "--verify without --splits prints sections"
env -u DISPLAY "$VORTANA_BIN" --verify --splits >none.txt 2>&1
status=$?
[ "$status" -eq 2 ] || e2e_fail "--verify --splits without a file: status $status"
echo "PASS: ten sections for each golden run, adding up to the flight; the slow run slower in every section (hundredths: $(paste -sd' ' slow.txt), against $(paste -sd' ' hard.txt))"
