#!/bin/bash
# Watching recorded runs. In the high-score demonstration the entries with a
# run are marked, Down and Up move the pick bar between them only, and
# Enter plays the picked run under the "REPLAY" mark, then the table comes
# back with the bar on that entry; a kept run that is damaged is said to be
# unwatchable, with the reason, on the screen for two seconds before the
# table comes back; Escape goes back to the menu. vortana --replay FILE
# plays a run under the mark and ends the program with status 0 when the
# run ends, and when Escape is pressed; it writes no file: the tables, the
# runs and the settings stay byte for byte.
# A file that is no run is refused before a window opens.
. "$(dirname "$0")/lib.sh"
PILOT=$VORTANA_BINARY_DIR/tools/autopilot/vortana_autopilot
[ -x "$PILOT" ] || { echo "SKIP: the autopilot is not built"; exit 77; }
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_low_scores
mkdir check

# Runs flown by the autopilot: one of 400 ticks (under 7 s), kept as the
# last game's and as the runs of places 1 and 3, and one of 3000 ticks (50 s),
# left with Escape long before its end. The autopilot's status tells whether
# it reached its goal, not whether it wrote the run.
fly() {
  "$PILOT" --dir . --level 3 --gravity 2 --seeds 1 --ticks "$1" --record "$2" >check/pilot.txt 2>&1
  [ -s "$2" ] || e2e_fail "the autopilot wrote no run: $(cat check/pilot.txt)"
}
fly 400 flown.vrun
fly 3000 long.vrun
mkdir runs
cp flown.vrun runs/last.vrun
cp flown.vrun "$(e2e_entry_run scores.dat classic 0)"
head -c 120 flown.vrun > "$(e2e_entry_run scores.dat classic 2)"

# The files a player keeps, each with its checksum. The table's lock, which
# the save at the program's end takes, holds nothing.
kept_files() {
  find . \( -path ./home -o -name '*.png' -o -name 'std*.txt' -o -name display -o -path ./check \
    -o -name scores.dat.lock \) -prune -o -print | sort | while read -r f; do
    if [ -f "$f" ]; then echo "$f $(md5sum < "$f")"; else echo "$f"; fi
  done
}
unchanged() {
  kept_files > check/after.txt
  cmp -s "$1" check/after.txt || e2e_fail "$2 changed the files: $(diff "$1" check/after.txt | tr '\n' ' ')"
}

screen_is() { [ "$(e2e_screen_now)" = "$1" ]; }
# The red "REPLAY" at the top, lit three quarters of each second.
replay_mark() { [ "$(e2e_count_colour now.png 100 2 120 12 255 80 60)" -gt 50 ]; }
replay_seen() { screen_is play && replay_mark; }
# The high-score rows of places 1 to 10 are 14 pixels apart from y = 64.
row_y() { echo $(( 64 + 14 * ($1 - 1) )); }
# The pick bar tints the row yellow between the name and the score.
picked() {
  local red
  red=$(convert now.png -crop "20x4+190+$(( $(row_y "$1") - 2 ))" +repage -format '%[fx:mean.r]' info:)
  awk -v r="$red" 'BEGIN { exit !(r > 0.4) }'
}
pick_on() { screen_is play && picked "$1"; }
run_mark() { [ "$(e2e_count_colour now.png 42 $(( $(row_y "$1") - 2 )) 6 10 250 200 60)" -gt 8 ]; }
# The notice of a run that cannot be watched: its red title and frame over
# the middle of the table, and the reason in light lines below the title.
notice_shown() {
  e2e_grab now && [ "$(e2e_count_colour now.png 24 80 272 80 255 80 60)" -gt 300 ] &&
    [ "$(e2e_count_colour now.png 30 100 260 30 250 240 230)" -gt 50 ]
}
hint_shown() { [ "$(e2e_count_colour now.png 40 211 240 12 250 200 60)" -gt 200 ]; }

e2e_start_x
e2e_run
e2e_wait_window
e2e_wait 60 screen_is menu || e2e_fail "the menu did not appear"
kept_files > check/before.txt
e2e_hold h 15 screen_is play || e2e_fail "H did not start the high-score demonstration"
e2e_hold Down 15 pick_on 1 || e2e_fail "Down did not put the pick bar on place 1"
run_mark 1 && run_mark 3 || e2e_fail "places 1 and 3 have runs, but no mark before them"
for place in 2 4 5 6 7 8 9 10; do
  run_mark $place && e2e_fail "place $place has no run, but a mark before it"
done
hint_shown || e2e_fail "no hint to pick a run under the table"
e2e_hold Down 10 pick_on 3 || e2e_fail "Down did not move the pick bar to place 3, the next with a run"
e2e_hold Up 10 pick_on 1 || e2e_fail "Up did not move the pick bar back to place 1"
e2e_hold Return 10 replay_seen || e2e_fail "Enter did not play the run of place 1 under the REPLAY mark"
e2e_wait 60 eval 'pick_on 1 && ! replay_mark' || e2e_fail "the table did not come back after the run"
e2e_hold Down 10 pick_on 3 || e2e_fail "Down did not move the pick bar to place 3 in the table that came back"
e2e_hold Return 10 notice_shown || e2e_fail "the damaged run of place 3 was not said to be unwatchable"
e2e_grab notice
e2e_wait 20 eval 'pick_on 3 && ! notice_shown' || e2e_fail "the table did not come back after the notice"
grep -q '^vortana: cannot watch the run of place 3: ' stderr.txt || e2e_fail "stderr does not say why place 3 cannot be watched"
e2e_hold Escape 20 screen_is menu || e2e_fail "Escape did not leave the table"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after watching from the table"
grep -v -e '^\./vortana\.cfg ' check/before.txt > check/before-runs.txt
kept_files | grep -v -e '^\./vortana\.cfg ' > check/after-runs.txt
cmp -s check/before-runs.txt check/after-runs.txt ||
  e2e_fail "watching from the table changed: $(diff check/before-runs.txt check/after-runs.txt | tr '\n' ' ')"

# From here the settings file is the one the game wrote at its exit.
kept_files > check/before.txt
e2e_run --replay runs/last.vrun
e2e_wait_window
e2e_wait 60 replay_seen || e2e_fail "--replay showed no REPLAY mark"
e2e_wait_exit 60
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "--replay ended with status $E2E_STATUS at the run's end"
unchanged check/before.txt "--replay to the run's end"

e2e_run --replay long.vrun
e2e_wait_window
e2e_wait 60 replay_seen || e2e_fail "--replay showed no REPLAY mark of the long run"
e2e_press_exit Escape
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "--replay ended with status $E2E_STATUS on Escape"
unchanged check/before.txt "--replay left with Escape"

# A file that is no run: refused with its reason, no window needed.
head -c 50 runs/last.vrun > cut.vrun
kept_files > check/before.txt
env -u DISPLAY "$VORTANA_BIN" --replay cut.vrun >check/out.txt 2>check/err.txt
status=$?
[ "$status" -eq 1 ] || e2e_fail "--replay of a cut file: status $status ($(cat check/err.txt))"
grep -q '^vortana: cannot replay cut.vrun: ' check/err.txt || e2e_fail "--replay of a cut file said: $(cat check/out.txt check/err.txt)"
unchanged check/before.txt "--replay of a cut file"
echo "PASS: a run picked in the table and two --replay runs shown under REPLAY, ended at the run's end and on Escape, no file changed"
