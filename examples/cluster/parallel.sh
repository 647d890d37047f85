#!/usr/bin/env bash
# Runs a complete search as N parts with GNU parallel, then merges them into one report.
#   examples/cluster/parallel.sh /abs/path/problem.txt [N] [sshloginfile]
# Without a login file the parts run on this machine's cores. With one (a host per line,
# ":" for this machine), each part runs on a host where quenlor is installed at the same path
# and the problem's folder is shared (NFS, say), so that every part file lands beside it.
set -euo pipefail
problem=$1 parts=${2:-64} hosts=${3:-}
quenlor=$(readlink -f "$(dirname "$0")/../../build/quenlor")
remote=()
[[ -n $hosts ]] && remote=(--sshloginfile "$hosts")
# One part per job; --nowait with no input: a stray resume prompt is answered "no".
seq 1 "$parts" | parallel --will-cite "${remote[@]}" --halt soon,fail=1 \
  "$quenlor" --nowait --complete -i "$problem" -o "$problem.part{}.log" --part "{}/$parts" '</dev/null'
"$quenlor" --nowait --complete -i "$problem" -o "$problem.log" --merge
