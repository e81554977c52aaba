#!/usr/bin/env bash
# The kit for Windows hosts: its files, and its DLL the very one the Wine
# test host proved. Usage: check_win32_kit.sh KIT.zip TESTED_pictfilter.dll
set -euo pipefail
kit=$(realpath "$1")
tested=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

(cd "$work" && cmake -E tar xf "$kit")
root=$work/$(basename "$kit" .zip)
for file in pictfilter.dll pictfilter.h pictfilter.lib HostKernel.def README.txt LICENSE; do
  [ -f "$root/$file" ] || fail "$file is not in the kit"
done
cmp -s "$root/pictfilter.dll" "$tested" || fail "the kit's DLL is not the tested one"
i686-w64-mingw32-nm "$root/pictfilter.lib" > "$work/symbols.txt"
grep -q '__imp__fltLoad@4' "$work/symbols.txt" || fail "import library"
grep -c '@2[0-9][0-9]\|@1[0-9][0-9]' "$root/HostKernel.def" | grep -qx 9 || fail "nine ordinals"
echo "$(basename "$kit"): $(cd "$root" && ls | tr '\n' ' ')- the DLL is the tested one"
