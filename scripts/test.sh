#!/bin/sh
# Installs what the build and the tests need, builds everything in Release
# with warnings as errors (the game, its data, the unit-test runners with and
# without the sanitizers, the benchmarks), builds the packager's way too (a
# second folder with the default options, which must not need the test
# packages, made into a Debian package by CPack), and runs the whole suite
# in random order: unit tests one by one, sanitized and plain, tools and
# end-to-end tests. Exits non-zero on any failure.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh --test
jobs=$(nproc)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DVORTANA_TESTS=ON -DVORTANA_WERROR=ON
cmake --build build-test -j"$jobs"

# The packager's path. Disabling the test packages' lookups makes the
# configuration fail if anything asks for them without the tests (as long
# as nothing does, CMake would note that the two settings went unused).
cmake --no-warn-unused-cli -S . -B build-default -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
cmake --build build-default -j"$jobs"
(cd build-default && cpack -G DEB)

cd build-test
exec ctest --output-on-failure --schedule-random -j2
