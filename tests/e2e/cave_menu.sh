#!/bin/bash
# The cave chosen in the options menu, in one run of the program: first
# today's cave (Right on the cave item), then a seed typed on the keyboard;
# on each a game is flown and lost and the name entered. Each entry goes to
# that cave's own table, scores.dat is left alone, each game's run verifies,
# and the kept caves are the very files the level tool writes. Then the runs
# of seeded caves: one verifies after the kept cave was removed (it is
# carved again for the check, and not kept); one whose generator version was
# changed is refused, by --verify and by --replay, with the reason and
# status 1.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
tool="$VORTANA_BINARY_DIR/tools/level/vortana_level"
# The tables of the newest generator's caves: the seed, then the version.
newest=v2
typed=4242
e2e_low_scores
cp scores.dat classic.dat
touch -d '2001-02-03 04:05:06' scores.dat
classic_time=$(stat -c %Y scores.dat)

e2e_start_x

main_menu() { e2e_picture now && e2e_shows_menu now.png && ! e2e_shows_options now.png; }

# to_cave_item: from the main menu into the options, down to the cave (the
# fifth item); sets left, where its text begins.
to_cave_item() {
  local step
  e2e_open_options || e2e_fail "the options menu did not open"
  for step in 1 2 3 4; do
    e2e_options_step Down || e2e_fail "Down did not reach the cave item (step $step)"
  done
  e2e_picture cave && left=$(e2e_options_text_left cave.png) || e2e_fail "no picture of the options"
}

# fly NAME: back to the main menu, a game lost (the first start on a cave
# carves it), the name entered; the run of the game kept as NAME.vrun.
fly() {
  e2e_press_until Escape 20 main_menu || e2e_fail "Escape did not go back to the main menu"
  e2e_lose_game 90
  e2e_enter_name shift+k 9
  e2e_hold Return 10 main_menu || e2e_fail "Enter did not end the name entry"
  cp runs/last.vrun "$1.vrun" || e2e_fail "no runs/last.vrun after the game on $1"
}

# check SEED: place 1 of the cave's table is K9's, and the kept cave is the
# tool's.
check() {
  local name score
  name=$(e2e_table_field "scores-cave$1$newest.dat" 0)
  score=$(e2e_table_field "scores-cave$1$newest.dat" 1)
  [ "$name" = "K9       " ] || e2e_fail "place 1 of cave $1's table holds '$name'"
  [ "$score" -gt 10 ] 2>/dev/null || e2e_fail "place 1 of cave $1's table holds the score '$score'"
  "$tool" --seed "$1" --out "tool$1.FMP" >/dev/null || e2e_fail "the level tool refused seed $1"
  cmp -s "caves/cave$1.FMP" "tool$1.FMP" || e2e_fail "the kept cave $1 differs from the level tool's"
  echo "cave $1: K9 with $score in scores-cave$1$newest.dat"
}

day_before=$(date -u +%Y%m%d)
e2e_run
e2e_wait_window
e2e_wait 20 main_menu || e2e_fail "the menu did not appear"

# "cave: classic" to "cave: today": two characters fewer, the text begins
# 16 pixels further right.
to_cave_item
e2e_press_until Right 20 e2e_options_text_at $(( left + 16 )) ||
  e2e_fail "Right did not turn \"cave: classic\" to \"cave: today\""
fly today
day_after=$(date -u +%Y%m%d)

# The seed typed from "cave: today": "cave: 4242" is one character shorter.
to_cave_item
for digit in 4 2 4 2; do e2e_key "$digit"; done
e2e_key Return
e2e_wait 20 e2e_options_text_at $(( left + 8 )) || e2e_fail "the typed seed $typed was not chosen"
fly typed
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

today=$day_before
[ -e "caves/cave$today.FMP" ] || today=$day_after
check "$today"
check "$typed"
cmp -s scores.dat classic.dat || e2e_fail "scores.dat changed"
[ "$(stat -c %Y scores.dat)" = "$classic_time" ] || e2e_fail "scores.dat was written"

# verify FILE...: vortana --verify on the files; sets out and status.
verify() {
  out=$(timeout 120 "$VORTANA_BIN" --verify "$@" 2>verify-stderr.txt)
  status=$?
}
verify today.vrun typed.vrun
[ "$status" -eq 0 ] && [ "$(grep -c ': matches$' <<<"$out")" -eq 2 ] ||
  e2e_fail "the runs of the two games do not verify (status $status): $out $(cat verify-stderr.txt)"
echo "$out"

rm -r caves
verify typed.vrun
[ "$status" -eq 0 ] && grep -q ': matches$' <<<"$out" ||
  e2e_fail "the run of cave $typed does not verify without its kept cave (status $status): $out"
[ ! -e caves ] || e2e_fail "verifying kept the cave it carved for the check: $(ls caves)"
echo "without the kept cave: $out"

# The generator version is the u32 at byte 30 of a run file.
version=$(od -An -tu4 -j30 -N4 typed.vrun | tr -d ' ')
cp typed.vrun other.vrun
v=$(( version + 1 ))
printf "$(printf '\\%03o' $(( v & 255 )) $(( v >> 8 & 255 )) $(( v >> 16 & 255 )) $(( v >> 24 )))" |
  dd of=other.vrun bs=1 seek=30 conv=notrunc 2>/dev/null
[ "$(od -An -tu4 -j30 -N4 other.vrun | tr -d ' ')" = $(( version + 1 )) ] || e2e_fail "cannot edit the run"
verify other.vrun
[ "$status" -eq 1 ] || e2e_fail "a run of another generator version: status $status, $out"
grep -q "^other.vrun: not verified: unknown cave generator version $(( version + 1 )) " <<<"$out" ||
  e2e_fail "a run of another generator version: $out"
echo "another generator version: $out"
timeout 60 "$VORTANA_BIN" --replay other.vrun >replay-out.txt 2>replay-err.txt
status=$?
[ "$status" -eq 1 ] && grep -q "cannot replay other.vrun: .*cave generator" replay-err.txt ||
  e2e_fail "--replay of another generator version: status $status, $(cat replay-err.txt)"
echo "PASS: today's cave ($today) and a typed seed ($typed) chosen in the options, each flown into its own table; the runs verify, also with the cave carved again for the check alone, and another generator's is refused"
