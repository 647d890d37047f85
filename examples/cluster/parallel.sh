#!/usr/bin/env bash
# Runs a complete search as N parts with GNU parallel, then merges them into one report.
#   examples/cluster/parallel.sh /abs/path/problem.txt [N] [sshloginfile] [retries]
# Without a login file the parts run on this machine's cores. With one (a host per line,
# ":" for this machine), each part runs on a host where quenlor is installed at the same path
# and the problem's folder is shared (NFS, say), so that every part file lands beside it.
#
# A part that fails (its host went down, it was killed) is run again up to `retries` times
# (default 3), and --resume makes the retry continue from the part file its last checkpoint
# or termination signal left.
set -euo pipefail
problem=$1 parts=${2:-64} hosts=${3:-} retries=${4:-3}
quenlor=$(readlink -f "$(dirname "$0")/../../build/quenlor")
remote=()
[[ -n $hosts ]] && remote=(--sshloginfile "$hosts")
# One part per job; --nowait and --resume with no input: nothing is ever asked.
seq 1 "$parts" | parallel --will-cite "${remote[@]}" --retries "$retries" --halt soon,fail=1 \
  "$quenlor" --nowait --complete --resume -i "$problem" -o "$problem.part{}.log" --part "{}/$parts" '</dev/null'
"$quenlor" --nowait --complete -i "$problem" -o "$problem.log" --merge
