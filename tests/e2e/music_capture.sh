#!/bin/bash
# The menu music plays from start-up: with ALSA's default device turned into
# a file (no sound card needed), the program's sound output is captured and
# is not silent; Escape then quits it with status 0.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
CAPTURE="$E2E_DIR/capture.raw"
cat > "$HOME/.asoundrc" <<EOF
pcm.!default {
  type file
  slave.pcm "null"
  file "$CAPTURE"
  format "raw"
}
EOF

# Spread of the 16-bit words in the last second of the capture (whatever the
# sample format, silence is one value repeated); fails while there is not
# yet half a second more than that.
SECOND=176400   # one second of 16-bit stereo at 44.1 kHz
capture_spread() {
  local size
  size=$(stat -c %s "$CAPTURE" 2>/dev/null || echo 0)
  [ "$size" -ge $(( SECOND * 3 / 2 )) ] || return 1
  od -An -tu2 -v -j $(( (size - SECOND) / 4 * 4 )) -N "$SECOND" "$CAPTURE" |
    awk '{ for (i = 1; i <= NF; i++) { n++; s += $i; q += $i * $i } }
         END { m = s / n; v = q / n - m * m; printf "%d\n", sqrt(v > 0 ? v : 0) }'
}

# The music is audible: a spread of 16 in 65536 is about -66 dB below full
# scale; silence gives 0.
music_heard() {
  local spread
  spread=$(capture_spread) || return 1
  LAST_SPREAD=$spread
  [ "$spread" -gt 16 ]
}

e2e_start_x
e2e_run
e2e_wait_window
LAST_SPREAD=none
e2e_wait 30 music_heard || e2e_fail "no music in the captured sound output (spread $LAST_SPREAD, $(stat -c %s "$CAPTURE" 2>/dev/null || echo no) bytes)"
grep -q "playing without sound" stderr.txt && e2e_fail "the sound driver did not install"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS: music captured, spread $LAST_SPREAD"
