#!/usr/bin/env bash
# Builds the release binaries and runs Quenlor on the bundled sample problem named in
# build/config.txt. Options are passed on: scripts/run.sh --nowait -i ../examples/other.txt
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec ./build/quenlor "$@"
