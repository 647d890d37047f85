#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each for a fixed time on a
# scratch copy of its committed seed corpus, so the committed seeds stay as they are.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     (default 30 seconds, every target)
# A broken property or a sanitizer report stops that target; its input is kept under
# build-fuzz/artifacts/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(shift_jis_kv sfen usi_move problem_setup resume_file part_file kif_record csa_record usi_record ki2_record check_line)

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/artifacts
failed=()
for t in "${targets[@]}"; do
  echo "== fuzz_$t: ${seconds} s"
  mkdir -p "$scratch/$t"
  if ! ./build-fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$t-" "$scratch/$t" "fuzz/corpus/$t" >"$scratch/$t.log" 2>&1; then
    tail -n 40 "$scratch/$t.log"
    failed+=("$t")
    continue
  fi
  grep -E "^stat::number_of_executed_units|^Done " "$scratch/$t.log" || true
done

if ((${#failed[@]})); then
  echo "fuzzing found a fault in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, no fault found"
