#!/usr/bin/env bash
# QuickTime-compressed pictures: one per codec, built from images that
# ImageMagick writes and decoded to the pixels ImageMagick decodes from the
# embedded image; masks, mattes, bands, pictures without a preamble;
# unsupported codecs and cut opcodes refused with no output.
# Usage: pict_quicktime_test.sh PICT MAKE_QUICKTIME_PICT
set -uo pipefail
pict=$(realpath "$1")
make=$(realpath "$2")
source "$(dirname "$0")/checks.sh"
# same_pixels A B [TOLERANCE]: the two images' samples differ by at most
# TOLERANCE (0 to 255).
same_pixels() {
  local error
  error=$(compare -metric PAE "$1" "$2" null: 2>&1 | cut -d' ' -f1)
  [ "$error" -le $((${3:-0} * 257)) ] || { echo "  $1 against $2: peak error $error"; return 1; }
}
# decodes_to PICTURE EXPECTED [TOLERANCE]: pict turns PICTURE into a PNG with
# EXPECTED's pixels.
decodes_to() {
  "$pict" convert --force "$1" "$1.png" || return 1
  convert "$2" -depth 8 ppm:expected.ppm
  same_pixels expected.ppm "$1.png" "${3:-0}"
}

convert -size 37x23 plasma:fractal -seed 7 -depth 8 source.ppm
convert source.ppm -quality 85 photo.jpg
convert source.ppm photo.png
convert source.ppm -compress zip photo.tif
convert source.ppm BMP3:photo.bmp
convert source.ppm -colors 200 -type Palette -compress none BMP3:palette.bmp
convert source.ppm rgb:photo.rgb

"$make" jpeg.pict 37 23 jpeg:24:0:0:37:23:photo.jpg
"$make" png.pict 37 23 png:24:0:0:37:23:photo.png
"$make" tiff.pict 37 23 tiff:24:0:0:37:23:photo.tif
"$make" bmp.pict 37 23 WRLE:24:0:0:37:23:photo.bmp
"$make" raw24.pict 37 23 "raw :24:0:0:37:23:photo.rgb"
"$make" raw32.pict 37 23 "raw :32:0:0:37:23:photo.rgb"
"$make" raw16.pict 37 23 "raw :16:0:0:37:23:photo.rgb"
check "QuickTime JPEG" decodes_to jpeg.pict photo.jpg
check "QuickTime PNG" decodes_to png.pict photo.png
check "QuickTime TIFF" decodes_to tiff.pict photo.tif
check "QuickTime BMP pixels" decodes_to bmp.pict photo.bmp
check "QuickTime raw, 24 bits" decodes_to raw24.pict source.ppm
check "QuickTime raw, 32 bits" decodes_to raw32.pict source.ppm
check "QuickTime raw, 16 bits (5 bits a sample)" decodes_to raw16.pict source.ppm 8

check "pict info names the codec" \
  test "$("$pict" info jpeg.pict)" = "jpeg.pict: 37 x 23, 24 bits per pixel, image size 2576 bytes, QuickTime JPEG"
check "... in JSON too" test "$("$pict" info --json png.pict | jq -r '.[0].compression')" = "QuickTime PNG"
mkdir batch && cp jpeg.pict tiff.pict batch/
"$pict" convert --to png -o converted --report report.jsonl batch 2>/dev/null
check "a batch converts them" test -s converted/jpeg.png -a -s converted/tiff.png
check "... and reports their codec and size" test "$(jq -r 'select(.input | endswith("tiff.pict")) |
  "\(.compression) \(.width)x\(.height) \(.depth)"' report.jsonl)" = "QuickTime TIFF 37x23 24"

# A mask region, a matte, an image description longer than its fixed
# fields, the other QuickTime opcode, no preamble.
"$make" mask.pict 37 23 jpeg:24:0:0:37:23:photo.jpg:mask
"$make" matte.pict 37 23 png:24:0:0:37:23:photo.png:matte:atoms
"$make" both.pict 37 23 --uncompressed tiff:24:0:0:37:23:photo.tif:mask:matte
"$make" bare.pict 37 23 --no-preamble jpeg:24:0:0:37:23:photo.jpg
check "with a mask region" decodes_to mask.pict photo.jpg
check "with a matte and atoms" decodes_to matte.pict photo.png
check "UncompressedQuickTime with mask and matte" decodes_to both.pict photo.tif
check "without a preamble" decodes_to bare.pict photo.jpg

# Bands: three opcodes, a comment between them, a frame not at the origin.
convert source.ppm -crop 37x9+0+0 +repage top.jpg
convert source.ppm -crop 37x9+0+9 +repage middle.png
convert source.ppm -crop 37x5+0+18 +repage bottom.png
convert top.jpg middle.png bottom.png -append -depth 8 ppm:banded.ppm
"$make" bands.pict 37 23 --comment --origin 40,-12 jpeg:24:0:0:37:9:top.jpg \
  png:24:0:9:37:9:middle.png png:24:0:18:37:5:bottom.png
check "three bands make the whole picture" decodes_to bands.pict banded.ppm
# Three JPEG bands whose opcodes' data have odd lengths, written without the
# pad byte: each next opcode is found right after the data.
convert source.ppm -crop 37x9+0+9 +repage -quality 80 middle.jpg
convert source.ppm -crop 37x5+0+18 +repage bottom.jpg
convert top.jpg middle.jpg bottom.jpg -append -depth 8 ppm:jpeg-bands.ppm
"$make" odd.pict 37 23 --no-pad jpeg:24:0:0:37:9:top.jpg jpeg:24:0:9:37:9:middle.jpg \
  jpeg:24:0:18:37:5:bottom.jpg
check "odd-length bands without pad bytes" decodes_to odd.pict jpeg-bands.ppm
"$make" odd-padded.pict 37 23 jpeg:24:0:0:37:9:top.jpg jpeg:24:0:9:37:9:middle.jpg \
  jpeg:24:0:18:37:5:bottom.jpg
check "... and with them" decodes_to odd-padded.pict jpeg-bands.ppm
# A QuickTime image inside a drawing: drawn in its place, a frame over it.
"$make" framed.pict 37 23 --origin 40,-12 png:24:0:0:37:23:photo.png --frame-rect
check "a QuickTime image with a frame over it is a drawing" \
  test "$("$pict" info framed.pict)" = "framed.pict: 37 x 23, drawing of 1 operation"
check "... drawn" "$pict" convert framed.pict framed.png
convert framed.png -crop 35x21+1+1 +repage framed-inside.png
convert photo.png -crop 35x21+1+1 +repage photo-inside.png
check "... the image's pixels inside the frame" same_pixels photo-inside.png framed-inside.png
check "... the frame black" test "$(convert framed.png -crop 37x1+0+0 -format '%[fx:maxima.r]' info:)" = 0
# An image smaller than the frame, placed by its matrix: white around it.
"$make" inset.pict 50 30 png:24:6:4:37:23:photo.png
convert -size 50x30 xc:white photo.png -geometry +6+4 -composite inset.ppm
check "an image placed on a white frame" decodes_to inset.pict inset.ppm
# A matrix that draws a 38 x 24 image at half size into a 19 x 12 frame:
# the canvas keeps the image's own pixels; a second band at the same scale
# lands at its translation in canvas pixels.
convert source.ppm -crop 38x24+0+0 -background white -extent 38x24 +repage hires.png
convert hires.png -crop 38x12+0+0 +repage hires-top.png
convert hires.png -crop 38x12+0+12 +repage hires-bottom.png
"$make" hires.pict 19 12 png:24:0:0:38:12:hires-top.png:half png:24:0:6:38:12:hires-bottom.png:half
check "a scaled matrix keeps the image's resolution" decodes_to hires.pict hires.png
check "... and info gives that size" test "$("$pict" info hires.pict | cut -d, -f1)" = "hires.pict: 38 x 24"
# An image partly outside the frame is cut to it.
"$make" outside.pict 30 20 png:24:-3:-2:37:23:photo.png
convert photo.png -crop 30x20+3+2 +repage outside.ppm
check "an image cut to the frame" decodes_to outside.pict outside.ppm

# A palette BMP image, alpha in a PNG image, and a PICT made from one.
"$make" palette.pict 37 23 WRLE:8:0:0:37:23:palette.bmp:clut
check "8-bit BMP pixels with the description's colour table" decodes_to palette.pict palette.bmp
convert source.ppm -alpha set -channel A -evaluate set 50% +channel half.png
"$make" alpha.pict 37 23 png:32:0:0:37:23:half.png
"$pict" convert --force alpha.pict alpha.png 2>err.txt
check "alpha composited" grep -q 'alpha.pict: alpha composited over #ffffff' err.txt
convert half.png -background white -flatten -depth 8 ppm:flat.ppm
check "... over white" same_pixels flat.ppm alpha.png 1
"$pict" convert --force jpeg.pict again.pict
check "QuickTime picture to a plain PICT" decodes_to again.pict photo.jpg
check "... at 24 bits" test "$("$pict" info again.pict | cut -d, -f2)" = " 24 bits per pixel"

# Refusals: an unsupported codec, and every cut of an opcode's data.
head -c 200 /dev/urandom > noise
"$make" kpcd.pict 37 23 kpcd:24:0:0:37:23:noise
"$pict" convert kpcd.pict kpcd.png 2>err.txt
check "a codec nothing here decodes refused" test $? -eq 1
check "... by name" grep -q "kpcd.pict: QuickTime codec 'kpcd' is not supported" err.txt
check "... and nothing written" test ! -e kpcd.png
size=$(stat -c %s png.pict)
cuts=0
# From the opcode's length to its last data byte (OpEndPic and a pad byte
# follow it).
for length in $(seq 568 7 $((size - 4))) $((size - 4)); do
  head -c "$length" png.pict > cut.pict
  if "$pict" convert cut.pict cut.png 2>err.txt || [ -e cut.png ] ||
    ! grep -Eq '^pict: cut.pict: (damaged QuickTime picture|damaged PNG file) \(' err.txt; then
    echo "  cut at $length: $(cat err.txt)"
    cuts=$((cuts + 1))
  fi
  rm -f cut.png
done
check "every cut refused with its reason and no output" test "$cuts" -eq 0

# QuickTime image files: the image description and data of a band in atoms,
# read as the opcode is, to every output and in a batch; cut ones refused.
"$make" image.qtif 37 23 --qtif png:24:0:0:37:23:photo.png
check "a QuickTime image file" test "$("$pict" info image.qtif)" = \
  "image.qtif: 37 x 23, 24 bits per pixel, image size 2576 bytes, QuickTime PNG (QuickTime image file)"
check "... is of the kind quicktime" test "$("$pict" info --json image.qtif | jq -r '.[0].kind')" = quicktime
check "... decodes as the opcode does" decodes_to image.qtif photo.png
for to in jpg tif ppm pict; do
  check "... to $to" "$pict" convert --force image.qtif "image-file.$to"
done
"$pict" convert --force image.qtif image-file.svg 2>err.txt
check "... not to SVG, saying it holds QuickTime images" grep -q \
  'image.qtif: SVG and PDF are written of drawings; this picture holds QuickTime images only' err.txt
mkdir qtif-batch && cp image.qtif qtif-batch/
"$pict" convert --to png -o qtif-converted --report qtif.jsonl qtif-batch 2>/dev/null
check "... in a batch, named as its input without .qtif" test -s qtif-converted/image.png
check "... reported as quicktime" test "$(jq -r .kind qtif.jsonl)" = quicktime
qtif_size=$(stat -c %s image.qtif)
qtif_cuts=0
for length in 12 60 100 $((qtif_size - 1)); do
  head -c "$length" image.qtif > cut.qtif
  if "$pict" convert cut.qtif cut.png 2>err.txt || [ -e cut.png ] ||
    ! grep -Eq '^pict: cut.qtif: damaged (QuickTime image file|PNG file) \(' err.txt; then
    echo "  cut at $length: $(cat err.txt)"
    qtif_cuts=$((qtif_cuts + 1))
  fi
  rm -f cut.png
done
check "cut QuickTime image files refused with their reason and no output" test "$qtif_cuts" -eq 0

# Apple Video through the codec adapter: a 4 x 4 block filled with red;
# a pict installed without the adapter names its package, and writes nothing.
printf '\xe1\x00\x00\x07\xa0\x7c\x00' > red.rpza
"$make" rpza.pict 4 4 rpza:16:0:0:4:4:red.rpza
convert -size 4x4 xc:red red.ppm
check "Apple Video decoded by the adapter" decodes_to rpza.pict red.ppm
check "... and named by info" test "$("$pict" info rpza.pict | sed 's/.*, //')" = "QuickTime Apple Video"
build=$(dirname "$(dirname "$pict")")
mkdir -p bare/bin bare/lib/pict
cp "$pict" bare/bin/ && cp -P "$build"/lib/libpictfilter.so* bare/lib/ && cp -r "$build/lib/pict/drawing" bare/lib/pict/
bare/bin/pict convert rpza.pict bare.png 2>err.txt
check "without the adapter, refused" test $? -eq 1
check "... naming the package to install" grep -q \
  "rpza.pict: QuickTime codec 'rpza' (Apple Video) is not decoded here: install the package pictfilter-quicktime-codecs" err.txt
check "... and nothing written" test ! -e bare.png

finish QuickTime
