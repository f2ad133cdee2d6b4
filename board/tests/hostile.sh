#!/bin/bash
# What a hostile client sends: 1,000 malformed requests, 1,000 run files
# (the run reader's fuzz corpus and changes of it), a 10 MB body, a body and
# a head sent a byte a second, too many requests and connections from one
# address, and more runs than the verifiers can take at once. Each is
# refused with its reason, nothing of it is ranked, and the server still
# answers.
. "$(dirname "$0")/lib.sh"

board_start one --db "$WORK/board.sqlite" --request-timeout 3 --address-rate 0 --player-rate 0
register EVIL
export BOARD_TOKEN=$TOKEN
api GET /v1/daily
cave=$(field .cave)

note "malformed requests and run files"
"$BOARD_HOSTILE" --port "$PORT" requests 1000
[ -d "$BOARD_FUZZ_SEEDS" ] || fail "the run reader's fuzz corpus is missing: $BOARD_FUZZ_SEEDS"
"$BOARD_HOSTILE" --port "$PORT" runs "$BOARD_FUZZ_SEEDS" 1000

note "a 10 MB body, a body and a head a byte a second"
"$BOARD_HOSTILE" --port "$PORT" huge-body
"$BOARD_HOSTILE" --port "$PORT" slow-body
"$BOARD_HOSTILE" --port "$PORT" slow-head

note "nothing was ranked, and the server still answers"
for table in "$cave?board=all" classic "cave777?board=all"; do
  api GET "/v1/tables/$table"
  expect 200 .count 0
done
api GET /v1/health
expect 200 .accepted 0
board_stop "$PID"
"$BOARD_BIN" check --db "$WORK/board.sqlite" | grep -q "runs accepted 0, refused [1-9]" ||
  fail "the refused runs were not kept as evidence"

note "the limits of one address"
board_start limits --db "$WORK/limits.sqlite" --address-rate 2 --connections-per-address 2
statuses=""
for _ in $(seq 1 20); do
  statuses="$statuses $(curl -s -o /dev/null -w '%{http_code}' "$URL/v1/daily")"
done
echo "twenty requests in a row:$statuses"
case "$statuses" in *429*) ;; *) fail "twenty requests at a rate of two a second were all answered" ;; esac
curl -s -D "$WORK/headers" -o /dev/null "$URL/v1/daily"
grep -qi "^Retry-After: [1-9]" "$WORK/headers" || fail "a 429 without Retry-After"
exec 3<>"/dev/tcp/127.0.0.1/$PORT" 4<>"/dev/tcp/127.0.0.1/$PORT" 5<>"/dev/tcp/127.0.0.1/$PORT"
head -c 12 <&5 | grep -q "HTTP/1.1 429" || fail "a third connection from one address was taken"
exec 3>&- 4>&- 5>&-
board_stop "$PID"

note "more runs than the verifiers take: 503 with Retry-After, then every run accepted"
board_start busy --db "$WORK/busy.sqlite" --verifiers 1 --verify-queue 1 --address-rate 0 \
  --player-rate 0 --register-rate 0
mkdir "$WORK/load"
"$BOARD_LOAD" --url "$URL" --players 30 --runs 60 --runmaker "$BOARD_RUNMAKER" --game "$VORTANA_GAME_DIR" \
  --inputs "$GOLDEN/hard-complete.vrun" --ticks 60 --work "$WORK/load" --names BUSY | tee "$WORK/busy.txt"
grep -q "busy answers [1-9]" "$WORK/busy.txt" || fail "thirty runs at once never found the queue of one full"
grep -q "503 .*turned away\|turned away" "$WORK/busy.log" || fail "the log does not say runs were turned away"
note "passed"
