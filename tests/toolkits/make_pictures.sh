# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by the toolkit tests, in their scratch directory: pictures of every
# kind pict reads, each NAME.pict with NAME.png from `pict convert`, listed
# in $readable; pictures pict refuses, with its message, in refused.txt
# ("NAME.pict<TAB>message"); images to save from in $save_sources; Mac files
# of one picture (MacBinary, AppleSingle, AppleDouble, MacPaint paintings),
# each FILE with FILE.png, in $mac_readable.
# Needs $pict, $make_quicktime, $make_containers, $source_dir.
convert -size 61x17 plasma:fractal -seed 1 rgb.png 2>/dev/null || convert -size 61x17 gradient:red-blue rgb.png
convert rgb.png -colors 2 -type Palette pal2.png
convert rgb.png -colors 16 -type Palette pal16.png
convert rgb.png -colors 200 -type Palette pal256.png
convert rgb.png -colorspace Gray -depth 8 gray.png
for name in pal2 pal16 pal256 gray rgb; do "$pict" convert "$name.png" "module-$name.pict"; done
convert rgb.png -alpha set -channel A -evaluate set 100% PICT:magick-32.pict
convert rgb.png -type TrueColor PICT:magick-24.pict
convert rgb.png -colors 50 -type Palette PICT:magick-8.pict
cp "$source_dir/samples/sample.pict" sample.pict
cp "$source_dir/tests/fixtures/scan-300dpi.pict" scan-300dpi.pict
for fixture in "$source_dir"/tests/fixtures/earlier_writer/*.pict; do
  cp "$fixture" "earlier-$(basename "$fixture")"
done
# The pixel-data records of the fuzzer's seeds (each with three option
# bytes after it): version 1, regions, 16 and 32 bits, scaled, tiled.
for seed in "$source_dir"/fuzz/corpus/fuzz_load/record-*; do
  head -c -3 "$seed" > "$(basename "$seed").pict"
done
# Drawings wider than Cairo's surfaces, once a crash in every host: a bit
# map 40000 pixels wide, its row present (drawn), and a pixel pattern as
# wide (refused).
for shape in wide-bit-map-40000 wide-pixel-pattern-40000; do
  { head -c 512 /dev/zero; cat "$source_dir/fuzz/regressions/fuzz_drawing/$shape"; } > "$shape.pict"
done
# QuickTime images.
convert -size 37x23 plasma:fractal -seed 7 -depth 8 qt.ppm
convert qt.ppm -quality 85 qt.jpg
convert qt.ppm qt-image.png
convert qt.ppm rgb:qt.rgb
convert qt.ppm -colorspace Gray -depth 8 qt-gray.jpg
"$make_quicktime" quicktime-jpeg.pict 37 23 jpeg:24:0:0:37:23:qt.jpg
"$make_quicktime" quicktime-png.pict 37 23 png:24:0:0:37:23:qt-image.png
"$make_quicktime" quicktime-gray.pict 37 23 jpeg:40:0:0:37:23:qt-gray.jpg
"$make_quicktime" quicktime-raw16.pict 37 23 "raw :16:0:0:37:23:qt.rgb"
"$make_quicktime" quicktime-bare.pict 37 23 --no-preamble jpeg:24:0:0:37:23:qt.jpg
# A codec of the video codec adapter (component video, any bytes decode),
# and a QuickTime image file, named as a PICT: read by content.
head -c $((38 * 23 * 2)) /dev/urandom > qt.yuv2
"$make_quicktime" quicktime-yuv2.pict 38 23 yuv2:16:0:0:38:23:qt.yuv2
"$make_quicktime" quicktime-file.pict 37 23 --qtif png:24:0:0:37:23:qt-image.png
# Without the preamble.
tail -c +513 sample.pict > bare-sample.pict
tail -c +513 module-rgb.pict > bare-rgb.pict
tail -c +513 record-version1-bitmap.pict > bare-version1.pict
# Refused: cut short in the pixel data, and a QuickTime image of a codec
# no one has.
head -c 2000 sample.pict > damaged-cut.pict
"$make_quicktime" quicktime-unknown.pict 37 23 "zzzz:24:0:0:37:23:qt.rgb"

# An image that claims more pixels than its picture's frame shows (2000 x
# 2000 in 37 x 23), for the toolkits' limits; not among the pictures every
# toolkit reads.
"$make_quicktime" claims-more.qt 37 23 jpeg:24:0:0:2000:2000:qt.jpg

readable=()
: > refused.txt
for picture in *.pict; do
  name=${picture%.pict}
  if "$pict" convert --force "$picture" "$name.png" 2> err.txt; then
    readable+=("$name")
  else
    printf '%s\t%s\n' "$picture" "$(sed -n "s/^pict: [^:]*: //p" err.txt | head -1)" >> refused.txt
  fi
done
save_sources=(pal16 pal256 gray rgb)

# Mac files of one picture, made by the tests' builder: FILE with the
# picture it holds.
"$make_containers" mac
mac_readable=()
for pair in photo.bin:picture-1 photo.as:picture-2 photo.ad:picture-3 painting.pntg:painting \
  painting.bin:painting; do
  file=${pair%%:*}
  cp "mac/$file" "$file"
  "$pict" convert --force "mac/${pair#*:}.pict" "$file.png" && mac_readable+=("$file")
done

# prints TEXT COMMAND...: the command succeeds and its output holds TEXT.
prints() {
  local text=$1
  shift
  "$@" > out.txt || { echo "  failed: $*"; cat out.txt; return 1; }
  grep -qF -- "$text" out.txt || { echo "  the output of $* lacks '$text':"; cat out.txt; return 1; }
}

# drawing_of FILE TOP LEFT BOTTOM RIGHT: a version-1 drawing of that frame
# (signed 16-bit points) that paints one rectangle 16 points inside it: a
# few hundred bytes whose canvas at its own size may be huge.
drawing_of() {
  local file=$1 words="" inner=""
  shift
  local top=$1 left=$2 bottom=$3 right=$4
  for value in "$top" "$left" "$bottom" "$right"; do
    words+=$(printf '%04x' $((value & 0xFFFF)))
  done
  for value in $((top + 16)) $((left + 16)) "$bottom" "$right"; do
    inner+=$(printf '%04x' $((value & 0xFFFF)))
  done
  hex() { sed 's/\(..\)/\\x\1/g' <<< "$1"; }
  { head -c 512 /dev/zero
    printf "\\x00\\x00$(hex "$words")\\x11\\x01\\x31$(hex "$inner")\\xff"
  } > "$file"
}

# large_drawing FILE SIDE: a drawing of SIDE x SIDE points (up to 32767).
large_drawing() {
  drawing_of "$1" 0 0 "$2" "$2"
}
