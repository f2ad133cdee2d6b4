#!/bin/bash
# Watching a run, finished: a thin bar above the HUD shows how far the run
# is (the whole frame's width for the whole run), Right jumps 10 s on and
# Left 10 s back (the bar moves by 600 of the run's 8100 ticks, about 24
# pixels, besides the run's own going on), Escape leaves for where the run
# was picked: the program's end for --replay, the high-score table (the
# pick bar on the run's entry) for a run picked there. Beside two busy
# loops.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
RUN=$(cd "$(dirname "$0")/../data/runs" && pwd)/hard-complete-format2.vrun
e2e_low_scores
mkdir runs
cp "$RUN" "$(e2e_entry_run scores.dat classic 0)"

now_320() { e2e_grab now && convert now.png -resize '320x240!' now.png; }
replay_seen() { now_320 && [ "$(e2e_screen now.png)" = play ] && [ "$(e2e_count_colour now.png 100 2 120 12 255 80 60)" -gt 50 ]; }
# The bar's lit pixels, 0 to 320.
bar() { e2e_count_colour now.png 0 222 320 1 255 80 60; }
playing_bar() { now_320 && [ "$(e2e_screen now.png)" = play ] && bar; }
# press KEY LOW HIGH: the key pressed, until the bar has moved from where it
# was by LOW to HIGH pixels.
press() {
  local from to
  from=$(playing_bar) || e2e_fail "no frame of the run before $1"
  xdotool keydown "$1" sleep 0.2 keyup "$1"
  moved() { to=$(playing_bar) && [ $(( to - from )) -ge "$2" ] && [ $(( to - from )) -le "$3" ]; }
  e2e_wait 10 moved "$@" || e2e_fail "$1 moved the bar from $from to ${to:-?}, not by $2 to $3"
  echo "$1: the bar from $from to $to"
}

e2e_busy_loops 2
e2e_start_x
e2e_run --replay "$RUN"
e2e_wait_window
e2e_wait 60 replay_seen || e2e_fail "--replay showed no REPLAY mark"
press Right 20 34
press Right 20 34
press Left -28 -12
e2e_press_exit Escape
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "--replay left with status $E2E_STATUS"

# From the high-score table: Escape in the run goes back to the table.
screen_is() { [ "$(e2e_screen_now)" = "$1" ]; }
picked() {
  [ "$(convert now.png -crop 20x4+190+62 +repage -format '%[fx:mean.r > 0.4]' info:)" = 1 ]
}
table_back() { now_320 && [ "$(e2e_screen now.png)" = play ] && picked && [ "$(bar)" = 0 ]; }
e2e_run
e2e_wait_window
e2e_wait 60 screen_is menu || e2e_fail "the menu did not appear"
e2e_hold h 15 screen_is play || e2e_fail "H did not start the high-score demonstration"
e2e_hold Down 15 eval 'now_320 && picked' || e2e_fail "Down did not pick the run of place 1"
e2e_hold Return 10 replay_seen || e2e_fail "Enter did not play the run"
press Right 20 34
e2e_hold Escape 10 table_back || e2e_fail "Escape did not go back to the table with the run picked"
e2e_hold Escape 20 screen_is menu || e2e_fail "Escape did not leave the table"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS: the bar of the run watched, jumps of 10 s on and back, Escape to the program's end and to the table"
