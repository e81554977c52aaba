#!/usr/bin/env bash
# examples/archive/kubernetes-job.yaml, with no cluster here: the manifest
# parsed as YAML and checked for what the Job controller needs, then every
# index's pod command run on this machine, the volume a scratch folder, over
# a list with one torn picture; its merged reports against the GNU Parallel
# recipe's.
# Usage: kubernetes_job_test.sh PICT SOURCE_DIR SAMPLE_PICT
set -uo pipefail
pict=$(realpath "$1")
source_dir=$(realpath "$2")
sample=$(realpath "$3")
recipes=$source_dir/examples/archive
here=$source_dir/tests/archive
PATH=$(dirname "$pict"):$PATH
export PATH
source "$source_dir/tests/cli/checks.sh"
source "$here/archive_fixture.sh"

# Debian's Python with python3-yaml, whatever python3 comes first on PATH.
if ! /usr/bin/python3 "$here/kubernetes_job.py" "$recipes/kubernetes-job.yaml" > pod.json; then
  echo "FAILED: the manifest (/usr/bin/python3 with python3-yaml reads it)"
  exit 1
fi

# The volume: the archive and its list, as the manifest's paths see it.
volume=$work/volume
mkdir -p "$volume"
(cd "$volume" && make_archive "$sample")
mount=$(jq -r .mountPath pod.json)
on_volume() { echo "$volume${1#"$mount"}"; }
completions=$(jq -r .completions pod.json)
threads=$(jq -r .threads pod.json)
workdir=$(on_volume "$(jq -r .workingDir pod.json)")
script=$(jq -r '.command[2]' pod.json)
declare -A env
while IFS=$'\t' read -r name value; do env[$name]=$value; done < <(jq -r '.env | to_entries[] | [.key, .value] | @tsv' pod.json)

# Every index as its pod: the variables the manifest sets, its paths on the
# scratch volume, JOB_COMPLETION_INDEX as the Job controller counts (from 0).
: > exits.txt
for ((index = 0; index < completions; index++)); do
  (cd "$workdir" &&
    env LIST="$(on_volume "${env[LIST]}")" OUTDIR="$(on_volume "${env[OUTDIR]}")" \
      REPORTDIR="$(on_volume "${env[REPORTDIR]}")" SHARDS="${env[SHARDS]}" THREADS="$threads" \
      JOB_COMPLETION_INDEX=$index sh -c "$script") 2>>pods.txt
  echo "$index $?" >> exits.txt
done
reports=$(on_volume "${env[REPORTDIR]}")
torn_index=$(grep -lF "\"input\": \"$torn\"" "$reports"/*.jsonl | sed 's/.*shard-\([0-9]*\)-of-.*/\1/')
check "the torn picture's pod exit 1, every other 0" \
  diff exits.txt <(for ((i = 0; i < completions; i++)); do echo "$i $([ $((i + 1)) = "$torn_index" ] && echo 1 || echo 0)"; done)
check "... one report per index" test "$(ls "$reports" | wc -l)" -eq "$((completions))"
check "... each input once, the torn one failed" \
  bash -c "cd '$volume' && source '$here/archive_fixture.sh' && first_run_right '$reports'/*.jsonl"
check "... every output decodes to its picture, no partial file" \
  bash -c "cd '$volume' && source '$here/archive_fixture.sh' && outputs_complete '$pict' '$sample' '$(on_volume "${env[OUTDIR]}")'"

# The same list in three shards by GNU Parallel: the same summary.
if command -v parallel >/dev/null; then
  (cd "$volume" && "$recipes/parallel.sh" --jobs 3 list.txt "$work/out-parallel" "$work/reports-parallel" : >/dev/null 2>&1)
  check "merge-reports.sh: the Kubernetes pods' and the GNU Parallel summaries alike" \
    diff <("$recipes/merge-reports.sh" "$reports") <("$recipes/merge-reports.sh" reports-parallel)
fi

[ "$failures" -eq 0 ] || cat pods.txt
finish Kubernetes
