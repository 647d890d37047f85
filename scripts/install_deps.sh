#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; skips what is present.
set -euo pipefail

packages=(
  g++ libtsan2 cmake ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libbackward-cpp-dev libdw-dev nlohmann-json3-dev
  python3 python3-pytest python3-pexpect
  clang libclang-rt-dev
  parallel
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
