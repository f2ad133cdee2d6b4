#!/bin/bash
# What goes wrong around seeded caves. A --cave the program does not take
# (letters, a seed beyond eight digits, none at all, the board's cave with
# no board), a --board that is no board's address and an unknown option
# end it at once with a message and status 2, before any window opens. A
# damaged kept cave is carved again. A table of a seeded cave that is no
# table is set aside as scores.dat is. A cave folder that cannot be written
# leaves the game playable, says why once, and leaves no file behind.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
tool="$VORTANA_BINARY_DIR/tools/level/vortana_level"
table=scores-cave4242v2.dat  # the table of cave 4242 as the newest generator carves it

# refused EXPECTED ARGUMENT...: status 2, the expected words on stderr, and
# no attempt at a display (there is none to open).
refused() {
  local expected=$1 status
  shift
  DISPLAY='' "$VORTANA_BIN" "$@" >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 2 ] || e2e_fail "vortana $* exited with $status: $(cat err.txt)"
  grep -q -- "$expected" err.txt || e2e_fail "vortana $* did not say '$expected': $(cat err.txt)"
  ! grep -qi display err.txt || e2e_fail "vortana $* went on to the display: $(cat err.txt)"
}
refused '"12ab" is no cave' --cave 12ab
refused 'beyond 99999999' --cave 100000000
refused 'beyond 99999999' --cave 99999999999999999999999
refused 'is no cave' --cave -3
refused '--cave needs' --cave
refused 'unknown option' --caves 7
# A board's address that is none, and the board's cave with no board.
refused '--board: ' --board ftp://board.example.org
refused '--board: ' --board 'http://user:secret@board.example.org'
refused '--board needs URL' --board
refused '--cave board: ' --cave board
DISPLAY='' "$VORTANA_BIN" --help >out.txt 2>err.txt || e2e_fail "--help exited with $?"
grep -q -- '--cave classic|today|random|board|SEED' out.txt || e2e_fail "--help does not show --cave: $(cat out.txt)"
grep -q -- '--board URL' out.txt || e2e_fail "--help does not show --board: $(cat out.txt)"
[ ! -e scores.dat ] && [ ! -e caves ] || e2e_fail "a refused command line left files"

e2e_start_x
# A game or a demonstration on the screen, or the result of a game that
# ended before it was seen.
started() {
  case $(e2e_screen_now) in play | result) return 0 ;; *) return 1 ;; esac
}

# demonstrate_and_quit ARGUMENT...: the high-score demonstration started on
# the cave (carved when it is not kept) and ended, then the program quit. A
# demonstration enters no score.
demonstrate_and_quit() {
  e2e_run "$@"
  e2e_wait_window
  e2e_wait 20 e2e_at_menu || e2e_fail "the menu did not appear"
  e2e_hold h 90 started || e2e_fail "no demonstration started with $*"
  e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not end the demonstration"
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS with $*: $(cat stderr.txt)"
}

# A damaged kept cave and a table that is none, in one run.
demonstrate_and_quit --cave 4242
"$tool" --seed 4242 --out tool.FMP >/dev/null || e2e_fail "the level tool refused seed 4242"
cmp -s caves/cave4242.FMP tool.FMP || e2e_fail "the kept cave differs from the level tool's"
printf '\xff\xfe\xfd' | dd of=caves/cave4242.FMP bs=1 seek=100000 conv=notrunc status=none
printf 'not a table at all' > $table
demonstrate_and_quit --cave 4242
grep -q "kept cave 4242 in caves/ is damaged; carving it again" stderr.txt ||
  e2e_fail "the damaged cave was not told: $(cat stderr.txt)"
cmp -s caves/cave4242.FMP tool.FMP || e2e_fail "the damaged cave was not carved again"
grep -q "$table is not a high-score table" stderr.txt ||
  e2e_fail "the broken table was not told: $(cat stderr.txt)"
[ "$(cat $table.bad)" = 'not a table at all' ] || e2e_fail "the broken table was not kept aside"
[ "$(e2e_table_field $table 0)/$(e2e_table_field $table 1)" = PLY1/200 ] ||
  e2e_fail "the cave's table did not start again from the defaults"
[ ! -e scores.dat.bad ] || e2e_fail "the classic table was set aside"

# A folder that cannot be written: caves is a file (root writes into any
# folder whatever its permission bits).
rm -rf caves && printf 'mine' > caves
mkdir tmp && export TMPDIR="$E2E_DIR/tmp"
e2e_run --cave 4243
e2e_wait_window
e2e_wait 20 e2e_at_menu || e2e_fail "the menu did not appear"
for game in 1 2; do
  e2e_tap_until space 90 started || e2e_fail "game $game did not start without a cave folder"
  e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave game $game"
done
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS without a cave folder"
[ "$(grep -c 'cannot keep carved caves in caves/' stderr.txt)" -eq 1 ] ||
  e2e_fail "the folder's fault was not told exactly once: $(cat stderr.txt)"
[ "$(cat caves)" = mine ] || e2e_fail "the file in the folder's place was changed"
[ -z "$(ls -A tmp)" ] || e2e_fail "left in the temporary folder: $(ls -A tmp)"
echo "PASS: bad options refused, a damaged cave carved again, a broken table set aside, no folder handled"
