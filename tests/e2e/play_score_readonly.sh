#!/bin/bash
# A folder the program cannot write: the score of a game is entered, but the
# result screen says on one line that it was not saved and stays until a new
# key press; stderr says so too, for the scores and at the end for the
# settings, the exit status is 1, and the old files stay whole.
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n' > vortana.cfg
e2e_low_scores
mkdir old && cp scores.dat vortana.cfg old/

# The folder is made read-only for the program alone (root ignores the
# permission bits): a read-only bind mount in a mount namespace of its own,
# entered as root or through a user namespace by anyone else; failing that,
# for root, the program runs as the user nobody.
readonly_mount() {
  "$@" sh -c 'mount --bind -o ro "$1" "$1" && cd "$1" && ! touch probe 2>/dev/null' sh "$E2E_DIR"
}
unshare_mount="unshare --mount --propagation private"
unshare_user="unshare --user --map-root-user --mount --propagation private"
nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"
wrapper="$E2E_DIR/readonly-vortana"
if readonly_mount $unshare_mount 2>/dev/null; then
  way="a read-only bind mount"
  inside="$unshare_mount"
elif readonly_mount $unshare_user 2>/dev/null; then
  way="a read-only bind mount in a user namespace"
  inside="$unshare_user"
elif [ "$(id -u)" -eq 0 ] && chmod 755 "$E2E_DIR" &&
  $nobody sh -c '! touch "$1/probe" 2>/dev/null && test -r "$1/data.dat"' sh "$E2E_DIR" 2>/dev/null; then
  way="the user nobody"
  inside=""
else
  echo "SKIP: no way here to deny this user the writes into a folder (no mount namespace, not root)"
  exit 77
fi
if [ -n "$inside" ]; then
  cat > "$wrapper" <<WRAP
#!/bin/sh
exec $inside sh -c 'mount --bind -o ro "\$1" "\$1" && cd "\$1" && exec "\$2"' sh "$E2E_DIR" "$VORTANA_BIN"
WRAP
else
  cat > "$wrapper" <<WRAP
#!/bin/sh
exec $nobody "$VORTANA_BIN"
WRAP
fi
chmod 755 "$wrapper"
VORTANA_BIN="$wrapper"

e2e_start_x
e2e_run
e2e_wait_window

# The failure line: white text between the results and the name.
failure_shown() {
  e2e_grab now && e2e_shows_result now.png && ! e2e_shows_name_entry now.png &&
    [ "$(e2e_count_colour now.png 0 158 320 12 255 255 255)" -gt 60 ]
}

e2e_wait 20 e2e_at_menu || e2e_fail "the menu did not appear"
e2e_lose_game
e2e_wait 10 e2e_name_asked || e2e_fail "the result screen did not ask for a name"
[ "$(e2e_count_colour now.png 0 158 320 12 255 255 255)" -lt 10 ] ||
  e2e_fail "white on the failure line's rows before any save"
e2e_type shift+r || e2e_fail "the name entry did not take R"
e2e_hold Return 10 failure_shown || e2e_fail "the result screen did not say that the score was not saved"
cp now.png failure.png
grep -q '^vortana: cannot save the high scores to scores.dat: ' stderr.txt ||
  e2e_fail "stderr does not say that the scores were not saved"
# The Enter that confirmed the name is let go; the screen waits for a new one.
sleep 1
failure_shown || e2e_fail "the failure line did not stay"
e2e_hold Return 10 e2e_at_menu || e2e_fail "Enter did not leave the failure line"
e2e_quit
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "exit status $E2E_STATUS instead of 1"
grep -q '^vortana: cannot save the settings to vortana.cfg: ' stderr.txt ||
  e2e_fail "stderr does not say that the settings were not saved"
[ "$(grep -c '^vortana: cannot save the high scores' stderr.txt)" -eq 2 ] ||
  e2e_fail "stderr does not tell both saves of the scores"
cmp -s scores.dat old/scores.dat || e2e_fail "scores.dat changed"
cmp -s vortana.cfg old/vortana.cfg || e2e_fail "vortana.cfg changed"
reason=$(sed -n 's/^vortana: cannot save the high scores to scores.dat: //p' stderr.txt | head -1)
echo "PASS: through $way, \"$reason\" on the result screen and on stderr, exit status 1"
