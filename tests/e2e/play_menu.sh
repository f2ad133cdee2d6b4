#!/bin/bash
# The main menu with its music; D and H start the two demonstrations and
# Escape brings the menu back; left alone for ten seconds the menu starts the
# bonus guide by itself. Each screen is recognised in the program's own F3
# screenshots.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_capture_sound
e2e_start_x
e2e_run
e2e_wait_window

# The menu: the green version text at the top right, no HUD strip.
is_menu() {
  e2e_shot seen || return 1
  e2e_shows_menu seen.png && [ "$(e2e_count_colour seen.png 12 228 32 8 220 180 60)" -eq 0 ]
}
# A demonstration: the HUD's "TIME" at the bottom left.
in_demo() { e2e_shows_play seen.png; }
in_demo_now() { e2e_shot seen && in_demo; }
# The bonus guide from its fifth second: the red "invincibility" label.
is_guide() {
  e2e_shot seen || return 1
  in_demo && [ "$(e2e_count_colour seen.png 150 75 130 10 190 0 30)" -gt 20 ]
}
# The high-score table from its fourth second: the bottom row in white.
is_table() {
  e2e_shot seen || return 1
  in_demo && [ "$(e2e_count_colour seen.png 40 190 240 8 250 240 230)" -gt 40 ]
}

e2e_wait 20 is_menu || e2e_fail "the menu did not appear"
# The selection bar lies on "start game": its row is lighter than the next.
bar=$(convert seen.png -crop 20x20+22+118 +repage -format '%[fx:mean]' info:)
below=$(convert seen.png -crop 20x20+22+178 +repage -format '%[fx:mean]' info:)
awk -v a="$bar" -v b="$below" 'BEGIN { exit !(a > b + 0.02) }' ||
  e2e_fail "no selection bar on the first item ($bar against $below)"
e2e_wait 30 e2e_sound_heard || e2e_fail "no menu music in the captured sound"

e2e_hold d 15 in_demo_now || e2e_fail "D did not start a demonstration"
e2e_wait 15 is_guide || e2e_fail "D did not start the bonus guide"
e2e_hold Escape 10 is_menu || e2e_fail "Escape did not end the bonus guide"

e2e_hold h 15 in_demo_now || e2e_fail "H did not start a demonstration"
e2e_wait 15 is_table || e2e_fail "H did not start the high-score table"
# Idle from here: the menu comes back after this Escape, starts the bonus
# guide ten seconds later, and the guide shows its fifth entry five seconds
# after that.
start=$(date +%s)
e2e_hold Escape 10 is_menu || e2e_fail "Escape did not end the high-score table"
e2e_wait 30 is_guide || e2e_fail "ten idle seconds did not start the bonus guide"
took=$(( $(date +%s) - start ))
[ "$took" -ge 14 ] || e2e_fail "the guide's fifth entry came after $took seconds, before its time"
kill -0 "$E2E_PID" || e2e_fail "the program ended"
e2e_hold Escape 10 is_menu || e2e_fail "Escape did not end the idle bonus guide"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS: menu, music, both demonstrations and the idle time-out (fifth entry after $took s)"
