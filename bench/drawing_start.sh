#!/usr/bin/env bash
# What a conversion pays for the libraries it loads, timed by hyperfine
# (whole process, 5 warm-up runs), pinned to two cores (taskset -c 0,1): a
# small drawing of shapes (no text: the painter without its text), the
# sample drawing (text: the painter and its text, Pango and the fonts), and
# the sample picture of pixel maps (neither), each to PNG; then the
# libraries each loads.
#
# Usage: bench/drawing_start.sh [RUNS] [OTHER_PICT]
#   OTHER_PICT: a second pict to time beside this tree's (an earlier build)
set -euo pipefail
runs=${1:-40}
other=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
pict=$root/build/bin/pict
make=$root/build/bin/make_sample_drawing
if [ ! -x "$pict" ] || [ ! -x "$make" ]; then
  echo "build first: cmake -S . -B build && cmake --build build" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$make" shapes.pict --operations 4
cp "$root/samples/sample-drawing.pict" text.pict
cp "$root/samples/sample.pict" pixels.pict

for picture in shapes text pixels; do
  echo "== $picture.pict to PNG"
  commands=("taskset -c 0,1 $pict convert --force $picture.pict this.png")
  [ -n "$other" ] && commands+=("taskset -c 0,1 $other convert --force $picture.pict other.png")
  hyperfine -N -w 5 -r "$runs" "${commands[@]}" 2>&1 |
    grep -E "^Benchmark|Time \(mean|Range|times faster" || true
  if [ -n "$other" ]; then
    if cmp -s this.png other.png; then echo "outputs identical"; else echo "OUTPUTS DIFFER"; fi
  fi
  # The shared libraries the conversion opened (the dynamic loader's count).
  opened=$(LD_DEBUG=files "$pict" convert --force "$picture.pict" this.png 2>&1 >/dev/null |
    grep -c 'calling init:' || true)
  echo "libraries initialised: $opened"
done
