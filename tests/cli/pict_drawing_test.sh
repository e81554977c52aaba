#!/usr/bin/env bash
# Drawings through pict: info, every raster output at the picture's own
# resolution and at --dpi, SVG and PDF (rendered back, text searchable),
# the canvas limits, damaged drawings refused with nothing written, and the
# batch report's kind.
# Usage: pict_drawing_test.sh PICT MAKE_SAMPLE_DRAWING SAMPLE_PICT
set -uo pipefail
pict=$(realpath "$1")
make=$(realpath "$2")
pixels=$(realpath "$3")
source "$(dirname "$0")/checks.sh"

"$make" drawing.pict
"$make" bare.pict --no-preamble

size_is() { test "$(identify -format '%wx%h' "$1")" = "$2"; }

check "pict info says what the drawing holds" \
  test "$("$pict" info drawing.pict)" = "drawing.pict: 435 x 264, drawing of 25 operations and 1 pixel map (8 bits per pixel)"
check "... without a preamble too" bash -c "'$pict' info bare.pict | grep -q 'drawing of 25 operations.*(no preamble)'"
check "JSON gives the kind and the operations" \
  test "$("$pict" info --json drawing.pict | jq -r '.[0] | "\(.kind) \(.operations) \(.width)x\(.height)"')" = "drawing 25 435x264"
check "a picture of pixel maps stays pixels" \
  test "$("$pict" info --json "$pixels" | jq -r '.[0].kind')" = "pixels"

for output in png tif jpg ppm pgm pict; do
  check "drawn to .$output" "$pict" convert drawing.pict "out.$output"
  check "... at the frame's size" size_is "out.$output" 435x264
done
check "PICT output of a drawing is a 24-bit pixel picture" \
  bash -c "'$pict' info out.pict | grep -q '435 x 264, 24 bits per pixel'"
check "--depth 8 reduces it" "$pict" convert --depth 8 drawing.pict out8.pict
check "... to 8 bits" bash -c "'$pict' info out8.pict | grep -q '8 bits per pixel'"
check "--dpi 144 doubles the canvas" "$pict" convert --dpi 144 drawing.pict dpi144.png
check "... to 870 x 528" size_is dpi144.png 870x528
check "--dpi 300 rounds the frame times 300 / 72" "$pict" convert --dpi 300 bare.pict dpi300.png
check "... to 1813 x 1100" size_is dpi300.png 1813x1100

check "SVG output" "$pict" convert drawing.pict out.svg
check "PDF output" "$pict" convert drawing.pict out.pdf
check "the SVG renders at the frame's size" rsvg-convert --dpi-x 72 --dpi-y 72 -o svg.png out.svg
check "... 435 x 264" size_is svg.png 435x264
check "the PDF page is the frame in points" bash -c "pdfinfo out.pdf | grep -q 'Page size: *435 x 264 pts'"
check "the PDF's text can be searched" bash -c "pdftotext out.pdf - | grep -q 'Courier 12'"
close_to_png() {  # the rendered vector output within a tolerance of the PNG
  local error
  error=$(compare -metric RMSE "$1" out.png null: 2>&1 | sed 's/.*(\(.*\))/\1/')
  [ "$(echo "$error < 0.12" | bc -l)" = 1 ] || { echo "  $1: RMSE $error"; return 1; }
}
pdftoppm -png -r 72 -singlefile out.pdf pdf
check "the SVG looks like the PNG" close_to_png svg.png
check "the PDF looks like the PNG" close_to_png pdf.png
check "SVG of a picture of pixel maps is refused" bash -c "! '$pict' convert '$pixels' pixels.svg 2>/dev/null && [ ! -e pixels.svg ]"

check "--max-pixels refuses a larger canvas" bash -c \
  "! '$pict' convert --max-pixels 1000 drawing.pict limited.png 2>err.txt && [ ! -e limited.png ] && grep -q 'max-pixels' err.txt"
check "a canvas past 1 GiB is refused" bash -c \
  "! '$pict' convert --dpi 9600 drawing.pict huge.png 2>err.txt && [ ! -e huge.png ] && grep -q '1 GiB' err.txt"

# Damage: the sample cut inside its pixel map's rows, and a region claiming
# more than the file holds.
head -c 1700 drawing.pict > cut.pict
check "a cut drawing is refused as damaged, nothing written" bash -c \
  "! '$pict' convert cut.pict cut.png 2>err.txt && [ ! -e cut.png ] && grep -q 'damaged PICT drawing' err.txt"
{ head -c 552 bare.pict >/dev/null; head -c 552 drawing.pict; printf '\x00\x81\x03\x00\x00\x00\x00\x00\x00\x10\x00\x10'; } > region.pict
check "a region past the data is refused" bash -c \
  "! '$pict' convert region.pict region.png 2>err.txt && [ ! -e region.png ] && grep -q 'region claims more' err.txt"

mkdir batch && cp drawing.pict "$pixels" batch/
check "a batch converts drawings" "$pict" convert --to png -o batch-out --report report.jsonl batch
check "... and its report gives their kind" \
  test "$(jq -r 'select(.input | endswith("drawing.pict")) | "\(.kind) \(.operations)"' report.jsonl)" = "drawing 25"

# A write that fails (the file-size limit, its signal ignored, as a full
# disk would) names the output, not the temporary file it goes to, and
# leaves neither.
mkdir -p full
bash -c "trap '' XFSZ; exec prlimit --fsize=2000 '$pict' convert drawing.pict full/drawing.svg" 2>full.txt
check "a failed SVG write: exit status 1" test $? -eq 1
check "... names the output" grep -q 'drawing.pict: cannot write full/drawing.svg' full.txt
check "... not its temporary" bash -c "! grep -q pict-partial full.txt"
check "... and leaves nothing" test -z "$(ls -A full)"

# The painter loads its text (Pango, HarfBuzz, GLib, the fonts) only for a
# drawing with text: a drawing of shapes is painted to every output without.
"$make" shapes.pict --operations 4
opened() {  # opened PICTURE OUTPUT: the libraries pict opens to convert it
  LD_DEBUG=files "$pict" convert --force "$1" "$2" 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u
}
for output in png svg pdf; do
  opened shapes.pict "shapes.$output" > opened.txt
  check "a drawing of shapes to .$output loads the painter" grep -q 'libpictdrawing\.so' opened.txt
  check "... but not its text" bash -c "! grep -E 'libpicttext|libpango|libharfbuzz' opened.txt"
done
opened drawing.pict text.png > opened.txt
check "a drawing with text loads the painter's text" grep -q 'libpicttext\.so' opened.txt
check "... and Pango with it" grep -q 'libpango' opened.txt

# Without /proc, where pict looks up its own place (and so the drawing
# painter's) and reopens standard input, the messages say that /proc must
# be mounted (where a mount namespace of its own can be made).
if unshare --mount --fork true 2>/dev/null; then
  without_proc() { unshare --mount --fork bash -c 'umount -l /proc && exec "$@"' -- "$@"; }
  without_proc "$pict" convert drawing.pict no-proc.png 2>no-proc.txt < /dev/null
  check "without /proc: pict says it must be mounted" grep -q '/proc must be mounted' no-proc.txt
  without_proc "$pict" convert --to png - no-proc-stdin.png 2>no-proc.txt < drawing.pict
  check "... for standard input too" grep -q -- '-: cannot keep standard input: /proc must be mounted' no-proc.txt
fi

finish drawing
