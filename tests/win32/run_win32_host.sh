#!/usr/bin/env bash
# Runs the Win32 test host under Wine against pictures the native build
# saved. Usage: run_win32_host.sh WRITE_REFERENCE_PICTURES WIN32_BIN_DIR WORK_DIR
set -euo pipefail
writer=$1
bin=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work/pictures"
work=$(realpath "$work")
"$writer" "$work/pictures"

# A fresh 32-bit prefix in the build tree, and none of Wine's own chatter.
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1 || true
windows_dir="Z:$(printf '%s' "$work/pictures" | tr '/' '\\')"
cd "$bin"
wine win32_test_host.exe "$windows_dir" 2>&1 | tr -d '\r'
status=${PIPESTATUS[0]}
wineserver -w 2>/dev/null || true
exit "$status"
