#!/bin/bash
# Racing a ghost, on a loaded machine (two busy loops beside the program).
# In a cave without walls but one across it at column 150, which a ship at
# the slowest speed meets twenty seconds into a game (openlevel.cpp): a
# first game thrusts all the way and bounces along the top until the wall;
# the second, raced against it as the ghost "last", leaves the ship to
# bounce along the bottom. The ghost is seen where its run puts it: over
# the player's ship's column (both flew at the same speed), at the top,
# translucent pale blue. The second game's run verifies to the score the
# table holds, and flown again without a ghost by the autopilot it is the
# same file byte for byte: the same inputs, the world's same hash every ten
# seconds, the same result. A third game races a faster run given with
# --ghost, which soon flies off the frame ahead: the mark at the right edge
# says how far.
. "$(dirname "$0")/lib.sh"
PILOT=$VORTANA_BINARY_DIR/tools/autopilot/vortana_autopilot
[ -x "$PILOT" ] || { echo "SKIP: the autopilot is not built"; exit 77; }
[ -x "${VORTANA_OPENLEVEL:-}" ] || { echo "SKIP: the open level tool is not built"; exit 77; }
e2e_setup
printf '[FULLSCREEN] = NO\n[FLIGHTHINT] = NO\n[GHOST] = LAST\n' > vortana.cfg
rm -f Map.FMP
"$VORTANA_OPENLEVEL" Map.FMP 150 || e2e_fail "cannot write the open level"
e2e_low_scores
mkdir check

# The ghost's translucent pale blue: more blue than red by a fifth of the
# range; the level's open blocks are black.
ghost_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -alpha off \
    -fx '(b - r > 0.15 && b > 0.2) ? 1 : 0' -format '%[fx:round(mean * w * h)]' info:
}
play_now() { e2e_grab now && convert now.png -resize '320x240!' now.png && [ "$(e2e_screen now.png)" = play ]; }
# The ghost at the top over the ship's column, nothing of it lower down
# where the player's ship bounces.
ghost_above() {
  play_now && [ "$(ghost_pixels now.png 16 0 40 48)" -gt 20 ] && cp now.png check/ghost.png
}
# The mark of a ghost ahead: its arrow at the right edge, in the ghost's
# colour, and its figures before it, with no ghost's ship on the frame.
mark_ahead() {
  play_now && [ "$(ghost_pixels now.png 312 0 8 222)" -gt 8 ] &&
    [ "$(ghost_pixels now.png 270 0 40 222)" -gt 30 ] &&
    [ "$(ghost_pixels now.png 60 0 200 222)" -eq 0 ] && cp now.png check/ahead.png
}

e2e_busy_loops 2
e2e_start_x
e2e_run
e2e_wait_window
e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear"

# The first game: Space held from the menu to the wall.
hold_start() { xdotool keydown space; }
hold_flight() { e2e_wait 90 e2e_run_saved "$1"; xdotool keyup space; }
e2e_lose_recorded_game hold_start hold_flight
e2e_enter_name g
e2e_hold Return 10 e2e_at_menu || e2e_fail "Enter did not end the first name entry"
cp runs/classic-last.vrun check/first.vrun || e2e_fail "the first game was not kept as the cave's last"

# The second game, against the first: a tap starts it, then the ship is
# left alone.
tap_start() { e2e_key space 0.1; }
seen=0
watch_flight() {
  e2e_wait 30 ghost_above && seen=1
  e2e_wait 90 e2e_run_saved "$1"
}
e2e_lose_recorded_game tap_start watch_flight
[ "$seen" = 1 ] || e2e_fail "no ghost over the ship's column at the top during the second game"
e2e_enter_name h
e2e_hold Return 10 e2e_at_menu || e2e_fail "Enter did not end the second name entry"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

# The raced game's run verifies to the table's score, and without a ghost
# it flies to the very same file.
entry=""
for place in 0 1; do
  e2e_entry_run scores.dat classic $place > check/entry.txt
  [ "$(e2e_table_field scores.dat $(( 2 * place )))" = "h        " ] && entry=$(cat check/entry.txt)
done
[ -n "$entry" ] || e2e_fail "the second game is not in the table"
cmp -s runs/last.vrun "$entry" || e2e_fail "the table's entry keeps another run than the second game's"
raced=$(e2e_run_ticks runs/last.vrun)
[ "$raced" -ge 600 ] || e2e_fail "the second game was too short for a checkpoint"
env -u DISPLAY "$VORTANA_BIN" --verify runs/last.vrun check/first.vrun >check/verify.txt 2>&1 ||
  e2e_fail "--verify: $(cat check/verify.txt)"
printf '%s\n%s\n' "$(e2e_verify_line runs/last.vrun)" "$(e2e_verify_line check/first.vrun)" > check/expected.txt
cmp -s check/verify.txt check/expected.txt || e2e_fail "--verify said: $(cat check/verify.txt)"
"$PILOT" --dir . --map Map.FMP --fly runs/last.vrun --format 2 --record check/flown.vrun >check/pilot.txt 2>&1 ||
  e2e_fail "the autopilot could not fly the run again: $(cat check/pilot.txt)"
cmp -s runs/last.vrun check/flown.vrun ||
  e2e_fail "flown again without a ghost, the raced run is another file: $(cat check/pilot.txt)"

# A faster run as the ghost of the command line: off the frame ahead.
"$PILOT" --dir . --map Map.FMP --level 1 --gravity 0 --seeds 1 --ticks 1500 --format 2 \
  --record check/fast.vrun >check/pilot.txt 2>&1
[ -s check/fast.vrun ] || e2e_fail "the autopilot wrote no run: $(cat check/pilot.txt)"
e2e_run --ghost check/fast.vrun
e2e_wait_window
e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear with --ghost"
e2e_start_thrusting 20 || e2e_fail "Space did not start a game with --ghost"
e2e_wait 30 mark_ahead || e2e_fail "no mark at the right edge for the ghost ahead"
e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave the game"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS with --ghost"
echo "PASS: the ghost over the ship's column at the top, the raced run of $raced ticks verified and the same without a ghost, the mark of a ghost ahead"
