#!/usr/bin/env bash
# Drives the real pict binary end to end: round trips, batches, pipes,
# messages and exit statuses. Usage: pict_cli_test.sh PICT SAMPLE_PICT
set -uo pipefail
pict=$(realpath "$1")
sample=$(realpath "$2")
source "$(dirname "$0")/checks.sh"
status_is() {  # status_is EXPECTED COMMAND...
  local expected=$1
  shift
  "$@" >out.txt 2>err.txt
  local status=$?
  [ "$status" -eq "$expected" ] || { echo "  exit status $status, expected $expected: $*"; cat err.txt; return 1; }
}
stderr_has() { grep -q -- "$1" err.txt || { echo "  stderr lacks '$1':"; cat err.txt; return 1; }; }
bits_per_pixel() {  # bits_per_pixel N: as pict info says it
  if [ "$1" = 1 ]; then echo "1 bit per pixel"; else echo "$1 bits per pixel"; fi
}
same_pixels() {  # same_pixels A B: the two images hold the same pixels
  "$pict" convert --force "$1" a.ppm && "$pict" convert --force "$2" b.ppm && cmp -s a.ppm b.ppm
}

# Inputs with 2, 16 and 256 colours, and true colour.
convert -size 61x17 plasma:fractal -seed 1 rgb.png 2>/dev/null || convert -size 61x17 gradient:red-blue rgb.png
convert rgb.png -colors 2 -type Palette pal2.png
convert rgb.png -colors 16 -type Palette pal16.png
convert rgb.png -colors 200 -type Palette pal256.png
convert rgb.png -colorspace Gray gray.png

# Round trips through PNG: the depth follows the input, the pixels come back.
for input in pal2:1 pal16:4 pal256:8 gray:8 rgb:24; do
  name=${input%%:*}
  depth=${input##*:}
  check "$name saves" "$pict" convert $name.png $name.pict
  check "$name is $depth bits" bash -c "'$pict' info $name.pict | grep -q ', $(bits_per_pixel $depth)'"
  check "$name comes back" "$pict" convert $name.pict $name-back.png
  check "$name keeps its pixels" same_pixels $name.png $name-back.png
done
# Asked-for depths: true colour quantised, palettes widened.
for depth in 1 4 8 24; do
  check "rgb at $depth bits" "$pict" convert --depth $depth rgb.png rgb$depth.pict
  check "rgb at $depth bits reads" bash -c "'$pict' info rgb$depth.pict | grep -q ', $(bits_per_pixel $depth)'"
  check "rgb at $depth bits to PNG" "$pict" convert rgb$depth.pict rgb$depth.png
done
check "a 2-colour palette widened to 8 bits keeps its pixels" \
  bash -c "'$pict' convert --depth 8 pal2.png pal2-8.pict && '$pict' convert pal2-8.pict pal2-8.png"
check "... same pixels" same_pixels pal2.png pal2-8.png
# PPM and PGM both ways.
check "PICT to PGM" "$pict" convert gray.pict gray.pgm
check "PGM to PICT" "$pict" convert gray.pgm gray-again.pict
check "PGM round trip" same_pixels gray.pgm gray-again.pict

# A 32-bit picture (ImageMagick writes one for an image with alpha): the
# same pixels as ImageMagick decodes from it.
convert rgb.png -alpha set -channel A -evaluate set 100% PICT:alpha32.pict
check "32 bits is read as 32 bits" bash -c "'$pict' info alpha32.pict | grep -q ', 32 bits per pixel'"
convert alpha32.pict alpha32-imagemagick.ppm
check "32 bits decodes as ImageMagick decodes it" same_pixels alpha32.pict alpha32-imagemagick.ppm

# The sample, and the same picture without its preamble.
check "sample to PNG" "$pict" convert "$sample" sample.png
tail -c +513 "$sample" > bare.pict
check "a picture without preamble is recognised" bash -c "'$pict' info bare.pict | grep -q 'no preamble'"
check "... and converts to the same pixels" same_pixels "$sample" bare.pict

# Standard input and output.
check "standard input to standard output" bash -c "cat '$sample' | '$pict' convert - --to ppm - > piped.ppm"
check "... the same pixels" same_pixels "$sample" piped.ppm
check "PNG from standard input" bash -c "cat rgb.png | '$pict' convert - piped.pict"
check "... the same pixels" same_pixels rgb.png piped.pict

# Messages and exit statuses.
printf 'hello' > text.pict
head -c 512 /dev/zero > quicktime.pict
printf '\x00\x00\x00\x00\x00\x00\x00\x04\x00\x04\x00\x11\x02\xff\x0c\x00' >> quicktime.pict
head -c 24 /dev/zero >> quicktime.pict
printf '\x82\x00' >> quicktime.pict
head -c 512 /dev/zero > deep.pict
printf '\x00\x00\x00\x00\x00\x00\x00\x04\x00\x04\x00\x11\x02\xff\x0c\x00' >> deep.pict
head -c 24 /dev/zero >> deep.pict
printf '\x00\x98\x80\x08' >> deep.pict; head -c 26 /dev/zero >> deep.pict
printf '\x00\x10\x00\x01\x00\x10' >> deep.pict; head -c 64 /dev/zero >> deep.pict
head -c 3000 "$sample" > damaged.pict
check "not a PICT file" status_is 1 "$pict" convert text.pict x.png
check "... says so" stderr_has "text.pict: not a PICT file"
check "a QuickTime opcode without its data" status_is 1 "$pict" convert quicktime.pict x.png
check "... says so" stderr_has "quicktime.pict: damaged QuickTime picture (the file ends in its opcode's length)"
check "16 bits" status_is 1 "$pict" convert deep.pict x.png
check "... says so" stderr_has "16-bit pictures are not supported"
check "damaged" status_is 1 "$pict" convert damaged.pict x.png
check "... says so" stderr_has "damaged PICT file"
check "a failed conversion leaves no file" bash -c "[ ! -e x.png ] && ! ls -a | grep -q pict-partial"
check "missing file" status_is 1 "$pict" info nowhere.pict
check "usage error" status_is 2 "$pict" convert onlyone.pict
check "... says where the help is" stderr_has "Try 'pict --help'."
check "unknown option" status_is 2 "$pict" convert --sideways a b
check "bad depth" status_is 2 "$pict" convert --depth 16 rgb.png x.pict
check "help" status_is 0 "$pict" --help
check "... to standard output" grep -q "usage: pict" out.txt
check "version" status_is 0 "$pict" --version
check "... names the tool" grep -q "^pict " out.txt
check "info --json" bash -c "'$pict' info --json '$sample' | grep -q '\"bitsPerPixel\": 8'"
scan="$(dirname "$sample")/../tests/fixtures/scan-300dpi.pict"
check "a 300-dpi picture shows its resolution" \
  bash -c "'$pict' info '$scan' | grep -q '12 x 9, 8 bits per pixel, .*, 300 dpi'"
check "... in JSON too" bash -c "'$pict' info --json '$scan' | grep -q '\"resolution\": \[300, 300\]'"
check "a 72-dpi picture does not" bash -c "! '$pict' info '$sample' | grep -q dpi"

# Nothing is overwritten without --force.
cp rgb.png keep.png
check "existing output" status_is 1 "$pict" convert pal2.pict keep.png
check "... says so" stderr_has "already exists"
check "... and is left alone" cmp -s rgb.png keep.png
check "--force overwrites" "$pict" convert --force pal2.pict keep.png
check "... with the new picture" same_pixels pal2.png keep.png

# A batch over a folder with one damaged file goes on past it.
mkdir -p folder/sub
for i in 1 2 3; do cp "$sample" folder/p$i.pict; done
cp pal16.pict folder/sub/p4.pict
cp damaged.pict folder/bad.pict
check "batch with a damaged file" status_is 1 "$pict" convert --to png -o outdir -j 3 folder
check "... names it" stderr_has "bad.pict: damaged PICT file"
check "... and sums up" stderr_has "converted 4 of 5 files, 1 failed"
check "... converts the rest" bash -c "[ -f outdir/p1.png ] && [ -f outdir/p3.png ] && [ -f outdir/sub/p4.png ] && [ ! -e outdir/bad.png ]"
check "... the same pixels" same_pixels "$sample" outdir/p2.png
check "a clean batch" status_is 0 "$pict" convert --to pict -o back --depth 8 outdir
check "... no progress bar when not on a terminal" bash -c "! grep -q '\[#' err.txt"

finish pict
