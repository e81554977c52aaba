#!/usr/bin/env bash
# The formats pict reads besides PICT, PNG and PNM: JPEG, TIFF, GIF and BMP
# into PICT, checked against ImageMagick's decode of the same file; TIFF and
# JPEG written; alpha composited over the background; damaged files; formats
# named but not read. Usage: pict_formats_test.sh PICT
set -uo pipefail
pict=$(realpath "$1")
source "$(dirname "$0")/checks.sh"
# decodes_like FILE TOLERANCE [IM OPTIONS...]: FILE converted to PICT by
# pict, and back to PPM, has ImageMagick's pixels within TOLERANCE (0 to
# 255) per sample.
decodes_like() {
  local file=$1 tolerance=$2
  shift 2
  "$pict" convert --force "$file" "$file.pict" 2>/dev/null || return 1
  "$pict" convert --force "$file.pict" "$file.ppm" || return 1
  convert "$file" "$@" -depth 8 ppm:expected.ppm || return 1
  local error
  error=$(compare -metric PAE expected.ppm "$file.ppm" null: 2>&1 | cut -d' ' -f1)
  [ "$error" -le $((tolerance * 257)) ] || { echo "  $file: peak error $error"; return 1; }
}
depth_of() { "$pict" info "$1" | sed 's/.*, \([0-9]*\) bits per pixel.*/\1/'; }

convert -size 37x23 plasma:fractal -seed 5 source.ppm
convert source.ppm -depth 8 source8.ppm
convert source.ppm -quality 90 photo.jpg
convert source.ppm -colorspace Gray grey.jpg
convert source.ppm -colorspace CMYK cmyk.jpg
check "JPEG colour" decodes_like photo.jpg 0
check "JPEG grey" decodes_like grey.jpg 0
check "... at 8 bits with a grey table" test "$(depth_of grey.jpg.pict)" = 8
check "JPEG CMYK" decodes_like cmyk.jpg 1
head -c 700 photo.jpg > cut.jpg
"$pict" convert cut.jpg cut.pict 2>err.txt
check "a cut JPEG fails" test $? -eq 1
check "... saying so" grep -q 'cut.jpg: damaged JPEG file (' err.txt
check "... and writes nothing" test ! -e cut.pict

# TIFF: strips, tiles, compressions, 8 and 16 bits, grey, palette, CMYK,
# alpha.
convert source8.ppm plain.tif
convert source8.ppm -compress lzw -define tiff:rows-per-strip=5 strips.tif
convert source8.ppm -compress zip -define tiff:tile-geometry=16x16 tiled.tif
convert source8.ppm -compress jpeg jpeg.tif
convert source8.ppm -depth 16 deep.tif
convert source8.ppm -colorspace Gray grey.tif
convert source8.ppm -monochrome bilevel.tif
convert source8.ppm -colors 50 -type Palette palette.tif
convert source8.ppm -colorspace CMYK cmyk.tif
convert source8.ppm -alpha set -channel A -evaluate set 50% +channel alpha.tif
for tif in plain strips tiled jpeg deep grey bilevel palette; do
  check "TIFF $tif" decodes_like $tif.tif 0
done
check "TIFF CMYK" decodes_like cmyk.tif 1
check "TIFF alpha over white" decodes_like alpha.tif 1 -background white -flatten
check "... grey TIFF at 8 bits" test "$(depth_of grey.tif.pict)" = 8
check "... palette TIFF at 8 bits" test "$(depth_of palette.tif.pict)" = 8
head -c 2000 strips.tif > cut.tif
"$pict" convert cut.tif cut.pict 2>err.txt
check "a cut TIFF fails" test $? -eq 1
check "... saying so" grep -q 'cut.tif: damaged TIFF file (' err.txt
check "... and writes nothing" test ! -e cut.pict

# TIFF and JPEG written: lossless TIFF at every model, JPEG near.
convert source8.ppm -colors 2 two.png
convert source8.ppm -colors 14 fourteen.png
convert source8.ppm -colorspace Gray -depth 8 grey.pgm
for input in source8.ppm two.png fourteen.png grey.pgm; do
  "$pict" convert --force "$input" "$input.pict"
  "$pict" convert --force "$input.pict" "$input.tif"
  convert "$input" -depth 8 ppm:expected.ppm
  convert "$input.tif" -depth 8 ppm:written.ppm
  check "TIFF out of $input" test "$(compare -metric AE expected.ppm written.ppm null: 2>&1)" = 0
done
check "... palette kept at 1 bit" test "$(identify -format %z two.png.tif)" = 1
check "... at 4 bits" test "$(identify -format %z fourteen.png.tif)" = 4
check "... deflate-compressed" test "$(identify -format %C source8.ppm.tif)" = Zip
"$pict" convert --force source8.ppm.pict photo-out.jpg
check "JPEG out" test "$(identify -format %m photo-out.jpg)" = JPEG
# Root-mean-square error as a fraction of full scale: no more than 5 % above
# ImageMagick's own JPEG at the same quality.
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
convert source8.ppm -quality 90 reference.jpg
error=$(rmse source8.ppm photo-out.jpg)
reference=$(rmse source8.ppm reference.jpg)
check "... near the picture (RMSE $error, ImageMagick's $reference)" \
  test "$(echo "$error <= $reference * 1.05" | bc -l)" = 1
"$pict" convert --force --quality 30 source8.ppm.pict low.jpg
check "--quality" test "$(stat -c %s low.jpg)" -lt "$(stat -c %s photo-out.jpg)"
check "... its quality" test "$(identify -format %Q low.jpg)" = 30
"$pict" convert --force --to jpeg grey.pgm.pict - > grey-out.jpg
check "grey JPEG" test "$(identify -format %[channels] grey-out.jpg)" = gray
"$pict" convert --quality 0 source8.ppm.pict x.jpg 2>/dev/null
check "--quality 0 is a usage error" test $? -eq 2

convert source.ppm -colors 60 palette.gif
convert source.ppm -colors 14 few.gif
check "GIF" decodes_like palette.gif 0
check "... its palette kept" test "$(depth_of palette.gif.pict)" = 8
check "GIF of 14 colours" decodes_like few.gif 0
check "... at 4 bits" test "$(depth_of few.gif.pict)" = 4
corner=$(convert source.ppm -format '%[pixel:p{0,0}]' info:)
convert source.ppm -transparent "$corner" -colors 30 transparent.gif
check "GIF transparency over white" decodes_like transparent.gif 0 -background white -flatten

convert source.ppm -colors 2 -type Palette BMP3:bits1.bmp
convert source.ppm -colors 12 -type Palette BMP3:bits4.bmp
convert source.ppm -colors 200 -type Palette BMP3:bits8.bmp
convert source.ppm BMP3:bits24.bmp
convert source.ppm -compress RLE -colors 200 -type Palette BMP3:rle8.bmp
convert source.ppm -compress RLE -colors 16 -type Palette BMP3:rle4.bmp
convert source.ppm -alpha set -channel A -evaluate set 40% +channel BMP:alpha32.bmp
for bmp in bits1 bits4 bits8 bits24 rle8 rle4; do check "BMP $bmp" decodes_like $bmp.bmp 0; done
check "BMP RLE8 is compressed" test "$(od -An -tu4 -j30 -N4 rle8.bmp | tr -d ' ')" = 1
# RLE4 (ImageMagick writes 16 colours as RLE8): 4 x 2, bottom row a run of
# 1, 2, 1, 2; top row the literal 3, 4, 5, 6.
{
  printf 'BM\x80\0\0\0\0\0\0\0\x76\0\0\0'
  printf '\x28\0\0\0\x04\0\0\0\x02\0\0\0\x01\0\x04\0\x02\0\0\0\x0a\0\0\0'
  printf '\0\0\0\0\0\0\0\0\x10\0\0\0\0\0\0\0'
  for i in $(seq 0 15); do printf "\\x$(printf %02x $((i * 16)))\\x$(printf %02x $((i * 8)))\\x$(printf %02x $((255 - i * 4)))\\0"; done
  printf '\x04\x12\x00\x00\x00\x04\x34\x56\x00\x01'
} > rle4.bmp
check "BMP RLE4" decodes_like rle4.bmp 0
check "BMP 32 bits with alpha over white" decodes_like alpha32.bmp 1 -background white -flatten
# Top-down: the same rows under a negative height are the picture upside down.
cp bits24.bmp topdown.bmp
printf "\\x$(printf %02x $((256 - 23)))\\xff\\xff\\xff" | dd of=topdown.bmp bs=1 seek=22 conv=notrunc 2>/dev/null
"$pict" convert topdown.bmp topdown.pict && "$pict" convert topdown.pict topdown.ppm
convert bits24.bmp -flip -depth 8 ppm:flipped.ppm
check "BMP top-down" cmp -s flipped.ppm topdown.ppm

# PNG input inflated by ISA-L (palettes at 1, 2, 4 and 8 bits, 8-bit grey
# and colour) with every row filter and odd widths, and by libpng (grey at 2
# bits, 16-bit colour, interlaced).
streamed=0
for width in 1 9 31; do
  convert source8.ppm -resize "${width}x23!" -depth 8 "wide$width.ppm"
  for kind in p2 p4 p16 p256 grey rgb grey2 rgb16 interlaced; do
    case $kind in
      p2) options=(-colors 2 -type Palette -define png:bit-depth=1) ;;
      p4) options=(-colors 4 -type Palette -define png:bit-depth=2) ;;
      p16) options=(-colors 16 -type Palette -define png:bit-depth=4) ;;
      p256) options=(-colors 200 -type Palette) ;;
      grey) options=(-colorspace Gray -define png:color-type=0) ;;
      rgb) options=(-define png:color-type=2) ;;
      grey2) options=(-colorspace Gray -depth 2 -define png:color-type=0 -define png:bit-depth=2) ;;
      rgb16) options=(-depth 16 -define png:color-type=2) ;;
      interlaced) options=(-interlace PNG -define png:color-type=2) ;;
    esac
    filters=(0 1 2 3 4 5)
    [[ $kind == p* || $kind == *[0-9d] ]] && filters=(0 4)
    for filter in "${filters[@]}"; do
      png=$kind-$width-$filter.png
      convert "wide$width.ppm" "${options[@]}" -define png:compression-filter=$filter "$png"
      convert "$png" -depth 8 ppm:expected.ppm
      "$pict" convert --force "$png" "$png.pict" 2>/dev/null &&
        "$pict" convert --force "$png.pict" "$png.ppm" &&
        test "$(compare -metric AE expected.ppm "$png.ppm" null: 2>&1)" = 0 ||
        { echo "  $png"; streamed=$((streamed + 1)); }
    done
  done
done
check "PNG input by ISA-L and libpng" test "$streamed" -eq 0
convert source8.ppm -colors 200 -type Palette whole.png
head -c $(($(stat -c %s whole.png) / 2)) whole.png > cut-whole.png
"$pict" convert cut-whole.png cut-whole.pict 2>err.txt
check "a cut PNG inflated by ISA-L: damaged PNG file" grep -q 'cut-whole.png: damaged PNG file (' err.txt

convert source.ppm -alpha set -channel A -evaluate set 50% +channel half.png
check "PNG alpha over white" decodes_like half.png 1 -background white -flatten
"$pict" convert --force half.png half.pict 2>err.txt
check "... said once" test "$(grep -c 'half.png: alpha composited over #ffffff' err.txt)" -eq 1
"$pict" convert --force --background 102030 half.png dark.pict 2>/dev/null
"$pict" convert --force dark.pict dark.ppm
convert half.png -background '#102030' -flatten -depth 8 ppm:dark-expected.ppm
check "--background" test "$(compare -metric PAE dark-expected.ppm dark.ppm null: 2>&1 | cut -d' ' -f1)" -le 257
head -c 300 half.png > cut.png
"$pict" convert cut.png cut.pict 2>err.txt
check "a cut PNG: damaged PNG file" grep -q 'cut.png: damaged PNG file (' err.txt

# Formats named by their signature, not read; writing what pict does not write.
printf 'RIFF\0\0\0\0WEBPVP8 ' > image.webp
printf '8BPS\0\1' > scan.psd
for file in image.webp scan.psd; do
  "$pict" convert "$file" out.png 2>err.txt
  check "$file: exit status 1" test $? -eq 1
done
"$pict" convert image.webp out.png 2>err.txt
check "WebP named" grep -q 'image.webp: a WebP image; pict reads PICT, PNG, JPEG, TIFF, GIF, BMP, PPM and PGM' err.txt
"$pict" convert scan.psd out.png 2>err.txt
check "Photoshop named" grep -q 'scan.psd: a Photoshop document; pict reads' err.txt
"$pict" convert photo.jpg out.bmp 2>/dev/null
check "BMP output is a usage error" test $? -eq 2
"$pict" convert --to gif photo.jpg - >/dev/null 2>&1
check "--to gif is a usage error" test $? -eq 2

finish format
