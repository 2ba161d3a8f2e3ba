#!/usr/bin/env bash
# Builds the door and starts it on this terminal as a local call, in a demo data
# directory (build/demo) that keeps its games and players from one run to the next.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

mkdir -p build/demo
for f in demo/*; do
  [ -e "build/demo/$(basename "$f")" ] || cp "$f" build/demo/
done

# A local call: port COM0:, the caller's name, 60 minutes.
name="${TAVORELL_DEMO_NAME:-${USER:-Sysop}}"
{
  printf 'COM0:\r\n0\r\n8\r\n1\r\n0\r\nY\r\nY\r\nY\r\nY\r\n'
  printf '%s\r\n' "$name" '' '' '' '' 100 1 '' 3600 60
} > build/demo/DOOR.SYS

cd build/demo
exec ../tavorell -S
