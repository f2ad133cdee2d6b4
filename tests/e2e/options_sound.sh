#!/bin/bash
# The options menu's sound settings from the keyboard, with the sound
# output captured to a file. First run: the menu music plays; music off
# gives silence at once; each step of the volume down from 5 to 1 plays an
# effect, each quieter than the one before; sound off; all saved at exit.
# Second run, from that file: sound and music off, the capture is silent;
# music on starts the menu music at once; the volume down to 0 silences it,
# and up to 1 brings it back.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_capture_sound
e2e_start_x

main_menu() { e2e_picture now && e2e_shows_menu now.png && ! e2e_shows_options now.png; }
# steps N KEY: N steps of the selection.
steps() {
  local i
  for i in $(seq "$1"); do
    e2e_options_step "$2" || e2e_fail "$2 did not move the selection (step $i of $1)"
  done
}
# change KEY CHECK...: KEY held until its effect reaches the capture (the
# menu acts once on a held key).
change() { e2e_press_until "$1" 20 "${@:2}"; }
# leave_saved LINE...: back to the main menu and out, with the settings
# saved in vortana.cfg.
leave_saved() {
  e2e_press_until Escape 20 main_menu || e2e_fail "Escape did not go back to the main menu"
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
  e2e_cfg_holds "$@"
}

e2e_run
e2e_wait_window
e2e_wait 20 main_menu || e2e_fail "the menu did not appear"
# Within the main menu's ten idle seconds, before its demonstration starts.
e2e_open_options || e2e_fail "the options menu did not open"
e2e_wait 30 e2e_sound_heard || e2e_fail "no menu music in the capture"
steps 8 Down  # music
change Right e2e_sound_silent || e2e_fail "music off: the capture is not silent ($(e2e_sound_spread))"
steps 1 Down  # volume
louder=100000
for level in 4 3 2 1; do
  mark=$(e2e_sound_size)
  change Left e2e_sound_heard_since "$mark" || e2e_fail "the volume down to $level played no effect"
  e2e_wait 10 e2e_sound_silent || e2e_fail "the effect at volume $level did not end"
  loudest=$(e2e_sound_loudest "$mark")
  [ "$loudest" -lt "$louder" ] || e2e_fail "the effect at volume $level ($loudest) is not quieter than before ($louder)"
  echo "volume $level: the effect's loudest twentieth of a second has a spread of $loudest"
  louder=$loudest
done
steps 2 Up  # sound
e2e_picture now && left=$(e2e_options_text_left now.png) || e2e_fail "no picture of the options"
change Right e2e_options_longer "$left" || e2e_fail "\"sound: on\" did not turn to \"sound: off\""
leave_saved '[SOUND] = NO' '[MUSIC] = NO' '[VOLUME] = 1'

rm -f "$E2E_CAPTURE"
e2e_run
e2e_wait_window
e2e_wait 20 main_menu || e2e_fail "the menu did not appear the second time"
e2e_open_options || e2e_fail "the options menu did not open the second time"
e2e_wait 20 e2e_sound_silent || e2e_fail "sound and music off, yet the capture is not silent ($(e2e_sound_spread))"
steps 8 Down  # music
change Right e2e_sound_heard || e2e_fail "music on: no music in the capture"
steps 1 Down  # volume
change Left e2e_sound_silent || e2e_fail "the volume at 0: the capture is not silent ($(e2e_sound_spread))"
change Right e2e_sound_heard || e2e_fail "the volume from 0 to 1: no music in the capture"
leave_saved '[SOUND] = NO' '[MUSIC] = YES' '[VOLUME] = 1'
echo "PASS: music off and on, sound off, the volume to silence and back, at once and saved"
