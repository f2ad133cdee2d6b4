#!/bin/bash
# A played game from the menu: the ship flies, crashes, the result screen asks
# for a name, the name typed quickly (xdotool type, 10 ms between keys)
# enters the table whole, and after "exit to os" it is in
# scores.dat; the next run's high-score demonstration shows it on top.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg

e2e_low_scores

e2e_start_x
e2e_run
e2e_wait_window

is_menu() { e2e_shot seen && e2e_shows_menu seen.png; }

e2e_wait 20 is_menu || e2e_fail "the menu did not appear"
e2e_lose_game

e2e_wait 10 e2e_name_asked || e2e_fail "the result screen did not ask for a name"
# Typed as quickly as a typist can, several keys a frame: all of them count.
xdotool type --delay 10 "Quick E2E"
e2e_hold Return 10 is_menu || e2e_fail "Enter did not end the name entry"
# Down until the bar, a lighter band, lies over the left end of the last
# item's row, below the bar of the item above it (compared with that row
# while the bar is on the first item).
row_light() { convert seen.png -crop 20x14+22+200 +repage -format '%[fx:mean]' info:; }
unlit=$(row_light)
in_demo() { e2e_shows_play seen.png; }
in_demo_now() { e2e_shot seen && in_demo; }
bar_on_exit() {
  e2e_shot seen || return 1
  if in_demo; then  # a slow machine let the menu's ten seconds run out
    e2e_hold Escape 10 is_menu
    return 1
  fi
  awk -v a="$(row_light)" -v b="$unlit" 'BEGIN { exit !(a > b + 0.02) }' && return 0
  e2e_key Down
  return 1
}
e2e_wait 20 bar_on_exit || e2e_fail "the selection did not reach \"exit to os\""
e2e_press_exit space
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

# Place 1 holds the name, padded with spaces to nine places, and a score.
e2e_unscrambled scores.dat > table.txt
name=$(head -10 table.txt | while read -r b; do [ "$b" -ne 0 ] && printf "\\$(printf %03o "$b")"; done)
score=$(sed -n '11,20p' table.txt | while read -r b; do [ "$b" -ne 0 ] && printf "\\$(printf %03o "$b")"; done)
[ "$name" = "Quick E2E" ] || e2e_fail "place 1 holds the name '$name'"
[ "$score" -gt 10 ] 2>/dev/null || e2e_fail "place 1 holds the score '$score'"
second=$(sed -n '21,30p' table.txt | tr '\n' ' ')
[ "$second" = "$(printf '%s ' 80 76 89 49 0 0 0 0 0 0)" ] || e2e_fail "place 2 is not the old first place"

# The next run: the high-score demonstration lists the new name first. Its
# name field differs from the PLY1 of place 2, which matches place 3's.
rm -f dump*.bmp
e2e_run
e2e_wait_window
e2e_wait 20 is_menu || e2e_fail "the menu did not appear again"
table_full() {
  e2e_shot seen && [ "$(e2e_count_colour seen.png 40 64 240 8 250 240 230)" -gt 30 ]
}
e2e_hold h 15 in_demo_now || e2e_fail "H did not start the high-score demonstration"
e2e_wait 25 table_full || e2e_fail "the high-score demonstration did not show place 1"
e2e_text_mask seen.png 73 64 72 8 250 240 230 first.png
e2e_text_mask seen.png 73 78 72 8 250 240 230 second.png
e2e_text_mask seen.png 73 92 72 8 250 240 230 third.png
[ "$(compare -metric AE second.png third.png null: 2>&1)" = 0 ] ||
  e2e_fail "places 2 and 3 do not show the same name"
[ "$(compare -metric AE first.png second.png null: 2>&1)" != 0 ] ||
  e2e_fail "place 1 shows the old name"
e2e_hold Escape 10 is_menu || e2e_fail "Escape did not end the demonstration"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "second run's exit status $E2E_STATUS"
echo "PASS: game over after attempt $E2E_ATTEMPT, \"$name\" with $score on top, shown by the next run"
