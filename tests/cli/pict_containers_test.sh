#!/usr/bin/env bash
# Mac containers and MacPaint through pict, made by the tests' builder:
# info lists a container's pictures, convert gives each picture the pixels
# of the picture it holds (into a directory, under names of the container,
# id and name), a folder walk finds them by content (AppleDouble's "._"
# files included), damaged containers are refused with one line and
# nothing written. Usage: pict_containers_test.sh PICT MAKE_MAC_CONTAINERS
set -uo pipefail
pict=$(realpath "$1")
make_containers=$(realpath "$2")
source "$(dirname "$0")/checks.sh"
"$make_containers" mac || exit 1
cd mac || exit 1

# same_pixels A B: both converted to PPM give the same bytes.
same_pixels() {
  "$pict" convert --force "$1" "$work/a.ppm" && "$pict" convert --force "$2" "$work/b.ppm" &&
    cmp -s "$work/a.ppm" "$work/b.ppm"
}

# info: a line per picture, labelled; what else the fork holds.
"$pict" info game.rsrc > info.txt
check "info lists each picture of a resource fork" test "$(grep -c '^game.rsrc: PICT ' info.txt)" -eq 3
check "... by id and name, with its size and depth" \
  grep -qx 'game.rsrc: PICT 128 "Title", 5 x 3, 8 bits per pixel, .*' info.txt
check "... an unnamed one by id" grep -q '^game.rsrc: PICT -4064, 19 x 2, 1 bit per pixel' info.txt
check "... and counts the other resources" \
  grep -qx 'game.rsrc: a resource fork holding 3 pictures and 2 other resources' info.txt
check "... no picture there says it lacks a preamble" bash -c "! grep -q preamble info.txt"
check "info --json: an array of the pictures" bash -c \
  "'$pict' info --json game.rsrc | jq -e 'length == 3 and .[1].picture == \"PICT -4064\" and
     .[0].container == \"resource fork\" and .[0].otherResources == 2 and .[2].bitsPerPixel == 24' > /dev/null"
check "MacBinary III: the data fork, then the resources" bash -c \
  "'$pict' info photo3.bin | head -1 | grep -qx 'photo3.bin: data fork, 3 x 6, 24 bits per pixel, .*'"
check "a painting is 576 x 720 at 1 bit" \
  bash -c "'$pict' info painting.pntg | grep -q '^painting.pntg: 576 x 720, 1 bit per pixel, .*MacPaint'"
check "... and in JSON is of kind macpaint" \
  bash -c "'$pict' info --json painting.bin | jq -e '.[0].kind == \"macpaint\"' > /dev/null"

# Single pictures convert like picture files, to named outputs.
check "MacBinary II data fork" same_pixels photo.bin picture-1.pict
check "MacBinary III: the data fork, beside the fork's pictures" same_pixels photo3.bin picture-3.pict
check "AppleSingle data fork" same_pixels photo.as picture-2.pict
check "a resource fork of one picture" same_pixels one.rsrc picture-2.pict
check "a painting" same_pixels painting.pntg painting.pict
check "a painting in MacBinary" same_pixels painting.bin painting.pict
"$pict" convert painting.bin painting-again.pict
check "a painting to PICT is a 1-bit picture" \
  bash -c "'$pict' info painting-again.pict | grep -q ', 1 bit per pixel'"
check "... of its pixels" same_pixels painting-again.pict painting.pict
for format in png tiff pgm jpeg; do
  check "a painting to $format" "$pict" convert --force painting.pntg "painting.$format"
done

# Many pictures: one output each, into a directory.
"$pict" convert game.rsrc out/ 2> many.err
check "a container into a directory" test $? -eq 0
check "... one PNG per picture, named by container, id and name" test -s out/game-128-Title.png -a \
  -s out/game--4064.png -a -s out/game-32000-Chart_Q3_Q4.png
for n in 1 2 3; do
  name=$(ls out | sed -n "${n}p")
  case $name in
    *128-Title*) want=picture-1.pict ;;
    *-4064*) want=picture-2.pict ;;
    *) want=picture-3.pict ;;
  esac
  check "... $name has its picture's pixels" same_pixels "out/$name" "$want"
done
"$pict" convert game.rsrc game.png 2> one.err
check "many pictures to one file is refused" test $? -eq 1
check "... saying why" grep -q 'holding 3 pictures' one.err
check "... writing nothing" test ! -e game.png
check "--to and -o: AppleDouble's pictures" "$pict" convert --to pict -o out-ad __MACOSX/._game
check "... named after the file it belongs to" test -s out-ad/game-128-Title.pict
check "... with its pixels" same_pixels out-ad/game-32000-Chart_Q3_Q4.pict picture-3.pict

# A folder walk: by content, "._" files in "__MACOSX" included; the report
# names each picture by container and id.
mkdir walk walk/__MACOSX walk/.hidden
cp game.rsrc painting.pntg photo.bin walk/
cp __MACOSX/._game walk/__MACOSX/._game
cp __MACOSX/._game walk/._photo.bin
printf 'not a fork' > walk/__MACOSX/._notes.txt
cp game.rsrc walk/.hidden/
"$pict" convert --to png -o walked --report walk.jsonl walk 2> walk.err
check "the walk converts every picture" test $? -eq 0
check "... in containers and paintings" test -s walked/game-128-Title.png -a \
  -s walked/painting.png -a -s walked/photo.bin.png -a -s walked/__MACOSX/game--4064.png
check "... and AppleDouble beside its file" test -s walked/photo-32000-Chart_Q3_Q4.png
check "... leaving hidden files that hold no pictures, and hidden folders" \
  test "$(find walked -type f | wc -l)" -eq 11
check "... the report names each picture" \
  bash -c "jq -e -s 'map(select(.picture == \"PICT -4064\")) | length == 3' walk.jsonl > /dev/null"

# In a walk, a fork holding no picture is passed over as no picture; a
# damaged container fails.
mkdir walk2
cp none.rsrc damaged-crc.bin photo.bin walk2/
"$pict" convert --to png -o walked2 --report walk2.jsonl walk2 2> walk2.err
check "a walk with a damaged container fails" test $? -eq 1
# reports FILTER FILE: the report's lines, as an array, pass the jq filter.
reports() { jq -e -s "$1" "$2" > /dev/null; }
check "... the damaged one reported failed" reports \
  'map(select(.status == "failed")) | length == 1 and (.[0].input | endswith("damaged-crc.bin"))' \
  walk2.jsonl
check "... the fork of no pictures skipped" reports \
  'map(select(.status == "skipped" and (.input | endswith("none.rsrc")))) | length == 1' walk2.jsonl
check "... and the picture converted" test -s walked2/photo.bin.png

# Damaged containers: one line, nothing written.
for damaged in damaged-crc.bin damaged-map.bin damaged-loop.rsrc damaged-length.bin; do
  "$pict" convert "$damaged" "$damaged.png" 2> damaged.err
  check "$damaged is refused" test $? -eq 1
  check "... with one line" test "$(wc -l < damaged.err)" -eq 1
  check "... naming the damage" grep -q "CRC\|past the end\|outside the map" damaged.err
  check "... writing nothing" test ! -e "$damaged.png"
  check "... info refuses it too" bash -c "! '$pict' info '$damaged' 2>/dev/null"
done

finish container
