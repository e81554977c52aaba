#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses it as its users would:
# the example host built with find_package(pictfilter) and with pkg-config
# and run on the sample, the installed pict run from another directory, the
# man page rendered and in step with --help; and, when the toolkit plugins
# are built, each found by its toolkit's own discovery only (a private
# loader cache for gdk-pixbuf, QT_PLUGIN_PATH, PYTHONPATH) and reading the
# sample, with the build tree out of reach.
# Drawings (SOURCE_DIR/samples/sample-drawing.pict) convert with the
# installed painter library and its text library alone.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR SAMPLE_PICT
#          [GDK_PIXBUF_LOADER_DIR QT_PLUGIN_DIR PYTHON_DIR QT_CHECK QUERY_LOADERS]
#        (the plugin directories relative to the prefix)
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
sample=$(realpath "$3")
plugins=$([ $# -ge 8 ] && echo yes || echo no)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/pict lib/libpictfilter.so.1.0.0 include/pictfilter/pictfilter.h \
  lib/pkgconfig/pictfilter.pc lib/cmake/pictfilter/pictfilterConfig.cmake \
  share/man/man1/pict.1 share/bash-completion/completions/pict share/doc/pictfilter/README.md; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
soname=$(objdump -p "$prefix/lib/libpictfilter.so.1.0.0" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libpictfilter.so.1 ] || fail "SONAME is '$soname'"

# The example, both ways.
expect_example() {
  "$1" "$sample" > "$work/example.txt" || fail "$2: the example failed"
  grep -q ': 320 x 200, 8 bits per pixel, image size 64000 bytes, Run Length' "$work/example.txt" \
    || fail "$2: fltInfo output"
  grep -q '^first row: #' "$work/example.txt" || fail "$2: first row"
  grep -q '^fltLoad: 1, 200 rows' "$work/example.txt" || fail "$2: fltLoad"
}
cmake -S "$source/examples" -B "$work/by-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/by-cmake" >/dev/null
expect_example "$work/by-cmake/print_picture" "find_package"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
libdir=$(pkg-config --variable=libdir pictfilter)
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror "$source/examples/print_picture.c" \
  $(pkg-config --cflags --libs pictfilter) -Wl,-rpath,"$libdir" -o "$work/by-pkg-config"
expect_example "$work/by-pkg-config" "pkg-config"
[ "$(pkg-config --modversion pictfilter)" = "$("$prefix/bin/pict" --version | cut -d' ' -f2)" ] \
  || fail "the package and pict disagree on the version"

# The installed pict, from another directory, finds the installed module.
mkdir "$work/elsewhere"
"$build/bin/make_sample_drawing" "$work/elsewhere/shapes.pict" --operations 4
(cd "$work/elsewhere" && "$prefix/bin/pict" info "$sample" > info.txt) || fail "installed pict info"
grep -q '320 x 200, 8 bits per pixel' "$work/elsewhere/info.txt" || fail "installed pict info output"
(cd "$work/elsewhere" && "$prefix/bin/pict" convert "$sample" sample.png) || fail "installed pict convert"
mv "$build/lib" "$build/lib.away"
trap 'mv "$build/lib.away" "$build/lib" 2>/dev/null || true; rm -rf "$work"' EXIT
(cd "$work/elsewhere" && "$prefix/bin/pict" info "$sample" >/dev/null) \
  || fail "installed pict needs the build tree"
# Drawings are painted by the library pict loads from the installed tree
# when a picture is one; pict itself links none of Cairo, Pango or fontconfig.
# Their text is the library beside it, which alone links Pango.
for library in libpictdrawing.so libpicttext.so; do
  [ -e "$prefix/lib/pict/drawing/$library" ] || fail "lib/pict/drawing/$library is not installed"
done
! ldd "$prefix/bin/pict" | grep -E 'cairo|pango|fontconfig' || fail "pict links the painter's libraries"
! ldd "$prefix/lib/pict/drawing/libpictdrawing.so" | grep -E 'pango|harfbuzz|glib' \
  || fail "the painter links the text's libraries"
(cd "$work/elsewhere" && "$prefix/bin/pict" convert --force "$source/samples/sample-drawing.pict" \
  drawing.ppm && "$prefix/bin/pict" convert --force "$source/samples/sample-drawing.pict" \
  drawing.svg) || fail "installed pict converts a drawing"
[ -s "$work/elsewhere/drawing.ppm" ] && grep -q '<svg' "$work/elsewhere/drawing.svg" \
  || fail "installed pict's drawing outputs"
# Without the painter library pictures of pixel maps still convert, and a
# drawing is refused with the reason.
mv "$prefix/lib/pict/drawing/libpictdrawing.so" "$work/libpictdrawing.so"
(cd "$work/elsewhere" && "$prefix/bin/pict" convert --force "$sample" sample.ppm) \
  || fail "installed pict without the painter library converts pixel maps"
if (cd "$work/elsewhere" && "$prefix/bin/pict" convert --force \
  "$source/samples/sample-drawing.pict" drawing.ppm 2> missing.txt); then
  fail "installed pict without the painter library converts a drawing"
fi
grep -q 'the drawing library cannot be loaded' "$work/elsewhere/missing.txt" \
  || fail "installed pict without the painter library: $(cat "$work/elsewhere/missing.txt")"
mv "$work/libpictdrawing.so" "$prefix/lib/pict/drawing/libpictdrawing.so"
# Without the text library a drawing of shapes is still painted, and one
# with text is refused with the reason.
mv "$prefix/lib/pict/drawing/libpicttext.so" "$work/libpicttext.so"
(cd "$work/elsewhere" && "$prefix/bin/pict" convert --force shapes.pict shapes.png \
  && "$prefix/bin/pict" convert --force shapes.pict shapes.svg) \
  || fail "installed pict without the text library converts a drawing of shapes"
if (cd "$work/elsewhere" && "$prefix/bin/pict" convert --force \
  "$source/samples/sample-drawing.pict" drawing.ppm 2> missing.txt); then
  fail "installed pict without the text library converts a drawing with text"
fi
grep -q 'the text library cannot be loaded: it is not installed' "$work/elsewhere/missing.txt" \
  || fail "installed pict without the text library: $(cat "$work/elsewhere/missing.txt")"
mv "$work/libpicttext.so" "$prefix/lib/pict/drawing/libpicttext.so"
if [ "$plugins" = yes ]; then
  loaders=$prefix/$4 qt_plugins=$prefix/$5 python_dir=$prefix/$6 qt_check=$7 query_loaders=$8
  for file in "$loaders/libpixbufloader-pict.so" "$qt_plugins/libqpict.so" \
    "$python_dir/pictfilter/pillow.py" "$python_dir/pictfilter/libpictfilter-python.so" \
    "$prefix/lib/libpictkernel.so.1" "$prefix/share/mime/packages/pictfilter.xml" \
    "$prefix/share/thumbnailers/pict.thumbnailer"; do
    [ -e "$file" ] || fail "${file#"$prefix/"} is not installed"
  done
  cd "$work/elsewhere"
  "$query_loaders" "$loaders/libpixbufloader-pict.so" > loaders.cache
  GDK_PIXBUF_MODULE_FILE=$PWD/loaders.cache gdk-pixbuf-thumbnailer -s 64 "$sample" thumb.png \
    || fail "the installed gdk-pixbuf loader"
  [ -s thumb.png ] || fail "no thumbnail"
  QT_PLUGIN_PATH=$(dirname "$qt_plugins") "$qt_check" info "$sample" | grep -q '^320 x 200,' \
    || fail "the installed Qt plugin"
  PYTHONPATH=$python_dir /usr/bin/python3 -c 'import sys
from PIL import Image
import pictfilter.pillow
im = Image.open(sys.argv[1])
im.load()
assert im.size == (320, 200) and im.mode == "P", (im.size, im.mode)' "$sample" \
    || fail "the installed Python package"
  cd - >/dev/null
fi
mv "$build/lib.away" "$build/lib"

# The man page renders and names every option --help names.
MANPAGER=cat MANWIDTH=80 man -l "$prefix/share/man/man1/pict.1" > "$work/man.txt" 2>/dev/null \
  || fail "man -l"
grep -q 'pict - read, write and convert PICT' "$work/man.txt" || fail "man page NAME"
for option in $("$prefix/bin/pict" --help | sed "/^examples:/,\$d" | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
  grep -q -- "$option" "$work/man.txt" || fail "the man page lacks $option"
done
echo "installed tree, example host (find_package and pkg-config), pict, man page" \
  "$([ "$plugins" = yes ] && echo "and the toolkit plugins"): all good"
