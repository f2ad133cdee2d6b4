#!/bin/bash
# New scores push entries out of the table, and the game removes the runs it
# kept for them, but nothing it did not write: a run copied into runs/ under
# the name of an entry that drops out, a link there, and other files stay. With runs/ a link to
# another folder, the game neither keeps a run there nor removes any of that
# folder's files, whatever their names, and says why on stderr.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_low_scores

e2e_start_x
# play_entry LOSE KEY...: one run of the program: a game lost by the
# command LOSE, its score entered under the name typed with the keys, the
# program quit.
play_entry() {
  e2e_run
  e2e_wait_window
  e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear"
  "$1"
  shift
  e2e_enter_name "$@"
  e2e_hold Return 10 e2e_at_menu || e2e_fail "Enter did not end the name entry"
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS: $(cat stderr.txt)"
}
# in_table NAME: the name holds a place in scores.dat.
in_table() {
  local p
  for p in 0 1 2 3 4 5 6 7 8 9; do
    [ "$(e2e_table_field scores.dat $(( 2 * p )))" = "$1" ] && return 0
  done
  return 1
}
# The checksums of a folder's files and where its links lead.
listing() {
  (cd "$1" && for f in $(ls -A | sort); do
    if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; else echo "$f $(md5sum < "$f")"; fi
  done)
}

# Two games whose entries have runs the game keeps; the first game's entry
# will be pushed down and the table's last entries out by the others.
lose_recorded() { e2e_lose_recorded_game e2e_tap_start e2e_tap_flight; }
play_entry lose_recorded shift+a
first=$(e2e_entry_run scores.dat classic 0)
[ -f "$first" ] || e2e_fail "no run kept for the first entry: $(ls runs)"
grep -q "^${first#runs/} " scores.dat.runs || e2e_fail "the kept run is not recorded: $(cat scores.dat.runs)"

# Planted: a run (the first game's, copied) under the name of the entry at
# place 10 (PLY1 with 2), which the next game pushes out of the table; a
# link under the name of the entry at place 9; a file of another table's
# name and one of no entry's.
ninth=$(e2e_entry_run scores.dat classic 9)
cp runs/last.vrun "$ninth"
printf 'a friend' > victim
ln -s ../victim "runs/$(basename "$(e2e_entry_run scores.dat classic 8)")"
printf 'mine' > runs/classic7-100-41-1.vrun
printf 'notes' > runs/notes.txt
listing runs | grep -v -e '^last.vrun ' -e '^classic-last.vrun ' > before.txt

play_entry lose_recorded shift+b
in_table "B        " || e2e_fail "B is not in the table"
# Nothing planted went, and nothing of the game's went but what left the
# table (none of its runs did: its entries A and B are both still in it).
missing=$(listing runs | grep -vxFf - before.txt || true)
[ -z "$missing" ] || e2e_fail "removed or changed: $missing"
[ "$(cat victim)" = "a friend" ] || e2e_fail "the link's file was changed"

# runs/ a link to another folder holding runs of the table's names.
mv runs elsewhere
ln -s elsewhere runs
listing elsewhere > linked-before.txt
# No last run is saved there, so the game's end is seen on the screen.
play_entry e2e_lose_game shift+c
listing elsewhere > linked-after.txt
cmp -s linked-before.txt linked-after.txt ||
  e2e_fail "the linked folder changed: $(diff linked-before.txt linked-after.txt | tr '\n' ' ')"
grep -q "runs is a link to another folder" stderr.txt || e2e_fail "the link was not told: $(cat stderr.txt)"
in_table "C        " || e2e_fail "C's score was not saved"
echo "PASS: two kept entries, planted files, a copied-over run, a link and a linked folder all left as they were"
