#!/bin/sh
# Synthesises the effects a second time and checks that the same bytes come
# out as in the build. Usage: check_reproducible.sh <sfxgen> <built WAV files...>
set -eu
sfxgen=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
again=""
i=0
for built in "$@"; do
  i=$((i + 1))
  again="$again $tmp/$i.wav"
done
# shellcheck disable=SC2086
"$sfxgen" $again
i=0
status=0
for built in "$@"; do
  i=$((i + 1))
  cmp "$tmp/$i.wav" "$built" || { echo "$built differs from a second synthesis"; status=1; }
done
exit $status
