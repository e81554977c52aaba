#!/usr/bin/env bash
# Installs what the tests add to scripts/install-dependencies.sh's packages:
# GoogleTest and Google Benchmark, the sanitizers' and fuzzers' clang, the
# Win32 cross compiler and Wine, the toolkits the plugins load into, the
# peers that check our output, the packaging checks and a one-node Slurm
# cluster.
set -euo pipefail
source "$(dirname "$0")/lib/apt-install.sh"
bash "$(dirname "$0")/install-dependencies.sh"

packages=(
  binutils time bc dpkg-dev man-db lintian
  # bench/png_speed.sh's timings
  hyperfine
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils librsvg2-bin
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

# Wine runs the 32-bit Windows host, which needs the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
apt_install "${packages[@]}"
