#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. Runs apt-get
# as root, or through sudo for another user.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config binutils time bc dpkg-dev man-db lintian
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libimagequant-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libisal-dev
  # the QuickTime video codec adapter
  libavcodec-dev libswscale-dev libavutil-dev
  libpango1.0-dev libcairo2-dev fonts-urw-base35 fonts-dejavu-core poppler-utils librsvg2-bin
  clang libclang-rt-14-dev
  g++-mingw-w64-i686 wine wine32
  imagemagick graphicsmagick netpbm
  libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin shared-mime-info qt6-base-dev python3 python3-pil
  jq parallel python3-yaml
  # a minimal Debian 12 for the packages' fresh-install check
  mmdebstrap
  # a one-node Slurm cluster for the archive recipe's test (slurm-wlm would bring a hundred more)
  slurmctld slurmd slurm-client munge
)

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

# Wine runs the 32-bit Windows host, which needs the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
