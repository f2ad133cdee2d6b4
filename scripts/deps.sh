#!/bin/sh
# Installs the Debian packages that are missing: those the build needs, and
# with --test also those the test suite needs, the board server's among
# them. Runs apt-get as root, or through sudo.
set -eu

# libcurl is the board client's way to the network; the game builds without
# it, leaving the board out.
BUILD_PACKAGES="cmake make g++ liballegro4-dev libaldmb1-dev libdumb1-dev zlib1g-dev libcurl4-openssl-dev"
TEST_PACKAGES="googletest libgtest-dev libbenchmark-dev clang libclang-rt-dev xvfb xauth
  xdotool x11-utils x11-xserver-utils imagemagick xmp valgrind desktop-file-utils man-db groff-base file dpkg-dev
  lintian appstream
  g++-aarch64-linux-gnu g++-i686-linux-gnu libc6-dev-arm64-cross libc6-dev-i386-cross qemu-user"
# The board server and its tests: its libraries, PostgreSQL for a throw-away
# cluster, and the clients the tests talk to it with.
BOARD_PACKAGES="pkg-config libsodium-dev libsqlite3-dev libpq-dev nlohmann-json3-dev
  libcpp-httplib-dev postgresql sqlite3 curl jq bc"

packages="$BUILD_PACKAGES"
if [ "${1:-}" = "--test" ]; then
  packages="$packages $TEST_PACKAGES $BOARD_PACKAGES"
fi

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "deps.sh: these packages are missing and I am not root:$missing" >&2
  exit 1
fi
echo "Installing:$missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
