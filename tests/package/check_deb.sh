#!/usr/bin/env bash
# The Debian packages as a user meets them: their control fields, their files
# unpacked together in a scratch root, pict converting the sample there, and
# lintian where it is installed. With QT_CHECK (the build's tests/toolkits
# program), the toolkit plugins' packages too, each plugin found in the
# unpacked root by its toolkit's own discovery: a private loader cache for
# gdk-pixbuf, QT_PLUGIN_PATH, PYTHONPATH; then all of them on a fresh
# Debian 12 where one can be made (check_fresh_debian.sh).
# Usage: check_deb.sh DIRECTORY_OF_THE_DEBS SAMPLE_PICT [QT_CHECK]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
debs=$(realpath "$1")
sample=$(realpath "$2")
qt_check=
if [ $# -ge 3 ]; then qt_check=$(realpath "$3"); fi
packages=(pict libpictfilter1 libpictfilter-dev pictfilter-quicktime-codecs)
if [ -n "$qt_check" ]; then
  packages+=(libpictkernel1 gdk-pixbuf-loader-pict qt6-image-formats-plugin-pict python3-pictfilter)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

for package in "${packages[@]}"; do
  deb=$(ls "$debs/${package}_"*_amd64.deb 2>/dev/null | head -1)
  [ -n "$deb" ] || fail "no $package package"
  dpkg-deb -I "$deb" > "$work/$package.control"
  echo "$(basename "$deb"):"
  sed -n 's/^ \(Package\|Version\|Architecture\|Section\|Depends\): /  \1: /p' "$work/$package.control"
  dpkg -x "$deb" "$work/root"
  if command -v lintian >/dev/null; then
    lintian "$deb" 2>&1 | grep -v 'running with root privileges' > "$work/lintian.txt" || true
    [ ! -s "$work/lintian.txt" ] || { cat "$work/lintian.txt"; fail "lintian on $package"; }
  fi
done
grep -q '^ Depends: libpictfilter1 (= .*libc6.*libpng' "$work/pict.control" \
  || fail "pict's dependencies"
# The painter and text libraries pict loads for drawings bring their libraries into
# pict's dependencies.
grep -E -q '^ Depends: .*libcairo2.*' "$work/pict.control" && grep -E -q '^ Depends: .*libpango' \
  "$work/pict.control" || fail "pict's dependencies lack the painter's libraries"
# depends_on PACKAGE NAME...: the package depends on each of the names.
depends_on() {
  local line
  line=$(grep '^ Depends: ' "$work/$1.control")
  for name in "${@:2}"; do
    [[ "$line" == *" $name"[\ ,]* || "$line" == *" $name" ]] || fail "$1 does not depend on $name"
  done
}
# The fonts the painter draws text with, wherever the painter is.
fonts=(fonts-urw-base35 fonts-dejavu-core)
depends_on pict "${fonts[@]}"
grep -q '^ Depends: libpictfilter1 (= ' "$work/libpictfilter-dev.control" \
  || fail "libpictfilter-dev's dependencies"
grep -q '^ Depends: libc6' "$work/libpictfilter1.control" || fail "libpictfilter1's dependencies"

for file in usr/bin/pict usr/lib/pict/drawing/libpictdrawing.so \
  usr/lib/pict/drawing/libpicttext.so usr/lib/libpictfilter.so.1 \
  usr/lib/libpictfilter.so \
  usr/include/pictfilter/pictfilter.h usr/lib/pkgconfig/pictfilter.pc \
  usr/share/man/man1/pict.1.gz usr/share/doc/pict/copyright \
  usr/share/doc/libpictfilter-dev/README usr/share/doc/libpictfilter-dev/examples/print_picture.c \
  usr/share/doc/libpictfilter-dev/examples/CMakeLists.txt; do
  [ -e "$work/root/$file" ] || fail "$file is not in the packages"
done
# pkg-config's directories under ${prefix}, the packages' /usr.
grep -qx 'prefix=/usr' "$work/root/usr/lib/pkgconfig/pictfilter.pc" &&
  grep -qx 'includedir=${prefix}/include' "$work/root/usr/lib/pkgconfig/pictfilter.pc" ||
  fail "pictfilter.pc's prefix"
# The painter and its text are modules loaded by their paths, in a
# directory of their own: no SONAME, which only libraries others link carry.
for module in libpictdrawing.so libpicttext.so; do
  ! objdump -p "$work/root/usr/lib/pict/drawing/$module" | grep -q SONAME ||
    fail "$module has a SONAME"
done
# Pango comes with the text alone, which the painter loads for text.
! objdump -p "$work/root/usr/lib/pict/drawing/libpictdrawing.so" | grep -E 'NEEDED +libpango' ||
  fail "the painter needs Pango"
# Every package's copyright file names its licence.
# The codec adapter links libavcodec: its package is GPL-2+ as a whole.
for copyright in "$work"/root/usr/share/doc/*/copyright; do
  whole='pict: SPDX-License-Identifier: GPL-3.0-or-later'
  case "$copyright" in
    */pictfilter-quicktime-codecs/copyright)
      whole='pictfilter-quicktime-codecs: SPDX-License-Identifier: GPL-2.0-or-later' ;;
  esac
  grep -q '^SPDX-License-Identifier: MIT$' "$copyright" && grep -qF "$whole" "$copyright" ||
    fail "$copyright lacks the licences"
done
if [ -n "$qt_check" ]; then
  if grep -E '^ Depends: .*(gdk-pixbuf|libqt6|python3)' "$work/pict.control"; then
    fail "pict depends on a toolkit"
  fi
  dpkg-deb -c "$debs"/libpictfilter1_*_amd64.deb | grep -q libpictkernel \
    && fail "libpictfilter1 holds the kernel library"
  grep -q '^ Depends: libc6' "$work/libpictkernel1.control" || fail "libpictkernel1's dependencies"
  depends_on gdk-pixbuf-loader-pict libpictfilter1 libpictkernel1 libgdk-pixbuf-2.0-0 shared-mime-info \
    "${fonts[@]}"
  depends_on qt6-image-formats-plugin-pict libpictfilter1 libpictkernel1 libqt6gui6 "${fonts[@]}"
  depends_on python3-pictfilter libpictfilter1 libpictkernel1 python3 python3-pil "${fonts[@]}"
  loaders=usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders
  qt_plugins=usr/lib/x86_64-linux-gnu/qt6/plugins
  python_dir=usr/lib/python3/dist-packages
  for file in "$loaders/libpixbufloader-pict.so" "$qt_plugins/imageformats/libqpict.so" \
    "$python_dir/pictfilter/pillow.py" "$python_dir/pictfilter/libpictfilter-python.so" \
    usr/lib/libpictkernel.so.1 usr/share/mime/packages/pictfilter.xml \
    usr/share/thumbnailers/pict.thumbnailer; do
    [ -e "$work/root/$file" ] || fail "$file is not in the packages"
  done
  (
    cd "$work"
    /usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders \
      "$work/root/$loaders/libpixbufloader-pict.so" > loaders.cache
    GDK_PIXBUF_MODULE_FILE=$work/loaders.cache gdk-pixbuf-thumbnailer -s 128 "$sample" thumb.png \
      || fail "the package's gdk-pixbuf loader"
    QT_PLUGIN_PATH=$work/root/$qt_plugins "$qt_check" info "$sample" | grep -q '^320 x 200,' \
      || fail "the package's Qt plugin"
    PYTHONPATH=$work/root/$python_dir /usr/bin/python3 -c 'import sys
from PIL import Image
import pictfilter.pillow
Image.open(sys.argv[1]).load()' "$sample" || fail "the package's Python package"
  )
fi
cd "$work"
"$work/root/usr/bin/pict" convert "$sample" sample.png || fail "the package's pict"
"$work/root/usr/bin/pict" convert sample.png again.pict || fail "the package's pict, back"
"$work/root/usr/bin/pict" info again.pict | grep -q '320 x 200, 8 bits per pixel' \
  || fail "the round trip"
# A drawing beside the sample is painted by the package's painter library.
drawing=$(dirname "$sample")/sample-drawing.pict
if [ -e "$drawing" ]; then
  "$work/root/usr/bin/pict" convert "$drawing" drawing.png || fail "the package's pict, a drawing"
fi
# ---- The QuickTime video codec adapter's package --------------------------
# A Cinepak image (one 4 x 4 block of grey 0x60, built by hand) in a
# QuickTime image file: drawn with the adapter, refused naming its package
# without it. pict itself neither depends on libavcodec nor links it.
printf '%b' '\x00\x00\x00\x5e\x69\x64\x73\x63\x00\x00\x00\x56\x63\x76\x69\x64\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x04\x00\x48\x00\x00\x00\x48\x00\x00\x00\x00\x00\x25\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x18\xff\xff\x00\x00\x00\x2d\x69\x64\x61\x74\x00\x00\x00\x25\x00\x04\x00\x04\x00\x01\x10\x00\x00\x1b\x00\x00\x00\x00\x00\x04\x00\x04\x22\x00\x00\x0a\x60\x60\x60\x60\x00\x00\x32\x00\x00\x05\x00' > cinepak.qtif
grep -q '^ Depends: .*libavcodec59' "$work/pictfilter-quicktime-codecs.control" \
  || fail "pictfilter-quicktime-codecs's dependencies"
grep -q '^ Depends: .*libavcodec' "$work/pict.control" && fail "pict depends on libavcodec"
[ -e "$work/root/usr/lib/pict/quicktime/libpictavcodec.so" ] || fail "the adapter is not packaged"
"$work/root/usr/bin/pict" convert --to pgm cinepak.qtif cinepak.pgm || fail "a Cinepak image"
[ "$(tail -c 16 cinepak.pgm | od -An -tx1 | tr -d ' \n')" = "$(printf '60%.0s' {1..16})" ] \
  || fail "the Cinepak image's pixels"
mv "$work/root/usr/lib/pict/quicktime" "$work/adapter"
"$work/root/usr/bin/pict" convert --to pgm cinepak.qtif without.pgm 2> without.txt \
  && fail "a Cinepak image read without the adapter"
grep -q 'install the package pictfilter-quicktime-codecs' without.txt \
  || fail "the message without the adapter: $(cat without.txt)"
mv "$work/adapter" "$work/root/usr/lib/pict/quicktime"
# ---- end of the QuickTime video codec adapter's package -------------------
if [ -n "$qt_check" ]; then
  bash "$here/check_fresh_debian.sh" "$debs" "$sample" "$qt_check" \
    || fail "the packages on a fresh Debian 12"
fi
echo "packages: control fields, contents, lintian, pict$([ -n "$qt_check" ] && echo " and the toolkit plugins"): all good"
