#!/bin/bash
# The board's cave played while the board is down: a player registered
# while it answered starts the game again after it stopped; the game says
# once that the board cannot be reached, flies the day's cave it kept with
# the seed it was given beforehand, and keeps the run in the outbox (the
# result screen says so); a game with no seed left is played unranked.
# With the board back on the same address the next start sends the kept
# run, which the board accepts once, and the outbox is empty.
. "$(dirname "$0")/lib.sh"
e2e_board_needed
e2e_setup
e2e_board_start
printf '[FULLSCREEN] = NO\n[BOARD] = %s\n' "$E2E_BOARD_URL" > vortana.cfg
e2e_start_x

# The main menu's note, in its own red above the help line.
note_shown() { e2e_picture now && e2e_shows_menu now.png && [ "$(e2e_count_colour now.png 0 208 320 12 255 128 96)" -gt 30 ]; }
unreachable_lines() { grep -c "cannot be reached" stderr.txt; }
outbox() { ls runs/outbox 2>/dev/null; }
outbox_empty() { [ -z "$(outbox)" ]; }
accepted() { grep -c "accepted: player" board.log; }
more_accepted() { [ "$(accepted)" -gt "$first" ]; }

# A first game while the board answers: the player is registered, and a
# seed for the next game is kept with the day's cave.
e2e_run --cave board
e2e_wait_window
e2e_wait 30 e2e_at_menu || e2e_fail "the menu did not appear"
e2e_board_first_game shift+c shift+a shift+t
e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave the result screen"
e2e_quit
e2e_wait 10 grep -q "^attempt " boards/*.board || e2e_fail "no seed kept for the next game"
first=$(accepted)

# The board stops; the game starts without it.
e2e_board_stop
e2e_run --cave board
e2e_wait_window
e2e_wait 30 note_shown || e2e_fail "the menu did not say that the board cannot be reached"
e2e_keep now.png offline-menu
e2e_lose_game 90
e2e_wait 30 e2e_board_not_sent || e2e_fail "the result screen did not say the run is kept to send later"
e2e_keep now.png offline-result
[ "$(outbox | wc -l)" = 1 ] || e2e_fail "the outbox does not hold the run: $(outbox)"
e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave the result screen"
# No seed is left for another game: it is played, unranked, and not kept.
e2e_lose_game 90
e2e_wait 30 e2e_board_not_sent || e2e_fail "the result screen did not say the game is not ranked"
e2e_keep now.png offline-unranked
e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave the result screen"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(unreachable_lines)" = 1 ] || e2e_fail "stderr said $(unreachable_lines) times that the board cannot be reached"
[ "$(outbox | wc -l)" = 1 ] || e2e_fail "the outbox does not hold one run: $(outbox)"
kept=$(outbox)

# The board is back where it was: the next start sends the kept run.
e2e_board_start --listen "127.0.0.1:$E2E_BOARD_PORT"
e2e_run --cave board
e2e_wait_window
e2e_wait 30 outbox_empty || e2e_fail "the kept run was not sent: $(outbox)"
e2e_wait 10 more_accepted || e2e_fail "the board did not accept the kept run"
e2e_wait 30 e2e_at_menu || e2e_fail "the menu did not appear"
e2e_quit
[ "$(accepted)" = $(( first + 1 )) ] || e2e_fail "the board accepted $(( $(accepted) - first )) runs, not the kept one alone"
! grep -q "sent again" board.log || e2e_fail "a run was sent twice"
echo "PASS: the run kept as $kept while the board was down was sent when it came back"
