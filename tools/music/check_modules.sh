#!/bin/sh
# Plays both modules as built in a second, independent XM player (xmp,
# rendering to a WAV file: no sound card needed) and fails on any warning or
# error it prints, or when it renders next to nothing; then composes them
# again and checks that the same bytes come out.
# Usage: check_modules.sh <musicgen> <directory holding the modules>
set -eu
musicgen=$1
dir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

status=0
for module in tz_ctech.xm stal-rem.xm; do
  if ! xmp --norc --nocmd -d wav -o "$tmp/out.wav" "$dir/$module" >"$tmp/log" 2>&1; then
    echo "xmp failed on $module:"; cat "$tmp/log"; status=1; continue
  fi
  if grep -qiE 'warn|error|unsupported|corrupt|invalid|fail|unknown|truncat' "$tmp/log"; then
    echo "xmp complains about $module:"; cat "$tmp/log"; status=1
  fi
  if ! grep -q "Module type *: .*XM" "$tmp/log"; then
    echo "xmp does not take $module for an XM module:"; cat "$tmp/log"; status=1
  fi
  size=$(wc -c <"$tmp/out.wav")
  # At least ten seconds of 16-bit stereo at 44.1 kHz.
  if [ "$size" -lt 1764000 ]; then
    echo "xmp rendered only $size bytes of $module"; status=1
  fi
done

"$musicgen" "$tmp/a.xm" "$tmp/b.xm"
cmp "$tmp/a.xm" "$dir/tz_ctech.xm" || { echo "tz_ctech.xm differs from a second composition"; status=1; }
cmp "$tmp/b.xm" "$dir/stal-rem.xm" || { echo "stal-rem.xm differs from a second composition"; status=1; }
exit $status
