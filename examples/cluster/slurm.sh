#!/usr/bin/env bash
# A Slurm array job: task K runs part K of 64 of a complete search, on all its cores.
#   sbatch examples/cluster/slurm.sh /shared/problems/problem.txt
# then, when every task has ended, merge the part files (or submit merge.sh as a dependent job):
#   sbatch --dependency=afterok:<job id> --wrap "quenlor --nowait --complete -i /shared/problems/problem.txt -o /shared/problems/problem.log --merge"
#SBATCH --job-name=quenlor-part
#SBATCH --array=1-64
#SBATCH --cpus-per-task=8
#SBATCH --output=quenlor-part-%a.out
set -euo pipefail
problem=$1
# The problem path is absolute: quenlor takes relative paths from its own folder.
quenlor --nowait --complete --threads "$SLURM_CPUS_PER_TASK" -i "$problem" -o "$problem.part$SLURM_ARRAY_TASK_ID.log" \
  --part "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" </dev/null
