#!/bin/sh
# Installs what the build and the tests need, builds everything in Release
# (the game, its data, the unit-test runners with and without the sanitizers,
# the benchmarks) and runs the whole suite: unit, sanitized unit, tools and
# end-to-end tests. Exits non-zero on any failure.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh --test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DVORTANA_TESTS=ON
cmake --build build-test -j"$(nproc)"
cd build-test
exec ctest --output-on-failure -j2
