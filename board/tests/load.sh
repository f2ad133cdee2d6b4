#!/bin/bash
# The load: 200 players sending runs at once, every run flown with a seed the
# board gave and sent once it could have been flown; every run must be
# accepted, stored once and read back whole. Prints the throughput and the
# 99th percentile of the answer times.
#
#   load.sh [RUNS] [sqlite|postgresql]
#
# With postgresql, a throw-away cluster is started and two servers share it:
# attempts are taken from one and runs sent to the other; the store's unit
# tests run on it first.
. "$(dirname "$0")/lib.sh"

runs=${1:-1000}
store=${2:-sqlite}
open_limits=(--address-rate 0 --player-rate 0 --register-rate 0 --connections-per-address 1000)
urls=()
if [ "$store" = postgresql ]; then
  pg_start
  db=$PG_URL
  note "the store's unit tests on PostgreSQL"
  BOARD_TEST_POSTGRES=$PG_URL "$BOARD_UNIT" --gtest_filter='Engines/StoreTest.*/postgresql' | tee "$WORK/unit.txt"
  # As many passed as there are (the PostgreSQL cases exist only with its URL).
  stores=$(BOARD_TEST_POSTGRES=$PG_URL "$BOARD_UNIT" --gtest_list_tests \
    --gtest_filter='Engines/StoreTest.*/postgresql' | grep -c '^  ')
  [ "$stores" -gt 0 ] && grep -q "PASSED.* $stores tests" "$WORK/unit.txt" ||
    fail "the store's tests did not all run on PostgreSQL"
  head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$WORK/secret"
  chmod 600 "$WORK/secret"
  board_start one --db "$db" --secret-file "$WORK/secret" "${open_limits[@]}"
  urls+=(--url "$URL")
  board_start two --db "$db" --secret-file "$WORK/secret" "${open_limits[@]}"
  urls+=(--url "$URL")
else
  db="$WORK/board.sqlite"
  board_start one --db "$db" "${open_limits[@]}"
  urls+=(--url "$URL")
fi

mkdir "$WORK/load"
"$BOARD_LOAD" "${urls[@]}" --players 200 --runs "$runs" --runmaker "$BOARD_RUNMAKER" \
  --game "$VORTANA_GAME_DIR" --inputs "$GOLDEN/hard-complete.vrun" --ticks 120 --work "$WORK/load" \
  --jobs 2 --deadline 600 | tee "$WORK/load.txt"
"$BOARD_BIN" check --db "$db" | tee "$WORK/check.txt"
grep -q "runs accepted $runs, refused 0" "$WORK/check.txt" || fail "the store does not hold the $runs runs once each"
note "passed"
