#!/usr/bin/env bash
# Builds the door and starts it on this terminal as a local call, in a demo data
# directory (build/demo) that keeps its games and players from one run to the next.
# TAVORELL_DEMO_NAME names the caller (else the login name): run it in a second terminal
# under another name to play the other side of a game.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Checking the Debian packages the build needs ..."
./scripts/install-deps.sh

mkdir -p build
echo "Configuring the build in build/ ..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >build/demo-build.log 2>&1 ||
  { tail -n 30 build/demo-build.log; exit 1; }
# Only the door: its tests and tools wait for ./scripts/test.sh. The compiler's progress
# on one line, the details in build/demo-build.log.
echo "Building the door (a few minutes the first time; build/demo-build.log has the details) ..."
if ! cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target tavorell 2>&1 |
  tee -a build/demo-build.log | while IFS= read -r line; do
    case $line in
      "["*"%]"*) printf '\r  %s' "${line%%]*}]" ;;
    esac
  done; then
  echo
  tail -n 30 build/demo-build.log
  exit 1
fi
echo

mkdir -p build/demo
for f in demo/*; do
  [ -e "build/demo/$(basename "$f")" ] || cp "$f" build/demo/
done

# A local call: port COM0:, the caller's name, 60 minutes. Each name has a node directory
# of its own for its drop file and screen images, so that two terminals can play at once.
name="${TAVORELL_DEMO_NAME:-${USER:-Sysop}}"
node="build/demo/nodes/$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '_')"
mkdir -p "$node"
{
  printf 'COM0:\r\n0\r\n8\r\n1\r\n0\r\nY\r\nY\r\nY\r\nY\r\n'
  printf '%s\r\n' "$name" '' '' '' '' 100 1 '' 3600 60
} > "$node/DOOR.SYS"

echo "Starting the door as $name ..."
cd build/demo
TAVORELL_DROPDIR="$PWD/${node#build/demo/}" exec ../tavorell -S
