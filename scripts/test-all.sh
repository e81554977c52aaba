#!/usr/bin/env bash
# Builds everything and runs every test: a plain build, an AddressSanitizer
# and UndefinedBehaviorSanitizer build, and the rest as they are added.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-dependencies.sh

jobs=$(nproc)

# build_and_test DIR [CMAKE OPTIONS...] [-R TEST_REGEX]
build_and_test() {
  local dir=$1
  shift
  local options=() filter=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "-R" ]; then filter=(-R "$2"); shift 2; else options+=("$1"); shift; fi
  done
  cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 1200 "${filter[@]}")
}

echo "== Win32 cross build"
cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win32 -j "$jobs"

echo "== plain build, with the Win32 host under Wine"
build_and_test build -DCMAKE_BUILD_TYPE=Release -DPICT_WIN32_BUILD="$PWD/build/win32"

echo "== packages: the Debian package and the kit for Windows hosts"
rm -f build/*.deb
(cd build && cpack -G DEB >/dev/null)
bash tests/package/check_deb.sh build samples/sample.pict build/bin/qt_check
bash tests/package/check_win32_kit.sh build/win32/pictfilter-*-win32.zip build/win32/bin/pictfilter.dll

echo "== address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICT_SANITIZE=ON

echo "== thread sanitizer: loads and saves on many threads"
CC=clang CXX=clang++ build_and_test build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICT_THREAD_SANITIZE=ON \
  -DPICT_HOST_TOOLS=OFF -R "Threads"

echo "== libFuzzer targets: replay of corpora and regressions, then bounded fuzzing"
CC=clang CXX=clang++ build_and_test build/libfuzzer -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICT_FUZZERS=ON \
  -DPICT_HOST_TOOLS=OFF -DPICT_FUZZ_SECONDS="${PICT_FUZZ_SECONDS:-60}" -R "fuzz_"

echo "all tests passed"
