#!/usr/bin/env bash
# pictfilter.pillow in Debian's Pillow (Debian's own python3), found through
# PYTHONPATH: every kind of picture pict reads gives pict's pixels (by name
# and from memory), size, mode and dpi known before the pixels, pict's
# refusals an OSError with its message, saves read back in pict, the other
# formats still open as themselves.
# Usage: pillow_test.sh PICT MAKE_QUICKTIME_PICT SOURCE_DIR PACKAGE_PARENT_DIR
set -uo pipefail
pict=$(realpath "$1")
make_quicktime=$(realpath "$2")
make_containers=$(realpath "${MAKE_MAC_CONTAINERS:?}")
source_dir=$(realpath "$3")
PYTHONPATH=$(realpath "$4")
export PYTHONPATH
source "$source_dir/tests/cli/checks.sh"
source "$source_dir/tests/toolkits/make_pictures.sh"
# Debian's Python, whose Pillow this is, whatever python3 comes first on PATH.
printf '#!/bin/sh\nexec /usr/bin/python3 %s "$@"\n' "$source_dir/tests/toolkits/pillow_check.py" \
  > pillow_check
chmod +x pillow_check
pillow_check=$work/pillow_check

"$pillow_check" formats > formats.txt
check "Pillow opens PICT" grep -qx "open PICT" formats.txt
check "Pillow saves PICT" grep -qx "save PICT" formats.txt
check "Pillow opens MACPAINT" grep -qx "open MACPAINT" formats.txt
for file in "${mac_readable[@]}"; do
  check "Pillow reads $file as pict does" "$pillow_check" same "$file" "$file.png"
done
check "a painting is of format MACPAINT, mode 1" \
  bash -c "'$pillow_check' info painting.pntg | grep -q '^MACPAINT 576 x 720, 1, '"
check "a PICT in MacBinary is of format PICT" \
  bash -c "'$pillow_check' info photo.bin | grep -q '^PICT '"
for name in "${readable[@]}"; do
  check "Pillow reads $name as pict does" "$pillow_check" same "$name.pict" "$name.png"
done
# Pictures of several bands (the plugin hands Pillow about 1 MiB of rows at
# a time): colour, grey and black-and-white rows, each band in its place.
convert -size 1000x900 plasma:fractal -seed 5 -depth 8 bands-rgb.ppm
{ printf 'P5\n2000 1200\n255\n'; head -c 2400000 /dev/urandom; } > bands-grey.pgm
{ printf 'P5\n2000 1200\n255\n'; head -c 2400000 /dev/urandom | tr '\000-\177\200-\377' '\000\377'; } \
  > bands-bits.pgm
for bands in "rgb:24" "grey:8" "bits:1"; do
  name=bands-${bands%%:*}
  "$pict" convert --depth "${bands#*:}" "$name".p?m "$name.pict" 2>/dev/null
  "$pict" convert "$name.pict" "$name.png"
  check "Pillow reads $name, of several bands, as pict does" "$pillow_check" same "$name.pict" "$name.png"
done
while IFS=$'\t' read -r -u 3 picture message; do
  check "Pillow refuses $picture with pict's message" \
    prints "$message" "$pillow_check" refuse "$picture"
done 3< refused.txt
for case in "scan-300dpi:P, 300 x 300" "module-pal16:P, 72 x 72" "module-gray:L, 72 x 72" \
  "record-version1-bitmap:1, 72 x 72" "module-rgb:RGB, 72 x 72" "quicktime-jpeg:RGB, 72 x 72"; do
  name=${case%%:*}
  check "Pillow tells $name's mode and dpi" \
    bash -c "'$pillow_check' info $name.pict | grep -q ', ${case#*:} dpi'"
done

# MAX_IMAGE_PIXELS holds for an image inside the picture, not only for the
# canvas Pillow sees (twice it refuses, as Pillow refuses a decompression
# bomb).
check "Pillow's pixel limit refuses an image inside a picture" \
  prints "a QuickTime image of 2000 x 2000 pixels is larger than this program's limit of 80000 pixels" \
  "$pillow_check" limited 40000 claims-more.qt

for name in "${save_sources[@]}" pal2; do
  depth=8
  [ "$name" = rgb ] && depth=24
  check "Pillow saves $name" "$pillow_check" save "$name.png" "saved-$name.pict"
  check "... at $depth bits" bash -c "'$pict' info saved-$name.pict | grep -q ', $depth bits per pixel'"
  check "... with its pixels" bash -c "'$pict' convert saved-$name.pict saved-$name.png &&
    '$pillow_check' same saved-$name.png $name.png"
done
# Modes of one sample a pixel: 1 at 1 bit, the rest as 8-bit greys (16-bit
# samples cut to 8, as pict cuts a 16-bit PNG's).
check "Pillow saves mode 1" "$pillow_check" save gray.png saved-mode1.pict 1
check "... at 1 bit" bash -c "'$pict' info saved-mode1.pict | grep -q ', 1 bit per pixel'"
check "... with its pixels" bash -c "'$pillow_check' save gray.png mode1.png 1 &&
  '$pict' convert saved-mode1.pict saved-mode1.png && '$pillow_check' same saved-mode1.png mode1.png"
convert gray.png -depth 16 -define png:bit-depth=16 gray16.png  # Pillow opens it as I
for mode in I I\;16 F; do
  source=gray16.png
  [ "$mode" = F ] && source=gray.png
  check "Pillow saves mode $mode" "$pillow_check" save $source "saved-mode-$mode.pict" "$mode"
  check "... as 8-bit grey" bash -c "'$pict' info 'saved-mode-$mode.pict' | grep -q ', 8 bits per pixel'"
  check "... with its pixels" bash -c "'$pict' convert 'saved-mode-$mode.pict' 'saved-mode-$mode.png' &&
    '$pillow_check' same 'saved-mode-$mode.png' gray.png"
done
check "Pillow saves the dpi it is given" "$pillow_check" save rgb.png saved-dpi.pict RGB 300
check "... into the picture" bash -c "'$pict' info saved-dpi.pict | grep -q ', 300 dpi\$'"

check "Pillow saves to a .pct name" "$pillow_check" save rgb.png saved.pct
check "... a PICT" "$pict" info saved.pct

for format in tif png gif; do
  check "a PICT opened by Pillow saves as .$format" "$pillow_check" save sample.pict "sample-out.$format"
done

for format in png jpg gif bmp tif ppm; do convert rgb.png "other.$format"; done
check "the other formats still open as themselves" \
  "$pillow_check" others other.png other.jpg other.gif other.bmp other.tif other.ppm
finish "Pillow plugin"
