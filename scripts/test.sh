#!/usr/bin/env bash
# Builds and runs every test: the release build with all tests (the slow perft counts
# included), the cluster recipes on a one-node Slurm and with GNU parallel
# (scripts/test_cluster.sh), the Windows program cross-built and tested under Wine
# (scripts/test-windows.sh), then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the search on several threads under ThreadSanitizer, then
# each fuzz target for a short fixed time on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
bash scripts/install_test_tools.sh

jobs=$(nproc)
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
bash scripts/test_cluster.sh
bash scripts/test-windows.sh

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$jobs"

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j "$jobs"

bash scripts/fuzz.sh 30
