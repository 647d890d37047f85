#!/usr/bin/env bash
# Runs the two cluster recipes for real and checks that a split search survives interruption:
#   - examples/cluster/slurm.sh on a one-node Slurm cluster started here (munged, slurmctld and
#     slurmd with their own key, config, state and logs in a temporary folder): four parts as an
#     array job, of which one is preempted (scontrol requeue), one cancelled with
#     `scancel --signal=KILL` and requeued, one given the time-limit warning
#     (`scancel --signal=TERM --batch`), and one whose quenlor is killed with SIGKILL as the
#     out-of-memory killer would; each must go on from its part file to the end;
#   - examples/cluster/parallel.sh with GNU parallel on this machine's cores, one part killed
#     with SIGKILL and retried from its last checkpoint;
# and compares each merged report (solutions, verdict, and the --json result) with a single
# uninterrupted run's. Runs as root (it installs packages and starts daemons); stops every
# daemon and process it started, and removes its temporary folder, however it ends.
#   bash scripts/test_cluster.sh
# QUENLOR_CLUSTER_PROBLEM names another problem file: each part must run for a few seconds,
# or it ends before it can be interrupted.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
problem_src=$(readlink -f "${QUENLOR_CLUSTER_PROBLEM:-$root/bench/problems/long/r20_m36s11_s280_e0.txt}")
parts=4
started=$SECONDS

say() { printf 'test_cluster: %s\n' "$*"; }
fail() {
  printf 'test_cluster: FAIL: %s\n' "$*" >&2
  exit 1
}
[[ $(id -u) -eq 0 ]] || fail "run as root: it installs packages and starts munged, slurmctld and slurmd"
[[ -f $problem_src ]] || fail "no problem file $problem_src"

# --- Packages and the program ----------------------------------------------------------------
missing=()
for p in slurm-wlm munge parallel python3 procps; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  say "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # The packages' scripts would start munged and the Slurm daemons with the system's key and
  # config (and fail the install where there is none): forbid it, as Debian's container images
  # do, unless a policy is there already.
  policy=''
  if [[ ! -e /usr/sbin/policy-rc.d ]]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' >"$policy"
    chmod 0755 "$policy"
  fi
  installed=0
  apt-get update && apt-get install -y --no-install-recommends "${missing[@]}" || installed=$?
  [[ -z $policy ]] || rm -f "$policy"
  ((installed == 0)) || fail "apt-get failed (status $installed)"
fi
(cd "$root" && bash scripts/install_deps.sh && cmake --preset release >/dev/null &&
  cmake --build --preset release -j "$(nproc)" --target quenlor)

# --- Temporary folder, and cleanup however the script ends ----------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/quenlor-cluster.XXXXXX")
chmod 0711 "$work" # munged runs as its own user and must reach its folder inside
# Every process started from here on carries this variable: the cleanup finds them by it, the
# job steps that slurmd's slurmstepd runs and their children included.
export QUENLOR_CLUSTER_TEST=$work
munged_pid='' slurmctld_pid='' slurmd_pid='' parallel_pid='' scancel_pid=''

# PIDs of the processes this run started that are still there (not this shell). Only for the
# cleanup, once the mark is no longer exported: else it would find its own grep.
our_pids() {
  local f pid
  for f in $(grep -lzxF "QUENLOR_CLUSTER_TEST=$work" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${f#/proc/}
    pid=${pid%/environ}
    [[ $pid != "$$" ]] && echo "$pid"
  done
  pgrep -f -- "$work" || true
}

# Whether process $1 exists and is not a zombie.
alive() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
  [[ -n $state && $state != Z ]]
}

# Waits up to $1 seconds for process $2 to end.
wait_gone() {
  local limit=$((SECONDS + $1))
  while kill -0 "$2" 2>/dev/null && ((SECONDS < limit)); do sleep 0.2; done
  ! kill -0 "$2" 2>/dev/null
}

stop_pid() { # NAME PID: SIGTERM, then SIGKILL if it lingers
  [[ -n $2 ]] && kill -0 "$2" 2>/dev/null || return 0
  kill -TERM "$2" 2>/dev/null || true
  wait_gone 15 "$2" || { say "$1 ($2) ignored SIGTERM: SIGKILL"; kill -KILL "$2" 2>/dev/null || true; }
  wait "$2" 2>/dev/null || true
}

cleanup() {
  local status=$? left pid log
  set +e
  trap - EXIT
  # From here on nothing started needs the mark, and what cleanup runs must not carry it.
  export -n QUENLOR_CLUSTER_TEST
  if ((status != 0)); then
    for log in "$work"/slurm/slurmctld.log "$work"/slurm/slurmd.log "$work"/munge/munged.log; do
      [[ -f $log ]] && { say "last lines of $log:"; tail -15 "$log" >&2; }
    done
  fi
  # Jobs first, while the controller is there to end them: slurmstepd outlives slurmd.
  if [[ -n $slurmctld_pid ]] && kill -0 "$slurmctld_pid" 2>/dev/null; then
    if [[ -n $(squeue -h -o %A 2>/dev/null) ]]; then
      scancel --quiet --user=root 2>/dev/null
      local limit=$((SECONDS + 30))
      while [[ -n $(squeue -h -o %A 2>/dev/null) ]] && ((SECONDS < limit)); do sleep 0.5; done
    fi
  fi
  stop_pid scancel "$scancel_pid"
  stop_pid parallel.sh "$parallel_pid"
  stop_pid slurmd "$slurmd_pid"
  stop_pid slurmctld "$slurmctld_pid"
  # Anything left from the jobs (a step's shell, a quenlor, GNU parallel's children).
  left=$(our_pids | grep -vx "$munged_pid" | sort -u)
  if [[ -n $left ]]; then
    say "ending leftover processes: $(echo $left)"
    for pid in $left; do kill -TERM "$pid" 2>/dev/null; done
    sleep 2
    for pid in $(our_pids | grep -vx "$munged_pid"); do kill -KILL "$pid" 2>/dev/null; done
  fi
  stop_pid munged "$munged_pid"
  sleep 0.5
  left=$(our_pids | sort -u)
  if [[ -n $left ]]; then
    say "still running after cleanup:"
    ps -o pid,ppid,args -p "$(echo $left | tr ' ' ,)" >&2
    status=1
  fi
  # By name, only to report: ours are gone by now (a slurmstepd may still be ending, or be a
  # zombie until init reaps it), so one still running was not started by this run.
  for name in munged slurmctld slurmd slurmstepd; do
    for pid in $(pgrep -x "$name"); do
      local limit=$((SECONDS + 5))
      while alive "$pid" && ((SECONDS < limit)); do sleep 0.2; done
      alive "$pid" && say "note: $name $pid is running; this run did not start it"
    done
  done
  rm -rf "$work"
  if ((status == 0)); then say "passed in $((SECONDS - started)) s"; else say "failed (status $status)"; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to TIMEOUT seconds until COMMAND... succeeds.
wait_for() {
  local timeout=$1 what=$2 limit=$((SECONDS + $1))
  shift 2
  until "$@"; do
    ((SECONDS < limit)) || fail "no $what after $timeout s"
    sleep 0.2
  done
}

# --- The program and the problem ---------------------------------------------------------------
# A copy of the binary with its own config.txt (quenlor reads the one beside it): checkpoints
# every second, so a part killed a few seconds in has one to go on from.
tree=$work/tree
mkdir -p "$tree/build" "$tree/examples/cluster"
cp "$root/build/quenlor" "$tree/build/quenlor"
grep -v '^CHECKPOINT_SECONDS' "$root/build/config.txt" >"$tree/build/config.txt"
echo 'CHECKPOINT_SECONDS = 1' >>"$tree/build/config.txt"
quenlor=$tree/build/quenlor
# parallel.sh finds quenlor beside it, at ../../build: run it through a link in this tree.
ln -s "$root/examples/cluster/parallel.sh" "$tree/examples/cluster/parallel.sh"

# The count, the verdict and the solutions of a one-run report: what the merge must reproduce.
report_answer() {
  awk '/^検出解数：/ { print; getline; print } /^=== 解 #/ { on = 1 } /^【/ { on = 0 } on' "$1"
}
same_answer() { # LOG JSON REFERENCE_LOG REFERENCE_JSON WHAT
  local got want
  got=$(report_answer "$1")
  want=$(report_answer "$3")
  [[ -n $want ]] || fail "no answer in the single run's report $3"
  if [[ $got != "$want" ]]; then
    diff <(echo "$want") <(echo "$got") >&2 || true
    fail "$5: the merged report's answer differs from the single run's"
  fi
  python3 - "$2" "$4" "$5" <<'EOF' || fail "$5: the merged --json result differs from the single run's"
import json, sys
got, want = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:3])
for key in ("solutions", "verdict"):
    if got[key] != want[key]:
        print(f"{sys.argv[3]}: {key}: {got[key]!r} instead of {want[key]!r}", file=sys.stderr)
        sys.exit(1)
EOF
}

part_file() { echo "${1%.*}_part${2}of${parts}.json"; } # PROBLEM K
units_done() { sed -n 's/.*"completed_units": \([0-9]*\).*/\1/p' "$1"; }
finished() { grep -q '"finished": true' "$1"; }
# True once part K of PROBLEM has a checkpoint with at least one unit done; fails if the part
# ended before that: then it cannot be interrupted mid-run.
checkpointed() {
  local f
  f=$(part_file "$1" "$2")
  [[ -f $f ]] || return 1
  finished "$f" && fail "part $2 ended before it could be interrupted: choose a longer problem (QUENLOR_CLUSTER_PROBLEM)"
  (($(units_done "$f") >= 1))
}
count() { grep -c -- "$1" "$2" || true; } # PATTERN FILE

# Checks from part K's log (one block per run, appended) that it was interrupted, resumed from
# its part file and ran to the end. HOW is "signal" (it saved on SIGTERM) or "kill" (its first
# run ended without a word: SIGKILL).
check_part() { # PROBLEM K HOW
  local log="$1.part$2.log" f runs saves first last
  f=$(part_file "$1" "$2")
  runs=$(count '^【開始】' "$log")
  saves=$(count '^終了シグナル（SIGTERM）を受けたため、再開用ファイルを保存して終了します。' "$log")
  ((runs >= 2)) || fail "part $2 ran $runs time(s), not interrupted and run again"
  first=$(awk '/^【開始】/ { n++ } n == 1' "$log")
  last=$(awk -v runs="$runs" '/^【開始】/ { n++ } n == runs' "$log")
  grep -q '^再開用ファイルを使って検討を再開します。' <<<"$last" || fail "part $2's last run did not resume from its part file"
  [[ $(grep '^【' <<<"$last" | tail -1) == 【終了】* ]] || fail "part $2's last run did not end normally"
  finished "$f" || fail "part $2's part file is not finished"
  case $3 in
    signal)
      grep -q '^再開用ファイルを保存しました' <<<"$first" || fail "part $2's first run did not save its state on SIGTERM"
      ;;
    kill)
      # Killed: neither a save nor an end line, the log stops mid-search.
      grep -q -e '^【' -e '^再開用ファイルを保存しました' <<<"$(grep -v '^【開始】' <<<"$first")" &&
        fail "part $2's first run saved or ended by itself: it was to be killed"
      ;;
  esac
  echo "$runs runs, $saves saves on SIGTERM"
}

# --- Reference: one uninterrupted run -----------------------------------------------------------
single=$work/single
mkdir -p "$single"
cp "$problem_src" "$single/problem.txt"
say "single run of $(basename "$problem_src")"
t0=$SECONDS
"$quenlor" --nowait --complete -i "$single/problem.txt" -o "$single/single.log" \
  --json "$single/single.json" </dev/null >"$single/console.txt" 2>&1 ||
  fail "the single run failed: $(tail -5 "$single/console.txt")"
single_seconds=$((SECONDS - t0))
answer=$(grep -A1 '^検出解数：' "$single/single.log" | paste -sd ' ')

# --- A one-node Slurm cluster -------------------------------------------------------------------
node=$(hostname -s)
cpus=$(nproc)
# Two free ports, so that a Slurm already installed here is left alone.
read -r ctld_port slurmd_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*(x.getsockname()[1] for x in s))')

mdir=$work/munge    # key, seed, log: munged's own, 0700
msock=$work/munge-run # the socket, open to clients
mkdir -p "$mdir" "$msock"
chown munge:munge "$mdir" "$msock"
chmod 0700 "$mdir"
chmod 0755 "$msock"
setpriv --reuid=munge --regid=munge --init-groups mungekey --create --keyfile="$mdir/munge.key"
chmod 0400 "$mdir/munge.key"
setpriv --reuid=munge --regid=munge --init-groups munged --foreground \
  --socket="$msock/munge.socket" --key-file="$mdir/munge.key" --pid-file="$msock/munged.pid" \
  --log-file="$mdir/munged.log" --seed-file="$mdir/munged.seed" >"$work/munged.out" 2>&1 &
munged_pid=$!
munge_ok() { munge -n -S "$msock/munge.socket" 2>/dev/null | unmunge -S "$msock/munge.socket" >/dev/null 2>&1; }
wait_for 30 "working munged ($(cat "$mdir/munged.log" 2>/dev/null | tail -3))" munge_ok

sdir=$work/slurm
mkdir -p "$sdir/state" "$sdir/spool"
export SLURM_CONF=$sdir/slurm.conf
cat >"$SLURM_CONF" <<EOF
ClusterName=quenlortest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
AuthType=auth/munge
CredType=cred/munge
# cred_expire is also how long a requeued job waits before it may start again (120 s unless set).
AuthInfo=socket=$msock/munge.socket,cred_expire=10
StateSaveLocation=$sdir/state
SlurmdSpoolDir=$sdir/spool
SlurmctldPidFile=$sdir/slurmctld.pid
SlurmdPidFile=$sdir/slurmd.pid
SlurmctldLogFile=$sdir/slurmctld.log
SlurmdLogFile=$sdir/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
MailProg=/bin/true
MpiDefault=none
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
# The main scheduling loop starts a requeued job whose wait is over: every 2 s, not 60.
SchedulerParameters=sched_interval=2
JobRequeue=1
MinJobAge=120
KillWait=10
ReturnToService=2
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=100 State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -D -f "$SLURM_CONF" >"$sdir/slurmctld.out" 2>&1 &
slurmctld_pid=$!
slurmd -D -f "$SLURM_CONF" -N "$node" >"$sdir/slurmd.out" 2>&1 &
slurmd_pid=$!
node_idle() {
  kill -0 "$slurmctld_pid" 2>/dev/null || fail "slurmctld ended: $(tail -5 "$sdir/slurmctld.out")"
  kill -0 "$slurmd_pid" 2>/dev/null || fail "slurmd ended: $(tail -5 "$sdir/slurmd.out")"
  [[ $(sinfo -h -n "$node" -o %T 2>/dev/null) == idle ]]
}
wait_for 60 "idle node $node in sinfo" node_idle
say "Slurm $(sinfo -V | awk '{print $2}') up: node $node, $cpus CPUs, ports $ctld_port/$slurmd_port"

# --- slurm.sh: four parts as an array job, each interrupted in its own way --------------------
srun_dir=$work/slurm-run
mkdir -p "$srun_dir"
cp "$problem_src" "$srun_dir/problem.txt"
sp=$srun_dir/problem.txt
job=$(sbatch --parsable --array=1-$parts --cpus-per-task=1 --chdir="$srun_dir" \
  --export="ALL,PATH=$tree/build:$PATH" "$root/examples/cluster/slurm.sh" "$sp")
job=${job%%;*}
say "slurm.sh submitted as array job $job"
t0=$SECONDS
task_field() { # K NAME: a field of task K's record
  scontrol show job "${job}_$1" 2>/dev/null |
    awk -v k="$2=" '{ for (i = 1; i <= NF; i++) if (!found && index($i, k) == 1) { print substr($i, length(k) + 1); found = 1 } }'
}
task_state() { task_field "$1" JobState; }
task_left() { # K: the task is no longer running nor ending
  local s
  s=$(task_state "$1")
  [[ -n $s && $s != RUNNING && $s != COMPLETING ]]
}

# part 1: preempted the way PreemptMode=REQUEUE does it: Slurm sends SIGTERM to every process of
# the task and puts it back in the queue itself.
wait_for 120 "checkpoint of part 1" checkpointed "$sp" 1
units1=$(units_done "$(part_file "$sp" 1)")
scontrol requeue "${job}_1"
# part 2: scancel --signal=KILL. Slurm turns it into a cancellation (SIGTERM, then SIGKILL after
# KillWait), so quenlor saves; the task must stay cancelled, and is requeued here.
wait_for 120 "checkpoint of part 2" checkpointed "$sp" 2
units2=$(units_done "$(part_file "$sp" 2)")
scancel --signal=KILL "${job}_2"
wait_for 60 "end of task 2" task_left 2
state2=$(task_state 2)
[[ $state2 == CANCELLED ]] || fail "task 2 is $state2 after scancel, not CANCELLED (slurm.sh requeued it?)"
scontrol requeue "${job}_2"
# part 3: the time-limit warning (--signal=B:TERM@120): SIGTERM to the batch shell alone, which
# passes it on to quenlor and requeues the task itself. scancel may send it again: it retries
# for a while when slurmctld answers that the job "can not be altered now", so it runs apart.
wait_for 120 "checkpoint of part 3" checkpointed "$sp" 3
units3=$(units_done "$(part_file "$sp" 3)")
(
  t=$SECONDS
  scancel --signal=TERM --batch "${job}_3" 2>"$srun_dir/scancel.err" || true
  echo $((SECONDS - t)) >"$srun_dir/scancel.seconds"
) &
scancel_pid=$!
# part 4: its quenlor killed with SIGKILL (as by the out-of-memory killer): no save, the task
# fails, and once requeued it goes on from its last checkpoint.
wait_for 120 "checkpoint of part 4" checkpointed "$sp" 4
units4=$(units_done "$(part_file "$sp" 4)")
raw4=$(squeue -h -j "${job}_4" -o %A)
q4=''
for pid in $(scontrol listpids "$raw4" | awk 'NR > 1 { print $1 }'); do
  [[ $(cat "/proc/$pid/comm" 2>/dev/null) == quenlor ]] && q4=$pid
done
[[ -n $q4 ]] || fail "no quenlor among the processes of task 4 (scontrol listpids $raw4)"
kill -KILL "$q4"
wait_for 60 "end of task 4" task_left 4
state4=$(task_state 4)
exit4=$(task_field 4 ExitCode)
[[ $state4 == FAILED ]] || fail "task 4 is $state4 after its quenlor was killed, not FAILED"
scontrol requeue "${job}_4"

all_done() { [[ -z $(squeue -h -j "$job" -o %A) ]]; }
wait_for 300 "end of every task of job $job" all_done
wait "$scancel_pid" || true
scancel_pid=''
slurm_seconds=$((SECONDS - t0))
for k in $(seq 1 $parts); do
  s=$(task_state "$k") e=$(task_field "$k" ExitCode)
  [[ $s == COMPLETED && $e == 0:0 ]] || fail "task $k ended $s with exit code $e"
  (($(task_field "$k" Restarts) >= 1)) || fail "task $k was never requeued"
done
restarts=$(for k in $(seq 1 $parts); do task_field "$k" Restarts; done | paste -sd ' ')
p1=$(check_part "$sp" 1 signal)
p2=$(check_part "$sp" 2 signal)
p3=$(check_part "$sp" 3 signal)
p4=$(check_part "$sp" 4 kill)
"$quenlor" --nowait --complete -i "$sp" -o "$srun_dir/merged.log" --merge --json "$srun_dir/merged.json" \
  </dev/null >"$srun_dir/merge.txt" 2>&1 || fail "merge of the Slurm parts failed: $(tail -5 "$srun_dir/merge.txt")"
same_answer "$srun_dir/merged.log" "$srun_dir/merged.json" "$single/single.log" "$single/single.json" Slurm

# --- parallel.sh: four parts on this machine's cores, one killed --------------------------------
prun_dir=$work/parallel-run
mkdir -p "$prun_dir"
cp "$problem_src" "$prun_dir/problem.txt"
pp=$prun_dir/problem.txt
say "parallel.sh with GNU parallel, $parts parts"
t0=$SECONDS
bash "$tree/examples/cluster/parallel.sh" "$pp" "$parts" "" 3 >"$prun_dir/parallel.out" 2>&1 &
parallel_pid=$!
killed=2
wait_for 120 "checkpoint of part $killed" checkpointed "$pp" "$killed"
unitsp=$(units_done "$(part_file "$pp" "$killed")")
descendants() { local c; for c in $(pgrep -P "$1"); do echo "$c"; descendants "$c"; done; }
qp=''
for pid in $(descendants "$parallel_pid"); do
  [[ $(cat "/proc/$pid/comm" 2>/dev/null) == quenlor ]] &&
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "--part $killed/$parts " && qp=$pid
done
[[ -n $qp ]] || fail "no quenlor of part $killed under parallel.sh"
kill -KILL "$qp"
status=0
wait "$parallel_pid" || status=$?
parallel_pid=''
((status == 0)) || fail "parallel.sh ended with status $status: $(tail -5 "$prun_dir/parallel.out")"
parallel_seconds=$((SECONDS - t0))
pk=$(check_part "$pp" "$killed" kill)
for k in $(seq 1 $parts); do
  ((k == killed)) || [[ $(count '^【開始】' "$pp.part$k.log") -eq 1 ]] || fail "part $k of parallel.sh ran more than once"
done
"$quenlor" --nowait --complete -i "$pp" -o "$prun_dir/merged.log" --merge --json "$prun_dir/merged.json" \
  </dev/null >"$prun_dir/merge.txt" 2>&1 || fail "merge of the parallel parts failed"
same_answer "$pp.log" "$prun_dir/merged.json" "$single/single.log" "$single/single.json" "GNU parallel"
same_answer "$prun_dir/merged.log" "$prun_dir/merged.json" "$single/single.log" "$single/single.json" "GNU parallel"

cat <<EOF
test_cluster: summary ($(basename "$problem_src"), $parts parts; single run: $answer in $single_seconds s)
  Slurm (job $job, $slurm_seconds s; restarts per task: $restarts):
    part 1 preempted by scontrol requeue after $units1 units: $p1; Slurm requeued it
    part 2 cancelled by scancel --signal=KILL after $units2 units: $p2; stayed CANCELLED, requeued here
    part 3 sent SIGTERM to its batch shell after $units3 units: $p3; slurm.sh requeued it
      (scancel --batch returned after $(cat "$srun_dir/scancel.seconds") s)
    part 4 quenlor killed (SIGKILL) after $units4 units: $p4; task $state4 (exit $exit4), requeued here
    merged report and --json solutions/verdict equal the single run's
  GNU parallel ($parallel_seconds s): part $killed killed (SIGKILL) after $unitsp units: $pk; retried and resumed
    parallel.sh's merged report, and the --json merge, equal the single run's
EOF
