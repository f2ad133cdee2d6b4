#!/bin/bash
# A practice game: with section 6 reached on the classic cave (its record
# of where games ended says so), the main menu's practice item steps with
# Right from section 2 to section 5 and Space flies it. The game starts at
# the section's first column (column 1800, 40 % of the way), is recorded
# as a run of the second format with that start column, verifies, enters
# no table (the table and the runs kept for it stay byte for byte, though
# the score would have taken place 1) and its result screen says
# "practice"; its end is recorded with its start.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n[FLIGHTHINT] = NO\n' > vortana.cfg
e2e_low_scores
printf 'vortana ends 1\nbest 36000 2260 10 0 0 0 0 0 0 0 0 0 0\n' > scores.dat.ends
mkdir check
md5sum scores.dat > check/table.md5

# From the menu to the practice item, the third, and Space.
practice() {
  e2e_wait 20 e2e_at_menu || return 1
  e2e_press_until Down 10 e2e_main_bar_is 1 || return 1
  e2e_press_until Down 10 e2e_main_bar_is 2 || return 1
  e2e_key space 0.1
}
# A few thrusts to stay up for more than a second, then the fall.
flight() {
  local tap
  for tap in 1 2 3 4; do
    e2e_run_saved "$1" && return 0
    e2e_key Up 0.25
    sleep 0.25
  done
}
# The result screen's line of the race, its title first: "practice from
# section 5" in light grey under the result.
practice_said() { [ "$(e2e_count_colour now.png 40 156 240 10 250 240 230)" -gt 60 ]; }

e2e_busy_loops 2
e2e_start_x
e2e_run
e2e_wait_window
e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear"
e2e_press_until Down 10 e2e_main_bar_is 1 || e2e_fail "Down did not reach options"
e2e_press_until Down 10 e2e_main_bar_is 2 || e2e_fail "Down did not reach the practice item"
for step in 1 2 3; do
  xdotool keydown Right sleep 0.3 keyup Right
  e2e_frame_after_release
done
before=$(e2e_last_run)
e2e_key space 0.1
flight "$before"
e2e_wait 30 e2e_run_saved "$before" || e2e_fail "the practice game did not end"
read -r end distance score seconds <<<"$(e2e_run_result runs/last.vrun)"
if [ "$seconds" -lt 1 ]; then
  e2e_lose_recorded_game practice flight
fi
e2e_grab now && convert now.png -resize '320x240!' now.png
practice_said || e2e_fail "the result screen does not say practice"
e2e_shows_name_entry now.png && e2e_fail "a practice game asked for a name"
cp now.png check/result.png
e2e_hold Escape 10 e2e_at_menu || e2e_fail "Escape did not leave the result screen"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

start=$(od -An -tu4 --endian=little -j 99 -N 4 runs/last.vrun | tr -d ' ')
[ "$start" = 1800 ] || e2e_fail "the practice run starts at column $start, not section 5's 1800"
[ "$(od -An -tu2 --endian=little -j 4 -N 2 runs/last.vrun | tr -d ' ')" = 2 ] || e2e_fail "not a run of the second format"
env -u DISPLAY "$VORTANA_BIN" --verify runs/last.vrun >check/verify.txt 2>&1 || e2e_fail "--verify: $(cat check/verify.txt)"
[ "$(cat check/verify.txt)" = "$(e2e_verify_line runs/last.vrun)" ] || e2e_fail "--verify said: $(cat check/verify.txt)"
read -r end distance score seconds <<<"$(e2e_run_result runs/last.vrun)"
[ "$distance" -ge $(( 1800 * 16 - 20 )) ] || e2e_fail "the practice ended at $distance, before its start"
md5sum -c --quiet check/table.md5 || e2e_fail "the practice game changed the table"
[ ! -e scores.dat.runs ] || e2e_fail "the practice game's run was kept for the table: $(cat scores.dat.runs)"
ls runs | grep -qv -e '^last\.vrun$' -e '^classic-last\.vrun$' && e2e_fail "runs/ holds more: $(ls runs)"
grep -q "^$distance [-0-9]* $end 1800 1 0 0\$" scores.dat.ends || e2e_fail "the practice's end is not recorded: $(cat scores.dat.ends)"
echo "PASS: a practice from section 5 at column 1800, score $score over $seconds s, verified, no table entry"
