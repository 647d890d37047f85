#!/usr/bin/env bash
# Cross-builds the native Windows program with Debian's mingw-w64 and packs
# dist/quenlor-<version>-windows-x64.zip: quenlor.exe, a default config.txt, the sample problem
# and a Japanese read-me. Installs what it needs, like the other scripts.
set -euo pipefail
. "$(dirname "$0")/install_missing.sh"
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build libgtest-dev nlohmann-json3-dev python3)
install_missing "${packages[@]}"

cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
python3 packaging/windows/make_zip.py build-windows dist
