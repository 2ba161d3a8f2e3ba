#!/usr/bin/env bash
# Builds the door, tavorell-watch and tavorell-sysop and makes the Debian package of them
# (build/tavorell_<version>_<arch>.deb), with the files `cmake --install` puts in place.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
echo "Configuring the build in build/ ..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "Building the programs (a few minutes the first time) ..."
cmake --build build -j "$jobs" --target tavorell tavorell-watch tavorell-sysop >/dev/null
echo "Making the package ..."
(cd build && cpack -G DEB >/dev/null)
ls build/tavorell_*.deb
