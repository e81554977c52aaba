#!/usr/bin/env bash
# Converts an archive to PNG with GNU Parallel, on this machine or on several
# over a shared file system, in N shards of the list.
#
#   examples/archive/parallel.sh [--jobs N] LIST OUTDIR REPORTDIR [HOSTS]
#
# LIST      the pictures, one path per line (as pict's --files-from reads it),
#           relative to the directory this is run from
# OUTDIR    where the PNG files go, each at its listed path
# REPORTDIR gets one JSON-lines report per shard, shard-K-of-N.jsonl, and
#           GNU Parallel's job log, parallel.log
# HOSTS     GNU Parallel's --sshlogin list, e.g. host1,host2
#           (default ":", this machine alone)
# --jobs N  the number of shards (default: the hosts' cores added up); every
#           shard is one pict on one thread, and each host runs as many at
#           once as it has cores
#
# Every host must see LIST, OUTDIR and REPORTDIR at the same paths as this
# machine, and have pict on its PATH. Outputs already there are left alone
# (--skip-existing), so running it again resumes an interrupted run; the
# reports are appended to. Exit status: 0 when every input was converted or
# skipped, 1 when any failed, 2 for a usage error (GNU Parallel's own, 255,
# when a host could not be reached). merge-reports.sh REPORTDIR sums the
# reports up.
set -euo pipefail

usage() {
  echo "usage: parallel.sh [--jobs N] LIST OUTDIR REPORTDIR [HOSTS]" >&2
  exit 2
}
shards=
if [ "${1:-}" = --jobs ] && [ $# -ge 2 ]; then
  shards=$2
  shift 2
  [[ "$shards" =~ ^[1-9][0-9]*$ ]] || usage
fi
if [ $# -lt 3 ] || [ $# -gt 4 ]; then usage; fi
list=$1 out=$2 reports=$3 hosts=${4:-:}

if [ -z "$shards" ]; then
  shards=$(parallel --will-cite --sshlogin "$hosts" --nonall nproc | awk '{ n += $1 } END { print n }')
fi
mkdir -p "$reports"

# The shard numbers are the jobs; -q hands pict its arguments as they are,
# spaces and all, on every host, in this directory.
status=0
seq 1 "$shards" | parallel --will-cite --sshlogin "$hosts" --workdir "$PWD" --tag \
  --joblog "$reports/parallel.log" -q \
  pict convert --to png -j 1 -o "$out" --skip-existing --files-from "$list" \
  --shard "{}/$shards" --report "$reports/shard-{}-of-$shards.jsonl" || status=$?

# GNU Parallel's status counts the shards that failed; pict's own (1, or 2)
# is in the job log's seventh column.
if [ "$status" -ne 0 ]; then
  worst=$(awk -F '\t' 'NR > 1 && $7 > worst { worst = $7 } END { print worst + 0 }' "$reports/parallel.log")
  exit $((worst > 0 ? worst : 1))
fi
