#!/bin/sh
# Sums up the JSON-lines reports of an archive's shards (those parallel.sh,
# slurm.sbatch and kubernetes-job.yaml write), with jq:
#
#   examples/archive/merge-reports.sh REPORTDIR
#
# prints one JSON object: how many inputs were converted, skipped and
# failed, and each failed input with its message, sorted by name. A run
# that is resumed or repeated appends to the same reports, so an input may
# have several lines: its last says whether it failed in the end, and an
# input converted by any run counts as converted, not as skipped by the
# runs after it. The summary of an archive is therefore the same however
# many runs it took. An input is known by its exact bytes (inputHex) when
# its name is not UTF-8.
set -eu
if [ $# -ne 1 ]; then
  echo "usage: merge-reports.sh REPORTDIR" >&2
  exit 2
fi
set -- "$1"/*.jsonl
if [ ! -e "$1" ]; then
  echo "merge-reports.sh: no reports (*.jsonl) in ${1%/\*.jsonl}" >&2
  exit 2
fi
exec jq -n '
  reduce inputs as $line ({};
    ($line.inputHex // $line.input) as $key
    | .[$key] = {
        input: $line.input,
        inputHex: $line.inputHex,
        status: $line.status,
        message: $line.message,
        everConverted: ((.[$key].everConverted // false) or $line.status == "converted")
      })
  | [.[]] as $inputs
  | [$inputs[] | select(.status == "failed")] as $failed
  | {
      converted: [$inputs[] | select(.status != "failed" and .everConverted)] | length,
      skipped: [$inputs[] | select(.status != "failed" and (.everConverted | not))] | length,
      failed: $failed | length,
      failures: [$failed[] | {input, message} + (if .inputHex then {inputHex} else {} end)]
                | sort_by(.input, .inputHex)
    }' "$@"
