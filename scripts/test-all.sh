#!/usr/bin/env bash
# Builds everything and runs every test: a plain build, an AddressSanitizer
# and UndefinedBehaviorSanitizer build, and the rest as they are added.
# Every stage runs whatever became of the ones before it; each one's result
# and time are printed as it ends and again in the summary, whose last line
# is "N passed, N failed". Exits 1 when any stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-test-dependencies.sh || exit 1

jobs=$(nproc)

# build_and_test DIR [CMAKE OPTIONS...] [-R TEST_REGEX]
build_and_test() {
  local dir=$1
  shift
  local options=() filter=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "-R" ]; then filter=(-R "$2"); shift 2; else options+=("$1"); shift; fi
  done
  cmake -S . -B "$dir" -G Ninja -DPICT_TESTS=ON "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  local status=0
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 1200 "${filter[@]}") || status=$?
  skip_reasons "$dir"
  return "$status"
}

# skip_reasons DIR: the reason each skipped test gave (CTest names them
# but shows no output of a skipped test).
skip_reasons() {
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  grep -h '^SKIPPED: ' "$log" | sed 's/^SKIPPED: /  skipped test: /' || true
}

stage_names=()
stage_results=()
# stage NAME COMMAND...: runs COMMAND (a function of this script) in a
# subshell that stops at its first failing command, and records the result.
stage() {
  local name=$1 started=$SECONDS status result
  shift
  echo "== $name"
  (set -e; "$@")
  status=$?
  result=$([ "$status" -eq 0 ] && echo passed || echo "FAILED (exit status $status)")
  result="$result in $((SECONDS - started)) s"
  echo "== $name: $result"
  stage_names+=("$name")
  stage_results+=("$result")
}

win32_build() {
  cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/win32 -j "$jobs"
}

plain_build() {
  build_and_test build -DCMAKE_BUILD_TYPE=Release -DPICT_TOOLKIT_PLUGINS=ON \
    -DPICT_WIN32_BUILD="$PWD/build/win32"
}

packages() {
  rm -f build/*.deb
  (cd build && cpack -G DEB >/dev/null)
  bash tests/package/check_deb.sh build samples/sample.pict build/bin/qt_check
  bash tests/package/check_win32_kit.sh build/win32/pictfilter-*-win32.zip build/win32/bin/pictfilter.dll
}

sanitizers() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build_and_test build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICT_SANITIZE=ON
}

thread_sanitizer() {
  CC=clang CXX=clang++ build_and_test build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPICT_THREAD_SANITIZE=ON -DPICT_HOST_TOOLS=OFF -R "Threads"
}

fuzzers() {
  CC=clang CXX=clang++ build_and_test build/libfuzzer -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPICT_FUZZERS=ON -DPICT_HOST_TOOLS=OFF -DPICT_FUZZ_SECONDS="${PICT_FUZZ_SECONDS:-60}" -R "fuzz_"
}

stage "Win32 cross build" win32_build
stage "plain build, with the Win32 host under Wine" plain_build
stage "packages: the Debian packages and the kit for Windows hosts" packages
stage "address and undefined-behaviour sanitizers" sanitizers
stage "thread sanitizer: loads and saves on many threads" thread_sanitizer
stage "libFuzzer targets: replay of corpora and regressions, then bounded fuzzing" fuzzers

echo "== summary"
passed=0
failed=0
for i in "${!stage_names[@]}"; do
  printf '  %s: %s\n' "${stage_names[i]}" "${stage_results[i]}"
  case ${stage_results[i]} in passed*) passed=$((passed + 1)) ;; *) failed=$((failed + 1)) ;; esac
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
