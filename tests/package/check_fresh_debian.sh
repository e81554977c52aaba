#!/usr/bin/env bash
# The packages on a fresh Debian 12, as a user meets them: a minimal system
# made by mmdebstrap, `apt-get install ./*.deb` in it, then with no
# environment variable set the thumbnailer on a PICT, Pillow opening one,
# Qt reading one and pict converting one; gdk-pixbuf's loader cache and the
# compiled Python modules follow installation and removal. Needs root, mmdebstrap and a
# Debian mirror; says so and stops (successfully) where they are missing.
# Usage: check_fresh_debian.sh DIRECTORY_OF_THE_DEBS SAMPLE_PICT QT_CHECK [MIRROR]
# The hooks' "$1" is mmdebstrap's: the new system's root.
# shellcheck disable=SC2016
set -euo pipefail
debs=$(realpath "$1")
sample=$(realpath "$2")
qt_check=$(realpath "$3")
mirror=${4:-http://deb.debian.org/debian}
if [ "$(id -u)" -ne 0 ] || ! command -v mmdebstrap >/dev/null; then
  echo "fresh Debian check skipped: it needs root and mmdebstrap"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/check"
cp "$debs"/*.deb "$qt_check" "$work/check/"
cp "$sample" "$work/check/photo.pict"
drawing=$(dirname "$sample")/sample-drawing.pict
cp "$drawing" "$work/check/drawing.pict"
# A hand-built Cinepak image in a QuickTime image file, for the codec adapter.
printf '%b' '\x00\x00\x00\x5e\x69\x64\x73\x63\x00\x00\x00\x56\x63\x76\x69\x64\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x04\x00\x48\x00\x00\x00\x48\x00\x00\x00\x00\x00\x25\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x18\xff\xff\x00\x00\x00\x2d\x69\x64\x61\x74\x00\x00\x00\x25\x00\x04\x00\x04\x00\x01\x10\x00\x00\x1b\x00\x00\x00\x00\x00\x04\x00\x04\x22\x00\x00\x0a\x60\x60\x60\x60\x00\x00\x32\x00\x00\x05\x00' > "$work/check/cinepak.qtif"
tail -c +513 "$sample" > "$work/check/bare-photo"

# Each step in the new system, with an empty environment. apt-get installs
# recommended packages, as Debian's does by default (the thumbnailer is one).
in_system() { printf 'chroot "$1" /usr/bin/env -i /bin/sh -ec %q' "cd /check && $1"; }
cache=/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders.cache
python_open='from PIL import Image; import pictfilter.pillow; Image.open("photo.pict").load()'
if ! mmdebstrap --variant=apt --quiet \
  --customize-hook="copy-in $work/check /" \
  --customize-hook='chroot "$1" sh -c "cd /check && DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o APT::Install-Recommends=true ./*.deb"' \
  --customize-hook="$(in_system '/usr/bin/gdk-pixbuf-thumbnailer -s 128 photo.pict thumb.png && test -s thumb.png')" \
  --customize-hook="$(in_system '/usr/bin/gdk-pixbuf-thumbnailer -s 64 bare-photo thumb-bare.png && test -s thumb-bare.png')" \
  --customize-hook="$(in_system "/usr/bin/python3 -c '$python_open'")" \
  --customize-hook="$(in_system "./$(basename "$qt_check") info photo.pict | grep -q '^320 x 200,'")" \
  --customize-hook="$(in_system '/usr/bin/pict convert photo.pict photo.png && test -s photo.png')" \
  --customize-hook="$(in_system 'dpkg -s fonts-urw-base35 fonts-dejavu-core >/dev/null')" \
  --customize-hook="$(in_system '/usr/bin/pict convert drawing.pict drawing.png && test -s drawing.png')" \
  --customize-hook="$(in_system '/usr/bin/pict convert cinepak.qtif cinepak.png && test -s cinepak.png')" \
  --customize-hook="$(in_system "grep -q libpixbufloader-pict $cache")" \
  --customize-hook="$(in_system 'test -d /usr/lib/python3/dist-packages/pictfilter/__pycache__')" \
  --customize-hook='chroot "$1" apt-get purge -y -q gdk-pixbuf-loader-pict qt6-image-formats-plugin-pict python3-pictfilter' \
  --customize-hook="$(in_system "! grep -q libpixbufloader-pict $cache")" \
  --customize-hook="$(in_system '! test -e /usr/lib/python3/dist-packages/pictfilter')" \
  bookworm "$work/root" "$mirror" > "$work/log.txt" 2>&1; then
  tail -40 "$work/log.txt"
  echo "FAILED: the packages on a fresh Debian 12"
  exit 1
fi
echo "fresh Debian 12: apt-get install ./*.deb, then the thumbnailer, Pillow, Qt, pict and a" \
  "drawing with its fonts;" \
  "apt-get purge of the plugins: all good"
