#!/usr/bin/env bash
# PNG in and out against GraphicsMagick and the floor (cat of the input and
# cp of the output's bytes), timed by hyperfine, on all cores and on two
# (taskset -c 0,1), with each command's peak memory: PNG 24-bit to PICT,
# PICT 24-bit and 8-bit to PNG, and a Pillow load of the 24-bit PICT
# beside Pillow's own load of the PNG.
#
# Usage: bench/png_speed.sh [RUNS] [WIDTHxHEIGHT] [OTHER_PICT]
#   OTHER_PICT: a second pict to time beside this tree's (an earlier build)
set -euo pipefail
runs=${1:-10}
size=${2:-4000x3000}
root=$(cd "$(dirname "$0")/.." && pwd)
pict=$root/build/bin/pict
other=${3:-}
[ -x "$pict" ] || { echo "build first: cmake -S . -B build && cmake --build build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

convert -size "$size" plasma:fractal -seed 7 -attenuate 0.3 +noise Gaussian -depth 8 photo.ppm
gm convert photo.ppm -type TrueColor PICT:photo24.pict
convert photo.ppm photo24.png
"$pict" convert --depth 8 photo.ppm photo8.pict 2>/dev/null

# peak COMMAND...: the command's peak resident size in MiB.
peak() {
  /usr/bin/time -f "%M" -o peak.txt "$@" >/dev/null 2>&1
  echo $(($(cat peak.txt) / 1024))
}

# compare NAME OUTPUT FLOOR_INPUT FLOOR_OUTPUT PICT_ARGS GM_ARGS: one hyperfine
# table of pict (and the other build), GraphicsMagick and the floor.
compare() {
  local name=$1 output=$2 in=$3 out=$4 pict_args=$5 gm_args=$6
  echo "== $name ${pin[*]:-(all cores)}"
  local commands=("${pin[*]} $pict convert $pict_args")
  [ -n "$other" ] && commands+=("${pin[*]} $other convert $pict_args")
  commands+=("${pin[*]} gm convert $gm_args" "${pin[*]} sh -c 'cat $in >/dev/null; cp $out floor.out'")
  hyperfine -N -w 2 -r "$runs" --prepare "rm -f $output floor.out" "${commands[@]}" 2>&1 |
    grep -E "^Benchmark|Time \(mean|times faster" || true
  rm -f "$output"
  echo "peak MiB: pict $(peak "$pict" convert $pict_args), gm $(rm -f "$output"; peak gm convert $gm_args)"
  rm -f "$output"
  "$pict" convert $pict_args 2>/dev/null
  echo "bytes: pict $(stat -c %s "$output")"
  rm -f "$output"
  gm convert $gm_args
  echo "bytes: gm $(stat -c %s "$output")"
}

for pin in "" "taskset -c 0,1"; do
  # shellcheck disable=SC2206
  pin=($pin)
  compare "PNG 24-bit to PICT" out.pict photo24.png photo24.pict \
    "photo24.png out.pict" "photo24.png -type TrueColor PICT:out.pict"
  rm -f reference.png reference8.png
  "$pict" convert photo24.pict reference.png
  compare "PICT 24-bit to PNG" out.png photo24.pict reference.png \
    "photo24.pict out.png" "photo24.pict out.png"
  "$pict" convert photo8.pict reference8.png
  compare "PICT 8-bit to PNG" out.png photo8.pict reference8.png \
    "photo8.pict out.png" "photo8.pict out.png"
done

python=$(command -v /usr/bin/python3 || command -v python3)
if [ -d "$root/build/python" ]; then
  cat > load.py <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from PIL import Image
import pictfilter.pillow  # noqa: F401
Image.open(sys.argv[2]).load()
PY
  echo "== Pillow loads: peak MiB"
  echo "PICT 24-bit through pictfilter.pillow: $(peak "$python" load.py "$root/build/python" photo24.pict)"
  echo "PNG 24-bit through Pillow's own reader: $(peak "$python" load.py "$root/build/python" photo24.png)"
fi
