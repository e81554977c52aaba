#!/usr/bin/env bash
# The gdk-pixbuf loader in gdk-pixbuf itself, found through a private loader
# cache: every kind of picture pict reads gives pict's pixels (whole, in
# increments, and by content with the shared-MIME entry), pict's refusals
# come back as GErrors with its message, saves read back in pict, the
# thumbnailer makes thumbnails, the format list names pict.
# Usage: gdk_pixbuf_test.sh PICT MAKE_QUICKTIME_PICT SOURCE_DIR LOADER PIXBUF_CHECK QUERY_LOADERS
#        MAKE_SAMPLE_DRAWING
set -uo pipefail
pict=$(realpath "$1")
make_quicktime=$(realpath "$2")
make_containers=$(realpath "${MAKE_MAC_CONTAINERS:?}")
source_dir=$(realpath "$3")
loader=$(realpath "$4")
pixbuf_check=$(realpath "$5")
query_loaders=$6
make_drawing=$(realpath "$7")
source "$source_dir/tests/cli/checks.sh"
source "$source_dir/tests/toolkits/make_pictures.sh"

"$query_loaders" "$loader" > loaders.cache
export GDK_PIXBUF_MODULE_FILE=$work/loaders.cache
# The shared-MIME entry, in a data directory of its own before the system's.
mkdir -p share/mime/packages
cp "$source_dir/host/gdk_pixbuf/pict-mime.xml" share/mime/packages/pictfilter.xml
update-mime-database share/mime
export XDG_DATA_DIRS=$work/share:/usr/share XDG_DATA_HOME=$work/no-home

for file in "${mac_readable[@]}"; do
  case $file in
    *.as | *.ad) ;;  # no MIME type says AppleSingle or AppleDouble holds a picture
    *) check "gdk-pixbuf reads $file as pict does" "$pixbuf_check" same "$file" "$file.png" ;;
  esac
done
cp painting.pntg unnamed-painting
check "a painting is image/x-macpaint by its bytes" \
  bash -c "'$pixbuf_check' type unnamed-painting | grep -qx image/x-macpaint"
cp photo.bin unnamed-macbinary
check "a PICT in MacBinary is image/x-pict by its bytes" \
  bash -c "'$pixbuf_check' type unnamed-macbinary | grep -qx image/x-pict"
check "gdk-pixbuf lists pict as writable" bash -c "'$pixbuf_check' formats | grep -qx 'pict writable'"
for name in "${readable[@]}"; do
  check "gdk-pixbuf reads $name as pict does" "$pixbuf_check" same "$name.pict" "$name.png"
done
while IFS=$'\t' read -r -u 3 picture message; do
  check "gdk-pixbuf refuses $picture with pict's message" \
    prints "$message" "$pixbuf_check" refuse "$picture"
done 3< refused.txt
check "the resolution is the pixbuf's x-dpi and y-dpi" \
  bash -c "'$pixbuf_check' info scan-300dpi.pict | grep -qx '.* 300 x 300 dpi'"

check "gdk_pixbuf_get_file_info tells the format and size" \
  prints "pict 320 x 200" "$pixbuf_check" fileinfo sample.pict
check "... of a QuickTime picture too" prints "pict 37 x 23" "$pixbuf_check" fileinfo quicktime-jpeg.pict

# By content alone, as a loader with no name chooses its module.
for name in sample bare-sample record-version1-bitmap bare-version1 quicktime-bare; do
  cp "$name.pict" "unnamed-$name"
  check "$name is image/x-pict by its bytes" \
    bash -c "'$pixbuf_check' type 'unnamed-$name' | grep -qx image/x-pict"
done
check "a PNG is still a PNG" bash -c "'$pixbuf_check' type rgb.png | grep -qx image/png"

# Saved by gdk-pixbuf, read back by pict: 8 bits with a palette up to 256
# colours, else 24.
for name in "${save_sources[@]}"; do
  depth=8
  [ "$name" = rgb ] && depth=24
  check "gdk-pixbuf saves $name" "$pixbuf_check" save "$name.png" "saved-$name.pict"
  check "... at $depth bits" bash -c "'$pict' info saved-$name.pict | grep -q ', $depth bits per pixel'"
  check "... with its pixels" bash -c "'$pict' convert saved-$name.pict saved-$name.png &&
    '$pixbuf_check' same saved-$name.png $name.png"
done
# The resolution a save is given (x-dpi and y-dpi, as the PNG saver takes
# them), else the pixbuf's own, into the picture's header.
check "gdk-pixbuf saves x-dpi and y-dpi" "$pixbuf_check" save rgb.png dpi.pict x-dpi=300 y-dpi=150
check "... into the picture" bash -c "'$pict' info dpi.pict | grep -q ', 300 x 150 dpi\$'"
check "... and one of them for both" "$pixbuf_check" save rgb.png dpi-one.pict x-dpi=200
check "... into the picture" bash -c "'$pict' info dpi-one.pict | grep -q ', 200 dpi\$'"
check "a loaded 300-dpi picture saves at 300 dpi" "$pixbuf_check" save scan-300dpi.pict rescan.pict
check "... into the picture" bash -c "'$pict' info rescan.pict | grep -q ', 300 dpi\$'"
check "a resolution of 0 is refused" prints "x-dpi must be a whole number of dots per inch" \
  bash -c "! '$pixbuf_check' save rgb.png zero.pict x-dpi=0"

convert rgb.png -alpha set -channel A -fx 'i/w' alpha.png
check "alpha is composited over white" bash -c "'$pixbuf_check' save alpha.png saved-alpha.pict &&
  '$pict' convert saved-alpha.pict saved-alpha.png && '$pict' convert alpha.png alpha-white.png &&
  '$pixbuf_check' same saved-alpha.png alpha-white.png"

# The thumbnailer, as file managers run it.
check "gdk-pixbuf-thumbnailer makes a PICT thumbnail" gdk-pixbuf-thumbnailer -s 128 sample.pict thumb.png
check "... 128 pixels wide" bash -c "'$pixbuf_check' info thumb.png | grep -q '^128 x 80,'"
check "... and of a version-1 picture without preamble or name" \
  gdk-pixbuf-thumbnailer -s 32 unnamed-bare-version1 thumb-v1.png
# A drawing is painted at the size asked for: a thumbnail of a drawing of
# 10000 x 10000 points passes the loader's limit of 64 Mi pixels, which the
# drawing at its own size does not.
large_drawing large.pict 10000
check "a large drawing at 128 x 128, by file and in increments" \
  prints "128 x 128, 128 x 128 in increments" "$pixbuf_check" atsize large.pict 128 128
check "... and by the thumbnailer" gdk-pixbuf-thumbnailer -s 128 large.pict thumb-large.png
check "... 128 pixels wide" bash -c "'$pixbuf_check' info thumb-large.png | grep -q '^128 x 128,'"
check "at its own size it is refused by the loader's limit" \
  prints "the picture of 10000 x 10000 pixels is larger than the PICT loader's limit of 67108864 pixels" \
  "$pixbuf_check" refuse large.pict
# So is one whose own canvas passes 32767 pixels a side and 1 GiB: the
# limits hold for the canvas painted.
drawing_of wide.pict -10000 -20000 10000 20000
check "a drawing of 40000 x 20000 points at 128 x 64, by file and in increments" \
  prints "128 x 64, 128 x 64 in increments" "$pixbuf_check" atsize wide.pict 128 64
check "... and by the thumbnailer" gdk-pixbuf-thumbnailer -s 128 wide.pict thumb-wide.png
check "... 128 pixels wide, its rectangle painted" bash -c \
  "'$pixbuf_check' info thumb-wide.png | grep -q '^128 x 64,' &&
   [ \"\$(convert thumb-wide.png -format '%[fx:mean < 0.05]' info:)\" = 1 ]"
check "... and whole it is refused by the loader's limit" \
  prints "the picture of 40000 x 20000 pixels is larger than the PICT loader's limit" \
  "$pixbuf_check" refuse wide.pict
check "... which PICT_PIXBUF_MAX_PIXELS sets" \
  prints "the picture of 320 x 200 pixels is larger than the PICT loader's limit of 1000 pixels" \
  env PICT_PIXBUF_MAX_PIXELS=1000 "$pixbuf_check" refuse sample.pict
check "... and for an image inside a picture" \
  prints "a QuickTime image of 2000 x 2000 pixels is larger than this program's limit of 100000 pixels" \
  env PICT_PIXBUF_MAX_PIXELS=100000 "$pixbuf_check" refuse claims-more.qt
# The limit holds for every image of the read: a drawing's pixel map of
# 3000 x 3000 is larger than its thumbnail.
"$make_drawing" map.pict --large-map 3000
check "... and for a pixel map inside a drawing drawn small" bash -c \
  "PICT_PIXBUF_MAX_PIXELS=1000000 '$pixbuf_check' atsize map.pict 64 64 | grep -q 'a pixel map larger than'"
check "... which under the limit draws" \
  prints "64 x 64, 64 x 64 in increments" env PICT_PIXBUF_MAX_PIXELS=10000000 "$pixbuf_check" atsize map.pict 64 64
cp "$source_dir/samples/sample-drawing.pict" drawing.pict
check "a small drawing is painted at the size asked for" \
  prints "64 x 39, 64 x 40 in increments" "$pixbuf_check" atsize drawing.pict 64 40

check "the thumbnailer entry names image/x-pict" \
  grep -qx 'MimeType=image/x-pict;image/pict;image/x-macpaint;' "$source_dir/host/gdk_pixbuf/pict.thumbnailer"
finish "gdk-pixbuf loader"
