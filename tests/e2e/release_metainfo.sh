#!/bin/bash
# The AppStream metainfo as a packager installs it (into a staging root, with
# the prefix /usr): appstreamcli validates the file, and the installed tree
# with its desktop entry, pedantically and without a note but those of the
# placeholder id and of an older validator; the desktop entry and the
# metainfo agree on the id, the name and the icon; the summary, the
# developer, the homepage and the controls are as software centres want
# them; and the screenshots are full-screen pictures named in the README
# under the one web address a packager sets.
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

# Notes that only the placeholder id and an older validator give: the id
# under .invalid is no domain a validator knows, and validators before
# AppStream 1.0 do not know the <developer> tag that replaced
# <developer_name>.
known_note() {
  case "$1" in
    *": cid-maybe-not-rdns invalid."*) return 0 ;;
    *": unknown-tag developer")
      [ "$(appstreamcli --version | sed -n 's/.*version: *\([0-9]*\)\..*/\1/p')" -lt 1 ] ;;
    *) return 1 ;;
  esac
}

# validate NAME COMMAND...: runs an appstreamcli check with every note it
# can give, prints what it says, and fails on a failure or any note but
# the known ones.
validate() {
  local name=$1 note
  shift
  "$@" >"$name.txt" 2>&1
  local status=$?
  sed "s/^/  $name: /" "$name.txt"
  [ "$status" -eq 0 ] || e2e_fail "$name failed with status $status"
  while read -r note; do
    known_note "$note" || e2e_fail "$name notes: $note"
  done < <(grep '^ *[EWIP]: ' "$name.txt")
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

# What software centres show: a summary of at most 35 characters, the
# developer with an id and a name, the homepage, the keyboard and the
# gamepad.
summary=$(tag summary)
[ "${#summary}" -le 35 ] || e2e_fail "the summary has ${#summary} characters: $summary"
grep -q '<developer id="[a-z0-9.]*">' "$METAINFO" && grep -q '^ *<name>[^<]' "$METAINFO" ||
  e2e_fail "no <developer id=...> with a name"
! grep -q '<developer_name>' "$METAINFO" || e2e_fail "the old <developer_name> tag is still there"
for control in keyboard gamepad; do
  grep -q "<control>$control</control>" "$METAINFO" || e2e_fail "the metainfo does not name the $control"
done

# Every screenshot is a full-screen picture of 1920 x 1080 in the source
# tree, named in the README, under the configured address, with a caption;
# the homepage is that address.
base=$(sed -n 's/^VORTANA_SCREENSHOT_URL_BASE:STRING=//p' "$VORTANA_BINARY_DIR/CMakeCache.txt")
base=${base%/}
[ "$(tag url)" = "$base" ] || e2e_fail "the homepage is '$(tag url)', not $base"
sed -n 's|^ *<image[^>]*>\(.*\)</image>$|\1|p' "$METAINFO" >images.txt
[ -s images.txt ] || e2e_fail "the metainfo has no screenshots"
while read -r url; do
  picture=${url#"$base/"}
  [ "$picture" != "$url" ] || e2e_fail "screenshot $url is not under $base"
  [ -f "$SOURCE_DIR/$picture" ] || e2e_fail "screenshot $url is no picture of the source tree"
  [ "$(identify -format '%wx%h' "$SOURCE_DIR/$picture")" = 1920x1080 ] ||
    e2e_fail "screenshot $picture is $(identify -format '%wx%h' "$SOURCE_DIR/$picture"), not the full screen"
  grep -qF "($picture)" "$SOURCE_DIR/README.md" || e2e_fail "screenshot $picture is not in the README"
done <images.txt
[ "$(grep -c '<caption>[^<]' "$METAINFO")" -eq "$(wc -l <images.txt)" ] ||
  e2e_fail "not every screenshot has a caption"
echo "PASS"
