#!/bin/sh
# Installs what the build needs, builds the game and its data in Release and
# starts it from the folder that holds its data files (build/game), where it
# reads and writes vortana.cfg, scores.dat and its screenshots.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVORTANA_TESTS=OFF
cmake --build build -j"$(nproc)"
cd build/game
exec ./vortana
