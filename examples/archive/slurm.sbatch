#!/bin/sh
# Converts an archive to PNG with a Slurm job array: task K of N converts
# shard K of N of the list.
#
#   sbatch --array=1-N [--cpus-per-task=T] examples/archive/slurm.sbatch LIST OUTDIR REPORTDIR
#
# LIST      the pictures, one path per line (as pict's --files-from reads it),
#           relative to the job's working directory (where sbatch was run,
#           or --chdir)
# OUTDIR    where the PNG files go, each at its listed path
# REPORTDIR gets task K's JSON-lines report, shard-K-of-N.jsonl
#
# Array indices count from 1; a throttle (--array=1-N%M) keeps N. To run
# some tasks again on their own, say what N is:
#   sbatch --array=5 --export=ALL,PICT_SHARDS=16 examples/archive/slurm.sbatch ...
#
# pict is found on the PATH the job inherits from sbatch. It runs on
# SLURM_CPUS_PER_TASK threads when --cpus-per-task is given, else on as many
# as the task was given CPUs (SLURM_CPUS_ON_NODE), not on every core of a
# node it may share with other jobs. LIST, OUTDIR and REPORTDIR must be on a
# file system every node shares. Outputs already there are left alone
# (--skip-existing), so the same array run again resumes where it stopped;
# the reports are appended to. A task's exit status is pict's: 0 when every
# input of its shard was converted or skipped, 1 when any failed, 2 for a
# usage error. merge-reports.sh REPORTDIR sums the reports up.
#
#SBATCH --job-name=pict-archive

if [ $# -ne 3 ]; then
  echo "usage: sbatch --array=1-N slurm.sbatch LIST OUTDIR REPORTDIR" >&2
  exit 2
fi
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "slurm.sbatch: not an array task; submit it with sbatch --array=1-N" >&2
  exit 2
fi
list=$1 out=$2 reports=$3
shard=$SLURM_ARRAY_TASK_ID
shards=${PICT_SHARDS:-$SLURM_ARRAY_TASK_COUNT}
if [ "$shard" -lt 1 ] || [ "$shard" -gt "$shards" ]; then
  echo "slurm.sbatch: task $shard is not one of 1-$shards (array indices count from 1)" >&2
  exit 2
fi

set --
threads=${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-}}
if [ -n "$threads" ]; then set -- -j "$threads"; fi
mkdir -p "$reports" || exit 2
exec pict convert --to png "$@" -o "$out" --skip-existing --files-from "$list" \
  --shard "$shard/$shards" --report "$reports/shard-$shard-of-$shards.jsonl"
