#!/bin/bash
# Keys of the player's own: on the options' controls screen, thrust chosen
# with Space takes the next key pressed, W; Escape goes back, and a game
# started from the menu is flown with W (without thrust the ship is lost
# within its first second, so a game that lasts a second was flown with
# it). The run of that game verifies with vortana --verify like any other,
# W is saved in vortana.cfg by name, and the next start reads it back and
# says "hold W to thrust" over the first seconds of a game.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_low_scores

screen_is() { [ "$(e2e_screen_now)" = "$1" ]; }
# The controls screen: its title in gold, the headings in green.
controls_shown() {
  e2e_picture now && [ "$(e2e_count_colour now.png 60 6 200 18 230 190 70)" -gt 80 ] &&
    [ "$(e2e_count_colour now.png 120 30 150 10 64 192 64)" -gt 10 ]
}
# The selected row (thrust's, the first) in yellow: "press a key or
# button" fills its key and pad columns while it waits, and blinks.
row_pixels() { e2e_count_colour now.png 128 44 172 12 255 230 90; }
waiting() { controls_shown && [ "$(row_pixels)" -gt 150 ]; }
taken_w() { controls_shown && [ "$(row_pixels)" -gt 10 ] && [ "$(row_pixels)" -lt 80 ]; }
# "hold W to thrust", centred over the playfield: sixteen characters, where
# the default "hold SPACE or UP to thrust" would reach 40 pixels further
# out on each side.
hint_w() {
  e2e_grab now && [ "$(e2e_screen now.png)" = play ] &&
    [ "$(e2e_count_colour now.png 100 82 120 12 250 200 60)" -gt 60 ] &&
    [ "$(e2e_count_colour now.png 40 82 50 12 250 200 60)" -eq 0 ] &&
    [ "$(e2e_count_colour now.png 230 82 50 12 250 200 60)" -eq 0 ]
}

# Space starts the game and W's presses, half the time held, keep the ship
# about level from its first ticks until the game saves its run.
start() { xdotool keydown space sleep 0.15 keyup space; }
flight() {
  local taps=() i tapper
  for (( i = 0; i < 120; i++ )); do taps+=(keydown w sleep 0.15 keyup w sleep 0.15); done
  xdotool "${taps[@]}" &
  tapper=$!
  e2e_wait 40 e2e_run_saved "$1"
  kill "$tapper" 2>/dev/null
  wait "$tapper" 2>/dev/null
  xdotool keyup w
}

e2e_start_x
e2e_run
e2e_wait_window
e2e_wait 30 screen_is menu || e2e_fail "the menu did not appear"
e2e_open_options || e2e_fail "the options menu did not open"
for step in $(seq 10); do
  e2e_options_step Down || e2e_fail "Down did not reach the controls item (step $step)"
done
e2e_press_until space 20 controls_shown || e2e_fail "Space on \"controls\" did not open the controls screen"
e2e_press_until space 20 waiting || e2e_fail "Space on thrust did not wait for a key"
e2e_key w
e2e_wait 10 taken_w || e2e_fail "thrust did not take W"
e2e_press_until Escape 20 e2e_options_shown || e2e_fail "Escape did not go back to the options"
e2e_press_until Escape 20 screen_is menu || e2e_fail "Escape did not go back to the main menu"

e2e_lose_recorded_game start flight
e2e_enter_name shift+r shift+e shift+m
e2e_hold Return 10 screen_is menu || e2e_fail "Enter did not end the name entry"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_cfg_holds '[KEY_THRUST] = W' '[PAD_THRUST] = A' '[KEY_PAUSE] = P'
e2e_check_entry_run "REM      "
summary=$E2E_RUN_SUMMARY

# The next start reads W back: the first game tells how to thrust with it
# (the hint shows until a game has been flown for a second; the game above
# was, so it is asked for again).
sed -i 's/^\[FLIGHTHINT\] = NO$/[FLIGHTHINT] = YES/' vortana.cfg
e2e_run
e2e_wait_window
e2e_wait 30 screen_is menu || e2e_fail "the menu did not appear again"
xdotool keydown w keydown space
e2e_wait 20 hint_w
seen=$?
xdotool keyup space keyup w
[ "$seen" = 0 ] || e2e_fail "the first seconds of the game did not tell to hold W"
e2e_hold Escape 20 screen_is menu || e2e_fail "Escape did not leave the game"
e2e_quit
grep -q "vortana.cfg" stderr.txt && e2e_fail "reading the saved controls said: $(cat stderr.txt)"
echo "PASS: thrust remapped to W on the controls screen, a game flown with it ($summary) verified, W saved and read back"
