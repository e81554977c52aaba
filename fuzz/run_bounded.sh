#!/usr/bin/env bash
# Fuzzes one target for a bounded time from its corpus.
# Usage: run_bounded.sh FUZZER SCRATCH_DIR SECONDS [-dict=FILE] CORPUS_DIR...
set -euo pipefail
fuzzer=$1
scratch=$2
seconds=$3
shift 3
rm -rf "$scratch"
mkdir -p "$scratch/new" "$scratch/artifacts"
cd "$scratch"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3000 -print_final_stats=1 \
  -artifact_prefix="$scratch/artifacts/" "$scratch/new" "$@"
