#!/usr/bin/env bash
# Memory running out is an error, not an abort, in every host: under an
# address-space limit (prlimit --as) a drawing whose pixel map and canvas
# need more gives pict "out of memory" and no file, partial or whole, in a
# single conversion and in a batch (worker processes and threads alike), the
# gdk-pixbuf loader a GError saying so, and Qt and Pillow a refusal.
# Usage: out_of_memory_test.sh PICT MAKE_SAMPLE_DRAWING SOURCE_DIR LOADER PIXBUF_CHECK
#        QUERY_LOADERS QT_PLUGIN_DIR QT_CHECK PYTHON_DIR
set -uo pipefail
pict=$(realpath "$1")
make_drawing=$(realpath "$2")
source_dir=$(realpath "$3")
loader=$(realpath "$4")
pixbuf_check=$(realpath "$5")
query_loaders=$6
qt_plugins=$(realpath "$7")
qt_check=$(realpath "$8")
python_dir=$(realpath "$9")
source "$source_dir/tests/cli/checks.sh"

# 12000 x 12000 pixels in 2 MB: the map and the canvas need more than 1 GB.
"$make_drawing" large.pict --large-map 12000
cp "$source_dir/samples/sample.pict" small.pict
limit=400000000
limited() { prlimit --as=$limit "$@"; }
no_partial() { ! find "$1" -name '.pict-partial-*' | grep -q .; }
# prints TEXT COMMAND...: the command succeeds and its output holds TEXT.
prints() {
  local text=$1
  shift
  "$@" > out.txt || { echo "  failed: $*"; cat out.txt; return 1; }
  grep -qF -- "$text" out.txt || { echo "  the output of $* lacks '$text':"; cat out.txt; return 1; }
}

limited "$pict" convert -j 2 large.pict large.png 2>single.txt
check "pict: exit status 1" test $? -eq 1
check "... out of memory" grep -qx 'pict: large.pict: out of memory' single.txt
check "... nothing written" test ! -e large.png
check "... no partial file" no_partial .

mkdir -p batch
cp large.pict small.pict batch/
for mode in workers threads; do
  flag=
  [ "$mode" = threads ] && flag=--in-process
  limited "$pict" convert --to png -o "out-$mode" -j 2 $flag --report "$mode.jsonl" batch 2>/dev/null
  check "a batch in $mode: exit status 1" test $? -eq 1
  check "... the large one out of memory" \
    test "$(jq -r 'select(.status == "failed") | .input + ": " + .message' "$mode.jsonl")" = \
    "batch/large.pict: out of memory"
  check "... the other converted" test -f "out-$mode/small.png"
  check "... no partial file" no_partial "out-$mode"
done

# The loader without its pixel limit, so that the read runs out.
"$query_loaders" "$loader" > loaders.cache
mkdir -p share/mime/packages
cp "$source_dir/host/gdk_pixbuf/pict-mime.xml" share/mime/packages/pictfilter.xml
update-mime-database share/mime
check "gdk-pixbuf: out of memory, by file and in increments" \
  prints "out of memory" env GDK_PIXBUF_MODULE_FILE="$work/loaders.cache" \
  XDG_DATA_DIRS="$work/share:/usr/share" XDG_DATA_HOME="$work/no-home" PICT_PIXBUF_MAX_PIXELS=0 \
  prlimit --as=$limit "$pixbuf_check" refuse large.pict

check "Qt: refused, without its allocation limit" \
  env QT_PLUGIN_PATH="$qt_plugins" prlimit --as=$limit "$qt_check" limited 0 large.pict
printf '#!/bin/sh\nexec /usr/bin/python3 %s "$@"\n' "$source_dir/tests/toolkits/pillow_check.py" \
  > pillow_check
chmod +x pillow_check
check "Pillow: refused" env PYTHONPATH="$python_dir" prlimit --as=$limit ./pillow_check refuse large.pict

finish "out of memory"
