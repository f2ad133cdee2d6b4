#!/bin/bash
# The Debian package that cpack makes: its fields and dependencies, a clean
# dpkg -i, the desktop entry's command run under Xvfb by a player with an
# empty home (the player's folder with links to the shared data, quit with
# Escape, the settings written there), and dpkg -r taking every installed
# file away again. Installing a package needs root: as another user, and
# when a vortana package is already installed, the test is skipped with
# status 77.
. "$(dirname "$0")/lib.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' vortana 2>/dev/null | grep -q ' installed$'; then
  echo "SKIP: a vortana package is installed already; it is left as it is"
  exit 77
fi
e2e_setup

INSTALLED=""
remove_package() {
  [ -n "$INSTALLED" ] && dpkg -r vortana >/dev/null 2>&1
  INSTALLED=""
}
trap 'remove_package; e2e_cleanup' EXIT

cpack -G DEB --config "$VORTANA_BINARY_DIR/CPackConfig.cmake" -B "$E2E_DIR/package" >cpack.log 2>&1 ||
  e2e_fail "cpack failed: $(cat cpack.log)"
set -- "$E2E_DIR"/package/vortana_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || e2e_fail "cpack made no single vortana_*.deb: $*"
DEB="$1"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = vortana ] || e2e_fail "package name $(field Package)"
[ "$(field Section)" = games ] || e2e_fail "section $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || e2e_fail "architecture $(field Architecture)"
[ -n "$(field Maintainer)" ] || e2e_fail "no maintainer"
[ "$(field Description | wc -l)" -gt 1 ] || e2e_fail "no long description"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for lib in liballegro4.4 libaldmb1 libdumb1; do
  echo "$depends" | grep -qx "$lib" || e2e_fail "Depends lacks $lib: $(field Depends)"
done
outside=$(dpkg-deb -c "$DEB" | awk '$2 != "root/root" || $6 !~ /^\.\/usr\// { print }')
[ -z "$outside" ] || e2e_fail "files not owned by root or outside /usr: $outside"

dpkg -i "$DEB" >dpkg-install.out 2>dpkg-install.err || e2e_fail "dpkg -i failed: $(cat dpkg-install.err)"
INSTALLED=yes
[ ! -s dpkg-install.err ] || e2e_fail "dpkg -i complained: $(cat dpkg-install.err)"
DESKTOP="/usr/share/applications/$VORTANA_APP_ID.desktop"
for f in /usr/games/vortana /usr/lib/games/vortana/vortana "$DESKTOP" \
  "/usr/share/metainfo/$VORTANA_APP_ID.metainfo.xml" /usr/share/icons/hicolor/48x48/apps/vortana.png \
  /usr/share/man/man6/vortana.6.gz /usr/share/doc/vortana/copyright /usr/share/doc/vortana/changelog.gz; do
  dpkg -L vortana | grep -qx "$f" || e2e_fail "the package does not hold $f"
done
for f in $E2E_DATA_FILES; do
  [ -f "/usr/share/games/vortana/$f" ] || e2e_fail "/usr/share/games/vortana/$f is missing"
done
[ "$(man -w 6 vortana 2>/dev/null)" = /usr/share/man/man6/vortana.6.gz ] || e2e_fail "man does not find vortana(6)"

# The desktop entry's command, run by a player whose home is empty.
EXEC=$(sed -n 's/^Exec=//p' "$DESKTOP")
[ "$EXEC" = /usr/games/vortana ] || e2e_fail "the desktop entry runs $EXEC"
EMPTY="$E2E_DIR/empty home"
mkdir -p "$EMPTY"
e2e_start_x
HOME="$EMPTY" VORTANA_BIN="$EXEC" e2e_run
e2e_wait_window
USERDIR="$EMPTY/.local/share/vortana"
for f in $E2E_DATA_FILES; do
  [ "$(readlink "$USERDIR/$f")" = "/usr/share/games/vortana/$f" ] ||
    e2e_fail "$USERDIR/$f is not a link to the shared $f"
done
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
{ printf '[FILTER] = NORMAL\n[VSYNC] = NO\n[FULLSCREEN] = YES\n[WINDOWSCALE] = 1\n[SOUND] = YES\n[MUSIC] = YES\n[VOLUME] = 5\n[JOYSTICK] = YES\n'; e2e_default_cfg_tail; } >default.cfg
cmp -s "$USERDIR/vortana.cfg" default.cfg || e2e_fail "vortana.cfg in the player's folder: $(cat "$USERDIR/vortana.cfg" 2>&1)"
[ "$(stat -c %s "$USERDIR/scores.dat")" -eq 200 ] || e2e_fail "no high-score file in the player's folder"

dpkg -r vortana >dpkg-remove.out 2>&1 || e2e_fail "dpkg -r failed: $(cat dpkg-remove.out)"
INSTALLED=""
dpkg-query -W -f='${Status}' vortana 2>/dev/null | grep -q ' installed$' && e2e_fail "still installed after dpkg -r"
for f in /usr/games/vortana /usr/lib/games/vortana /usr/share/games/vortana "$DESKTOP" /usr/share/doc/vortana; do
  [ ! -e "$f" ] || e2e_fail "$f is left after dpkg -r"
done
echo "PASS"
