#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; skips what is present.
set -euo pipefail
. "$(dirname "$0")/install_missing.sh"

packages=(
  g++ libtsan2 cmake ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libbackward-cpp-dev libdw-dev nlohmann-json3-dev
  python3 python3-pytest python3-pexpect faketime
  clang libclang-rt-dev
  parallel
  nodejs
)

install_missing "${packages[@]}"
