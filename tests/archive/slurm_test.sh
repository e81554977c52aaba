#!/usr/bin/env bash
# examples/archive/slurm.sbatch on a real one-node Slurm cluster that this
# test starts in its scratch directory: an array of three tasks over a list
# with one torn picture, run twice, against the GNU Parallel recipe over the
# same list. Skipped (77) without the Slurm and MUNGE programs, not as root,
# or without a cgroup file system for slurmd.
# Usage: slurm_test.sh PICT SOURCE_DIR SAMPLE_PICT
set -uo pipefail
pict=$(realpath "$1")
source_dir=$(realpath "$2")
sample=$(realpath "$3")
recipes=$source_dir/examples/archive
here=$source_dir/tests/archive
PATH=$(dirname "$pict"):$PATH:/usr/sbin:/sbin
export PATH

for program in munged mungekey slurmctld slurmd sbatch squeue sinfo scancel scontrol; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIPPED: $program is not installed (Debian: slurmctld slurmd slurm-client munge)"
    exit 77
  fi
done
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: slurmd runs jobs as root only here"
  exit 77
fi
# slurmd keeps its jobs' processes in control groups and refuses to start
# without them ("cgroup filesystem not mounted"), as in many containers.
if ! awk '$3 == "cgroup" || $3 == "cgroup2" { found = 1 } END { exit !found }' /proc/mounts; then
  echo "SKIPPED: slurmd cannot run here: no cgroup file system is mounted"
  exit 77
fi

source "$source_dir/tests/cli/checks.sh"
source "$here/archive_fixture.sh"
source "$here/slurm_cluster.sh"
# A job run inside another Slurm job must not take that one's settings.
unset $(compgen -e | grep -E '^(SLURM|SBATCH)_')
chmod 755 "$work"
trap 'cluster_stop; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

if ! cluster_start "$work/cluster" "$here/slurm.conf.in"; then
  echo "FAILED: the cluster did not start"
  exit 1
fi
make_archive "$sample"
mkdir -p jobs bin
# pict as the jobs find it on their PATH, noting the threads it was given.
cat > bin/pict <<WRAPPER
#!/bin/sh
echo "\$SLURM_ARRAY_JOB_ID \$SLURM_ARRAY_TASK_ID \$*" >> "$work/pict-calls.txt"
exec "$pict" "\$@"
WRAPPER
chmod +x bin/pict
PATH=$work/bin:$PATH

# run_array NAME [SBATCH OPTION...]: the three-task array, to out/ and
# reports/, its job id in NAME.id, sbatch's status in NAME.status, its
# output in jobs/.
run_array() {
  local name=$1 started=$EPOCHREALTIME status
  shift
  timeout 180 sbatch --wait --parsable --array=1-3 --chdir="$work" "$@" \
    --output="$work/jobs/$name-%A_%a.out" "$recipes/slurm.sbatch" list.txt out reports > "$name.id"
  status=$?
  echo "$status" > "$name.status"
  echo "the three-task array ($name): $(bc <<< "$EPOCHREALTIME - $started") s, sbatch exit status $status"
  sed -i 's/;.*//' "$name.id"
}

# threads_given NAME THREADS: each task of that array ran pict once, with -j THREADS.
threads_given() {
  diff <(grep "^$(cat "$1.id") " pict-calls.txt | sed 's/^[0-9]* \([0-9]*\) .* -j \([0-9]*\) .*/\1 \2/' | sort) \
    <(printf '%s\n' "1 $2" "2 $2" "3 $2")
}

# task_exits NAME: "task exit status" per line for that array, from the job
# completion log (there within 10 s of the array's end).
task_exits() {
  local job
  job=$(cat "$1.id")
  wait_for 10 eval "[ \"\$(grep -c ' ArrayJobId=$job ' '$work/cluster/log/jobcomp.txt' 2>/dev/null)\" = 3 ]" || return 1
  sed -n "s/.* ArrayJobId=$job ArrayTaskId=\([0-9]*\) .* ExitCode=\([0-9]*\):\([0-9]*\).*/\1 \2 \3/p" \
    "$work/cluster/log/jobcomp.txt" | sort -n | while read -r task code signal; do
    echo "$task $([ "$signal" -eq 0 ] && echo "$code" || echo "signal $signal")"
  done
}

# torn_shard: the task whose shard held the torn picture.
torn_shard() {
  grep -lF "\"input\": \"$torn\"" reports/shard-*-of-3.jsonl | sed 's/.*shard-\([0-9]*\)-of-3.*/\1/'
}
expected_exits() {
  local task
  for task in 1 2 3; do echo "$task $([ "$task" = "$(torn_shard)" ] && echo 1 || echo 0)"; done
}
fail_with_logs() {
  echo "FAILED: $1"
  cat jobs/*.out 2>/dev/null
  cluster_logs
  exit 1
}

# The first run: every input converted exactly once across the shards, the
# torn one failed and its task ended with 1, the others with 0.
run_array first
[ -s first.id ] || fail_with_logs "sbatch did not submit the array"
check "first run: sbatch's status is the worst task's, 1" test "$(cat first.status)" -eq 1
check "... every shard has inputs" bash -c 'for k in 1 2 3; do test -s reports/shard-$k-of-3.jsonl || exit 1; done'
check "... each input once, the torn one failed" first_run_right reports/shard-*-of-3.jsonl
task_exits first > first.exits || fail_with_logs "the job completion log lacks the array's tasks"
check "... the torn picture's task exit 1, the others 0" diff first.exits <(expected_exits)
check "... every output decodes to its picture, no partial file" outputs_complete "$pict" "$sample" out
check "... pict found on the job's PATH, on the one CPU each task was given" threads_given first 1
wc -l reports/*.jsonl | grep -v total > first.lines
snapshot() { find out -type f -printf '%p %i %T@ %s\n' | sort; }
snapshot > first.snapshot

# The same array again, on two CPUs a task: every output skipped and none
# rewritten, the torn picture tried and failed again, the reports appended
# to.
run_array second --cpus-per-task=2
[ -s second.id ] || fail_with_logs "sbatch did not submit the second array"
check "second run: sbatch's status 1" test "$(cat second.status)" -eq 1
second_lines() {
  local report lines
  while read -r lines report; do tail -n +"$((lines + 1))" "$report"; done < first.lines
}
check "... every output skipped, the torn one failed" \
  diff <(second_lines | shard_statuses) \
       <(sed -e "s|^$torn\$|& failed|" -e '/ failed$/!s/$/ skipped/' list.txt | sort)
task_exits second > second.exits || fail_with_logs "the job completion log lacks the second array's tasks"
check "... the same tasks' exit statuses" diff second.exits first.exits
check "... no output rewritten" diff first.snapshot <(snapshot)
check "... pict on the two CPUs each task was given (--cpus-per-task)" threads_given second 2

# The GNU Parallel recipe over the same list: the merged reports say the
# same as those of the two Slurm runs.
if command -v parallel >/dev/null; then
  "$recipes/parallel.sh" --jobs 3 list.txt out-parallel reports-parallel : > parallel.txt 2>&1
  check "GNU Parallel recipe: exit status 1" test $? -eq 1
  check "... each input once, the torn one failed" first_run_right reports-parallel/*.jsonl
  "$recipes/merge-reports.sh" reports > slurm-summary.json
  "$recipes/merge-reports.sh" reports-parallel > parallel-summary.json
  check "merge-reports.sh: the Slurm and the GNU Parallel summaries alike" diff slurm-summary.json parallel-summary.json
  nine_and_torn() {
    jq -e --arg torn "$torn" '.converted == 9 and .skipped == 0 and .failed == 1
                              and .failures[0].input == $torn' slurm-summary.json >/dev/null
  }
  check "... nine converted, the torn one failed" nine_and_torn
else
  check "GNU Parallel is installed (scripts/install-test-dependencies.sh)" false
fi

if [ "$failures" -ne 0 ]; then
  cat jobs/*.out parallel.txt 2>/dev/null
  cluster_logs
fi
finish Slurm
