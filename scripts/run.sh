#!/usr/bin/env bash
# Builds the release binaries and checks the rules component on the initial position
# (perft 5, every move made and unmade).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
./build/shogi_perft "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1" 5
