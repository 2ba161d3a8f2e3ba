#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed. As root it installs
# what is missing; otherwise it names the packages and stops.
set -euo pipefail

# clang and its libFuzzer runtime build the fuzzers (scripts/fuzz.sh); dpkg-dev has the
# dpkg-shlibdeps that declares the package's libraries (scripts/package.sh).
# libsodium signs and checks the league's packets; binkd carries them between the
# boards of the league tests.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev faketime clang libclang-rt-14-dev dpkg-dev libsodium-dev binkd)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
