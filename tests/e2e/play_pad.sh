#!/bin/bash
# A player with only a gamepad, through Allegro's real joystick driver: the
# program runs with a stand-in device at /dev/input/js0 (fakepad.c,
# preloaded), whose events this script writes when it has seen the screen it
# needs. In a cave without walls (openlevel.cpp) the ship cannot crash: left
# alone it bounces along the bottom, thrusting along the top. The pad chooses
# "start game", thrusts with A and with the stick, pauses and resumes, leaves
# the flying ship's game straight to the menu and quits; [JOYSTICK] = YES is
# written back. Then without a device the program says nothing about a pad,
# and with [JOYSTICK] = NO it never opens one.
. "$(dirname "$0")/lib.sh"
[ -f "${VORTANA_FAKEPAD:-}" ] && [ -x "${VORTANA_OPENLEVEL:-}" ] ||
  { echo "SKIP: the stand-in pad or the open level tool is not built"; exit 77; }
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
rm -f Map.FMP
"$VORTANA_OPENLEVEL" Map.FMP || e2e_fail "cannot write the open level"

e2e_pad_setup

# The buttons and axes of an Xbox-style pad under the Linux joystick API.
A=0 B=1 START=7 STICK_Y=1

screen_is() { [ "$(e2e_screen_now)" = "$1" ]; }
paused() { e2e_grab now && convert now.png -resize '320x240!' now.png && e2e_shows_pause now.png; }
running() { screen_is play && ! e2e_shows_pause now.png; }
# The row of the ship's mark: at the top (0 or 1) or at the bottom (10 on).
# The one-pixel mark is brought to the logical size by sampling, which keeps
# its colour whatever the picture's scale.
ship_row() {
  e2e_grab now || return 1
  convert now.png -sample '320x240!' png:- 2>/dev/null | e2e_ship_row png:-
}
ship_high() { local row; row=$(ship_row) && [ -n "$row" ] && [ "$row" -le 1 ]; }
ship_low() { local row; row=$(ship_row) && [ -n "$row" ] && [ "$row" -ge 10 ]; }

e2e_start_x
VORTANA_BIN=$PADDED_BIN e2e_run
e2e_wait_window
e2e_wait 20 screen_is menu || e2e_fail "the menu did not appear"
grep -q '^open /dev/input/js0 flags 0x800 -> ok$' pad.log || e2e_fail "the driver did not open the pad: $(cat pad.log)"
grep -q '^ioctl buttons 11$' pad.log || e2e_fail "the driver did not ask for the buttons: $(cat pad.log)"

pad_tap $A
e2e_wait 20 screen_is play || e2e_fail "A did not start a game"
e2e_wait 20 ship_low || e2e_fail "the ship left alone did not sink to the bottom"

# Thrust: A held, then the stick held up, lifts the ship to the top; let go,
# it sinks again.
pad_set 1 $A 1
e2e_wait 20 ship_high || e2e_fail "holding A did not lift the ship"
pad_set 1 $A 0
e2e_wait 20 ship_low || e2e_fail "the ship did not sink after A was let go"
pad_set 2 $STICK_Y -32767
e2e_wait 20 ship_high || e2e_fail "the stick held up did not lift the ship"
pad_set 2 $STICK_Y 0
e2e_wait 20 ship_low || e2e_fail "the ship did not sink after the stick was let go"

# Start pauses (the game stands still under "PAUSE") and resumes.
pad_tap $START
e2e_wait 10 paused || e2e_fail "Start did not pause the game"
pad_tap $START
e2e_wait 10 running || e2e_fail "Start did not resume the game"

# B leaves the game; the ship still flies, so straight to the menu.
pad_tap $B
e2e_wait 20 screen_is menu || e2e_fail "B did not leave the game for the menu (seen: $(e2e_screen_now))"

# B on the menu quits (before the driver reads the release), and the
# setting is written back.
pad_press_release $B
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
grep -qx '\[JOYSTICK\] = YES' vortana.cfg || e2e_fail "vortana.cfg holds: $(cat vortana.cfg)"
grep -q unanswered pad.log && e2e_fail "the driver asked what the stand-in does not answer: $(cat pad.log)"

# No device: keyboard only, and not a word about a pad.
VORTANA_BIN=$REAL_BIN e2e_run
e2e_wait_window
e2e_wait 20 screen_is menu || e2e_fail "the menu did not appear without a pad"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS without a pad"
grep -qi 'joy\|/dev/js\|/dev/input' stderr.txt && e2e_fail "without a pad the program said: $(cat stderr.txt)"

# [JOYSTICK] = NO: the device is never opened; the keyboard still works.
printf '[FULLSCREEN] = NO\n[JOYSTICK] = NO\n' > vortana.cfg
: > pad.log
VORTANA_BIN=$PADDED_BIN e2e_run
e2e_wait_window
e2e_wait 20 screen_is menu || e2e_fail "the menu did not appear with [JOYSTICK] = NO"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS with [JOYSTICK] = NO"
[ ! -s pad.log ] || e2e_fail "with [JOYSTICK] = NO the device was used: $(cat pad.log)"
grep -qx '\[JOYSTICK\] = NO' vortana.cfg || e2e_fail "vortana.cfg holds: $(cat vortana.cfg)"
echo "PASS: the pad started a game, lifted the ship with A and the stick, paused, resumed, left and quit"
