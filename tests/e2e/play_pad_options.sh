#!/bin/bash
# The options menu with only the stand-in gamepad (fakepad.c, preloaded, as
# in play_pad.sh), the sound output captured to a file: the stick opens the
# options and moves through them; right on the cave turns "classic" to
# "today" and left turns it back; right on the window scale opens a 640x480
# window at once; A switches sound off and music off, and the capture falls
# silent; the d-pad lowers the volume; B goes back and quits, and every
# change is in vortana.cfg.
. "$(dirname "$0")/lib.sh"
[ -f "${VORTANA_FAKEPAD:-}" ] || { echo "SKIP: the stand-in pad is not built"; exit 77; }
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_capture_sound
e2e_pad_setup

# The buttons and axes of an Xbox-style pad under the Linux joystick API.
A=0 B=1 STICK_X=0 STICK_Y=1 DPAD_X=6 DPAD_Y=7

# pad_move AXIS VALUE: the axis held for one frame: the driver reads one
# event a poll, so the menu sees it held once, then let go.
pad_move() {
  pad_set 2 "$1" "$2"
  pad_set 2 "$1" 0
}
# pad_step AXIS VALUE: in the options menu, a move that shifts the selection.
pad_step() {
  local before
  e2e_wait 10 e2e_picture step || e2e_fail "no picture of the options menu"
  before=$(e2e_options_state step.png)
  pad_move "$1" "$2"
  e2e_wait 10 e2e_options_moved "$before" || e2e_fail "the pad did not move the selection"
}
main_menu() { e2e_picture now && e2e_shows_menu now.png && ! e2e_shows_options now.png; }
window_640() {
  e2e_find_window && [ "$(e2e_window_size)" = 640x480 ] && e2e_picture big && e2e_shows_options big.png
}

e2e_start_x
VORTANA_BIN=$PADDED_BIN e2e_run
e2e_wait_window
e2e_wait 20 main_menu || e2e_fail "the menu did not appear"

# Within the main menu's ten idle seconds, before its demonstration starts.
pad_move $STICK_Y 32767
e2e_wait 10 e2e_main_bar_is 1 || e2e_fail "the stick did not move the bar to \"options\""
pad_tap $A
e2e_wait 10 e2e_options_shown || e2e_fail "A did not open the options menu"
e2e_wait 30 e2e_sound_heard || e2e_fail "no menu music in the capture"
for step in 1 2 3 4; do pad_step $STICK_Y 32767; done  # the cave
e2e_picture cave && left=$(e2e_options_text_left cave.png) || e2e_fail "no picture of the options"
pad_move $STICK_X 32767
e2e_wait 10 e2e_options_shorter "$left" || e2e_fail "right did not turn \"cave: classic\" to \"cave: today\""
pad_move $DPAD_X -32767
e2e_wait 10 e2e_options_text_at "$left" || e2e_fail "left did not turn the cave back to \"cave: classic\""
pad_step $STICK_Y 32767  # the filter
pad_step $STICK_Y 32767  # the window scale
pad_move $STICK_X 32767
e2e_wait 20 window_640 || e2e_fail "right on the window scale did not open a 640x480 window ($(e2e_window_size))"
pad_step $STICK_Y 32767  # sound
pad_tap $A
pad_step $DPAD_Y 32767  # music
pad_tap $A
e2e_wait 20 e2e_sound_silent || e2e_fail "sound and music off, yet the capture is not silent ($(e2e_sound_spread))"
pad_step $DPAD_Y 32767  # volume
pad_move $DPAD_X -32767
pad_tap $B
e2e_wait 10 main_menu || e2e_fail "B did not go back to the main menu"
pad_press_release $B
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_cfg_holds '[WINDOWSCALE] = 2' '[SOUND] = NO' '[MUSIC] = NO' '[VOLUME] = 4' '[JOYSTICK] = YES'
grep -q unanswered pad.log && e2e_fail "the driver asked what the stand-in does not answer: $(cat pad.log)"
echo "PASS: the pad changed the window scale, sound, music and volume at once, and they were saved"
