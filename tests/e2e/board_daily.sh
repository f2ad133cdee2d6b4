#!/bin/bash
# The board's cave of the day, played against the real board on loopback:
# the first game asks for the player's name and registers it, flies with the
# seed the board gave, and its run is sent, flown again by the board, ranked
# and shown on the result screen; the high-score demonstration shows the
# world table, and an entry's run fetched from the board is watched. A
# second player, in a folder of their own and with --board on the command
# line, ranks around the first.
. "$(dirname "$0")/lib.sh"
e2e_board_needed
e2e_setup
e2e_board_start
printf '[FULLSCREEN] = NO\n[BOARD] = %s\n' "$E2E_BOARD_URL" > vortana.cfg
e2e_start_x

# The world table: its title, and the rows of rank 1 and 2.
table_shown() { e2e_picture now && [ "$(e2e_count_colour now.png 40 36 240 16 230 190 70)" -gt 60 ]; }
row_in() { [ "$(e2e_count_colour now.png 48 $(( 68 + 13 * $1 )) 224 8 "${@:2}")" -gt 20 ]; }
own_row_shown() { table_shown && row_in "$1" 250 200 60; }
other_row_shown() { row_in "$1" 250 240 230; }
replay_shown() { e2e_picture now && e2e_shows_play now.png && ! table_shown; }

# play NAME KEY...: the first game of a player on the board, its name typed
# with the keys; then back to the menu.
play() {
  local name=$1
  shift
  e2e_board_first_game "$@"
  e2e_keep now.png "ranked-$name"
  e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave the result screen"
}

# The table of the day's cave, as the board has it.
cave=$(e2e_board_get /v1/daily | jq -r .cave)
[ -n "$cave" ] || e2e_fail "the board gave no cave of the day"
table() { e2e_board_get "/v1/tables/$cave$1"; }

e2e_run --cave board
e2e_wait_window
e2e_wait 30 e2e_at_menu || e2e_fail "the menu did not appear"
play ACE shift+a shift+c shift+e
[ "$(table "" | jq -r '.count, .entries[0].name' | tr '\n' ' ')" = "1 ACE " ] ||
  e2e_fail "the table is not ACE's alone: $(table "")"
ace=$(table "" | jq -r .entries[0].player)
run=$(table "" | jq -r .entries[0].run)
e2e_board_get "/v1/runs/$run" > ace.vrun
read -r _ _ score _ <<<"$(e2e_run_result runs/last.vrun)"
[ "$(table "" | jq -r .entries[0].score)" = "$score" ] || e2e_fail "the board's score is not the game's $score"
grep -q "attempt" boards/*.board || e2e_fail "no attempt is ready for the next game"
e2e_wait 10 grep -q "run 1 accepted: player $ace ACE" board.log || e2e_fail "the board did not accept the run"
[ "$(stat -c %a boards/*.board)" = 600 ] || e2e_fail "the token's file is not private"
token=$(sed -n 's/^token //p' boards/*.board)
[ ${#token} = 64 ] || e2e_fail "no token kept"
! grep -q "$token" stdout.txt stderr.txt vortana.cfg || e2e_fail "the token was printed or written elsewhere"

# The world table in the game, and the run of its entry watched.
e2e_hold h 30 own_row_shown 0 || e2e_fail "the high-score demonstration did not show the world table"
e2e_keep now.png table-ace
# Down picks the entry (its run is the only one, so a second Down keeps
# it), Enter fetches it from the board and shows it.
watched=""
for try in 1 2 3 4; do
  e2e_key Down 0.3
  e2e_hold Return 8 replay_shown && watched=yes && break
done
[ -n "$watched" ] || e2e_fail "the entry's run was not watched"
e2e_keep now.png watched
e2e_wait 20 table_shown || e2e_fail "the table did not come back after the run"
e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave the table"
cmp -s runs/world.vrun ace.vrun || e2e_fail "the run watched is not the board's"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
grep -qxF "[BOARD] = $E2E_BOARD_URL" vortana.cfg || e2e_fail "the board's line was not written back"

# A second player in their own folder, the board on the command line.
mkdir second
for f in $E2E_DATA_FILES; do ln -s "$VORTANA_GAME_DIR/$f" "second/$f"; done
printf '[FULLSCREEN] = NO\n' > second/vortana.cfg
cd second || e2e_fail "no second folder"
e2e_run --board "$E2E_BOARD_URL" --cave board
e2e_wait_window
e2e_wait 30 e2e_at_menu || e2e_fail "the menu did not appear for the second player"
play BOB shift+b shift+o shift+b
[ "$(table "" | jq -r .count)" = 2 ] || e2e_fail "the table does not hold both players: $(table "")"
bob=$(table "" | jq -r '.entries[] | select(.name == "BOB") | .player')
around=$(table "?around=$bob")
bobrank=$(echo "$around" | jq -r .player.rank)
[ "$(echo "$around" | jq -r '[.entries[].name] | sort | join(",")')" = "ACE,BOB" ] ||
  e2e_fail "the table around BOB is not ACE and BOB: $around"
e2e_hold h 30 own_row_shown $(( bobrank - 1 )) || e2e_fail "BOB's table did not show BOB's row"
other_row_shown $(( 2 - bobrank )) || e2e_fail "BOB's table did not show ACE's row"
e2e_keep now.png table-bob
e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave the table"
e2e_quit
! grep -q BOARD vortana.cfg || e2e_fail "--board was written to vortana.cfg"
echo "PASS: ACE's run of score $score ranked on $cave, watched from the world table; BOB ranks $bobrank of 2"
