#!/usr/bin/env bash
# Installs what building and running pict need on a Debian machine: the
# compiler and CMake, the libraries of the formats it reads and writes, and
# Cairo, Pango and the fonts that drawings are painted with. The tests'
# tools are scripts/install-test-dependencies.sh's.
set -euo pipefail
source "$(dirname "$0")/lib/apt-install.sh"

packages=(
  build-essential cmake ninja-build pkg-config
  libpng-dev libimagequant-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libisal-dev
  # drawings: the painter and the fonts it draws with
  libpango1.0-dev libcairo2-dev fonts-urw-base35 fonts-dejavu-core
  # QuickTime images of libavcodec's codecs: the video codec adapter
  libavcodec-dev libswscale-dev libavutil-dev
)

apt_install "${packages[@]}"
