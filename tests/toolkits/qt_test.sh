#!/usr/bin/env bash
# The Qt image plugin in Qt itself, found through QT_PLUGIN_PATH: every kind
# of picture pict reads gives pict's pixels (by name and by content), size
# and format known before the pixels, pict's refusals a null image with
# pict's message logged, writes read back in pict, the format lists name it.
# Usage: qt_test.sh PICT MAKE_QUICKTIME_PICT SOURCE_DIR PLUGIN_DIR QT_CHECK
set -uo pipefail
pict=$(realpath "$1")
make_quicktime=$(realpath "$2")
make_containers=$(realpath "${MAKE_MAC_CONTAINERS:?}")
source_dir=$(realpath "$3")
plugin_dir=$(realpath "$4")
qt_check=$(realpath "$5")
source "$source_dir/tests/cli/checks.sh"
source "$source_dir/tests/toolkits/make_pictures.sh"
export QT_PLUGIN_PATH=$plugin_dir

"$qt_check" formats > formats.txt
for line in "read pict" "read pct" "read pic" "write pict" "mime image/x-pict" "read pntg" \
  "mime image/x-macpaint"; do
  check "Qt lists '$line'" grep -qx "$line" formats.txt
done
for name in "${readable[@]}"; do
  check "Qt reads $name as pict does" "$qt_check" same "$name.pict" "$name.png"
done
for file in "${mac_readable[@]}"; do
  check "Qt reads $file as pict does" "$qt_check" same "$file" "$file.png"
done
check "Qt writes no paintings" bash -c "! grep -qx 'write pntg' formats.txt"
cp sample.pict sample.pct
check "Qt reads a .pct" "$qt_check" same sample.pct sample.png
while IFS=$'\t' read -r -u 3 picture message; do
  check "Qt refuses $picture with pict's message" \
    prints "$message" "$qt_check" refuse "$picture"
done 3< refused.txt
# Qt's allocation limit holds for an image inside the picture, not only for
# the image Qt allocates (1 MiB: 262144 pixels at four bytes each).
check "Qt's allocation limit refuses an image inside a picture" \
  prints "a QuickTime image of 2000 x 2000 pixels is larger than this program's limit of 262144 pixels" \
  "$qt_check" limited 1 claims-more.qt
check "the resolution is the image's dots per metre" \
  bash -c "'$qt_check' info scan-300dpi.pict | grep -q ' 300 x 300 dpi'"
check "an indexed picture is an indexed image" \
  bash -c "'$qt_check' info module-pal16.pict | grep -q 'format $(printf %d 3),'"

# Written by Qt, read back by pict: 8 bits from an indexed or grey image,
# else 24.
for name in "${save_sources[@]}"; do
  for form in rgb indexed as-read; do
    depth=8
    [ "$form" = rgb ] && depth=24
    [ "$form" = as-read ] && [ "$name" = rgb ] && depth=24
    [ "$form" = indexed ] && [ "$name" = rgb ] && continue
    out=saved-$name-$form
    check "Qt writes $name ($form)" "$qt_check" save "$name.png" "$out.pict" "$form"
    check "... at $depth bits" bash -c "'$pict' info $out.pict | grep -q ', $depth bits per pixel'"
    check "... with its pixels" bash -c "'$pict' convert $out.pict $out.png &&
      '$qt_check' same $out.png $name.png"
  done
done
# The image's dots per metre into the picture's header, as Qt's own writers
# save them.
check "Qt writes the image's resolution" "$qt_check" save rgb.png dpi.pict rgb 300
check "... into the picture" bash -c "'$pict' info dpi.pict | grep -q ', 300 dpi\$'"
check "a 300-dpi picture read and written stays at 300 dpi" \
  "$qt_check" save scan-300dpi.pict rescan.pict as-read
check "... into the picture" bash -c "'$pict' info rescan.pict | grep -q ', 300 dpi\$'"
finish "Qt plugin"
