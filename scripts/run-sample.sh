#!/usr/bin/env bash
# Builds the module and the command-line host, shows what the sample
# pictures hold and converts them to PNG (build/sample.png and
# build/sample-drawing.png). Installs only what building and running pict
# need (scripts/install-dependencies.sh) and builds neither the tests nor
# the toolkit plugins, whose libraries scripts/install-test-dependencies.sh
# installs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICT_TESTS=OFF -DPICT_TOOLKIT_PLUGINS=OFF \
  >/dev/null
cmake --build build -j "$(nproc)"
./build/bin/pict info samples/sample.pict
./build/bin/pict convert --force samples/sample.pict build/sample.png
./build/bin/pict info samples/sample-drawing.pict
./build/bin/pict convert --force samples/sample-drawing.pict build/sample-drawing.png
echo "wrote build/sample.png and build/sample-drawing.png"
