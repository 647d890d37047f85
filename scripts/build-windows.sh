#!/usr/bin/env bash
# Cross-builds the native Windows program with Debian's mingw-w64 and packs
# dist/quenlor-<version>-windows-x64.zip: quenlor.exe, a default config.txt, the sample problem
# and a Japanese read-me. Installs what it needs, like the other scripts.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build libgtest-dev nlohmann-json3-dev python3)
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

cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
python3 packaging/windows/make_zip.py build-windows dist
