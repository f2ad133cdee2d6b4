#!/bin/bash
# What stands in caves/ at a kept cave's names and is no file the game wrote
# never stops the game: a named pipe as the cave or as its record, the cave
# a link to a device with a record that claims it huge, a sparse file of
# 2 GB, a link to a good copy of the cave, a device node. Each time the
# high-score demonstration of that cave starts, the odd file is set aside
# as NAME.bad (still what it was) and the cave is carved again byte for byte
# as the level tool writes it. --verify and --replay of a run of that cave
# do not wait on the pipe and leave it where it is.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n' > vortana.cfg
tool="$VORTANA_BINARY_DIR/tools/level/vortana_level"
"$tool" --seed 4244 --out tool.FMP >/dev/null || e2e_fail "the level tool refused seed 4244"
cave=caves/cave4244.FMP
sum=caves/cave4244.sum

e2e_start_x
started() { [ "$(e2e_screen_now)" = play ]; }
# demonstrate: the program on cave 4244, its high-score demonstration seen
# and left, the program quit; sets TOOK, the seconds from the press of H to
# the demonstration.
demonstrate() {
  local start
  e2e_run --cave 4244
  e2e_wait_window
  e2e_wait 60 e2e_at_menu || e2e_fail "$what: the menu did not appear"
  start=$SECONDS
  e2e_hold h 90 started || e2e_fail "$what: no demonstration"
  TOOK=$(( SECONDS - start ))
  e2e_hold Escape 20 e2e_at_menu || e2e_fail "$what: Escape did not end the demonstration"
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$what: exit status $E2E_STATUS"
}

what="the first carving"
demonstrate
cmp -s "$cave" tool.FMP || e2e_fail "the kept cave differs from the level tool's"
cp "$sum" good.sum

# check WHAT ASIDE KIND PLANT...: the good cave kept, then PLANT run to put
# something odd in its place; the next demonstration sets ASIDE (of the
# `stat -c %F` KIND) aside and carves the cave again.
report=""
check() {
  what=$1
  local aside=$2 kind=$3
  shift 3
  rm -rf caves/*.bad
  cp tool.FMP "$cave"
  cp good.sum "$sum"
  "$@" || e2e_fail "$what: could not plant it"
  demonstrate
  grep -q "${aside} .*set aside as ${aside#caves/}.bad" stderr.txt || e2e_fail "$what: not told: $(grep vortana stderr.txt)"
  [ "$(stat -c %F "$aside.bad")" = "$kind" ] || e2e_fail "$what: $aside.bad is $(stat -c %F "$aside.bad" 2>&1)"
  cmp -s "$cave" tool.FMP || e2e_fail "$what: the cave was not carved again"
  cmp -s "$sum" good.sum || e2e_fail "$what: the record was not written again"
  report="$report; $what ${TOOK}s"
}
fifo_cave() { rm "$cave" && mkfifo "$cave"; }
fifo_sum() { rm "$sum" && mkfifo "$sum"; }
zero_cave() { rm "$cave" && ln -s /dev/zero "$cave" && echo "vortana cave 1 4244 99999999999 0000000000000000" > "$sum"; }
sparse_cave() { rm "$cave" && truncate -s 2G "$cave" && echo "vortana cave 1 4244 2147483648 0000000000000000" > "$sum"; }
linked_cave() { cp tool.FMP elsewhere.FMP && rm "$cave" && ln -s ../elsewhere.FMP "$cave"; }
device_cave() { rm "$cave" && mknod "$cave" c 1 5 2>/dev/null; }

check "a named pipe as the cave" "$cave" fifo "fifo_cave"
check "a named pipe as the record" "$sum" fifo "fifo_sum"
check "a link to /dev/zero" "$cave" "symbolic link" "zero_cave"
check "a sparse file of 2 GB" "$cave" "regular file" "sparse_cave"
check "a link to a copy" "$cave" "symbolic link" "linked_cave"
cmp -s elsewhere.FMP tool.FMP || e2e_fail "the linked copy was changed"
if cp tool.FMP "$cave" && device_cave; then
  check "a device node" "$cave" "character special file" "device_cave"
else
  echo "note: no device node can be made here; that case is left out" >&2
  cp tool.FMP "$cave"
fi

# A run of cave 4244 checked and watched with a pipe in the cave's place.
rm -rf caves/*.bad
cp good.sum "$sum"
rm -f "$cave" && mkfifo "$cave"
e2e_run --cave 4244
e2e_wait_window
e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear for a game"
e2e_lose_game 90
e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave the result screen"
e2e_quit
[ -f runs/last.vrun ] || e2e_fail "no run of cave 4244 was saved"
rm -f "$cave" && mkfifo "$cave"
timeout 120 env -u DISPLAY "$VORTANA_BIN" --verify runs/last.vrun >verify.txt 2>verify.err
status=$?
[ "$status" -ne 124 ] || e2e_fail "--verify waited on the pipe"
[ "$status" -eq 0 ] && grep -q ': matches$' verify.txt || e2e_fail "--verify: status $status, $(cat verify.txt verify.err)"
[ -p "$cave" ] || e2e_fail "--verify moved the pipe"
e2e_run --replay runs/last.vrun
e2e_wait_window
e2e_hold Escape 60 e2e_ended || e2e_fail "the replay did not end"
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "--replay exit status $E2E_STATUS: $(grep vortana stderr.txt)"
[ -p "$cave" ] || e2e_fail "--replay moved the pipe"
echo "PASS: every odd file set aside and the cave carved again (from H to the demonstration: ${report#; })"
