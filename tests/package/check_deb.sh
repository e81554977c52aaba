#!/usr/bin/env bash
# The Debian packages as a user meets them: their control fields, their files
# unpacked together in a scratch root, pict converting the sample there, and
# lintian where it is installed.
# Usage: check_deb.sh DIRECTORY_OF_THE_DEBS SAMPLE_PICT
set -euo pipefail
debs=$(realpath "$1")
sample=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

for package in pict libpictfilter1 libpictfilter-dev; do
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
grep -q '^ Depends: libpictfilter1 (= ' "$work/libpictfilter-dev.control" \
  || fail "libpictfilter-dev's dependencies"
grep -q '^ Depends: libc6' "$work/libpictfilter1.control" || fail "libpictfilter1's dependencies"

for file in usr/bin/pict usr/lib/libpictfilter.so.1 usr/lib/libpictfilter.so \
  usr/include/pictfilter/pictfilter.h usr/lib/pkgconfig/pictfilter.pc \
  usr/share/man/man1/pict.1.gz usr/share/doc/pict/copyright; do
  [ -e "$work/root/$file" ] || fail "$file is not in the packages"
done
cd "$work"
"$work/root/usr/bin/pict" convert "$sample" sample.png || fail "the package's pict"
"$work/root/usr/bin/pict" convert sample.png again.pict || fail "the package's pict, back"
"$work/root/usr/bin/pict" info again.pict | grep -q '320 x 200, 8 bits per pixel' \
  || fail "the round trip"
echo "packages: control fields, contents, lintian and pict: all good"
