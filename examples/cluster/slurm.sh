#!/usr/bin/env bash
# A Slurm array job: task K runs part K of 64 of a complete search, on all its cores.
#   sbatch examples/cluster/slurm.sh /shared/problems/problem.txt
# then, when every task has ended, merge the part files (or submit merge.sh as a dependent job):
#   sbatch --dependency=afterok:<job id> --wrap "quenlor --nowait --complete -i /shared/problems/problem.txt -o /shared/problems/problem.log --merge"
#
# A task nearing its time limit gets SIGTERM 120 s before the end: quenlor saves its part file at
# once and ends with status 143, and this script puts the task back in the queue. A task that
# Slurm ends itself gets SIGTERM too and saves the same way: preempted with PreemptMode=REQUEUE
# or by `scontrol requeue`, Slurm queues it again; cancelled with scancel, it stays cancelled
# (`scontrol requeue` it to go on). Each run continues from the part file (--resume), as after a
# kill it continues from the last checkpoint (CHECKPOINT_SECONDS, 600 s unless set).
#SBATCH --job-name=quenlor-part
#SBATCH --array=1-64
#SBATCH --cpus-per-task=8
#SBATCH --output=quenlor-part-%a.out
#SBATCH --open-mode=append
#SBATCH --signal=B:TERM@120
#SBATCH --requeue
set -euo pipefail
problem=$1
part_file="${problem%.*}_part${SLURM_ARRAY_TASK_ID}of${SLURM_ARRAY_TASK_COUNT}.json"
# A part already finished (a task requeued after it ended) has nothing left to do.
if [[ -f $part_file ]] && grep -q '"finished": true' "$part_file"; then exit 0; fi
# The signal goes to this batch shell (B:): it passes it on to quenlor and waits for the save.
# The problem path is absolute: quenlor takes relative paths from its own folder.
quenlor --nowait --complete --resume --threads "$SLURM_CPUS_PER_TASK" -i "$problem" \
  -o "$problem.part$SLURM_ARRAY_TASK_ID.log" --part "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" </dev/null &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM HUP
status=0
wait "$child" || status=$?
# wait returns early when the trap runs: wait again for the save to end.
if kill -0 "$child" 2>/dev/null; then wait "$child" || status=$?; fi
# Requeue only a task that Slurm still counts as running (the time-limit warning, a signal from
# `scancel --signal=TERM --batch`). One that Slurm is ending itself shows COMPLETING: a requeue
# here would bring back a task the user cancelled, and a preempted one is requeued already.
task="${SLURM_ARRAY_JOB_ID}_${SLURM_ARRAY_TASK_ID}"
if [[ $status -eq 143 || $status -eq 129 ]] && [[ $(squeue -h -j "$task" -o %T) == RUNNING ]]; then
  scontrol requeue "$task"
fi
exit "$status"
