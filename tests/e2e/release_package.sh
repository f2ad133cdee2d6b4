#!/bin/bash
# The Debian package as a distribution would take it: lintian finds no error
# and no warning (the info tags it still gives are printed), the copyright
# file carries LICENSE in the machine-readable format, and the package, its
# changelog, its man page, its metainfo and the menu's text name the
# project's one version.
. "$(dirname "$0")/lib.sh"
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
e2e_setup

cpack -G DEB --config "$VORTANA_BINARY_DIR/CPackConfig.cmake" -B "$E2E_DIR/package" >cpack.log 2>&1 ||
  e2e_fail "cpack failed: $(cat cpack.log)"
set -- "$E2E_DIR"/package/vortana_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || e2e_fail "cpack made no single vortana_*.deb: $*"
DEB="$1"

lintian --display-info --fail-on error,warning "$DEB" >lintian.txt 2>lintian.err
status=$?
sed 's/^/  lintian: /' lintian.txt
[ "$status" -eq 0 ] || e2e_fail "lintian failed with status $status: $(cat lintian.txt lintian.err)"
! grep -q '^[EW]: ' lintian.txt || e2e_fail "lintian reports errors or warnings"

ROOT="$E2E_DIR/root"
dpkg-deb -x "$DEB" "$ROOT" || e2e_fail "cannot unpack $DEB"
DOC="$ROOT/usr/share/doc/vortana"

# The copyright file: the format's header, one paragraph for every file, and
# the licence's text, given as the field's continuation lines, is LICENSE's.
COPYRIGHT="$DOC/copyright"
head -1 "$COPYRIGHT" | grep -qFx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  e2e_fail "the copyright file does not name the machine-readable format: $(head -1 "$COPYRIGHT")"
grep -qx 'Files: \*' "$COPYRIGHT" || e2e_fail "the copyright file has no paragraph for every file"
holder=$(sed -n 's/^Copyright (c) //p' "$SOURCE_DIR/LICENSE")
grep -qFx "Copyright: $holder" "$COPYRIGHT" || e2e_fail "the copyright file does not name $holder"
sed -n '/^License: Expat$/,$p' "$COPYRIGHT" | tail -n +2 >licence-field.txt
[ -s licence-field.txt ] || e2e_fail "the copyright file has no Expat licence field"
! grep -qv '^ ' licence-field.txt || e2e_fail "the licence field has lines that do not continue it"
sed 's/^ //; s/^\.$//' licence-field.txt >licence-text.txt
sed -n '/^Permission is hereby granted/,$p' "$SOURCE_DIR/LICENSE" >licence-expected.txt
cmp -s licence-text.txt licence-expected.txt ||
  e2e_fail "the copyright file's licence differs from LICENSE: $(diff licence-expected.txt licence-text.txt)"

# One version everywhere.
version=$(dpkg-deb -f "$DEB" Version)
[ "$version" = "$VORTANA_VERSION" ] || e2e_fail "the package is version $version, the project $VORTANA_VERSION"
changelog=$(zcat "$DOC/changelog.gz" | sed -n '1s/^vortana (\([^)]*\)) .*/\1/p')
[ "$changelog" = "$version" ] || e2e_fail "the changelog's newest entry is '$changelog'"
man=$(zcat "$ROOT/usr/share/man/man6/vortana.6.gz" | sed -n 's/^\.TH VORTANA 6 "[^"]*" "\([^"]*\)".*/\1/p')
[ "$man" = "Vortana $version" ] || e2e_fail "the man page is of '$man'"
metainfo=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$ROOT/usr/share/metainfo/$VORTANA_APP_ID.metainfo.xml")
[ "$metainfo" = "$version" ] || e2e_fail "the metainfo's release is '$metainfo'"
# The menu draws a string constant of the program: "v", then the version.
menu_text="v${version//./\\.}"
LC_ALL=C grep -qaP "\\x00${menu_text}\\x00" "$ROOT/usr/lib/games/vortana/vortana" ||
  e2e_fail "the program holds no menu text v$version"
echo "PASS"
