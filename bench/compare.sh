#!/usr/bin/env bash
# Times pict against GraphicsMagick and ImageMagick on a 4000 x 3000
# picture, whole process, side by side in one run: decode (PICT to PPM) at
# 24 and 8 bits, of full-width bands and of tiles, PICT to PNG and PNG to
# PICT at 24 and 8 bits (with the output sizes), and encode from PPM; once
# on all cores and once on 2 (taskset -c 0,1). Then drawings: 10,000
# operations at 72 dpi and the 435 x 264 sample at 300 dpi, pict alone (no
# other tool draws them).
# Prints the median of RUNS runs, the peak memory and the ratios.
#
# Usage: bench/compare.sh [RUNS] [WIDTHxHEIGHT]   (after a build: build/bin/pict)
set -euo pipefail
runs=${1:-5}
size=${2:-4000x3000}
root=$(cd "$(dirname "$0")/.." && pwd)
pict=$root/build/bin/pict
[ -x "$pict" ] || { echo "build first: cmake -S . -B build && cmake --build build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "generating a $size picture ..." >&2
convert -size "$size" plasma:fractal -seed 7 -attenuate 0.3 +noise Gaussian -depth 8 photo.ppm
# The pictures to decode are written by GraphicsMagick, which every tool
# reads (GraphicsMagick itself refuses pictures whose end-of-picture opcode
# lies at an odd offset, as the module's own may).
gm convert photo.ppm -type TrueColor PICT:photo24.pict
"$pict" convert --depth 8 photo.ppm module8.pict
"$pict" convert module8.pict photo8.png
gm convert photo8.png -type Palette PICT:photo8.pict
# The same pixels stored in 500 x 500 tiles, and as full-width bands of
# 500 rows, by the same simple writer.
c++ -O2 -std=c++20 "$root/bench/make_tiled_pict.cpp" -o make_tiled_pict
./make_tiled_pict photo.ppm tiles24.pict 500 500
./make_tiled_pict photo.ppm bands24.pict "${size%x*}" 500
ls -l photo24.pict photo8.pict tiles24.pict bands24.pict | awk '{print "  " $9 ": " $5 " bytes"}' >&2

# measure NAME COMMAND...: median seconds and largest peak resident size
# over the runs, as "seconds mebibytes".
measure() {
  local times=() peak=0 seconds kib
  for _ in $(seq "$runs"); do
    rm -f out.ppm out.pict out.png out.pdf
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o time.txt "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s.%N)
    seconds=$(printf '%.3f' "$(echo "$end - $start" | bc -l)")
    read -r kib < time.txt
    times+=("$seconds")
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$median $((peak / 1024))"
}

# PNG input for the PNG to PICT rows.
convert photo.ppm photo24.png

# The table; `pin` runs every command on the cores it names.
pin=()
table() {
  printf '%-24s %-15s %9s %9s %9s %11s\n' operation tool seconds "peak MiB" "x pict" "output"
  row() {  # row OPERATION OUTPUT PICT_COMMAND GM_COMMAND IM_COMMAND
    local operation=$1 output=$2
    read -r ps pm < <(measure "${pin[@]}" bash -c "$3")
    local psize; psize=$(stat -c %s "$output")
    read -r gs gm < <(measure "${pin[@]}" bash -c "$4")
    local gsize; gsize=$(stat -c %s "$output")
    read -r is im < <(measure "${pin[@]}" bash -c "$5")
    local isize; isize=$(stat -c %s "$output")
    printf '%-24s %-15s %9s %9s %9s %11s\n' "$operation" pict "$ps" "$pm" 1 "$psize"
    printf '%-24s %-15s %9s %9s %9.1f %11s\n' "" GraphicsMagick "$gs" "$gm" "$(echo "$gs / $ps" | bc -l)" "$gsize"
    printf '%-24s %-15s %9s %9s %9.1f %11s\n' "" ImageMagick "$is" "$im" "$(echo "$is / $ps" | bc -l)" "$isize"
  }
  row "decode 24-bit to PPM" out.ppm "'$pict' convert photo24.pict out.ppm" \
    "gm convert photo24.pict out.ppm" "convert photo24.pict out.ppm"
  row "decode 8-bit to PPM" out.ppm "'$pict' convert photo8.pict out.ppm" \
    "gm convert photo8.pict out.ppm" "convert photo8.pict out.ppm"
  row "decode 24-bit bands" out.ppm "'$pict' convert bands24.pict out.ppm" \
    "gm convert bands24.pict out.ppm" "convert bands24.pict out.ppm"
  row "decode 24-bit tiles" out.ppm "'$pict' convert tiles24.pict out.ppm" \
    "gm convert tiles24.pict out.ppm" "convert tiles24.pict out.ppm"
  row "PICT to PNG, 24-bit" out.png "'$pict' convert photo24.pict out.png" \
    "gm convert photo24.pict out.png" "convert photo24.pict out.png"
  row "PICT to PNG, 8-bit" out.png "'$pict' convert photo8.pict out.png" \
    "gm convert photo8.pict out.png" "convert photo8.pict out.png"
  row "PNG to PICT, 24-bit" out.pict "'$pict' convert photo24.png out.pict" \
    "gm convert photo24.png -type TrueColor PICT:out.pict" \
    "convert photo24.png -type TrueColor PICT:out.pict"
  row "PNG to PICT, 8-bit" out.pict "'$pict' convert photo8.png out.pict" \
    "gm convert photo8.png PICT:out.pict" "convert photo8.png PICT:out.pict"
  row "encode 24-bit from PPM" out.pict "'$pict' convert photo.ppm out.pict" \
    "gm convert photo.ppm -type TrueColor PICT:out.pict" "convert photo.ppm -type TrueColor PICT:out.pict"
}
echo "== all $(nproc) cores"
table
echo "== 2 cores (taskset -c 0,1)"
pin=(taskset -c 0,1)
table
echo "copying the 24-bit file: $(measure cp photo24.pict copy.pict | cut -d' ' -f1) s" >&2

make_drawing=$root/build/bin/make_sample_drawing
if [ -x "$make_drawing" ]; then
  "$make_drawing" many.pict --operations 10000
  "$make_drawing" sample-drawing.pict
  echo "== drawings (whole process: seconds, peak MiB)"
  echo "10,000 operations at 72 dpi to PPM: $(measure "$pict" convert many.pict out.ppm)"
  echo "435 x 264 drawing at 300 dpi to PPM: $(measure "$pict" convert --dpi 300 sample-drawing.pict out.ppm)"
  echo "435 x 264 drawing to PDF:            $(measure "$pict" convert sample-drawing.pict out.pdf)"
fi
