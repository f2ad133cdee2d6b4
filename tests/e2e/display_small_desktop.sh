#!/bin/bash
# A desktop of 320x240 cannot show a doubled picture: SAIX2 and DOUBLE open
# a 320x240 window showing the menu as NORMAL does, and full screen SAIX2
# fills the desktop the same way; stderr says so once, and vortana.cfg
# keeps the filter. On a desktop of 640x480 SAIX2 keeps its 640x480 window,
# read from a vortana.cfg that begins with a UTF-8 byte-order mark and
# writes its keys and values without spaces around "=".
. "$(dirname "$0")/lib.sh"
e2e_setup

menu_in_window() { e2e_grab now && convert now.png -resize '320x240!' menu.png && e2e_shows_menu menu.png; }
menu_on_screen() { e2e_grab_root now && convert now.png -resize '320x240!' menu.png && e2e_shows_menu menu.png; }

e2e_start_x 320x240x24
for run in SAIX2:NO DOUBLE:NO SAIX2:YES; do
  IFS=: read -r filter full <<<"$run"
  printf '[FILTER] = %s\n[FULLSCREEN] = %s\n[SOUND] = NO\n[MUSIC] = NO\n' "$filter" "$full" > vortana.cfg
  e2e_run
  e2e_wait 60 e2e_window_or_exit
  if [ "$full" = NO ]; then
    e2e_wait_window
    [ "$(e2e_window_size)" = 320x240 ] || e2e_fail "$filter: a window of $(e2e_window_size) on a 320x240 desktop"
    e2e_wait 20 menu_in_window || e2e_fail "$filter: no menu in the window"
  else
    e2e_wait 20 menu_on_screen || e2e_fail "$filter full screen: no menu on the screen"
    e2e_wait_window
  fi
  e2e_quit
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$filter: exit status $E2E_STATUS"
  [ "$(grep -c 'desktop cannot show' stderr.txt)" = 1 ] &&
    grep -q "the 320x240 desktop cannot show the filter's 640x480 picture; showing the frame as it is (NORMAL) instead" stderr.txt ||
    e2e_fail "$filter: stderr says: $(grep vortana stderr.txt)"
  e2e_cfg_holds "[FILTER] = $filter"
done
e2e_stop_x

e2e_start_x 640x480x24
printf '\xef\xbb\xbf[FILTER]=SAIX2\n[FULLSCREEN]=NO\n[SOUND] =NO\n[MUSIC]= NO\n' > vortana.cfg
e2e_run
e2e_wait_window
[ "$(e2e_window_size)" = 640x480 ] || e2e_fail "SAIX2: a window of $(e2e_window_size) on a 640x480 desktop"
e2e_wait 20 menu_in_window || e2e_fail "SAIX2: no menu in the 640x480 window"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
! grep -q 'vortana.cfg\|desktop cannot show' stderr.txt || e2e_fail "stderr says: $(grep vortana stderr.txt)"
e2e_cfg_holds "[FILTER] = SAIX2" "[FULLSCREEN] = NO" "[SOUND] = NO" "[MUSIC] = NO"
echo "PASS: 320x240 windows and full screen on the small desktop, the 640x480 window from the marked file"
