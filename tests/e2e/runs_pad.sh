#!/bin/bash
# A game flown with the pad alone (the stand-in device, see play_pad.sh) on
# a loaded machine (two busy loops beside the program): A starts it and
# thrusts, the stick makes it faster and slower, the ship is lost, and the
# pad enters the name letter by letter (up and down step the letter, right
# moves on, the d-pad as the stick) and A takes it. The game's run and the
# entry's run are one file, and vortana --verify flies both to the score of
# the table and the run.
. "$(dirname "$0")/lib.sh"
[ -f "${VORTANA_FAKEPAD:-}" ] || { echo "SKIP: the stand-in pad is not built"; exit 77; }
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_low_scores
e2e_pad_setup

# The buttons and axes of an Xbox-style pad under the Linux joystick API.
A=0 B=1 STICK_X=0 STICK_Y=1 DPAD_X=6

# A held on the menu starts a game, which then begins with the ship
# thrusting: the flight's presses follow at once, as a ship left alone for
# half a second is lost within the first second, before a result screen.
start() { pad_set 1 $A 1; }
# A's presses, held for a moment each, keep the ship up as long as it
# lasts; the stick right and left between the first of them. They stop when
# the game saves its run (the result screen takes only a press begun once
# it asks for the name).
flight() {
  local pulse
  for pulse in $(seq 60); do
    e2e_run_saved "$1" && return 0
    pad_set 1 $A 1
    sleep 0.1
    pad_set 1 $A 0
    case $pulse in
      1) pad_set 2 $STICK_X 32767; sleep 0.1; pad_set 2 $STICK_X 0 ;;
      2) pad_set 2 $STICK_X -32767; sleep 0.1; pad_set 2 $STICK_X 0 ;;
      *) sleep 0.1 ;;
    esac
  done
}

# letter AXIS VALUE: the stick or the d-pad pushed for one frame, and the
# name's row seen to change (a letter, or the cursor mark under it).
letter() {
  e2e_grab typed && e2e_text_mask typed.png 0 178 320 20 255 0 0 name-before.png ||
    e2e_fail "no picture of the name entry"
  pad_set 2 "$1" "$2"
  pad_set 2 "$1" 0
  e2e_wait 10 e2e_name_changed || e2e_fail "the pad's move $1 $2 did not change the name"
}

e2e_busy_loops 2
e2e_start_x
VORTANA_BIN=$PADDED_BIN e2e_run
e2e_wait_window
e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear"
e2e_lose_recorded_game start flight
e2e_wait 10 e2e_name_asked || e2e_fail "the result screen did not ask for a name"
letter $STICK_Y -32767  # A
letter $STICK_Y -32767  # B
letter $DPAD_X 32767    # the next place
letter $STICK_Y 32767   # ! (down from blank)
letter $STICK_Y -32767  # blank again
letter $STICK_Y -32767  # A
pad_tap $A
e2e_wait 20 e2e_at_menu || e2e_fail "A did not take the name"
pad_press_release $B
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

e2e_check_entry_run "BA       "
echo "PASS: game over after attempt $E2E_ATTEMPT, $E2E_RUN_SUMMARY, the same in the table, the run and both verifications"
