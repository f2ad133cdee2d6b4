#!/bin/bash
# Where the games ended, over many games, beside two busy loops. A damaged
# record beside the table is set aside as scores.dat.ends.bad, said once on
# stderr, and the record starts afresh; every game played adds its end,
# kept over restarts. On a full disk (files limited to 16 KiB, a record
# that fills all but 20 bytes of it) the next end is still written, the
# ends after it are not, which stderr says each time and the exit status
# tells; the record stays whole, and a game played once there is room again
# adds its end after those written.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n[FLIGHTHINT] = NO\n' > vortana.cfg
printf 'not a record\n' > scores.dat.ends

ends() { tail -n +3 scores.dat.ends | wc -l; }
# A game started and left with Escape while the ship flies.
play_and_leave() {
  e2e_start_thrusting 20 || e2e_fail "Space did not start game $1"
  e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave game $1"
}
session() {
  local games=$1 g
  e2e_run
  e2e_wait_window
  e2e_wait 60 e2e_at_menu || e2e_fail "the menu did not appear"
  for g in $(seq "$games"); do play_and_leave "$g"; done
  e2e_quit
}

e2e_busy_loops 2
e2e_start_x
session 5
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(cat scores.dat.ends.bad)" = "not a record" ] || e2e_fail "the damaged record was not kept aside"
[ "$(grep -c 'scores.dat.ends is damaged (not a record of where games ended); kept as scores.dat.ends.bad, starting afresh' stderr.txt)" = 1 ] ||
  e2e_fail "stderr does not say once that the record was set aside: $(cat stderr.txt)"
[ "$(ends)" = 5 ] || e2e_fail "five games left $(ends) ends: $(cat scores.dat.ends)"
grep -qv '^[0-9]* [-0-9]* 3 0 1 0 0$' <(tail -n +3 scores.dat.ends) && e2e_fail "an end is not a game left at the start: $(cat scores.dat.ends)"
session 3
[ "$(ends)" = 8 ] || e2e_fail "three more games left $(ends) ends in all"

# A record of 54 + 806 x 20 + 10 x 19 bytes: 20 short of 16 KiB.
{
  printf 'vortana ends 1\nbest 70000 4380 10 0 0 0 0 0 0 0 0 0 0\n'
  for i in $(seq 806); do printf '70000 100 1 0 1 0 0\n'; done
  for i in $(seq 10); do printf '7000 100 1 0 1 0 0\n'; done
} > scores.dat.ends
[ "$(stat -c %s scores.dat.ends)" = 16364 ] || e2e_fail "the full record is $(stat -c %s scores.dat.ends) bytes"
REAL_BIN=$VORTANA_BIN
cat > limited.sh <<LIMITED
#!/bin/bash
trap '' XFSZ
ulimit -f 16
exec "$REAL_BIN" "\$@"
LIMITED
chmod +x limited.sh
VORTANA_BIN=$E2E_DIR/limited.sh session 3
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "exit status $E2E_STATUS on a full disk, not 1"
[ "$(ends)" = 817 ] || e2e_fail "on the full disk $(ends) ends, not the 816 and the first game's"
[ "$(grep -c 'cannot save where the game ended to scores.dat.ends: File too large; [12] not written, kept to save with the next game' stderr.txt)" -ge 3 ] ||
  e2e_fail "stderr does not say the ends were not written: $(grep -v ALSA stderr.txt)"
tail -1 scores.dat.ends | grep -q ' 3 0 1 0 0$' || e2e_fail "the first game's end is not the last line"
VORTANA_BIN=$REAL_BIN session 1
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS with room again"
[ "$(ends)" = 818 ] || e2e_fail "with room again $(ends) ends, not 818"
echo "PASS: a damaged record set aside, 8 games over two sessions, on a full disk the first end kept and the two after it said lost"
