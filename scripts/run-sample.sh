#!/usr/bin/env bash
# Builds the module and the command-line host, then shows what the sample
# picture holds and converts it to PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
./build/bin/pict info samples/sample.pict
