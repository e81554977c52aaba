#!/usr/bin/env bash
# Regenerates the seed corpora in fuzz/corpus from pictures written by the
# module (through pict) and by ImageMagick, and QuickTime opcodes built by
# the tests' tool, the sample drawing made by the tests' picture builder, and
# Mac containers and paintings made by the tests' container builder.
# Usage: make_corpus.sh PICT MAKE_QUICKTIME_PICT [MAKE_SAMPLE_DRAWING [MAKE_MAC_CONTAINERS]]
set -euo pipefail
pict=$(realpath "$1")
make_quicktime=$(realpath "$2")
make_drawing=${3:+$(realpath "$3")}
make_containers=${4:+$(realpath "$4")}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

load=$here/corpus/fuzz_load
# The record-* seeds (each kind of pixel-data record, built by the tests'
# picture builder) are kept.
find "$load" -type f ! -name 'record-*' -delete
rm -f "$here"/corpus/fuzz_save/* "$here"/corpus/fuzz_packbits/*
# Three option bytes follow each picture: read buffer size, entry depth,
# initialised bitmap.
with_options() { cat "$1"; printf '%b' "$2"; }

convert -size 23x7 plasma:fractal -seed 3 rgb.png
convert rgb.png -colors 2 -type Palette p2.png
convert rgb.png -colors 16 -type Palette p16.png
convert rgb.png -colors 200 -type Palette p256.png
for input in p2 p16 p256 rgb; do
  "$pict" convert "$input.png" "module-$input.pict"
  with_options "module-$input.pict" '\x10\x02\x00' > "$load/module-$input"
done
"$pict" convert --depth 8 rgb.png wide.pict
with_options wide.pict '\x00\x05\x01' > "$load/module-8-buffer-1"
convert -size 90x5 plasma:fractal -seed 4 -type TrueColor PICT:im-24.pict
convert -size 90x5 plasma:fractal -seed 4 -colors 50 -type Palette PICT:im-8.pict
with_options im-24.pict '\x20\x04\x00' > "$load/imagemagick-24"
with_options im-8.pict '\x20\x02\x00' > "$load/imagemagick-8"
with_options "$here/../samples/sample.pict" '\x30\x02\x00' > "$load/sample"

for n in 1 2 3 4 5 6; do head -c $((n * 97)) /dev/urandom > "$here/corpus/fuzz_save/random-$n"; done
printf '\x00\x04\x01\x05\x03\x00\x11\x00abcdefghijklmnop' > "$here/corpus/fuzz_save/small-24"
printf '\x02\x00\x90\x03\x10\x01\x00\x00aaaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb' > "$here/corpus/fuzz_save/runs-8"

head -c 300 /dev/urandom > "$here/corpus/fuzz_packbits/noise"
{ printf '\x01\x2c'; head -c 100 /dev/zero; printf 'abcabc'; head -c 200 /dev/zero | tr '\0' 'x'; } \
  > "$here/corpus/fuzz_packbits/runs"
printf '\x00\x81\x80\x55\xff\x01\x7f' > "$here/corpus/fuzz_packbits/controls"
# QuickTime: the bytes after the first opcode word of a picture without a
# preamble (54 bytes of header and clip before it), behind the two bytes
# that choose the frame, 9 x 7.
quicktime=$here/corpus/fuzz_quicktime
readers=$here/corpus/fuzz_readers
rm -f "$quicktime"/* "$readers"/*
convert -size 9x7 plasma:fractal -seed 3 -depth 8 small.ppm
convert small.ppm q.jpg
convert small.ppm q.png
convert small.ppm -compress zip q.tif
convert small.ppm BMP3:q.bmp
convert small.ppm rgb:q.rgb
n=0
for band in jpeg:24:0:0:9:7:q.jpg png:24:0:0:9:7:q.png:mask tiff:24:1:1:9:7:q.tif:matte \
  WRLE:24:0:0:9:7:q.bmp:atoms "raw :32:0:0:9:7:q.rgb" "raw :16:-2:0:9:7:q.rgb"; do
  "$make_quicktime" band.pict 9 7 --no-preamble "$band" png:24:0:3:9:7:q.png
  { printf '\x09\x07'; tail -c +57 band.pict; } > "$quicktime/$(echo "${band%%:*}" | tr -d ' ')-$n"
  n=$((n + 1))
done

cp q.jpg q.png q.tif q.bmp "$readers/"
convert small.ppm "$readers/q.ppm"
convert small.ppm -colorspace Gray "$readers/q.pgm"
convert small.ppm -colors 16 "$readers/q.gif"
convert small.ppm -define tiff:tile-geometry=16x16 -compress lzw "$readers/tiled.tif"
convert small.ppm -colors 50 -type Palette "$readers/palette.tif"
convert small.ppm -colors 12 -compress RLE -type Palette BMP3:"$readers/rle.bmp"
convert small.ppm -interlace PNG -alpha set "$readers/interlaced.png"
convert small.ppm -colorspace CMYK "$readers/cmyk.jpg"
if [ -n "$make_containers" ]; then
  "$make_containers" mac
  for file in game.rsrc photo3.bin photo.as photo.ad painting.bin damaged-loop.rsrc; do
    cp "mac/$file" "$readers/mac-$file"
  done
  cp mac/__MACOSX/._game "$readers/mac-appledouble"
fi
ls -la "$load" "$quicktime" "$readers"

# Drawings: the sample drawing without its preamble; the version1 and
# regions seeds (a version-1 drawing; regions, a polygon, an arc and text)
# are kept as they are.
if [ -n "$make_drawing" ]; then
  "$make_drawing" "$here/corpus/fuzz_drawing/sample" --no-preamble
fi
