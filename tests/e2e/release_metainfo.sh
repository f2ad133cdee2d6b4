#!/bin/bash
# The AppStream metainfo as a packager installs it (into a staging root, with
# the prefix /usr): appstreamcli validates the file, and the installed tree
# with its desktop entry, with no error and no warning (the info hints it
# still gives are printed); the desktop entry and the metainfo agree on the
# id, the name and the icon; and the screenshots are pictures of the README's
# gallery under the one web address a packager sets.
. "$(dirname "$0")/lib.sh"
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
e2e_setup

ROOT="$E2E_DIR/root"
DESTDIR="$ROOT" cmake --install "$VORTANA_BINARY_DIR" --prefix /usr >install.log 2>&1 ||
  e2e_fail "cmake --install failed: $(cat install.log)"
METAINFO="$ROOT/usr/share/metainfo/$VORTANA_APP_ID.metainfo.xml"
DESKTOP="$ROOT/usr/share/applications/$VORTANA_APP_ID.desktop"
[ -f "$METAINFO" ] || e2e_fail "no metainfo file $VORTANA_APP_ID.metainfo.xml"
[ -f "$DESKTOP" ] || e2e_fail "no desktop entry $VORTANA_APP_ID.desktop"

# validate NAME COMMAND...: runs an appstreamcli check, prints what it says,
# and fails on a failure, an error or a warning.
validate() {
  local name=$1
  shift
  "$@" >"$name.txt" 2>&1
  local status=$?
  sed "s/^/  $name: /" "$name.txt"
  [ "$status" -eq 0 ] || e2e_fail "$name failed with status $status"
  ! grep -q '^ *[EW]: ' "$name.txt" || e2e_fail "$name reports errors or warnings"
  grep -q 'Validation was successful' "$name.txt" || e2e_fail "$name did not validate"
}
validate validate appstreamcli validate --no-net --pedantic "$METAINFO"
validate validate-tree appstreamcli validate-tree --no-net --pedantic "$ROOT"

# tag NAME: the text of the metainfo's first <NAME> element.
tag() { sed -n "s|^ *<$1[^>]*>\\([^<]*\\)</$1>\$|\\1|p" "$METAINFO" | head -1; }
# key NAME: the value of the desktop entry's key.
key() { sed -n "s/^$1=//p" "$DESKTOP"; }
[ "$(tag id)" = "$VORTANA_APP_ID" ] || e2e_fail "the metainfo's id is '$(tag id)'"
[ "$(tag launchable)" = "$VORTANA_APP_ID.desktop" ] || e2e_fail "the metainfo launches '$(tag launchable)'"
[ "$(tag name)" = "$(key Name)" ] || e2e_fail "names differ: metainfo '$(tag name)', desktop entry '$(key Name)'"
[ "$(tag icon)" = "$(key Icon)" ] || e2e_fail "icons differ: metainfo '$(tag icon)', desktop entry '$(key Icon)'"
[ -f "$ROOT/usr/share/icons/hicolor/48x48/apps/$(key Icon).png" ] || e2e_fail "no icon named $(key Icon)"
grep -q '<content_rating type="oars-1\.[0-9]"' "$METAINFO" || e2e_fail "the metainfo has no OARS content rating"
[ "$(tag binary)" = vortana ] && [ -x "$ROOT/usr/games/$(tag binary)" ] ||
  e2e_fail "the metainfo provides '$(tag binary)', which is not the installed command"

# Every screenshot is one of the README's pictures, under the configured
# address, and has a caption.
base=$(sed -n 's/^VORTANA_SCREENSHOT_URL_BASE:STRING=//p' "$VORTANA_BINARY_DIR/CMakeCache.txt")
base=${base%/}
sed -n 's|^ *<image>\(.*\)</image>$|\1|p' "$METAINFO" >images.txt
[ -s images.txt ] || e2e_fail "the metainfo has no screenshots"
while read -r url; do
  picture=${url#"$base/"}
  [ "$picture" != "$url" ] || e2e_fail "screenshot $url is not under $base"
  [ -f "$SOURCE_DIR/$picture" ] || e2e_fail "screenshot $url is no picture of the source tree"
  grep -qF "($picture)" "$SOURCE_DIR/README.md" || e2e_fail "screenshot $picture is not in the README's gallery"
done <images.txt
[ "$(grep -c '<caption>[^<]' "$METAINFO")" -eq "$(wc -l <images.txt)" ] ||
  e2e_fail "not every screenshot has a caption"
echo "PASS"
