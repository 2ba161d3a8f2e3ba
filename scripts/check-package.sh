#!/usr/bin/env bash
# As root on a Debian machine: makes the package, installs it with dpkg, has the BBS set-up
# tests of the README follow their recipes with the installed programs (a data directory
# made by the installed tavorell-sysop, callers of each BBS through the installed wrappers
# and door), and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "check-package.sh installs a package: run it as root" >&2
  exit 1
fi
./scripts/package.sh
package=$(ls build/tavorell_*.deb | head -n 1)
dpkg -i "$package"
trap 'dpkg -r tavorell >/dev/null' EXIT
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target terminal_tests >/dev/null
TAVORELL_INSTALLED=/usr build/tests/terminal_tests --gtest_filter='BbsSetup.*'
dpkg -r tavorell
trap - EXIT
if [ -e /usr/bin/tavorell ] || [ -e /usr/share/tavorell ]; then
  echo "dpkg -r tavorell left files behind" >&2
  exit 1
fi
echo "The package installs, runs a call of each BBS, and is removed."
