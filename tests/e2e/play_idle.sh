#!/bin/bash
# Idle at the main menu the program sleeps between its ticks instead of
# drawing the same frame again and again: the program and the X server
# together use well under half of one core. (The bound is generous: it
# catches a return to spinning, which keeps a core busy, without timing
# anything.)
. "$(dirname "$0")/lib.sh"
e2e_setup
printf '[FULLSCREEN] = NO\n[SOUND] = NO\n[MUSIC] = NO\n' > vortana.cfg
e2e_start_x
e2e_run
e2e_wait_window
is_menu() { e2e_grab now && e2e_shows_menu now.png; }
e2e_wait 20 is_menu || e2e_fail "the menu did not appear"

# Processor time (user and system, in clock ticks) of a process so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
game0=$(cpu_ticks "$E2E_PID")
x0=$(cpu_ticks "$E2E_XVFB_PID")
start=$(date +%s%N)
sleep 8  # shorter than the menu's ten idle seconds
game1=$(cpu_ticks "$E2E_PID")
x1=$(cpu_ticks "$E2E_XVFB_PID")
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
percent=$(( (game1 - game0 + x1 - x0) * 100000 / hz / elapsed_ms ))
echo "idle menu: the program and the X server used $percent % of one core over $elapsed_ms ms"
[ "$percent" -lt 40 ] || e2e_fail "the idle menu keeps the processor busy: $percent %"
kill -0 "$E2E_PID" || e2e_fail "the program ended"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS"
