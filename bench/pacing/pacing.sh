#!/bin/bash
# Frame pacing of the real game, as a player's eye sees it: the game runs
# under Xvfb at 1920x1080, full screen, filter NORMAL, with xprobe.c
# preloaded, which writes the moment of every request that puts a picture
# on the X server. Requests less than 4 ms apart make one frame. For the
# options menu (a menu without a time-out) and for play in a cave without
# walls, thrust held, PACING_SECONDS each, it prints frames a second, the
# mean, standard deviation, 1st and 99th percentile and longest of the gaps
# between frames,
# the gaps under 12 ms and over 21 ms, and requests a frame; then the
# processor time of the game and the X server together during the menu.
# Every run is made with [VSYNC] = NO and YES, once on a quiet machine and
# once with two busy loops beside it.
#
# Environment: VORTANA_BIN, VORTANA_GAME_DIR, VORTANA_PROBE (the probe
# library), VORTANA_OPENLEVEL (writes the open cave); PACING_SECONDS (30),
# PACING_VSYNC ("NO YES"), PACING_BUSY ("0 2").
. "$(dirname "$0")/../../tests/e2e/lib.sh"
[ -f "${VORTANA_PROBE:-}" ] && [ -x "${VORTANA_OPENLEVEL:-}" ] ||
  { echo "pacing: VORTANA_PROBE and VORTANA_OPENLEVEL must name the built probe and open level tool" >&2; exit 1; }
SECONDS_EACH=${PACING_SECONDS:-30}
e2e_setup
rm -f Map.FMP
"$VORTANA_OPENLEVEL" Map.FMP || e2e_fail "cannot write the open level"
REAL_BIN=$VORTANA_BIN
PROBED_BIN=$E2E_DIR/probed.sh
cat > "$PROBED_BIN" <<WRAP
#!/bin/sh
LD_PRELOAD="$VORTANA_PROBE" VORTANA_PROBE_LOG="$E2E_DIR/probe.log" exec "$REAL_BIN" "\$@"
WRAP
chmod +x "$PROBED_BIN"

# The picture of the full-screen game: 4 times 320x240, centred on 1920x1080.
picture() {
  import -window root -crop 1280x960+320+60 "$1.png" 2>/dev/null &&
    convert "$1.png" +repage -sample '320x240!' "$1.png" 2>/dev/null
}
screen_is() { picture now && [ "$(e2e_screen now.png)" = "$1" ]; }
# How light a strip of the picture is at row Y on the left, where the
# selection bar passes: rows 102 to 108 lie under the options menu's bar on
# its first item, not under the main menu's.
strip_light() { convert now.png -crop "20x6+22+$1" +repage -format '%[fx:mean]' info:; }
lighter() { awk -v a="$(strip_light "$1")" -v b="$2" 'BEGIN { exit !(a > b + 0.02) }'; }
options_shown() { picture now && e2e_shows_menu now.png && lighter 102 "$UNLIT_TOP"; }
main_shown() { picture now && e2e_shows_menu now.png && ! lighter 102 "$UNLIT_TOP"; }

# From the main menu to the options menu: Down and Space at once, before
# the main menu's ten idle seconds can run out on a loaded machine. A press
# that was missed starts a game or a demonstration instead, which Escape
# leaves for another try.
to_options() {
  local try
  for try in 1 2 3; do
    e2e_wait 30 screen_is menu || { e2e_key Escape 0.3; continue; }
    UNLIT_TOP=$(strip_light 102)
    e2e_key Down 0.3
    e2e_key space 0.3
    e2e_wait 30 options_shown && return 0
  done
  return 1
}

now_ns() { date +%s%N; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# window NAME: PACING_SECONDS of the current screen; sets NAME_START and
# NAME_END (real-time nanoseconds) and, for the menu, the processor time.
measure() {
  local game0 x0
  game0=$(cpu_ticks "$E2E_PID")
  x0=$(cpu_ticks "$E2E_XVFB_PID")
  eval "${1}_START=$(now_ns)"
  sleep "$SECONDS_EACH"
  eval "${1}_END=$(now_ns)"
  eval "${1}_CPU=$(( $(cpu_ticks "$E2E_PID") - game0 + $(cpu_ticks "$E2E_XVFB_PID") - x0 ))"
}

# report LABEL START END: the statistics of the probe's record between the
# two moments.
report() {
  awk -v from="$2" -v to="$3" '
    $1 == "C" { offset = $2 - $3; next }
    { t = $2 + offset; if (t < from || t > to) next
      requests++
      if (n == 0 || t - last >= 4000000) frame[n++] = t
      last = t }
    END {
      for (i = 1; i < n; i++) print (frame[i] - frame[i - 1]) / 1e6
      printf "# %d %d %f\n", n, requests, (to - from) / 1e9 }' probe.log |
    sort -g | awk -v label="$1" '
      /^#/ { frames = $2; requests = $3; seconds = $4; next }
      { gap[++n] = $1; s += $1; q += $1 * $1; if ($1 < 12) short++; if ($1 > 21) long++ }
      END {
        if (n < 2) { printf "%-28s no frames recorded\n", label; exit }
        m = s / n; sd = sqrt(q / n - m * m > 0 ? q / n - m * m : 0)
        p1 = gap[int(0.01 * n) > 0 ? int(0.01 * n) : 1]; p99 = gap[int(0.99 * n + 0.999)]
        printf "%-28s %7.1f %7.2f %6.2f %7.2f %7.2f %7.1f %6d %6d %8.1f\n", label, frames / seconds,
          m, sd, p1, p99, gap[n], short + 0, long + 0, requests / frames }'
}

printf '%-28s %7s %7s %6s %7s %7s %7s %6s %6s %8s\n' "" frames/s "mean ms" "sd ms" "1% ms" \
  "99% ms" "max ms" "<12ms" ">21ms" requests
hz=$(getconf CLK_TCK)
for busy in ${PACING_BUSY:-0 2}; do
  for vsync in ${PACING_VSYNC:-NO YES}; do
    printf '[FILTER] = NORMAL\n[FULLSCREEN] = YES\n[VSYNC] = %s\n[SOUND] = NO\n[MUSIC] = NO\n' \
      "$vsync" > vortana.cfg
    e2e_start_x 1920x1080x24
    e2e_busy_loops "$busy"
    VORTANA_BIN=$PROBED_BIN e2e_run
    e2e_wait_window
    e2e_wait 30 screen_is menu || e2e_fail "the menu did not appear"
    to_options || e2e_fail "the options menu did not appear"
    measure MENU
    e2e_hold Escape 15 main_shown || e2e_fail "Escape did not leave the options menu"
    e2e_hold space 15 screen_is play || e2e_fail "Space did not start a game"
    # Thrust held: its exhaust changes every frame. A frame that shows
    # nothing new (the ship at the top of a bounce in the empty cave) is
    # not sent, and would count as a long gap.
    xdotool keydown space
    measure PLAY
    xdotool keyup space
    e2e_hold Escape 15 screen_is menu || e2e_fail "Escape did not leave the game"
    e2e_quit
    e2e_stop_busy_loops
    e2e_stop_x
    label="VSYNC $vsync, $busy busy loops"
    report "menu, $label" "$MENU_START" "$MENU_END"
    report "play, $label" "$PLAY_START" "$PLAY_END"
    printf '%-28s game + X server: %d %% of one core at the menu\n' "$label" \
      $(( MENU_CPU * 100000 / hz / ((MENU_END - MENU_START) / 1000000) ))
  done
done
