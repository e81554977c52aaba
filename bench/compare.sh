#!/usr/bin/env bash
# Times pict against GraphicsMagick and ImageMagick on a 4000 x 3000
# picture, whole process, side by side in one run: decode (PICT to PPM) at
# 24 and 8 bits, of full-width bands and of tiles, and encode (PPM or
# palette PNG to PICT) at 24 and 8 bits.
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
    rm -f out.ppm out.pict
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

printf '%-22s %-15s %9s %9s %9s\n' operation tool seconds "peak MiB" "x pict"
row() {  # row OPERATION PICT_COMMAND GM_COMMAND IM_COMMAND
  local operation=$1
  read -r ps pm < <(measure bash -c "$2")
  read -r gs gm < <(measure bash -c "$3")
  read -r is im < <(measure bash -c "$4")
  printf '%-22s %-15s %9s %9s %9s\n' "$operation" pict "$ps" "$pm" 1
  printf '%-22s %-15s %9s %9s %9.1f\n' "" GraphicsMagick "$gs" "$gm" "$(echo "$gs / $ps" | bc -l)"
  printf '%-22s %-15s %9s %9s %9.1f\n' "" ImageMagick "$is" "$im" "$(echo "$is / $ps" | bc -l)"
}
row "decode 24-bit to PPM" "'$pict' convert photo24.pict out.ppm" "gm convert photo24.pict out.ppm" \
  "convert photo24.pict out.ppm"
row "decode 8-bit to PPM" "'$pict' convert photo8.pict out.ppm" "gm convert photo8.pict out.ppm" \
  "convert photo8.pict out.ppm"
row "decode 24-bit bands" "'$pict' convert bands24.pict out.ppm" "gm convert bands24.pict out.ppm" \
  "convert bands24.pict out.ppm"
row "decode 24-bit tiles" "'$pict' convert tiles24.pict out.ppm" "gm convert tiles24.pict out.ppm" \
  "convert tiles24.pict out.ppm"
row "encode 24-bit from PPM" "'$pict' convert photo.ppm out.pict" \
  "gm convert photo.ppm -type TrueColor PICT:out.pict" "convert photo.ppm -type TrueColor PICT:out.pict"
row "encode 8-bit from PNG" "'$pict' convert photo8.png out.pict" "gm convert photo8.png PICT:out.pict" \
  "convert photo8.png PICT:out.pict"
echo "copying the 24-bit file: $(measure cp photo24.pict copy.pict | cut -d' ' -f1) s" >&2
