# What the board's end-to-end scripts share: a temporary folder removed at
# the end, servers started on a free loopback port (their processes ended by
# their ids when the script ends), requests with curl and answers read with
# jq. Every wait is for what must be seen, bounded by a limit.
#
# From CTest: BOARD_BIN, BOARD_RUNMAKER, BOARD_LOAD, BOARD_HOSTILE, BOARD_UNIT,
# VORTANA_GAME_DIR (Map.FMP), VORTANA_SOURCE_DIR, VORTANA_BIN.
set -eu

WORK=$(mktemp -d "${TMPDIR:-/tmp}/board-test.XXXXXX")
GOLDEN="$VORTANA_SOURCE_DIR/tests/data/runs"
STARTED=""
PG_STOP=()

board_cleanup_servers() {
  for pid in $STARTED; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $STARTED; do
    wait "$pid" 2>/dev/null || true
  done
}
board_cleanup() {
  board_cleanup_servers
  if [ ${#PG_STOP[@]} -gt 0 ]; then "${PG_STOP[@]}" > /dev/null 2>&1 || true; fi
  rm -rf "$WORK"
}
trap board_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "== $*"; }

# wait_for_line FILE PATTERN [SECONDS]: until a line of FILE matches.
wait_for_line() {
  local limit=$(( $(date +%s) + ${3:-60} ))
  until grep -q -- "$2" "$1" 2>/dev/null; do
    [ "$(date +%s)" -lt "$limit" ] || { cat "$1" >&2 || true; fail "no line '$2' in $1"; }
    sleep 0.1
  done
}

# board_start NAME [OPTION]...: starts a server logging to $WORK/NAME.log;
# sets PORT, PID and URL. Without --listen it takes a free port.
board_start() {
  local name=$1
  shift
  local listen="127.0.0.1:0"
  case " $* " in *" --listen "*) listen="" ;; esac
  : > "$WORK/$name.log"
  # The server's temporary files go in $WORK, so that a server killed
  # leaves none behind.
  if [ -n "$listen" ]; then
    TMPDIR="$WORK" "$BOARD_BIN" --listen "$listen" --game "$VORTANA_GAME_DIR" "$@" >> "$WORK/$name.log" 2>&1 &
  else
    TMPDIR="$WORK" "$BOARD_BIN" --game "$VORTANA_GAME_DIR" "$@" >> "$WORK/$name.log" 2>&1 &
  fi
  PID=$!
  STARTED="$STARTED $PID"
  wait_for_line "$WORK/$name.log" "listening on"
  PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/$name.log" | tail -1)
  URL="http://127.0.0.1:$PORT"
}

# board_stop PID: ends a server and waits for it; it must end cleanly (a
# sanitized server fails here on a leak or an error found at its end).
board_stop() {
  kill "$1"
  local status=0
  wait "$1" || status=$?
  [ "$status" = 0 ] || fail "the server ended with status $status"
}

# api METHOD PATH [TOKEN] [BODY|@FILE]: the answer's body in $WORK/body and
# its status in STATUS.
api() {
  local args=(-s -o "$WORK/body" -w '%{http_code}' -X "$1" "$URL$2")
  [ -n "${3:-}" ] && args+=(-H "Authorization: Bearer $3")
  if [ -n "${4:-}" ]; then
    case "$4" in
      @*) args+=(-H 'Content-Type: application/octet-stream' --data-binary "$4") ;;
      *) args+=(-H 'Content-Type: application/json' --data-binary "$4") ;;
    esac
  fi
  STATUS=$(curl "${args[@]}")
}

# field EXPR: a value of the last answer, read with jq.
field() { jq -r "$1" "$WORK/body"; }

# expect STATUS [EXPR VALUE]: the last answer had that status (and value).
expect() {
  [ "$STATUS" = "$1" ] || fail "answered $STATUS, expected $1: $(cat "$WORK/body")"
  if [ $# -ge 3 ]; then
    local got
    got=$(field "$2")
    [ "$got" = "$3" ] || fail "$2 is '$got', expected '$3': $(cat "$WORK/body")"
  fi
}

# expect_reason STATUS TEXT: a refused run, its reason holding TEXT.
expect_reason() {
  expect "$1" .accepted false
  field .reason | grep -q -- "$2" || fail "the reason '$(field .reason)' does not say '$2'"
}

# register NAME: a new player; sets PLAYER and TOKEN.
register() {
  api POST /v1/players "" "{\"name\": \"$1\"}"
  expect 201
  PLAYER=$(field .player)
  TOKEN=$(field .token)
}

# attempt TOKEN CAVE: sets SEED and ATTEMPT_AT (seconds, with fractions).
attempt() {
  ATTEMPT_AT=$(date +%s.%N)
  api POST /v1/attempts "$1" "{\"cave\": \"$2\"}"
  expect 201
  SEED=$(field .seed)
}

# record CAVE SEED FILE [TICKS|autopilot-options]: a run of the cave flown
# with the seed; sets TICKS to its length.
record() {
  local cave=$1 seed=$2 out=$3
  shift 3
  local line
  if [ "${1:-}" = "--autopilot" ]; then
    line=$("$BOARD_RUNMAKER" --game "$VORTANA_GAME_DIR" --cave "$cave" --seed "$seed" --out "$out" "$@")
  else
    line=$("$BOARD_RUNMAKER" --game "$VORTANA_GAME_DIR" --cave "$cave" --seed "$seed" --out "$out" \
      --inputs "$GOLDEN/hard-complete.vrun" --ticks "${1:-120}")
  fi
  TICKS=$(echo "$line" | sed -n 's/.* ticks \([0-9]*\)$/\1/p')
}

# wait_run_length SINCE TICKS: until a game of TICKS ticks begun at SINCE
# could have ended in real time.
wait_run_length() {
  local left
  left=$(echo "$1 + $2 / 60 + 0.3 - $(date +%s.%N)" | bc -l)
  if [ "$(echo "$left > 0" | bc -l)" = 1 ]; then sleep "$left"; fi
}

# pg_start: a throw-away PostgreSQL cluster in $WORK/pg on a free loopback
# port, stopped at the end; sets PG_URL to a fresh database "board".
pg_start() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -x "$bin/initdb" ] || fail "PostgreSQL's server is not installed: scripts/deps.sh --test installs it"
  local as=()
  if [ "$(id -u)" = 0 ]; then
    as=(runuser -u postgres --)
    chmod 711 "$WORK"
  fi
  mkdir -p "$WORK/pg"
  [ "$(id -u)" = 0 ] && chown postgres "$WORK/pg"
  "${as[@]}" "$bin/initdb" -D "$WORK/pg/data" -U board --auth=trust -E UTF8 > "$WORK/pg/initdb.log" 2>&1 ||
    { cat "$WORK/pg/initdb.log"; fail "initdb"; }
  # A port nobody listens on may still be another socket's own end, or be
  # taken by a test beside this one before the server binds it: another
  # port is tried when the server cannot bind.
  local port tries=0
  until
    for _ in $(seq 1 50); do
      port=$(( 20000 + RANDOM % 40000 ))
      (echo > "/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
    done
    "${as[@]}" "$bin/pg_ctl" -D "$WORK/pg/data" -l "$WORK/pg/server.log" -w -t 60 \
      -o "-p $port -k $WORK/pg -c listen_addresses=127.0.0.1 -c max_connections=200" start > "$WORK/pg/pg_ctl.log" 2>&1
  do
    tries=$((tries + 1))
    if [ "$tries" -ge 5 ] || ! grep -q "could not bind\|could not create any TCP/IP sockets" "$WORK/pg/server.log"; then
      cat "$WORK/pg/pg_ctl.log" "$WORK/pg/server.log"
      fail "PostgreSQL did not start"
    fi
  done
  PG_STOP=("${as[@]}" "$bin/pg_ctl" -D "$WORK/pg/data" -m immediate stop)
  "$bin/createdb" -h 127.0.0.1 -p "$port" -U board board
  PG_URL="postgresql://board@127.0.0.1:$port/board"
}
