#!/bin/bash
# The files the game reads must be regular files: a named pipe in place of
# any of them, or a folder or a device, ends the program at once with status
# 1 and a line naming the file and what it is, never a hang. A module that
# cannot be played is told in one line and the game goes on without it.
. "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start_x
printf '[FULLSCREEN] = NO\n[SOUND] = NO\n' > config.txt
cp config.txt vortana.cfg
e2e_low_scores

# refused FILE KIND MAKE...: FILE replaced by what MAKE makes; the program
# must end with status 1 and say "FILE: KIND" on stderr. A named pipe
# blocks whoever opens it: a run that has not ended after 20 seconds hangs.
refused() {
  local file=$1 kind=$2 start status elapsed
  shift 2
  mv "$file" "$file.kept"
  "$@" "$file" || e2e_fail "cannot make $file: $*"
  start=$(date +%s%N)
  timeout 20 "$VORTANA_BIN" >stdout.txt 2>stderr.txt
  status=$?
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  rm -rf "$file"
  mv "$file.kept" "$file"
  [ "$status" -ne 124 ] || e2e_fail "$file as $*: the program hung"
  [ "$status" -eq 1 ] || e2e_fail "$file as $*: exit status $status, expected 1"
  grep -q "^vortana: .*$file: $kind\$" stderr.txt ||
    e2e_fail "$file as $*: stderr does not say '$file: $kind': $(cat stderr.txt)"
  echo "$file as $*: status 1 after $elapsed ms: $(cat stderr.txt)"
}
fifo='is a named pipe (FIFO), not a regular file'
for file in vortana.cfg scores.dat data.dat Map.FMP tz_ctech.xm stal-rem.xm; do
  refused "$file" "$fifo" mkfifo
done
to_device() { ln -s /dev/zero "$1"; }
refused Map.FMP 'is a device, not a regular file' to_device
refused tz_ctech.xm 'is a device, not a regular file' to_device
refused scores.dat 'is a directory' mkdir
refused vortana.cfg 'is a directory' mkdir

# With music off the modules are never opened, so a named pipe there does
# no harm.
printf '[MUSIC] = NO\n' >> vortana.cfg
mv tz_ctech.xm tz_ctech.xm.kept
mkfifo tz_ctech.xm
e2e_run
e2e_wait_window
e2e_wait 20 e2e_at_menu || e2e_fail "with music off the menu did not appear"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "with music off: exit status $E2E_STATUS"
rm tz_ctech.xm
mv tz_ctech.xm.kept tz_ctech.xm
cp config.txt vortana.cfg

# A menu module that is no module: one line, then the menu, silent.
rm tz_ctech.xm
printf 'not a module' > tz_ctech.xm
e2e_run
e2e_wait_window
e2e_wait 20 e2e_at_menu || e2e_fail "without a playable module the menu did not appear"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "without a playable module: exit status $E2E_STATUS"
told=$(grep -c 'cannot play' stderr.txt)
[ "$told" -eq 1 ] &&
  grep -qx 'vortana: cannot play tz_ctech.xm: not an XM module; going on without it' stderr.txt ||
  e2e_fail "not one line for the module: $(cat stderr.txt)"
echo "PASS"
