#!/bin/bash
# Runs from elsewhere cost the player nothing: --verify of 50 crafted run
# files of seeded caves, each naming another seed, carves each cave into a
# temporary file for its check and keeps none, so the player's eight kept
# caves (one of them carved by the game, which a run of its seed is checked
# against as it is) stay as they were, to the byte and the time, and the
# temporary folder is left empty. Runs whose header no game records (a seed
# beyond 99999999, an unknown cave generator, an impossible carried state)
# are refused before anything is carved; --replay refuses them before a
# window opens. A file name holding a newline is printed quoted, so every
# file keeps one line.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n' > vortana.cfg
mkdir tmp
export TMPDIR="$E2E_DIR/tmp"

# le N BYTES: N as that many little-endian bytes, as printf escapes.
le() {
  local n=$1 i out=''
  for (( i = 0; i < $2; i++ )); do
    out+=$(printf '\\x%02x' $(( (n >> (8 * i)) & 255 )))
  done
  printf '%s' "$out"
}
# crafted FILE SEED [GENERATOR [ANIMATION TICK]]: a run of 0 ticks of the
# seeded cave, its level hash made up, 112 bytes.
crafted() {
  local version=$VORTANA_VERSION
  {
    printf 'VRUN'; printf "$(le 1 2)"
    printf '%s' "$version"; head -c $(( 16 - ${#version} )) /dev/zero
    printf '\x01\x00\x00\x00'
    printf "$(le "$2" 4)$(le "${3:-1}" 4)$(le 12345 8)$(le 99 8)"
    head -c 36 /dev/zero; printf "$(le "${4:-0}" 4)"; head -c 4 /dev/zero
    printf "$(le 0 4)\\x00\\x01"; head -c 12 /dev/zero
  } > "$1"
}
# fnv FILE: the 64-bit FNV-1a hash of a small file's bytes, in hexadecimal.
fnv() {
  local h=$(( 0xcbf29ce484222325 )) b
  for b in $(od -An -tu1 -v "$1"); do h=$(( (h ^ b) * 0x100000001b3 )); done
  printf '%016x' "$h"
}
# A kept cave of the seed as the game keeps one: its bytes and their record.
plant_cave() {
  printf 'the cave of seed %s' "$1" > "caves/cave$1.FMP"
  echo "vortana cave 1 $1 $(stat -c %s "caves/cave$1.FMP") $(fnv "caves/cave$1.FMP")" > "caves/cave$1.sum"
  touch -d "$(( 100 - $1 % 100 )) minutes ago" "caves/cave$1.FMP"
}
state() {
  (cd caves && for f in $(ls -A | sort); do echo "$f $(stat -c '%i %Y %s' "$f") $(md5sum < "$f")"; done)
}

# One cave carved by the game itself, in a demonstration, and seven more
# kept caves beside it.
e2e_start_x
e2e_run --cave 4242
e2e_wait_window
started() { [ "$(e2e_screen_now)" = play ]; }
e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear"
e2e_hold h 90 started || e2e_fail "no demonstration on cave 4242"
e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not end the demonstration"
e2e_quit
[ -f caves/cave4242.FMP ] || e2e_fail "the game kept no cave 4242"
for seed in 11 12 13 14 15 16 17; do plant_cave $seed; done
state > before.txt

mkdir foreign
for i in $(seq 50); do crafted "foreign/seed$i.vrun" $(( 5000 + i * 7919 )); done
crafted foreign/kept.vrun 4242
crafted "foreign/new
line.vrun" 4243
crafted foreign/beyond.vrun 100000000
crafted foreign/largest.vrun 4294967295
crafted foreign/generator.vrun 77 9
crafted foreign/carried.vrun 78 1 2147483647
start=$SECONDS
timeout 240 env -u DISPLAY "$VORTANA_BIN" --verify foreign/* >verify.txt 2>verify.err
status=$?
took=$(( SECONDS - start ))
[ "$status" -eq 1 ] || e2e_fail "--verify exit status $status: $(head -3 verify.txt) $(cat verify.err)"
[ "$(wc -l < verify.txt)" -eq 56 ] || e2e_fail "not one line a file: $(wc -l < verify.txt) lines"
[ ! -s verify.err ] || e2e_fail "--verify wrote to stderr: $(cat verify.err)"
grep -qx 'foreign/beyond.vrun: not verified: the cave seed 100000000 is beyond 99999999' verify.txt &&
  grep -qx 'foreign/largest.vrun: not verified: the cave seed 4294967295 is beyond 99999999' verify.txt &&
  grep -q '^foreign/generator.vrun: not verified: unknown cave generator version 9 ' verify.txt &&
  grep -qx 'foreign/carried.vrun: not verified: it starts from a block animation tick past its ten' verify.txt ||
  e2e_fail "a header no game records was not refused: $(grep -v 'carved here' verify.txt)"
grep -qx '"foreign/new\\nline.vrun": not verified: the cave 4243 carved here is not the one it was flown in' verify.txt ||
  e2e_fail "the name with a newline: $(grep -n 'line' verify.txt)"
[ "$(grep -c ': not verified: the cave [0-9]* carved here is not the one it was flown in$' verify.txt)" -eq 52 ] ||
  e2e_fail "not every crafted run was checked against its cave: $(grep -v 'carved here' verify.txt)"
state > after.txt
cmp -s before.txt after.txt || e2e_fail "--verify changed caves/: $(diff before.txt after.txt | tr '\n' ' ')"
[ -z "$(ls -A tmp)" ] || e2e_fail "left in the temporary folder: $(ls -A tmp | head -3)"

DISPLAY='' "$VORTANA_BIN" --replay foreign/beyond.vrun >out.txt 2>err.txt
status=$?
[ "$status" -eq 1 ] && grep -q 'cannot replay foreign/beyond.vrun: the cave seed 100000000 is beyond' err.txt &&
  ! grep -qi display err.txt || e2e_fail "--replay of a seed beyond: status $status, $(cat err.txt)"
state > after.txt
cmp -s before.txt after.txt || e2e_fail "--replay changed caves/"
echo "PASS: 56 files in $took s, 52 of them checked against their caves, caves/ and the temporary folder as they were"
