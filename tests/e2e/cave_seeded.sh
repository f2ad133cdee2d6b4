#!/bin/bash
# A seeded cave chosen on the command line, by its seed and as the cave of
# the day: a game flown and lost on it, the name entered. The entry goes to
# that cave's own table, scores.dat is left alone, the HUD and the result
# screen name the cave, and the cave kept in caves/ is the very file the
# level tool writes for the seed.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
tool="$VORTANA_BINARY_DIR/tools/level/vortana_level"
# The tables of the newest generator's caves: the seed, then the version.
newest=v2
e2e_low_scores
cp scores.dat classic.dat
touch -d '2001-02-03 04:05:06' scores.dat
classic_time=$(stat -c %Y scores.dat)

e2e_start_x

# A game seen with the cave's name in the playfield's top right corner, in
# the HUD's gold. A game that ends before it is seen is left for the menu,
# so that the next Space starts another.
playing_named() {
  case $(e2e_screen_now) in
    play) [ "$(e2e_count_colour now.png 200 0 120 12 230 190 70)" -gt 20 ] ;;
    result) e2e_hold Escape 20 e2e_at_menu; return 1 ;;
    *) return 1 ;;
  esac
}

# fly ARGUMENT SEED...: runs the program with --cave ARGUMENT, loses a game
# (the first start carves the cave) and enters the name K9, keeping the
# cave's table as it is then as entered.dat; then a game shows the cave's
# name. The cave's seed is one of SEED (two for today's, the dates before
# and after the run). Sets seed.
fly() {
  local argument=$1 s
  shift
  for s in "$@"; do e2e_low_scores && mv scores.dat "scores-cave$s$newest.dat"; done
  cp classic.dat scores.dat && touch -d '2001-02-03 04:05:06' scores.dat
  e2e_run --cave "$argument"
  e2e_wait_window
  e2e_wait 20 e2e_at_menu || e2e_fail "the menu did not appear with --cave $argument"
  e2e_lose_game 90
  e2e_enter_name shift+k 9
  e2e_hold Return 10 e2e_at_menu || e2e_fail "Enter did not end the name entry"
  seed=""
  for s in "$@"; do [ -e "caves/cave$s.FMP" ] && seed=$s; done
  [ -n "$seed" ] || e2e_fail "no cave of seed $* kept: $(ls caves 2>&1)"
  cp "scores-cave$seed$newest.dat" entered.dat
  e2e_tap_until space 60 playing_named || e2e_fail "no game showed the name of cave $seed"
  e2e_hold Escape 20 e2e_at_menu || e2e_fail "Escape did not leave the game"
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS for --cave $argument"
}

# check SEED: the entry in the cave's table, scores.dat untouched, the kept
# cave the tool's.
check() {
  local name score
  name=$(e2e_table_field entered.dat 0)
  score=$(e2e_table_field entered.dat 1)
  [ "$name" = "K9       " ] || e2e_fail "place 1 of cave $1's table holds '$name'"
  [ "$score" -gt 10 ] 2>/dev/null || e2e_fail "place 1 of cave $1's table holds the score '$score'"
  cmp -s scores.dat classic.dat || e2e_fail "scores.dat changed with cave $1"
  [ "$(stat -c %Y scores.dat)" = "$classic_time" ] || e2e_fail "scores.dat was written with cave $1"
  "$tool" --seed "$1" --out "tool$1.FMP" >/dev/null || e2e_fail "the level tool refused seed $1"
  cmp -s "caves/cave$1.FMP" "tool$1.FMP" || e2e_fail "the kept cave $1 differs from the level tool's"
  echo "cave $1: K9 with $score in scores-cave$1$newest.dat (attempt $E2E_ATTEMPT)"
}

fly 31337 31337
check "$seed"
day_before=$(date -u +%Y%m%d)
fly today "$day_before" "$(date -u -d 'now + 10 minutes' +%Y%m%d)"
check "$seed"
[ "$seed" = "$day_before" ] || [ "$seed" = "$(date -u +%Y%m%d)" ] ||
  e2e_fail "today's cave was $seed, the date is $(date -u +%Y%m%d)"
echo "PASS: caves 31337 and $seed (today) flown, each into its own table"
