#!/usr/bin/env bash
# A picture's resolution through every format pict reads and writes: a
# 300-dpi PICT to PNG (pHYs), JPEG (JFIF density) and TIFF and back; PNG,
# JPEG, TIFF and BMP made by ImageMagick at other resolutions into the
# PICT's header; pictures at 72 dpi, or stating none, saved as ever; the
# pixels the same whatever the resolution, in pict and in ImageMagick; a
# drawing painted at a resolution says so.
# Usage: pict_resolution_test.sh PICT SOURCE_DIR
set -uo pipefail
pict=$(realpath "$1")
source_dir=$(realpath "$2")
source "$source_dir/tests/cli/checks.sh"
scan=$source_dir/tests/fixtures/scan-300dpi.pict

# dpi_of FILE: ImageMagick's reading of its resolution, "X x Y" in dots an
# inch, rounded.
dpi_of() {
  identify -format '%x %y %U\n' "$1" | head -1 | awk '{
    f = ($3 == "PixelsPerCentimeter") ? 2.54 : 1
    printf "%d x %d\n", $1 * f + 0.5, $2 * f + 0.5 }'
}
pict_says() { "$pict" info "$1" | grep -q ", $2\$" || { "$pict" info "$1"; return 1; }; }
same_pixels() {
  "$pict" convert --force "$1" a.ppm && "$pict" convert --force "$2" b.ppm && cmp -s a.ppm b.ppm
}

# imagemagick_reads_alike PICT INPUT: ImageMagick decodes the PICT to the
# pixels pict decodes INPUT to.
imagemagick_reads_alike() {
  convert "$1" magick.ppm && "$pict" convert --force "$2" own.ppm &&
    [ "$(compare -metric AE magick.ppm own.ppm null: 2>&1)" = 0 ]
}

# A 300-dpi PICT out and back in.
for format in png jpg tif; do
  check "300 dpi to .$format" "$pict" convert "$scan" "scan.$format"
  check "... which says 300 dpi" test "$(dpi_of "scan.$format")" = "300 x 300"
  check "... and comes back at 300 dpi" bash -c "'$pict' convert scan.$format scan-$format.pict"
  check "... in the picture's header" pict_says "scan-$format.pict" "300 dpi"
done
check "the 300-dpi round trip through PNG keeps the pixels" same_pixels "$scan" scan-png.pict

# Other formats' resolutions into the PICT, both axes.
convert -size 37x23 plasma:fractal -seed 5 -depth 8 plain.ppm 2>/dev/null ||
  convert -size 37x23 gradient:red-blue -depth 8 plain.ppm
for case in png:150x150:"150 dpi" jpg:200x200:"200 dpi" tif:300x150:"300 x 150 dpi" \
  bmp:96x96:"96 dpi"; do
  IFS=: read -r format density said <<< "$case"
  convert plain.ppm -units PixelsPerInch -density "$density" "in.$format"
  check "$format at $density into PICT" "$pict" convert --force "in.$format" "in-$format.pict"
  check "... its header says $said" pict_says "in-$format.pict" "$said"
  check "... and the same pixels in pict" same_pixels "in.$format" "in-$format.pict"
  check "... and in ImageMagick" imagemagick_reads_alike "in-$format.pict" "in.$format"
done
convert plain.ppm -units PixelsPerCentimeter -density 59.06 cm.png
check "a PNG in pixels a centimetre" "$pict" convert cm.png cm.pict
check "... 150 dpi" pict_says cm.pict "150 dpi"

# No resolution, or the screen's: the picture as pict always saved it.
convert plain.ppm plain.png
convert plain.ppm -units PixelsPerInch -density 72 at72.png
"$pict" convert plain.ppm from-ppm.pict
for input in plain.png at72.png; do
  check "$input saves as a 72-dpi picture" bash -c "'$pict' convert --force $input x.pict && cmp -s x.pict from-ppm.pict"
done
check "a 72-dpi picture to PNG states nothing" bash -c \
  "'$pict' convert from-ppm.pict plain-out.png && ! grep -q pHYs plain-out.png"

# A drawing states the resolution it was painted at, and only when that is
# not 72 dpi.
drawing=$source_dir/samples/sample-drawing.pict
check "a drawing at --dpi 300 to PNG" "$pict" convert --dpi 300 "$drawing" drawing300.png
check "... says 300 dpi" test "$(dpi_of drawing300.png)" = "300 x 300"
check "... and to PICT" "$pict" convert --dpi 300 "$drawing" drawing300.pict
check "... in the picture's header" pict_says drawing300.pict "300 dpi"
check "a drawing at its own 72 dpi states nothing" bash -c \
  "'$pict' convert '$drawing' drawing72.png && ! grep -q pHYs drawing72.png"

finish resolution
