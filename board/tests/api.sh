#!/bin/bash
# The board's API end to end on SQLite, with real runs: the day's cave,
# players, attempts, runs recorded with the seeds the board gave (by the
# autopilot and from a golden run's inputs), each refused case with its
# reason, the tables around a player, run files read back and flown again
# by the game, past days, the classic cave, removing a player, and a restart
# that keeps everything.
. "$(dirname "$0")/lib.sh"

note "help and start"
"$BOARD_BIN" --help | grep -q -- "--db FILE|URL" || fail "--help does not describe --db"
if "$BOARD_BIN" --no-such-option 2>/dev/null; then fail "an unknown option was taken"; fi
mkdir "$WORK/data"
board_start one --db "$WORK/data/board.sqlite" --request-timeout 5
[ "$(stat -c %a "$WORK/data/secret")" = 600 ] || fail "the secret was not made with mode 0600"

note "the day's cave"
api GET /v1/daily
today=$(date -u +%F)
expect 200 .day "$today"
cave=$(field .cave)
[ "$cave" = "cave$(field .seed)" ] || fail "the cave $cave is not cave and its seed"
expect 200 .generator 2
api GET "/v1/daily?day=$(date -u -d tomorrow +%F)"
expect 404
api GET "/v1/daily?day=$(date -u -d yesterday +%F)"
expect 200 .ranked false
yesterday=$(field .cave)

note "players"
register ACE
ace=$PLAYER ace_token=$TOKEN
api POST /v1/players "" '{"name": "ace"}'
expect 409
api POST /v1/players "" '{"name": " Ace "}'
expect 409
register BOB
bob=$PLAYER bob_token=$TOKEN
sqlite3 "$WORK/data/board.sqlite" "SELECT tokenhash FROM players" | grep -q "$ace_token" &&
  fail "a token is stored as it is"

note "a short run of the first attempt, and an autopilot run sent too soon"
attempt "$ace_token" "$cave"
expect 201 .first true
ace_seed=$SEED ace_at=$ATTEMPT_AT
record "${cave#cave}" "$ace_seed" "$WORK/ace.vrun" 200
ace_ticks=$TICKS
attempt "$ace_token" "$cave"
expect 201 .first false
auto_seed=$SEED auto_at=$ATTEMPT_AT
record "${cave#cave}" "$auto_seed" "$WORK/auto.vrun" --autopilot --into-platform
auto_ticks=$TICKS
api POST /v1/runs "$ace_token" "@$WORK/auto.vrun"
expect_reason 425 "sent too soon"

note "the short run, accepted and ranked"
wait_run_length "$ace_at" "$ace_ticks"
api POST /v1/runs "$ace_token" "@$WORK/ace.vrun"
expect 200 .accepted true
expect 200 .board best
expect 200 .rank 1
expect 200 .day "$today"
[ "$(field .tables.first.rank)" = 1 ] || fail "the first attempt's run is not in the first table"
ace_run=$(field .run)
api POST /v1/runs "$ace_token" "@$WORK/ace.vrun"
expect 200 .again true
expect 200 .run "$ace_run"

note "runs refused with their reasons"
"$BOARD_RUNMAKER" --edit "$WORK/ace.vrun" --out "$WORK/other.vrun" --flip-input 10
api POST /v1/runs "$ace_token" "@$WORK/other.vrun"
expect_reason 409 "already used"
attempt "$ace_token" "$cave"
record "${cave#cave}" "$SEED" "$WORK/changed.vrun" 150
# Tick 5, while the ship flies in every cave: a thrust turned over after a
# crash changes nothing, and some caves end the short flight within a second.
"$BOARD_RUNMAKER" --edit "$WORK/changed.vrun" --out "$WORK/changed.vrun" --flip-input 5
mkdir "$WORK/check"
if (cd "$WORK/check" && "$VORTANA_BIN" --verify "$WORK/changed.vrun" >/dev/null); then
  fail "the changed run still flies to its recorded result"
fi
changed_at=$ATTEMPT_AT changed_ticks=$TICKS
attempt "$ace_token" classic
record "${cave#cave}" "$SEED" "$WORK/wrongcave.vrun" 150
api POST /v1/runs "$ace_token" "@$WORK/wrongcave.vrun"
expect_reason 422 "given for classic, not for $cave"
attempt "$ace_token" cave777
record "${cave#cave}" "$SEED" "$WORK/claimed.vrun" 150
"$BOARD_RUNMAKER" --edit "$WORK/claimed.vrun" --out "$WORK/claimed.vrun" --cave 777
claimed_at=$ATTEMPT_AT claimed_ticks=$TICKS
"$BOARD_RUNMAKER" --edit "$WORK/ace.vrun" --out "$WORK/notgiven.vrun" --seed 42
api POST /v1/runs "$ace_token" "@$WORK/notgiven.vrun"
expect_reason 422 "not given by this board"
attempt "$ace_token" "$cave"
record "${cave#cave}" "$SEED" "$WORK/stolen.vrun" 150
api POST /v1/runs "$bob_token" "@$WORK/stolen.vrun"
expect_reason 403 "given to another player"
api POST /v1/runs "" "@$WORK/stolen.vrun"
expect_reason 401 "token"
api POST /v1/runs "0123456789abcdef" "@$WORK/stolen.vrun"
expect_reason 401 "token"
wait_run_length "$changed_at" "$changed_ticks"
api POST /v1/runs "$ace_token" "@$WORK/changed.vrun"
expect_reason 422 "does not fly to its recorded result"
wait_run_length "$claimed_at" "$claimed_ticks"
api POST /v1/runs "$ace_token" "@$WORK/claimed.vrun"
expect_reason 422 "not of the cave it claims"
grep -q "run refused.*does not fly to its recorded result" "$WORK/one.log" || fail "the log does not name the refusal"

note "a second player ranks around the first"
attempt "$bob_token" "$cave"
record "${cave#cave}" "$SEED" "$WORK/bob.vrun" 60
wait_run_length "$ATTEMPT_AT" "$TICKS"
api POST /v1/runs "$bob_token" "@$WORK/bob.vrun"
expect 200 .accepted true
expect 200 .of 2
bob_run=$(field .run)
api GET "/v1/tables/$cave?board=best&around=$bob"
expect 200 .count 2
expect 200 .player.player "$bob"
expect 200 .player.percentile "$(( 100 * $(field .player.rank) / 2 ))"
[ "$(field '.entries | map(.name) | sort | join(",")')" = "ACE,BOB" ] || fail "the table is not ACE and BOB"
api GET "/v1/tables/$cave?board=first"
expect 200 .count 2
api GET "/v1/tables/$cave?board=all&limit=1"
expect 200 .count 2
[ "$(field '.entries | length')" = 1 ] || fail "limit=1 gave more than one entry"

note "run files read back and fly in the game"
curl -s -o "$WORK/back.vrun" "$URL/v1/runs/$ace_run"
cmp -s "$WORK/back.vrun" "$WORK/ace.vrun" || fail "run $ace_run does not read back as sent"
mkdir "$WORK/game" && cp "$VORTANA_GAME_DIR/Map.FMP" "$WORK/game/"
(cd "$WORK/game" && "$VORTANA_BIN" --verify "$WORK/back.vrun") | grep -q matches || fail "the game does not verify run $ace_run"

note "a past day is playable but unranked; the classic cave has its all-time table"
attempt "$bob_token" "$yesterday"
[ "$(field .day)" = null ] || fail "an attempt at yesterday's cave is of a day"
record "${yesterday#cave}" "$SEED" "$WORK/past.vrun" 120
wait_run_length "$ATTEMPT_AT" "$TICKS"
api POST /v1/runs "$bob_token" "@$WORK/past.vrun"
expect 200 .board all
api GET "/v1/tables/$yesterday?board=best&day=$(date -u -d yesterday +%F)"
expect 200 .count 0
attempt "$bob_token" classic
record classic "$SEED" "$WORK/classic.vrun" 100
wait_run_length "$ATTEMPT_AT" "$TICKS"
api POST /v1/runs "$bob_token" "@$WORK/classic.vrun"
expect 200 .board all
api GET "/v1/tables/classic"
expect 200 .board all
expect 200 .count 1

note "the autopilot's run, once it could have been flown"
wait_run_length "$auto_at" "$auto_ticks"
api POST /v1/runs "$ace_token" "@$WORK/auto.vrun"
expect 200 .accepted true
[ "$(field .tables.first)" = null ] || fail "the run of a later attempt entered the first table"
api GET "/v1/tables/$cave?board=best"
[ "$(field '.entries[0].name')" = ACE ] || fail "the autopilot's run does not lead the table"

note "a removed player leaves the tables; their runs are kept"
"$BOARD_BIN" remove-player BOB --db "$WORK/data/board.sqlite" | grep -q "kept as evidence"
api GET "/v1/tables/$cave?board=best"
expect 200 .count 1
api POST /v1/attempts "$bob_token" "{\"cave\": \"$cave\"}"
expect 401
api GET "/v1/runs/$bob_run"
expect 404
[ "$(sqlite3 "$WORK/data/board.sqlite" "SELECT COUNT(*) FROM runs WHERE player = $bob")" -ge 3 ] ||
  fail "the removed player's runs are gone"

note "a restart keeps the secret, the day and the tables"
board_stop "$PID"
"$BOARD_BIN" check --db "$WORK/data/board.sqlite" > "$WORK/check.txt" || { cat "$WORK/check.txt"; fail "check"; }
grep -q "refused [1-9]" "$WORK/check.txt" || fail "the refused runs were not kept"
board_start two --db "$WORK/data/board.sqlite"
api GET /v1/daily
expect 200 .cave "$cave"
api GET "/v1/tables/$cave?board=best&around=$ace"
expect 200 .player.rank 1
note "passed"
