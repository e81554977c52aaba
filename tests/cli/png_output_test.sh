#!/usr/bin/env bash
# PNG output compressed in strips on a pool: every width from 1 to 300 at
# 1, 4, 8 and 24 bits, with four threads and strips of one row (so that the
# strips' joins, dictionaries and checksums show on small pictures),
# decodes to the same pixels in ImageMagick and in libpng (netpbm's
# pngtopnm) as the picture itself; at the default level (ISA-L's deflate)
# and, on every seventh width, at levels 0 and 9 (zlib's).
# Usage: png_output_test.sh PICT
set -euo pipefail
pict=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir grey rgb

# Sources: noise with flat stretches, five rows of each width.
for w in $(seq 1 300); do
  { printf 'P5\n%d 5\n255\n' "$w"; head -c $((w * 2)) /dev/urandom; head -c $((w * 3)) /dev/zero | tr '\0' 'x'; } > "grey/w$w.pgm"
  { printf 'P6\n%d 5\n255\n' "$w"; head -c $((w * 9)) /dev/urandom; head -c $((w * 6)) /dev/zero; } > "rgb/w$w.ppm"
done
for depth in 1 4 8 24; do
  source=grey
  [ "$depth" = 24 ] && source=rgb
  "$pict" convert --to pict --depth "$depth" -o "pict$depth" "$source" 2>/dev/null
  "$pict" convert --to ppm -o "reference$depth" "pict$depth" 2>/dev/null
  PICT_PNG_STRIP_BYTES=1 "$pict" convert --to png -j 4 -o "png$depth" "pict$depth" 2>/dev/null
done

for level in 0 9; do
  for depth in 8 24; do
    mkdir -p "level$level-$depth"
    for w in $(seq 1 7 300); do
      PICT_PNG_STRIP_BYTES=1 "$pict" convert --png-level "$level" -j 4 "pict$depth/w$w.pict" "level$level-$depth/w$w.png" 2>/dev/null
    done
  done
done

failures=0
# check PNG REFERENCE: the PNG decodes to the reference's pixels in both.
check() {
  convert "$2" -depth 8 ppm:expected.ppm
  convert "$1" -depth 8 ppm:imagemagick.ppm 2>/dev/null || { echo "ImageMagick cannot read $1"; failures=$((failures + 1)); return; }
  pngtopnm "$1" 2>/dev/null | convert - -depth 8 ppm:libpng.ppm || { echo "libpng cannot read $1"; failures=$((failures + 1)); return; }
  if ! cmp -s expected.ppm imagemagick.ppm || ! cmp -s expected.ppm libpng.ppm; then
    echo "$1: the PNG decodes to other pixels"
    failures=$((failures + 1))
  fi
}
for depth in 1 4 8 24; do
  for w in $(seq 1 300); do
    check "png$depth/w$w.png" "$(ls "reference$depth/w$w".p?m)"
  done
done
for level in 0 9; do
  for depth in 8 24; do
    for w in $(seq 1 7 300); do
      check "level$level-$depth/w$w.png" "$(ls "reference$depth/w$w".p?m)"
    done
  done
done
# One picture alone, its strips on four threads: the same bytes as on one.
PICT_PNG_STRIP_BYTES=1000 "$pict" convert -j 4 pict24/w300.pict alone4.png
PICT_PNG_STRIP_BYTES=1000 "$pict" convert -j 1 pict24/w300.pict alone1.png
cmp -s alone4.png alone1.png || { echo "threads change the PNG's bytes"; failures=$((failures + 1)); }
convert alone4.png -depth 8 ppm:alone.ppm
convert "$(ls reference24/w300.p?m)" -depth 8 ppm:expected.ppm
cmp -s alone.ppm expected.ppm || { echo "a picture alone decodes to other pixels"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures PNG pictures wrong"
  exit 1
fi
echo "PNG output: 1372 pictures decode to their pixels in ImageMagick and libpng"
