#!/bin/bash
# The soak of the real program: on a private Xvfb display it cycles through
# the menu, both demonstrations (by key and by the idle time-out), games left
# with Escape and games flown into the rock with the result screen after
# them, for as long as asked (two cycles at least). The program's memory (VmRSS) is sampled every
# few seconds and each time the menu comes back; it must not grow from cycle
# to cycle. With --valgrind the program runs under memcheck, which must find
# no error and no definite leak (valgrind.supp sets aside what Allegro's ALSA
# driver loses once at start-up).
#
#   soak_xvfb.sh [--seconds N] [--filter NAME] [--valgrind] [--log FILE]
#
# --log appends the progress lines to FILE and keeps memcheck's report in
# FILE.valgrind.
# Environment: VORTANA_BIN (the program), VORTANA_GAME_DIR (its data files).
# Exit status 0 when the program ran the whole time, exited cleanly and its
# memory stayed level.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/e2e/lib.sh"

seconds=300
filter=NORMAL
valgrind=0
log=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --filter) filter=$2; shift 2 ;;
    --valgrind) valgrind=1; shift ;;
    --log) log=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: soak_xvfb.sh [--seconds N] [--filter NAME] [--valgrind] [--log FILE]" >&2; exit 2 ;;
  esac
done
: "${VORTANA_BIN:?VORTANA_BIN names the program}"
: "${VORTANA_GAME_DIR:?VORTANA_GAME_DIR names the folder of its data files}"

# Keys are held long enough for a slow frame to see them; Escape longest,
# which is safe: a screen that opens with Escape held ignores it until it is
# released. Under memcheck every wait is stretched and every key held longer.
stretch=1
hold=0.15
tap=0.3
escape=0.6
if [ "$valgrind" -eq 1 ]; then
  stretch=8
  hold=1.2
  tap=1.2
  escape=1.2
fi
# The resident size settles during the first cycle (fonts, music buffers,
# the X server's shared memory); after that it must stay within this.
allowed_kb=2048

e2e_setup
printf '[FULLSCREEN] = NO\n[FILTER] = %s\n' "$filter" > vortana.cfg
cat > "$HOME/.asoundrc" <<'ASOUND'
pcm.!default {
  type null
}
ASOUND
e2e_start_x
if [ "$valgrind" -eq 1 ]; then
  vglog=${log:+$log.valgrind}
  vglog=${vglog:-$E2E_DIR/valgrind.txt}
  valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite \
    --suppressions="$here/valgrind.supp" \
    --error-exitcode=99 --log-file="$vglog" \
    "$VORTANA_BIN" >"$E2E_DIR/stdout.txt" 2>"$E2E_DIR/stderr.txt" &
  E2E_PID=$!
else
  e2e_run
fi
e2e_wait $(( 20 * stretch )) e2e_find_window || e2e_fail "the window did not appear"
xdotool mousemove --window "$E2E_WINDOW" 5 5 >/dev/null 2>&1
xdotool windowfocus "$E2E_WINDOW" >/dev/null 2>&1

report() {
  echo "$*"
  [ -n "$log" ] && echo "$*" >> "$log"
}

# The program's resident size in kB (the memcheck process under valgrind).
rss_kb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$E2E_PID/status" 2>/dev/null; }

showing() { [ "$(e2e_screen_now)" = "$1" ]; }
alive() { kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended during the soak"; }

# wait_for SCREEN SECONDS WHAT: fails the soak when the screen does not come.
wait_for() {
  alive
  e2e_wait $(( $2 * stretch )) showing "$1" || e2e_fail "$3"
}

# Escape, unless the demonstration has already ended by itself: Escape on the
# menu would end the program. A press that a busy machine lost is made again.
leave_play() {
  local n
  for n in 1 2 3; do
    if showing play; then e2e_key Escape "$escape"; fi
    e2e_wait $(( 5 * stretch )) showing menu && return 0
  done
  e2e_fail "$1"
}

demo_by_key() {
  e2e_key "$1" "$hold"
  wait_for play 15 "key $1 did not start a demonstration"
  sleep 2
  leave_play "Escape did not end the demonstration"
}

demo_by_idling() {
  wait_for play 25 "the idle menu did not start the bonus guide"
  sleep 3
  leave_play "Escape did not end the idle demonstration"
}

# A game flown by taps on Space for a few seconds, then left with Escape.
game_left() {
  e2e_key space "$hold"
  wait_for play 15 "Space on the menu did not start a game"
  for n in 1 2 3 4; do
    e2e_key space "$tap"
    sleep 0.4
  done
  e2e_key Escape "$escape"
  # A ship lost before the Escape leaves a result screen to close as well.
  e2e_wait $(( 15 * stretch )) e2e_game_ended || e2e_fail "Escape did not end the game"
  close_result
  wait_for menu 15 "the game did not lead back to the menu"
}

# A game kept up for a moment, then left to fall into the rock; the result
# screen follows (a loss within the first second has none) and Escape leaves.
game_lost() {
  e2e_key space "$hold"
  wait_for play 15 "Space on the menu did not start a game"
  for n in 1 2 3; do
    e2e_key space "$tap"
    sleep 0.3
  done
  alive
  e2e_wait $(( 30 * stretch )) e2e_game_ended || e2e_fail "the lost game did not end"
  ending="without a result screen"
  if showing result; then
    ending="with the result screen"
    sleep 1
    close_result
  fi
  wait_for menu 15 "the result screen did not lead back to the menu"
}

# Escape on the result screen, made again while the menu does not follow
# within five seconds.
close_result() {
  local n
  for n in 1 2 3; do
    showing menu && return 0
    if showing result; then e2e_key Escape "$escape"; fi
    e2e_wait $(( 5 * stretch )) showing menu && return 0
  done
}

start=$(date +%s)
wait_for menu 30 "the menu did not appear"
samples=()
cycle=0
while [ "$cycle" -lt 2 ] || [ $(( $(date +%s) - start )) -lt "$seconds" ]; do
  cycle=$((cycle + 1))
  demo_by_key d
  report "cycle $cycle: bonus guide by D, VmRSS $(rss_kb) kB"
  game_left
  report "cycle $cycle: game left with Escape, VmRSS $(rss_kb) kB"
  demo_by_key h
  report "cycle $cycle: high scores by H, VmRSS $(rss_kb) kB"
  game_lost
  report "cycle $cycle: game lost $ending, VmRSS $(rss_kb) kB"
  if [ $((cycle % 3)) -eq 0 ]; then
    demo_by_idling
    report "cycle $cycle: bonus guide after ten idle seconds, VmRSS $(rss_kb) kB"
  fi
  samples+=("$(rss_kb)")
done

e2e_key Escape "$escape"
e2e_wait_exit $(( 20 * stretch ))
report "exit status $E2E_STATUS after $cycle cycles in $(( $(date +%s) - start )) s"
[ "$E2E_STATUS" -eq 0 ] || {
  [ "$valgrind" -eq 1 ] && sed 's/^/  valgrind: /' "$vglog" >&2
  e2e_fail "exit status $E2E_STATUS"
}
if [ "$valgrind" -eq 1 ]; then
  report "$(grep -E 'ERROR SUMMARY|definitely lost|indirectly lost' "$vglog" | sed 's/^==[0-9]*== //' | tr '\n' ';')"
fi

# Under memcheck the resident size is memcheck's (it holds freed blocks back
# to catch late uses): its own findings stand for the program's memory there.
if [ "$valgrind" -eq 1 ]; then
  report "VmRSS under memcheck after each cycle: ${samples[*]} kB"
  exit 0
fi
# From the end of the first cycle on (it loads what stays loaded: the
# demonstration and game set-up, the music of both screens) the resident size
# at the menu must stay level.
base=${samples[0]}
high=$base
for s in "${samples[@]}"; do [ "$s" -gt "$high" ] && high=$s; done
report "VmRSS at the menu after each cycle: ${samples[*]} kB; growth after the first cycle $((high - base)) kB"
[ $((high - base)) -le "$allowed_kb" ] || e2e_fail "the memory grew by $((high - base)) kB after the first cycle"
exit 0
