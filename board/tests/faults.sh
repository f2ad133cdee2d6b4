#!/bin/bash
# The server killed with SIGKILL while 200 players send runs, and started
# again: the players send again what got no answer, as the game's outbox
# does. Every run the board accepted is there once and whole, none twice,
# none half-stored.
. "$(dirname "$0")/lib.sh"

runs=${1:-1000}
limits=(--address-rate 0 --player-rate 0 --register-rate 0 --connections-per-address 1000)
db="$WORK/board.sqlite"
board_start one --db "$db" "${limits[@]}"
port=$PORT

mkdir "$WORK/load"
"$BOARD_LOAD" --url "$URL" --players 200 --runs "$runs" --runmaker "$BOARD_RUNMAKER" \
  --game "$VORTANA_GAME_DIR" --inputs "$GOLDEN/hard-complete.vrun" --ticks 120 --work "$WORK/load" \
  --jobs 2 --deadline 600 > "$WORK/load.txt" 2> "$WORK/load.err" &
load=$!
STARTED="$STARTED $load"
wait_for_line "$WORK/load.txt" "accepted 250" 300
kill -KILL "$PID"
wait "$PID" 2>/dev/null || true
note "killed the server after $(grep -c "accepted" "$WORK/one.log") accepted runs"
# The server comes back only once a player has met it gone, as the game's
# outbox would: started again at once, it could be back before anyone asks.
wait_for_line "$WORK/load.txt" "a request found no server" 120
board_start two --db "$db" --listen "127.0.0.1:$port" "${limits[@]}"
wait "$load" || { cat "$WORK/load.txt" "$WORK/load.err"; fail "the load did not end with every run accepted once"; }
cat "$WORK/load.txt"
"$BOARD_BIN" check --db "$db" | tee "$WORK/check.txt"
grep -q "runs accepted $runs, refused 0" "$WORK/check.txt" || fail "the store does not hold the $runs runs once each"
[ "$(sqlite3 "$db" "PRAGMA integrity_check")" = ok ] || fail "the SQLite file is damaged"
note "passed"
