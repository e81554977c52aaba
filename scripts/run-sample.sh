#!/usr/bin/env bash
# Builds the module and the command-line host, shows what the sample
# picture holds and converts it to PNG (build/sample.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
./build/bin/pict info samples/sample.pict
./build/bin/pict convert --force samples/sample.pict build/sample.png
echo "wrote build/sample.png"
