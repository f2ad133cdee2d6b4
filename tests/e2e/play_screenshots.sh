#!/bin/bash
# F3 takes one screenshot a press, however long it is held, under the first
# number no file of the folder has: pressed three times and held once in
# one session, then once in a second session, it makes one new file a
# press, and the files of earlier sessions (and a folder among their names)
# stay as they were.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n[MUSIC] = NO\n[SOUND] = NO\n' > vortana.cfg
printf 'an earlier session' > dump0.bmp
printf 'another one' > dump1.bmp
mkdir dump3.bmp
earlier=$(md5sum dump0.bmp dump1.bmp)

shots() { find . -maxdepth 1 -type f -name 'dump*.bmp' | sed 's|^\./||' | sort -V | tr '\n' ' '; }
shot_count() { find . -maxdepth 1 -type f -name 'dump*.bmp' | wc -l; }
more_shots() { [ "$(shot_count)" -gt "$1" ]; }
# The menu's help line shimmers on every frame: a grab unlike the one before
# shows that the program has drawn (and looked at the keys) since.
frame_seen() {
  e2e_grab frame && [ "$(compare -metric AE frame.png before.png null: 2>&1)" != 0 ]
}
next_frame() { e2e_grab before && e2e_wait 5 frame_seen; }

# press: F3 held until a new file appears, then let go until a frame later.
press() {
  local before
  before=$(shot_count)
  e2e_hold F3 15 more_shots "$before" || e2e_fail "F3 made no screenshot (had: $(shots))"
  next_frame || e2e_fail "the menu stopped drawing"
}

# hold_long: F3 held through a new file and five more frames.
hold_long() {
  local before i
  before=$(shot_count)
  xdotool keydown F3
  e2e_wait 15 more_shots "$before" || { xdotool keyup F3; e2e_fail "held F3 made no screenshot"; }
  for i in 1 2 3 4 5; do
    next_frame || { xdotool keyup F3; e2e_fail "the menu stopped drawing"; }
  done
  xdotool keyup F3
  next_frame || e2e_fail "the menu stopped drawing"
}

# whole_bmps NAME...: each file is a 320 x 240 BMP as long as its header says.
whole_bmps() {
  local f
  for f in "$@"; do
    e2e_bmp_whole "$f" || e2e_fail "$f is not whole"
    [ "$(head -c 2 "$f")" = BM ] && [ "$(identify -format '%wx%h' "$f")" = 320x240 ] ||
      e2e_fail "$f is not a 320 x 240 BMP"
  done
}

e2e_start_x
e2e_run
e2e_wait_window
e2e_wait 20 e2e_at_menu || e2e_fail "the menu did not appear"
press
press
press
hold_long
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(shots)" = "dump0.bmp dump1.bmp dump2.bmp dump4.bmp dump5.bmp dump6.bmp " ] ||
  e2e_fail "after the first session: $(shots)"
whole_bmps dump2.bmp dump4.bmp dump5.bmp dump6.bmp
first=$(md5sum dump2.bmp dump4.bmp dump5.bmp dump6.bmp)

e2e_run
e2e_wait_window
e2e_wait 20 e2e_at_menu || e2e_fail "the menu did not appear in the second session"
press
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "second session's exit status $E2E_STATUS"
[ "$(shots)" = "dump0.bmp dump1.bmp dump2.bmp dump4.bmp dump5.bmp dump6.bmp dump7.bmp " ] ||
  e2e_fail "after the second session: $(shots)"
whole_bmps dump7.bmp
[ "$(md5sum dump0.bmp dump1.bmp)" = "$earlier" ] || e2e_fail "an earlier session's file changed"
[ "$(md5sum dump2.bmp dump4.bmp dump5.bmp dump6.bmp)" = "$first" ] ||
  e2e_fail "a file of the first session changed"
[ -d dump3.bmp ] && [ -z "$(ls -A dump3.bmp)" ] || e2e_fail "the folder dump3.bmp changed"
[ -z "$(ls -A | grep '\.new')" ] || e2e_fail "left behind: $(ls -A | grep '\.new')"
! grep -q screenshot stderr.txt || e2e_fail "stderr speaks of a screenshot"
echo "PASS: $(shots)"
